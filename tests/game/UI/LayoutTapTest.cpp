#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DesignFixture.h"
#include "LinuxPaths.h"
#include "ShippedLayouts.h"
#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUIListBoxAdvItem.h"
#include "NPGUITemplateList.h"
#include "NPGUIWindow.h"

namespace {

// Shown and tappable as loaded: the control and every ancestor up to the
// desktop visible and enabled.
bool TapSweepShown(const NPGUIControl& control)
{
    for (const NPGUIControl* c = &control; c != nullptr; c = c->GetParent())
        if (!c->m_bVisible || !c->m_bEnable)
            return false;
    return true;
}

// Taps the centre of every button shown under `root` (which sits on the
// desktop, alone): the desktop must find that button or a control inside
// it, never a control in front of it. A button that takes no taps is a
// picture of a state (a toggle that a larger button over it flips) and is
// left out.
void TapEveryButton(NPGUIControl& root, const std::string& file, std::vector<std::string>& faults, size_t& buttons)
{
    std::vector<NPGUIControl*> pending{&root};
    while (!pending.empty()) {
        NPGUIControl* control = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < control->GetChildCount(); ++i)
            pending.push_back(control->GetChild(i));
        if (!control->GetRTTI()->IsKindOf(&NPGUIButton::sRTTI) || !control->m_bAcceptHits ||
            !TapSweepShown(*control))
            continue;
        ++buttons;
        const NPRect r = control->GetRenderRealRTAbs();
        const NPVector2 centre((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f);
        NPGUIControl* hit = NPGUIDesktop::sInstance->GetControlAtPosition(centre);
        if (hit == control || (hit != nullptr && control->WasDescendant(hit)))
            continue;
        faults.push_back(file + ": " + ShippedControlPath(*control) + " is covered by " +
                         (hit != nullptr ? ShippedControlPath(*hit) : std::string("nothing (it takes no taps)")));
    }
}

// Every shipped window layout and list-row template, XML and binary, at the
// game's 960 x 640: a tap at the centre of each button the layout shows as
// loaded reaches that button. A template-linked control keeps its
// template's size and hit flag whatever its own entry says, so a control
// listed before a button (in front of it) can swallow its taps unseen.
using LayoutTaps = DesignFixture;

TEST_P(LayoutTaps, EveryShownButtonOfEveryWindowLayoutTakesTheTapAtItsCentre)
{
    const std::vector<std::string> layouts = ShippedLayouts();
    ASSERT_FALSE(layouts.empty()) << "no layout under " << LinuxPaths::BundleDir();
    std::vector<std::string> faults;
    size_t buttons = 0;
    VisitShippedWindows(Desktop(), layouts, faults, [&](NPGUIWindow& window, const std::string& layout) {
        window.m_bVisible = true;
        window.m_bEnable = true;
        // Sizes, anchors and template sizes settle in the first update.
        Desktop().Update(0.0f);
        TapEveryButton(window, layout, faults, buttons);
    });
    EXPECT_GT(buttons, layouts.size()) << "the layouts show hardly any button: were they read?";
    EXPECT_TRUE(faults.empty()) << faults.size() << " buttons a tap does not reach:" << ShippedFaultList(faults);
}

TEST_P(LayoutTaps, EveryShownButtonOfEveryRowTemplateTakesTheTapAtItsCentre)
{
    const std::vector<NPGUIControl*> rows = NPGUIListBoxAdvItem::sTemplates().Live();
    ASSERT_FALSE(rows.empty()) << "no row template loaded";
    std::vector<std::string> faults;
    size_t buttons = 0;
    for (NPGUIControl* row : rows) {
        // Placed as a list places a row: a copy of the template, shown.
        auto item = NPMakeOwned<NPGUIListBoxAdvItem>();
        item->CloneFrom(row);
        item->m_bVisible = true;
        item->m_bEnable = true;
        NPGUIControl* placed = Desktop().AddChild(NPGUIControlOwned(item.release()), false);
        Desktop().Update(0.0f);
        TapEveryButton(*placed, "row " + row->GetName(), faults, buttons);
        Desktop().DelChild(placed, true);
    }
    EXPECT_GT(buttons, 0u) << "the row templates show no button: were they read?";
    EXPECT_TRUE(faults.empty()) << faults.size() << " buttons a tap does not reach:" << ShippedFaultList(faults);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, LayoutTaps, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
