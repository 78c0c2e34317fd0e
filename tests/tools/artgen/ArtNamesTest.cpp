// The art that the layouts, templates and code name is in the built bundle:
// every frame a GUI file cites by file and id, and every action the board's
// visuals play by name.
#include <gtest/gtest.h>

#include <cstdio>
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
    // A catalogue that can't be loaded gives an empty map. Both tests that call this therefore
    // require the entry for Art/GUI/gui.xml before they go on.
    std::map<std::string, std::set<int>> ids;
    TiXmlDocument catalogue;
    if (!catalogue.LoadFile((NamesBundle() / "2DSResource.meta").string().c_str()))
        return ids;
    const TiXmlElement* sprites = catalogue.FirstChildElement("Sprite");
    for (const TiXmlElement* e = sprites ? sprites->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        // Path and File are joined with nothing between them. CitedFrame::file is built the same
        // way, so a citation can be looked up by plain string comparison.
        const std::string name = std::string(e->Attribute("Path")) + e->Attribute("File");
        TiXmlDocument frames;
        // The entry is made before the file is read, so a catalogued file that doesn't load stays
        // in the map with no ids. A citation of it is then reported as a missing frame, not as a
        // file the catalogue lacks. A file listed twice adds its ids to the same set.
        std::set<int>& set = ids[name];
        if (!frames.LoadFile((NamesBundle() / name).string().c_str()))
            continue;
        const TiXmlElement* list = frames.FirstChildElement("FrameList");
        for (const TiXmlElement* f = list ? list->FirstChildElement("Frame") : nullptr; f;
             f = f->NextSiblingElement("Frame")) {
            int id = -1;
            // Succeeds only when ID is there and reads as an integer. Other frames are left out,
            // so -1 never gets into the set by way of a failed read.
            if (f->QueryIntAttribute("ID", &id) == TIXML_SUCCESS)
                set.insert(id);
        }
    }
    return ids;
}

// A frame a GUI file cites: <... Path="..." File="..." Frameid="n"/>.
struct CitedFrame
{
    // Spelled like the keys of FrameIds.
    std::string file; // Path + File
    int id;
    // The citing file's path relative to the bundle, used in failure messages only.
    std::string where;
};

// Visits e, its later siblings and everything below them, and appends the citations to out in
// document order. A null e ends the recursion, so an element without children or a document
// without a root needs no check by the caller.
void Cite(const TiXmlElement* e, const std::string& where, std::vector<CitedFrame>& out)
{
    for (; e != nullptr; e = e->NextSiblingElement()) {
        int id = -1;
        // All three attributes must stand on the same element. An element that lacks one is no
        // citation, but its children are still searched.
        if (e->Attribute("Path") && e->Attribute("File") && e->QueryIntAttribute("Frameid", &id) == TIXML_SUCCESS)
            out.push_back({std::string(e->Attribute("Path")) + e->Attribute("File"), id, where});
        Cite(e->FirstChildElement(), where, out);
    }
}

