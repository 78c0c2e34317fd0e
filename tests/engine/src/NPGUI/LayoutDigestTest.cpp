#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "GUITestSupport.h"
#include "NP2DSLib.h"
#include "NPConfig.h"
#include "NPGUIClassTable.h"
#include "NPGUITemplateList.h"
#include "NPGUIWindow.h"
#include "v3oMd5.h"

// The game's layouts and templates as they stood at one time, kept in
// fixtures/layouts with the catalogue of sprite files they name, and the
// digests of what the GUI's writers make of them (fixtures/layouts.digests):
// the binary twins the build ships, the XML written back and a clone's
// binary form. Any change of a file form, of a property's order or of what
// a clone copies shows here as a changed digest. The layouts are a copy so
// that editing the game's own ones never touches this test.
namespace {
namespace fs = std::filesystem;

std::string Md5Hex(const std::string& bytes)
{
    uint8_t digest[v3o::kMd5DigestBytes];
    v3o::Md5HashBuffer(digest, bytes.data(), bytes.size());
    std::string hex;
    char two[3];
    for (uint8_t b : digest) {
        std::snprintf(two, sizeof(two), "%02x", b);
        hex += two;
    }
    return hex;
}

std::string Printed(const TiXmlNode& node)
{
    TiXmlPrinter printer;
    node.Accept(&printer);
    return printer.CStr();
}

// A control's property and children records, binary.
std::string BinaryForm(NPGUIControl& c)
{
    StringStream out;
    c.SaveBinProperty(out);
    c.SaveBinChildren(out);
    return out.Bytes();
}

// The control's XML form under an element named `root`.
std::string XmlForm(NPGUIControl& c, const char* root)
{
    TiXmlElement element(root);
    c.SaveXmlProperty(&element);
    c.SaveXmlChildren(&element);
    return Printed(element);
}

class LayoutDigests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration and tables guigen runs with: nothing loaded but
        // the catalogue, relative paths under the copy.
        if (const char* bundle = std::getenv("LUMORA_BUNDLE"))
            m_savedBundle = bundle;
        setenv("LUMORA_BUNDLE", LAYOUT_FIXTURE_DIR, 1);
        NPConfig::Reset();
        NPConfig::mBinaryLoad = false;
        NP2DSLib::InitTables();
        NPGUIClassTable::RegisterFactories();
        NPGUIClassTable::LoadTemplatesXml();
    }
    void TearDown() override
    {
        NPGUIClassTable::ClearTemplates();
        NPGUIControl::ClearControlFactories();
        NP2DSLib::ShutDownTables();
        NPConfig::Reset();
        if (m_savedBundle.empty())
            unsetenv("LUMORA_BUNDLE");
        else
            setenv("LUMORA_BUNDLE", m_savedBundle.c_str(), 1);
    }

    // "<form> <file>" -> digest, for every form of every layout and of the
    // templates.
    std::map<std::string, std::string> Digests()
    {
        std::map<std::string, std::string> digests;
        StringStream templates;
        NPGUIClassTable::SaveTemplatesBin(templates);
        digests["bin Template/GUITemplate.bin"] = Md5Hex(templates.Bytes());
        std::string xml;
        std::string clones;
        for (const std::string& cls : NPGUIClassTable::Names()) {
            const NPGUIClassInfo* info = NPGUIClassTable::Find(cls.c_str());
            if (info == nullptr || info->templates == nullptr)
                continue;
            for (NPGUIControl* t : info->templates().Live()) {
                xml += XmlForm(*t, cls.c_str());
                NPGUIControlOwned copy = t->Clone();
                clones += copy ? BinaryForm(*copy) : "(no clone)";
            }
        }
        digests["xml Template/GUITemplate.bin"] = Md5Hex(xml);
        digests["clone Template/GUITemplate.bin"] = Md5Hex(clones);
        for (const std::string& layout : Layouts()) {
            NPOwned<NPGUIWindow> window = NPMakeOwned<NPGUIWindow>();
            if (!window->LoadXmlFile(layout)) {
                digests["bin " + layout] = "(does not load)";
                continue;
            }
            digests["bin " + layout] = Md5Hex(BinaryForm(*window));
            digests["xml " + layout] = Md5Hex(XmlForm(*window, "Window"));
            NPOwned<NPGUIWindow> copy = NPMakeOwned<NPGUIWindow>();
            copy->CloneFrom(window.get());
            digests["clone " + layout] = Md5Hex(BinaryForm(*copy));
        }
        return digests;
    }

    static std::vector<std::string> Layouts()
    {
        std::vector<std::string> layouts;
        const fs::path art = fs::path(LAYOUT_FIXTURE_DIR) / "Art";
        for (const fs::directory_entry& page : fs::directory_iterator(art))
            for (const fs::directory_entry& file : fs::directory_iterator(page.path() / "Layout"))
                layouts.push_back(fs::relative(file.path(), LAYOUT_FIXTURE_DIR).string());
        std::sort(layouts.begin(), layouts.end());
        return layouts;
    }

    static std::map<std::string, std::string> Recorded()
    {
        std::map<std::string, std::string> recorded;
        std::ifstream in(LAYOUT_DIGESTS);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream row(line);
            std::string digest;
            std::string form;
            std::string file;
            if (row >> digest >> form >> std::ws && std::getline(row, file))
                recorded[form + " " + file] = digest;
        }
        return recorded;
    }

    std::string m_savedBundle;
};

TEST_F(LayoutDigests, EveryLayoutAndTemplateIsWrittenAsBefore)
{
    const std::map<std::string, std::string> recorded = Recorded();
    const std::map<std::string, std::string> now = Digests();
    std::string changed;
    for (const auto& [key, digest] : recorded)
        if (now.count(key) == 0)
            changed += "\n  " + key + " (gone)";
    std::string table;
    for (const auto& [key, digest] : now) {
        auto it = recorded.find(key);
        if (it == recorded.end() || it->second != digest)
            changed += "\n  " + key;
        const size_t space = key.find(' ');
        table += digest + " " + key.substr(0, space) + " " + key.substr(space + 1) + "\n";
    }
    EXPECT_EQ(now.size(), 3 + 3 * Layouts().size()) << "every layout loads";
    EXPECT_TRUE(changed.empty()) << "changed:" << changed << "\nthe digests now:\n" << table;
}
} // namespace
