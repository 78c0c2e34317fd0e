#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DesignFixture.h"
#include "LinuxPaths.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUIListBoxAdvItem.h"
#include "NPGUITemplateList.h"
#include "NPGUIWindow.h"
#include "ShippedLayouts.h"

namespace {

// A control draws its colour with its own Alpha in place of the colour's
// alpha, so a colour alpha below 1 on a control left at Alpha 1 paints
// solid: a dimming veil that was meant to let the page show through hides
// it. Every such control under `root` is a fault, named by file and path.
size_t CollectOpaqueVeils(NPGUIControl& root, const std::string& file, std::vector<std::string>& faults)
{
    size_t drawn = 0;
    std::vector<NPGUIControl*> pending{&root};
    while (!pending.empty()) {
        NPGUIControl* control = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < control->GetChildCount(); ++i)
            pending.push_back(control->GetChild(i));
        if (!control->m_bDrawColor)
            continue;
        ++drawn;
        if (control->m_Color.a < 1.0f && control->m_fAlpha >= 1.0f)
            faults.push_back(file + ": " + ShippedControlPath(*control) + " has colour alpha " +
                             std::to_string(control->m_Color.a) + " but draws at Alpha 1");
    }
    return drawn;
}

// Every shipped window layout and list-row template, XML and binary: a
// control that fills itself with its colour sets its see-through level in
// Alpha, not in the colour.
using LayoutAlpha = DesignFixture;

TEST_P(LayoutAlpha, NoControlOfAWindowLayoutDrawsAHalfTransparentColourOpaque)
{
    const std::vector<std::string> layouts = ShippedLayouts();
    ASSERT_FALSE(layouts.empty()) << "no layout under " << LinuxPaths::BundleDir();
    std::vector<std::string> faults;
    size_t drawn = 0;
    VisitShippedWindows(Desktop(), layouts, faults, [&](NPGUIWindow& window, const std::string& layout) {
        drawn += CollectOpaqueVeils(window, layout, faults);
    });
    EXPECT_GT(drawn, 0u) << "no layout fills a control with its colour: were they read?";
    EXPECT_TRUE(faults.empty()) << faults.size() << " controls draw opaque:" << ShippedFaultList(faults);
}

TEST_P(LayoutAlpha, NoControlOfARowTemplateDrawsAHalfTransparentColourOpaque)
{
    const std::vector<NPGUIControl*> rows = NPGUIListBoxAdvItem::sTemplates().Live();
    ASSERT_FALSE(rows.empty()) << "no row template loaded";
    std::vector<std::string> faults;
    for (NPGUIControl* row : rows)
        CollectOpaqueVeils(*row, "row " + row->GetName(), faults);
    EXPECT_TRUE(faults.empty()) << faults.size() << " controls draw opaque:" << ShippedFaultList(faults);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, LayoutAlpha, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
