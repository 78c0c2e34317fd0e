#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "DesignFixture.h"
#include "LinuxPaths.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUIKey.h"
#include "NPGUIWindow.h"
#include "ShippedLayouts.h"

namespace {

// A control linked to a template takes everything but its identity (name,
// place, texts, visibility...) from the template; whatever else its author
// wrote on it is read by nobody. Where such a value differs from the
// template's, the page does not look the way its file says: the author has
// to unlink the control (and write the template's other values on it) or
// drop the dead value.
//
// The check leaves the rule to the loader: a control loaded from the linked
// node alone is saved as an unlinked control ("used"); the same form with the
// values written on the linked node laid over it is what the author meant.
// Both are read back by a fresh control of the class and saved again, and
// every property whose two forms differ is a fault.

std::string PrintedElement(const TiXmlElement& e)
{
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    e.Accept(&printer);
    return printer.CStr();
}

// The property elements of a control's saved form, by name, in order (a
// name may repeat).
std::vector<std::pair<std::string, std::string>> SavedProperties(NPGUIControl& control)
{
    TiXmlElement form(control.GetClassName());
    control.SaveXmlProperty(&form);
    std::vector<std::pair<std::string, std::string>> properties;
    for (const TiXmlElement* e = form.FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        properties.emplace_back(e->Value(), PrintedElement(*e));
    return properties;
}

// `form` read by a fresh, unlinked control of `className` and saved again.
std::vector<std::pair<std::string, std::string>> Reread(const std::string& className, TiXmlElement& form)
{
    NPGUIControlOwned control = NPGUIControl::NewControl(className);
    if (!control)
        return {};
    control->LoadXmlProperty(&form);
    return SavedProperties(*control);
}

// The properties written on the linked `node` that a control loaded from it
// does not show. The control is loaded on its own, so that no page code
// changing it afterwards is taken for the loader.
std::vector<std::string> IgnoredProperties(TiXmlElement& node)
{
    NPGUIControlOwned control = NPGUIControl::NewControl(node.Value());
    if (!control)
        return {"class " + std::string(node.Value()) + " unknown"};
    control->LoadXmlProperty(&node);
    if (!control->m_bTemplateLink)
        return {};
    TiXmlElement used(control->GetClassName());
    control->m_bTemplateLink = false;
    control->SaveXmlProperty(&used);

    TiXmlElement meant(used);
    for (TiXmlElement* e = node.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        const std::string name = e->Value();
        if (name == NPGUIKey::Children)
            continue;
        while (TiXmlElement* old = meant.FirstChildElement(name.c_str()))
            meant.RemoveChild(old);
    }
    for (TiXmlElement* e = node.FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        if (std::string(e->Value()) != NPGUIKey::Children)
            meant.InsertEndChild(*e);

    const auto usedProperties = Reread(node.Value(), used);
    const auto meantProperties = Reread(node.Value(), meant);
    std::vector<std::string> ignored;
    std::set<std::string> names;
    for (const auto& p : meantProperties)
        names.insert(p.first);
    for (const auto& p : usedProperties)
        names.insert(p.first);
    for (const std::string& name : names) {
        std::vector<std::string> a, b;
        for (const auto& p : usedProperties)
            if (p.first == name)
                a.push_back(p.second);
        for (const auto& p : meantProperties)
            if (p.first == name)
                b.push_back(p.second);
        if (a != b)
            ignored.push_back(name);
    }
    // A written value that reads the same as the template's is dead too,
    // but draws what it says: only differing values are faults. Children
    // written under a linked control are never read: the template's are.
    const TiXmlElement* children = node.FirstChildElement(NPGUIKey::Children);
    if (children != nullptr && children->FirstChildElement() != nullptr)
        ignored.push_back(NPGUIKey::Children);
    return ignored;
}

bool Linked(const TiXmlElement& node)
{
    const char* link = node.Attribute(NPGUIKey::TemplateLink);
    return link != nullptr && (std::string(link) == "True" || std::string(link) == "true" || std::string(link) == "1");
}

// Walks the file from `node`, collecting "file:path:property" for every
// ignored differing value of a linked control; returns how many linked
// controls were seen.
size_t CollectIgnored(TiXmlElement& node, const std::string& file, const std::string& path,
                      std::vector<std::string>& found)
{
    if (Linked(node)) {
        for (const std::string& property : IgnoredProperties(node))
            found.push_back(file + ":" + path + ":" + property);
        return 1;
    }
    size_t linked = 0;
    if (TiXmlElement* children = node.FirstChildElement(NPGUIKey::Children))
        for (TiXmlElement* e = children->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
            const char* name = e->Attribute(NPGUIKey::Name);
            linked += CollectIgnored(*e, file, path + "/" + (name != nullptr ? name : ""), found);
        }
    return linked;
}

bool LoadXmlFile(const std::string& relative, TiXmlDocument& document)
{
    const std::string path = LinuxPaths::Join(LinuxPaths::BundleDir(), relative);
    return document.LoadFile(path.c_str());
}

using LayoutTemplateLink = DesignFixture;

TEST_P(LayoutTemplateLink, NoLinkedControlCarriesADifferentValueTheLoaderIgnores)
{
    const std::vector<std::string> layouts = ShippedLayouts();
    ASSERT_FALSE(layouts.empty()) << "no layout under " << LinuxPaths::BundleDir();
    std::vector<std::string> found;
    size_t linked = 0;
    VisitShippedWindows(Desktop(), layouts, found, [&](NPGUIWindow& window, const std::string& layout) {
        TiXmlDocument document;
        if (!LoadXmlFile(layout, document) || document.RootElement() == nullptr) {
            found.push_back(layout + ": its XML does not parse");
            return;
        }
        linked += CollectIgnored(*document.RootElement(), layout, window.GetName(), found);
    });

    // The templates themselves (list rows, buttons...) link others too.
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::path(LinuxPaths::BundleDir()) / "Template";
    for (const fs::directory_entry& folder : fs::directory_iterator(root, error)) {
        const std::string className = folder.path().filename().string();
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path(), error)) {
            if (file.path().extension() != ".xml")
                continue;
            const std::string relative = "Template/" + className + "/" + file.path().filename().string();
            TiXmlDocument document;
            if (!LoadXmlFile(relative, document) || document.RootElement() == nullptr) {
                found.push_back(relative + ": its XML does not parse");
                continue;
            }
            linked += CollectIgnored(*document.RootElement(), relative, file.path().stem().string(), found);
        }
    }
    EXPECT_GT(linked, 0u) << "no linked control seen: were the layouts read?";

    EXPECT_TRUE(found.empty()) << found.size()
                               << " linked controls carry values the loader ignores (unlink them with the "
                                  "template's values, or drop the dead value):"
                               << ShippedFaultList(found);
}

// The check itself: a linked label whose size and text alignment differ
// from its template's is named with both properties; one that repeats the
// template's own value, and its kept text, is not.
TEST_P(LayoutTemplateLink, NamesOnlyTheWrittenValuesThatDifferFromTheTemplate)
{
    NPGUIControlOwned probe = NPGUIControl::NewControl("NPGUILabel");
    ASSERT_TRUE(probe);
    NPGUIControl* title = probe->GetTemplate("TitleLabel");
    ASSERT_NE(title, nullptr) << "the bundle's title label template is needed";
    TiXmlElement templateForm("NPGUILabel");
    title->SaveXmlProperty(&templateForm);
    const TiXmlElement* templateSize = templateForm.FirstChildElement(NPGUIKey::RenderSZ);
    ASSERT_NE(templateSize, nullptr);

    const std::string same = "<NPGUILabel Name=\"L\" TemplateLink=\"True\" TemplateLinkCtrl=\"TitleLabel\">" +
                             PrintedElement(*templateSize) + "<TextKey>ok</TextKey></NPGUILabel>";
    const std::string wider =
        "<NPGUILabel Name=\"L\" TemplateLink=\"True\" TemplateLinkCtrl=\"TitleLabel\">"
        "<RenderSZ xk=\"0\" xb=\"777\" yk=\"0\" yb=\"33\"/><TextAlign>77</TextAlign><TextKey>ok</TextKey>"
        "<Children><NPGUILabel Name=\"Inner\"/></Children></NPGUILabel>";
    struct Case
    {
        std::string xml;
        std::vector<std::string> ignored;
    };
    for (const Case& c : {Case{same, {}}, Case{wider, {"RenderSZ", "TextAlign", "Children"}}}) {
        TiXmlDocument document;
        document.Parse(c.xml.c_str());
        ASSERT_NE(document.RootElement(), nullptr) << c.xml;
        std::vector<std::string> ignored = IgnoredProperties(*document.RootElement());
        std::sort(ignored.begin(), ignored.end());
        std::vector<std::string> expected = c.ignored;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ignored, expected) << c.xml;
    }
}

// The binary twins are made from the XML files by the build, so the XML
// files are the ones to check.
INSTANTIATE_TEST_SUITE_P(Xml, LayoutTemplateLink, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Xml"); });

} // namespace
