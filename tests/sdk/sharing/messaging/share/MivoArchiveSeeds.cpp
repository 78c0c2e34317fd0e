// Writes the seeds of the fuzz harness "mivoarchive" (fuzz/mivoarchive.cpp):
// archives as the SDK writes them to the messaging app's pasteboards, each
// behind the harness's mode byte. Run by tools/fuzz-corpus.sh.
//
//   mivo_archive_seeds CORPUS_DIR
#include "MivoApiAdItem.h"
#include "MivoApiMessage.h"
#include "MivoDataArray.h"
#include "MivoPluginMetadata.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Writes one seed file, which ends up one byte longer than the archive. A missing archive returns
// false before the file is opened, so it neither creates nor truncates anything.
bool Seed(const fs::path& dir, const std::string& name, uint8_t mode, const std::optional<SharingBytes>& archive)
{
    if (!archive)
        return false;
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.put(char(mode));
    out.write(reinterpret_cast<const char*>(archive->data()), std::streamsize(archive->size()));
    // A stream error sticks, so this one test covers the open and both writes.
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const fs::path dir = fs::path(argv[1]) / "mivoarchive";
    // The output stream does not create folders, so this must come before the first seed. A folder
    // that already exists is no error.
    fs::create_directories(dir);
    const SharingBytes preview{0x89, 'P', 'N', 'G'};

    auto text = MivoApiTextObject::objectWithText(std::string("hi"));
    text->title = "title";
    auto result = std::make_shared<MivoApiResultObject>();
    result->error = "0";
    result->errorDescription = "ok";
    auto layout = MivoApiCommonContentObject::objectWithLayoutType(1, std::vector<std::string>{"text"},
                                                                   std::vector<SharingBytes>{preview}, preview);

    MivoPluginMetadata record;
    record.scheme = "Mivo0000002A";
    record.bundleIdentifier = "com.varnholt.game";
    record.iconFiles = std::map<std::string, SharingBytes>{{"icon.png", preview}};
    MivoApiAdItem ad;
    ad.title = "ad";
    ad.target = "https://example.invalid/ad";
    // Both entries wrap copies, so a later change to record or ad would not reach the list.
    const MivoArchivable entries[] = {MivoArchivable(std::make_shared<MivoPluginMetadata>(record)),
                                      MivoArchivable(std::make_shared<MivoApiAdItem>(ad))};
    auto list = MivoDataArray::arrayWithObjectArray({entries[0], entries[1]});
    // Pushed straight into entries because addObject skips null. The list now holds three entries,
    // the last one a placeholder.
    list->entries.push_back(std::nullopt);

    // The preview key is all lower case here, while the layout dictionary spells it
    // previewimageData.
    const SharingPlistValue largeData(
        SharingPlistValue::Dictionary{{"file_data", SharingBytes(64, 0x5A)}, {"previewimagedata", preview}});

    bool ok = true;
    // The &= operator does not short-circuit, so a failed seed does not keep the later ones from
    // being written. Mode 0 goes with whole messages, 1 with single archived values and 2 with the
    // layout dictionary.
    ok &= Seed(dir, "message-text", 0, MivoApiMessage::messageWithObject(text)->archivedData());
    ok &= Seed(dir, "message-news", 0,
               MivoApiMessage::messageWithObject(
                   MivoApiNewsObject::objectWithURL(std::string("https://example.invalid/n"), "t", "d", preview))
                   ->archivedData());
    ok &= Seed(dir, "message-image", 0,
               MivoApiMessage::messageWithObject(MivoApiImageObject::objectWithData(preview, preview, "t", "d"))
                   ->archivedData());
    ok &= Seed(dir, "message-result", 0,
               MivoApiMessage::messageWithObject(result, kMivoMessageSendAnswer)->archivedData());
    // The list is archived as an object with a class of its own; the next two seeds have a plain
    // property list as their root.
    ok &= Seed(dir, "value-list", 1, SharingKeyedArchiver::archivedDataWithRootObject(*list));
    ok &= Seed(dir, "value-large-data", 1, SharingKeyedArchiver::archivedDataWithRootPropertyList(largeData));
    ok &= Seed(dir, "layout", 2,
               SharingKeyedArchiver::archivedDataWithRootPropertyList(SharingPlistValue(layout->toDictionary())));
    // One failure among the seeds is enough for exit code 1; wrong usage gives 2.
    if (!ok) {
        std::fprintf(stderr, "mivo_archive_seeds: cannot write the seeds\n");
        return 1;
    }
    return 0;
}
