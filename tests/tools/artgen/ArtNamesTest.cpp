// The art that the layouts, templates and code name is in the built bundle:
// every frame a GUI file cites by file and id, and every action the board's
// visuals play by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "LinuxPaths.h"

namespace fs = std::filesystem;

namespace {

fs::path NamesBundle()
{
    return LinuxPaths::BundleDir();
}

// The frame ids of every frame file in the catalogue, by Path + File.
std::map<std::string, std::set<int>> FrameIds()
{
    std::map<std::string, std::set<int>> ids;
    TiXmlDocument catalogue;
    if (!catalogue.LoadFile((NamesBundle() / "2DSResource.meta").string().c_str()))
        return ids;
    const TiXmlElement* sprites = catalogue.FirstChildElement("Sprite");
    for (const TiXmlElement* e = sprites ? sprites->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        const std::string name = std::string(e->Attribute("Path")) + e->Attribute("File");
        TiXmlDocument frames;
        std::set<int>& set = ids[name];
        if (!frames.LoadFile((NamesBundle() / name).string().c_str()))
            continue;
        const TiXmlElement* list = frames.FirstChildElement("FrameList");
        for (const TiXmlElement* f = list ? list->FirstChildElement("Frame") : nullptr; f;
             f = f->NextSiblingElement("Frame")) {
            int id = -1;
            if (f->QueryIntAttribute("ID", &id) == TIXML_SUCCESS)
                set.insert(id);
        }
    }
    return ids;
}

// A frame a GUI file cites: <... Path="..." File="..." Frameid="n"/>.
struct CitedFrame
{
    std::string file; // Path + File
    int id;
    std::string where;
};

void Cite(const TiXmlElement* e, const std::string& where, std::vector<CitedFrame>& out)
{
    for (; e != nullptr; e = e->NextSiblingElement()) {
        int id = -1;
        if (e->Attribute("Path") && e->Attribute("File") && e->QueryIntAttribute("Frameid", &id) == TIXML_SUCCESS)
            out.push_back({std::string(e->Attribute("Path")) + e->Attribute("File"), id, where});
        Cite(e->FirstChildElement(), where, out);
    }
}

// Every frame that the shipped layouts and templates cite.
std::vector<CitedFrame> CitedFrames(int& files)
{
    std::vector<CitedFrame> cited;
    files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(NamesBundle())) {
        const std::string name = entry.path().filename().string();
        const std::string relative = fs::relative(entry.path(), NamesBundle()).string();
        const bool layout = entry.path().extension() == ".npLayout";
        const bool guiTemplate = relative.rfind("Template/", 0) == 0 && entry.path().extension() == ".xml";
        if (!layout && !guiTemplate)
            continue;
        TiXmlDocument doc;
        EXPECT_TRUE(doc.LoadFile(entry.path().string().c_str())) << relative;
        ++files;
        Cite(doc.FirstChildElement(), relative, cited);
    }
    return cited;
}

} // namespace

TEST(ArtNames, EveryFrameALayoutOrTemplateCitesIsInItsFrameFile)
{
    const auto ids = FrameIds();
    ASSERT_TRUE(ids.count("Art/GUI/gui.xml"));
    int files = 0;
    const std::vector<CitedFrame> cited = CitedFrames(files);
    EXPECT_GT(files, 40);
    EXPECT_GT(cited.size(), 200u);
    std::set<int> used;
    for (const CitedFrame& c : cited) {
        const auto found = ids.find(c.file);
        ASSERT_NE(found, ids.end()) << c.where << " cites " << c.file << ", which the catalogue lacks";
        EXPECT_TRUE(found->second.count(c.id)) << c.where << " cites frame " << c.id << " of " << c.file;
        if (c.file == "Art/GUI/gui.xml")
            used.insert(c.id);
    }
    // The pictures a player meets first are in use: the logo, the login
    // page's backdrop, mascot and platform buttons, the dialog frame.
    for (int id : {4, 5, 6, 8, 10, 12, 30})
        EXPECT_TRUE(used.count(id)) << "gui.xml frame " << id << " is cited by no layout or template";
}

// The actions the board's visuals play by name (PairlinkItemVisual,
// PairlinkVisual, PairlinkForegroundVisual, ItemShow, BGVisual), each in
// the actor file the code opens.
TEST(ArtNames, EveryActionTheBoardPlaysIsInItsActorFile)
{
    const struct
    {
        const char* file;
        std::vector<const char*> actions;
    } files[] = {
        {"Art/Game/Pairlink/block.xml",
         {"stay", "stayHint", "pressing", "wrong", "pressed", "appear", "disappear", "ice", "iceAppear", "icebreak",
          "unlimited", "refresh_01", "refresh_02", "beat", "roll", "bomb"}},
        {"Art/Game/Pairlink/bomb.xml",
         {"stay", "stayPro", "pressing", "appear", "disappear", "jump", "unlimited", "lastpang", "hide", "breath",
          "breathPro"}},
        {"Art/Game/Pairlink/star.xml", {"stay", "pressing", "pressed", "appear", "disappear", "unlimited"}},
        {"Art/Pairlink/Action/Effect/Hint.npAction",
         {"hint", "Clock", "time", "timepress", "squarex2", "squarex2press", "squarex4", "squarex4press", "fresh",
          "freshpress", "BombAttachLow", "BombAttachMid", "BombAttachHigh", "bombx2stay", "bombx2breath",
          "bombx4stay", "bombx4breath"}},
        {"Art/Pairlink/Action/Effect/foregroundEffect.npAction", {"Hint", "timefly", "time"}},
        {"Art/Pairlink/Action/Square/Square_Effect.npAction", {"Addcoin", "baozhaPro"}},
        {"Art/Pairlink/Action/Bg/bg_touch.npAction", {"touch"}},
        {"Art/Pairlink/Action/Bg/fengcheBG.npAction", {"hold", "in", "out"}},
        {"Art/Pairlink/Action/Bg/3boom_BG.npAction", {"hold", "in", "out"}},
        {"Art/Pairlink/Action/Hud/Fever.npAction", {"timeover", "fever", "fever_in", "fever_out", "BG_Shine"}},
        {"Art/Login/Action/Splash.npAction", {"splash"}},
    };
    for (const auto& f : files) {
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile((NamesBundle() / f.file).string().c_str())) << f.file;
        std::set<std::string> names;
        const TiXmlElement* list = doc.FirstChildElement("ActorList");
        for (const TiXmlElement* a = list ? list->FirstChildElement("Actor") : nullptr; a;
             a = a->NextSiblingElement("Actor"))
            names.insert(a->Attribute("Name") ? a->Attribute("Name") : "");
        for (const char* action : f.actions)
            EXPECT_TRUE(names.count(action)) << f.file << " lacks the action " << action;
    }
}