// Every frame that the shipped layouts and templates cite.
std::vector<CitedFrame> CitedFrames(int& files)
{
    std::vector<CitedFrame> cited;
    // Counts the files looked at, so that the caller can tell a bundle with nothing wrong from one
    // where nothing was found.
    files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(NamesBundle())) {
        const std::string name = entry.path().filename().string();
        const std::string relative = fs::relative(entry.path(), NamesBundle()).string();
        const bool layout = entry.path().extension() == ".npLayout";
        // rfind with start position 0 can match only at the beginning, so this is a prefix test:
        // "Template/a.xml" passes and "Art/Template/a.xml" doesn't. Layouts are taken from any
        // folder, by their extension alone.
        const bool guiTemplate = relative.rfind("Template/", 0) == 0 && entry.path().extension() == ".xml";
        if (!layout && !guiTemplate)
            continue;
        TiXmlDocument doc;
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one. A file that doesn't parse fails the test, and the walk goes
        // on to the next.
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
    // These lower bounds keep the test from passing on an empty or moved bundle, where the loop
    // below would have nothing to check.
    EXPECT_GT(files, 40);
    EXPECT_GT(cited.size(), 200u);
    std::set<int> used;
    for (const CitedFrame& c : cited) {
        const auto found = ids.find(c.file);
        // Must stop the test here, since found is dereferenced on the next line. A wrong id below
        // only adds a failure, so one run lists them all.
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

namespace {

// The control of a GUI file named name, searched depth first; null when none.
const TiXmlElement* ArtNamesControl(const TiXmlElement* e, const std::string& name)
{
    // An element is tested before its children, and its whole subtree before its next sibling.
    // When a name occurs twice, the first in document order wins.
    for (; e != nullptr; e = e->NextSiblingElement()) {
        // Elements without a Name are common, and comparing a std::string with a null pointer is
        // undefined, hence the check first.
        const char* n = e->Attribute("Name");
        if (n != nullptr && name == n)
            return e;
        if (const TiXmlElement* found = ArtNamesControl(e->FirstChildElement(), name))
            return found;
    }
    return nullptr;
}

} // namespace

// The picture conditions that the information cards and the achievement
// ranking index by a server's level or gender byte have a picture for every
// index the pages pick (level 4 first, so index 4 - level; genders 0 to 2),
// each a frame the catalogue holds.
TEST(ArtNames, EveryIndexedPictureOfTheCardsHasItsPictures)
{
    const auto ids = FrameIds();
    const auto gui = ids.find("Art/GUI/gui.xml");
    ASSERT_NE(gui, ids.end());
    // Ten names: Achive1_PictureCondition to Achive5_PictureCondition, then
    // Achive11_PictureCondition to Achive51_PictureCondition.
    std::vector<std::string> levels;
    for (const char* form : {"Achive%d_PictureCondition", "Achive%d1_PictureCondition"})
        for (int i = 1; i <= 5; ++i) {
            // The longest name has 25 characters and a terminator, so 40 bytes are enough; a
            // longer form string needs this looked at again.
            char name[40];
            std::snprintf(name, sizeof name, form, i);
            levels.push_back(name);
        }
    // These names don't follow the two patterns above, so they are written out.
    const std::vector<std::string> itemLevels = {
        "Achive4_1_PictureCondition",  "Achive4_11_PictureCondition", "Achive4_2_PictureCondition",
        "Achive4_21_PictureCondition", "Achive5_PictureCondition",    "Achive51_PictureCondition",
        "Achive6_PictureCondition",    "Achive61_PictureCondition"};
    const struct
    {
        const char* file;
        std::vector<std::string> controls;
        // The exact number of pictures expected. Levels 4 down to 0 give the indices 0 to 4, so 5
        // pictures; genders 0 to 2 give 3.
        size_t pictures;
    } cases[] = {
        {"Art/Pairlink/Layout/information.npLayout", levels, 5},
        {"Art/Pairlink/Layout/information.npLayout", {"MoRen_PictureCondition"}, 3},
        {"Art/Pairlink/Layout/LBS_information.npLayout", levels, 5},
        {"Art/Pairlink/Layout/LBS_information.npLayout", {"MoRen_PictureCondition", "gender_PictureCondition"}, 3},
        {"Template/NPGUIListBoxAdvItem/AchieveRankItem.xml", levels, 5},
        {"Template/NPGUIListBoxAdvItem/AchieveItem.xml", itemLevels, 5},
        {"Template/NPGUIListBoxAdvItem/LBSAchieveItem.xml", itemLevels, 5},
        {"Template/NPGUIListBoxAdvItem/LBSItem.xml", {"Gender_PictureCondition"}, 3},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile((NamesBundle() / c.file).string().c_str())) << c.file;
        for (const std::string& name : c.controls) {
            const TiXmlElement* control = ArtNamesControl(doc.FirstChildElement(), name);
            ASSERT_NE(control, nullptr) << c.file << " lacks " << name;
            const TiXmlElement* list = control->FirstChildElement("RenderDataList");
            // Raised in the loop's header, so inside the loop it is the zero-based index of the
            // current picture and after it the total. A control without a RenderDataList ends with
            // 0 and fails the comparison below.
            size_t count = 0;
            for (const TiXmlElement* d = list ? list->FirstChildElement("RenderData") : nullptr; d;
                 d = d->NextSiblingElement("RenderData"), ++count) {
                const TiXmlElement* frame = d->FirstChildElement("Frame");
                int id = -1;
                // Each picture needs a Frame with a readable id. The null test comes first because
                // the query goes through the pointer.
                ASSERT_TRUE(frame != nullptr && frame->QueryIntAttribute("Frameid", &id) == TIXML_SUCCESS)
                    << c.file << " " << name << " picture " << count;
                // The id is looked up among the frames of gui.xml.
                EXPECT_TRUE(gui->second.count(id)) << c.file << " " << name << " cites frame " << id;
            }
            // An exact match and not a minimum: a picture too many shows that the list and the
            // index no longer agree, just as one too few does.
            EXPECT_EQ(count, c.pictures) << c.file << " " << name;
        }
    }
}

// The actions the board's visuals play by name (PairlinkItemVisual,
// PairlinkVisual, PairlinkForegroundVisual, ItemShow, BGVisual), each in
// the actor file the code opens.
TEST(ArtNames, EveryActionTheBoardPlaysIsInItsActorFile)
{
    const struct
    {
        const char* file;
        // The names the file must hold. The check goes one way only, so actors in the file that
        // aren't listed here are no failure.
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
        // A file that doesn't load ends the whole test, and the files after it in the table aren't
        // checked in that run.
        ASSERT_TRUE(doc.LoadFile((NamesBundle() / f.file).string().c_str())) << f.file;
        std::set<std::string> names;
        const TiXmlElement* list = doc.FirstChildElement("ActorList");
        // Only Actor elements directly under ActorList count; one nested deeper isn't found. An
        // actor without a Name is stored as an empty string, which matches none of the listed
        // actions.
        for (const TiXmlElement* a = list ? list->FirstChildElement("Actor") : nullptr; a;
             a = a->NextSiblingElement("Actor"))
            names.insert(a->Attribute("Name") ? a->Attribute("Name") : "");
        // A missing action doesn't end the loop, so one run names every action that a file lacks.
        for (const char* action : f.actions)
            EXPECT_TRUE(names.count(action)) << f.file << " lacks the action " << action;
    }
}
