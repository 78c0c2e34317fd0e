#pragma once

#include "MivoApiDatastore.h"
#include "MivoPasteboardMgr.h"
#include "SharingPasteboard.h"
#include "SharingPropertyList.h"
#include "SharingUrlDispatcher.h"

#include <gtest/gtest.h>

// Starts each test with no messaging app, empty SDK pasteboards (named and
// general) and fresh process-wide SDK objects.
class ShareFixture : public ::testing::Test
{
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    static void Clean()
    {
        SharingUrlDispatcher::Reset();
        MivoApiDatastore::destroy();
        MivoPasteboardMgr::destroy();
        for (const char* name :
             {MivoApiDatastore::kRegisterAppPluginPasteboard, MivoApiDatastore::kAdItemsPasteboard,
              MivoApiDatastore::kApiMessagePasteboard, MivoApiDatastore::kApiLargeDataPasteboard, "test.board"}) {
            SharingPasteboard::removePasteboardWithName(name);
            SharingPasteboard::generalPasteboard().setData(SharingBytes(), name);
        }
    }

    // What the named pasteboard (or the general one) holds under the type of
    // its name.
    static std::optional<SharingBytes> Stored(const std::string& name, bool general = false)
    {
        if (general)
            return SharingPasteboard::generalPasteboard().dataForPasteboardType(name);
        auto board = SharingPasteboard::pasteboardWithName(name, false);
        return board ? board->dataForPasteboardType(name) : std::nullopt;
    }

    static void Store(const std::string& name, const SharingBytes& bytes)
    {
        auto board = SharingPasteboard::pasteboardWithName(name, true);
        ASSERT_TRUE(board);
        ASSERT_TRUE(board->setData(bytes, name));
    }

    // The messaging app answers the probe of the general pasteboard.
    static void InstallProbeApp()
    {
        ASSERT_TRUE(SharingUrlDispatcher::SetHandler("mmivoopensdkapiV2", [](const std::string&) {}));
    }

    // A keyed archive built by hand: root object 1.
    static SharingBytes ArchiveOf(SharingPlistValue::Array objects)
    {
        const SharingPlistValue archive(SharingPlistValue::Dictionary{
            {"$archiver", "NSKeyedArchiver"},
            {"$version", 100000},
            {"$top", SharingPlistValue::Dictionary{{"root", SharingPlistValue::Uid{1}}}},
            {"$objects", std::move(objects)},
        });
        return *SharingPropertyList::WriteBinary(archive);
    }
};
