#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "LinuxPaths.h"
#include "ShippedGui.h"
#include "ShippedLayouts.h"
#include "NP2DSFrame.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSImageRef.h"
#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NPFontCreatorFT.h"
#include "NPFontImpl.h"
#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUIFrameRef.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIPictureCondition.h"
#include "NPGUILanguage.h"
#include "NPGUIListBoxAdvItem.h"
#include "NPGUITemplateList.h"
#include "NPGUILib.h"
#include "NPGUIPanel.h"
#include "NPGUIProgressBar.h"
#include "NPGUITab.h"
#include "NPGUITabPage.h"
#include "NPGUIToggle.h"
#include "NPGUIWindow.h"
#include "NPRender.h"
#include "NPStringUtil.h"
#include "SystemFont.h"
#include "TextFormat.h"

namespace {

// The game's push button in "Art/GUI/gui.xml".
constexpr uint32_t kPushButtonFrame = 1;

// Every layout the game ships, loaded at the game's 960 x 640 with the
// bundle's engine configuration, language table and system font: each label
// or button that carries a text (or a language key) must show words a player
// can read in its box — the key has an English row, the font has a size and
// every character, and the text fits the client rectangle (one line: its
// width and the line's height; wrapped: its height), meets no other control
// and stands out from what the page draws under it. In every language the table has, since a
// word that fits in English may not in German ("Abmelden" in a button made
// for "Log out"). The parameter picks XML (false) or the built binary twins
// (true), and the language.
class LayoutTexts : public ::testing::TestWithParam<std::tuple<bool, int>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        StartShippedGui(std::get<1>(GetParam()), std::get<0>(GetParam()));
        if (HasFatalFailure())
            return;
    }
    void TearDown() override { StopShippedGui(); }

    HeadlessGL gl{960, 640};
};

// What is wrong with one text a label draws (its own, or one of a condition
// label's prepared texts), or "" when it reads well. Every key has its English
// text; a row another language leaves empty is a translation still to come,
// not a text that runs out of its box.
std::string TextFault(NPGUILabel& label, const std::wstring& text, const std::string& key)
{
    if (text.empty())
        return key.empty() || NPConfig::mGlobalLang != 0 ? "" : "key \"" + key + "\" has no text";
    const NPFontInfo font = label.GetRealFontInfo();
    const NPFontDraw draw = label.GetRealFontDraw();
    if (font.size <= 0)
        return "font without a size";
    if (font.IsArt())
        return font.face < NPConfig::mArtFontVec.size() ? "" : "art font " + std::to_string(font.face) + " not listed";
    if (font.face >= NPConfig::mSysFontVec.size())
        return "system font " + std::to_string(font.face) + " not listed";

    NPFontCreatorFT* creator = NPFontImpl::sInstance->GetFontCreator();
    creator->CreateFont(font);
    FT_Face face = creator->GetFace(font.face);
    if (face == nullptr)
        return "font face " + std::to_string(font.face) + " does not open";
    for (const wchar_t c : text)
        if (static_cast<uint32_t>(c) >= 32 && FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) == 0)
            return "the font lacks U+" + std::to_string(static_cast<uint32_t>(c)) + " of \"" + Utf8(text) + "\"";

    const NPRect client = label.GetClientRect();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    NPFontImpl& fonts = *NPFontImpl::sInstance;
    if (label.m_bTextSL) {
        const int32_t needed = fonts.MearsureSizeW(text, font, draw);
        if (needed > width)
            return "\"" + Utf8(text) + "\" needs " + std::to_string(needed) + " px, the box has " +
                   std::to_string(width);
        // A line stands as high as the face's ascent and descent.
        const int32_t line = fonts.MearsureSizeH(text, font, draw, client, true);
        if (line > height)
            return "\"" + Utf8(text) + "\" needs " + std::to_string(line) + " px high, the box has " +
                   std::to_string(height);
    } else {
        const int32_t needed = fonts.MearsureSizeH(text, font, draw, client, false);
        if (needed > height)
            return "\"" + Utf8(text) + "\" needs " + std::to_string(needed) + " px high, the box has " +
                   std::to_string(height);
    }
    return "";
}

// The widths of the left and right sides a control's nine-slice back frame
// keeps at their size, or zeros.
std::pair<int, int> FrameSides(const NPGUIControl& control)
{
    for (const NPGUIFrameRefWrap& wrap : control.m_BackFrame) {
        const NPRect borders = SliceBorders(wrap.m_Frame);
        if (borders.left > 0 || borders.right > 0)
            return {borders.left, borders.right};
    }
    return {0, 0};
}

// What is wrong with the caption a tab draws on a page's button, or "" when
// it fits: the tab draws it from the button's template, in the template's
// font, inside the button less the template's padding, on one line, and
// clear of the rim the button's frame draws at its sides.
std::string ToggleCaptionFault(const NPGUITab& tab, const NPGUITabPage& page, const NPRect& button)
{
    const NPGUIToggle* look = page.GetToggleTemplate();
    if (look == nullptr)
        look = tab.GetToggleTemplate();
    if (look == nullptr)
        return "no button template";
    if (page.m_strToggleText.empty())
        return page.m_strToggleTextKey.empty() || NPConfig::mGlobalLang != 0
                   ? ""
                   : "key \"" + page.m_strToggleTextKey + "\" has no text";
    NPFontInfo font = look->GetTextFontInfo();
    const NPGUIUnitVec2 unit(NPGUIUnit(), look->GetTextFontUnit());
    font.size = static_cast<int32_t>(unit.ToReal(NPConfig::mGUIAdapter == 0).y);
    if (font.size <= 0)
        return "caption font without a size";
    const NPRect& pd = look->m_ClientPD;
    const auto [leftSide, rightSide] = FrameSides(*look);
    const int width = button.right - button.left - std::max<int>(pd.left, leftSide) - std::max<int>(pd.right, rightSide);
    const int32_t needed = NPFontImpl::sInstance->MearsureSizeW(page.m_strToggleText, font, look->GetTextBackDraw());
    if (needed > width)
        return "caption \"" + Utf8(page.m_strToggleText) + "\" needs " + std::to_string(needed) +
               " px, its button has " + std::to_string(width);
    return "";
}

void CollectFaults(NPGUIControl& control, const std::string& path, std::vector<std::string>& faults, size_t& texts)
{
    const std::string here = path + "/" + control.GetName();
    const auto check = [&](NPGUILabel& label, const std::wstring& text, const std::string& key) {
        if (!text.empty() || !key.empty())
            ++texts;
        const std::string fault = TextFault(label, text, key);
        if (!fault.empty())
            faults.push_back(here + ": " + fault);
    };
    // A condition label draws one of its prepared texts, picked at run time
    // (by language, by state), never its own: each of them must read well.
    if (NPGUILabelCondition* condition = dynamic_cast<NPGUILabelCondition*>(&control)) {
        for (const NPGUILabelCondition::RenderText& prepared : condition->m_RenderTextList)
            check(*condition, prepared.m_strText, prepared.m_strTextKey);
    } else if (NPGUILabel* label = dynamic_cast<NPGUILabel*>(&control)) {
        check(*label, label->m_strText, label->m_strTextKey);
    }
    // A tab's buttons are no controls: their captions are the pages' own.
    if (NPGUITab* tab = dynamic_cast<NPGUITab*>(&control)) {
        for (const auto& [page, button] : tab->GetToggleRects()) {
            if (!page->m_strToggleText.empty() || !page->m_strToggleTextKey.empty())
                ++texts;
            const std::string fault = ToggleCaptionFault(*tab, *page, button);
            if (!fault.empty())
                faults.push_back(here + "/" + page->GetName() + ": " + fault);
        }
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CollectFaults(*control.GetChild(i), here, faults, texts);
}

// One text a label draws, as it stands on the screen: the characters, the
// style they are drawn in, and the rectangle the font lays them in (window
// pixels, the line's full height).
struct PlacedText
{
    std::wstring text;
    NPFontDraw draw;
    NPRect box;
};

// The texts the control draws: a label's own, or each prepared text of a
// condition label (one is picked at run time). A label the page fills at
// run time (no text in the file; no button or bar, which show none) draws
// `standIn` when one is given.
std::vector<PlacedText> PlacedTexts(NPGUIControl& control, const std::wstring& standIn = std::wstring())
{
    std::vector<PlacedText> placed;
    auto* label = dynamic_cast<NPGUILabel*>(&control);
    if (label == nullptr || NPFontImpl::sInstance == nullptr)
        return placed;
    const auto place = [&](const std::wstring& text) {
        if (text.empty())
            return;
        const NPFontInfo font = label->GetRealFontInfo();
        const NPFontDraw draw = label->GetRealFontDraw();
        const uint32_t align = label->m_uTextAlign > 8 ? 0u : label->m_uTextAlign;
        NPRect box =
            NPFontImpl::sInstance->MearsureRect(text, font, draw, label->GetClientRect(), label->m_bTextSL, align);
        const NPVector2 at = label->GetRenderRealPTAbs();
        box.left += static_cast<int>(at.x);
        box.right += static_cast<int>(at.x);
        box.top += static_cast<int>(at.y);
        box.bottom += static_cast<int>(at.y);
        if (box.right > box.left && box.bottom > box.top)
            placed.push_back({text, draw, box});
    };
    if (auto* condition = dynamic_cast<NPGUILabelCondition*>(label)) {
        const uint32_t shown = condition->m_uIndex;
        for (size_t i = 0; i < condition->m_RenderTextList.size(); ++i) {
            condition->m_uIndex = static_cast<uint32_t>(i);
            place(condition->m_RenderTextList[i].m_strText);
        }
        condition->m_uIndex = shown;
    } else if (label->m_strText.empty() && dynamic_cast<NPGUIButton*>(label) == nullptr &&
               dynamic_cast<NPGUIProgressBar*>(label) == nullptr) {
        // Drawn as it will be once filled (an edit box keeps another style
        // for its empty hint).
        label->m_strText = standIn;
        place(standIn);
        label->m_strText.clear();
    } else {
        place(label->m_strText);
    }
    return placed;
}

// What a shown control puts on the screen, each with the control that
// draws it: its fill or frame (its whole box) and its texts, then the same
// of its shown children.
void DrawnRects(NPGUIControl& control, std::vector<std::pair<NPGUIControl*, NPRect>>& drawn)
{
    if (!control.m_bVisible)
        return;
    bool back = control.m_bDrawColor && control.m_Color.a * control.m_fAlpha > 0.0f;
    if (control.m_bDrawFrame)
        for (const NPGUIFrameRefWrap& frame : control.m_BackFrame)
            back = back || (frame.m_Frame.GetFrame() != nullptr && frame.m_Color.a > 0.0f);
    if (back)
        drawn.emplace_back(&control, control.GetRenderRealRTAbs());
    for (const PlacedText& text : PlacedTexts(control))
        drawn.emplace_back(&control, text.box);
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        DrawnRects(*control.GetChild(i), drawn);
}

// Where a label's text meets what else its page draws: a shown sibling
// (and what it holds) in front of the text, or behind it without holding
// the whole text (an icon across a caption, a box the text runs out of),
// another text, or a child of the label (drawn over its text). The text
// also stays inside the boxes that clip it. Texts and controls count when
// the file shows them (a dialog's parts meet as they show with it).
void CollectOverlaps(NPGUIControl& control, const std::string& layout, std::vector<std::string>& faults)
{
    // A control hidden in the file is one the page shows in some state
    // instead of another; what it meets then is not known here.
    const std::vector<PlacedText> texts =
        control.m_bVisible ? PlacedTexts(control) : std::vector<PlacedText>();
    NPGUIControl* parent = control.GetParent();
    size_t place = 0;
    for (size_t i = 0; parent != nullptr && i < parent->GetChildCount(); ++i)
        if (parent->GetChild(i) == &control)
            place = i;
    for (const PlacedText& text : texts) {
        const std::string what = layout + " " + ShippedControlPath(control) + " \"" + Utf8(text.text) + "\"";
        if (!Holds(control.GetClipedRealRTAbs(), text.box))
            faults.push_back(what + ": cut by an enclosing box");
        std::vector<std::pair<NPGUIControl*, NPRect>> children;
        for (size_t i = 0; i < control.GetChildCount(); ++i)
            DrawnRects(*control.GetChild(i), children);
        for (const auto& [other, rect] : children)
            if (Meet(rect, text.box))
                faults.push_back(what + ": covered by its child " + other->GetName());
        for (size_t i = 0; parent != nullptr && i < parent->GetChildCount(); ++i) {
            NPGUIControl* sibling = parent->GetChild(i);
            // A sibling in exactly the label's box is another look of it
            // (a tab's selected caption, a button of the other mode): the
            // page shows one of them at a time.
            if (sibling == &control || sibling->GetRenderRealRTAbs() == control.GetRenderRealRTAbs())
                continue;
            // Children are kept front first.
            const bool front = i < place;
            std::vector<std::pair<NPGUIControl*, NPRect>> drawn;
            DrawnRects(*sibling, drawn);
            for (const auto& [other, rect] : drawn) {
                if (!Meet(rect, text.box))
                    continue;
                const bool isText = dynamic_cast<NPGUILabel*>(other) != nullptr && !Holds(other->GetRenderRealRTAbs(), rect);
                if (isText)
                    faults.push_back(what + ": meets the text of " + other->GetName());
                else if (front)
                    faults.push_back(what + ": under " + other->GetName());
                else if (!Holds(rect, text.box))
                    faults.push_back(what + ": runs across the edge of " + other->GetName());
            }
        }
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CollectOverlaps(*control.GetChild(i), layout, faults);
}

// Every row template the lists of the pages clone, and every panel
// template the pages clone into themselves (the help's entries, the
// tutorial's contents), each placed alone in a window of the screen's size
// as a list places a row, handed to `visit(window, name)` and taken off
// again; each on a dialog card, as the pages show them.
template <class Visit>
void VisitShippedRows(Visit visit)
{
    // The dialog card of "Art/GUI/gui.xml".
    constexpr uint32_t kDialogFrame = 30;
    const uint32_t dialogFile = NP2DSFrameFileMgr::sInstance->GetFileID("Art/GUI/", "gui.xml", true);
    std::vector<NPGUIControl*> rows;
    for (NPGUIControl* t : NPGUIListBoxAdvItem::sTemplates().Live())
        rows.push_back(t);
    // The combo effects float over the board's tiles, not on a card (their
    // letters are held against the light board on their own).
    for (NPGUIControl* t : NPGUIPanel::sTemplates().Live())
        if (t->GetName() != "ActiveComboPanel")
            rows.push_back(t);
    for (NPGUIControl* row : rows) {
        NPGUIWindow* window =
            static_cast<NPGUIWindow*>(NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(new NPGUIWindow()), false));
        window->SetName("Row");
        window->SetRenderRealW(960.0f);
        window->SetRenderRealH(640.0f);
        // The pages lay these on their dialog cards: the card lies under a
        // template that draws no ground of its own.
        window->m_bDrawFrame = true;
        window->m_BackFrame.assign(1, NPGUIFrameRefWrap(NPGUIFrameRef(dialogFile, kDialogFrame), NPColor::White));
        NPGUIControlOwned item = NPGUIControl::NewControl(row->GetClassName());
        item->CloneFrom(row);
        item->m_bTemplate = false;
        item->m_bVisible = true;
        NPGUIControl* placed = window->AddChild(std::move(item), false);
        placed->SetRenderRealX(40.0f);
        placed->SetRenderRealY(40.0f);
        window->RetextRecur();
        NPGUIDesktop::sInstance->Update(0.0f);
        visit(*window, "template " + row->GetName());
        NPGUIDesktop::sInstance->DelChild(window, true);
    }
}

// Every shipped layout, settled, and every row template as VisitShippedRows
// places it, handed to `collect(root, where, faults)`: the faults it found,
// and each layout that does not load.
template <class Collect>
std::vector<std::string> SweepShipped(Collect collect)
{
    std::vector<std::string> faults;
    const std::vector<std::string> layouts = ShippedLayouts();
    if (layouts.empty())
        faults.push_back("no layout under " + LinuxPaths::BundleDir());
    VisitShippedWindows(*NPGUIDesktop::sInstance, layouts, faults, [&](NPGUIWindow& window, const std::string& layout) {
        NPGUIDesktop::sInstance->Update(0.0f);
        collect(window, layout, faults);
    });
    VisitShippedRows([&](NPGUIWindow& window, const std::string& row) { collect(window, row, faults); });
    return faults;
}

TEST_P(LayoutTexts, NoShippedTextMeetsAnotherControl)
{
    const std::vector<std::string> layouts = ShippedLayouts();
    ASSERT_FALSE(layouts.empty()) << "no layout under " << LinuxPaths::BundleDir();
    std::vector<std::string> faults;
    VisitShippedWindows(*NPGUIDesktop::sInstance, layouts, faults, [&](NPGUIWindow& window, const std::string& layout) {
        window.RetextRecur();
        NPGUIDesktop::sInstance->Update(0.0f);
        CollectOverlaps(window, layout, faults);
    });
    VisitShippedRows([&](NPGUIWindow& window, const std::string& row) { CollectOverlaps(window, row, faults); });
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts meet another control in language "
                                << NPConfig::mGlobalLang << ":" << ShippedFaultList(faults);
}

// A nine-slice frame drawn smaller than its borders folds its rim and
// corners over each other (a tab drawn as a box in a box). Every framed
// control and picture of the shipped layouts and templates is at least as
// wide and as high as its frame's borders.
void CollectSqueezedFrames(NPGUIControl& control, const std::string& where, std::vector<std::string>& faults)
{
    std::vector<NPGUIFrameRef> frames;
    for (const NPGUIFrameRefWrap& wrap : control.m_BackFrame)
        frames.push_back(wrap.m_Frame);
    if (auto* picture = dynamic_cast<NPGUIPictureCondition*>(&control))
        for (const NPGUIPictureCondition::RenderData& data : picture->m_RenderDataList)
            frames.push_back(data.m_Frame);
    const NPRect box = control.GetRenderRealRTAbs();
    for (const NPGUIFrameRef& frame : frames) {
        const NPRect b = SliceBorders(frame);
        if (box.right - box.left < b.left + b.right || box.bottom - box.top < b.top + b.bottom)
            faults.push_back(where + " " + ShippedControlPath(control) + ": " + std::to_string(box.right - box.left) +
                             " x " + std::to_string(box.bottom - box.top) + " px, its frame's borders need " +
                             std::to_string(b.left + b.right) + " x " + std::to_string(b.top + b.bottom));
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CollectSqueezedFrames(*control.GetChild(i), where, faults);
}

TEST_P(LayoutTexts, NoFrameIsDrawnSmallerThanItsBorders)
{
    const std::vector<std::string> faults = SweepShipped(CollectSqueezedFrames);
    EXPECT_TRUE(faults.empty()) << faults.size() << " frames drawn smaller than their borders:"
                                << ShippedFaultList(faults);
}

// A framed box laid on a card (a sibling behind it whose nine-slice frame
// draws a rim) lies inside the card's rim, not across it: the result
// page's tip strip ran over its card's edge. Boxes that hold the whole card
// (a veil) or lie off it are no concern.
NPRect NineSliceBorders(const NPGUIControl& control)
{
    for (const NPGUIFrameRefWrap& wrap : control.m_BackFrame) {
        const NPRect b = SliceBorders(wrap.m_Frame);
        if (b.left > 0 || b.top > 0 || b.right > 0 || b.bottom > 0)
            return b;
    }
    return NPRect();
}

void CollectBoxesOverRims(NPGUIControl& control, const std::string& where, std::vector<std::string>& faults)
{
    for (size_t i = 0; i < control.GetChildCount(); ++i) {
        NPGUIControl& box = *control.GetChild(i);
        const NPRect boxBorders = NineSliceBorders(box);
        if (!box.m_bVisible || !box.m_bDrawFrame || (boxBorders.left == 0 && boxBorders.top == 0))
            continue;
        const NPRect r = box.GetRenderRealRTAbs();
        for (size_t j = i + 1; j < control.GetChildCount(); ++j) { // children are kept front first
            NPGUIControl& card = *control.GetChild(j);
            const NPRect b = NineSliceBorders(card);
            if (!card.m_bVisible || !card.m_bDrawFrame || (b.left == 0 && b.top == 0))
                continue;
            // The rim a player sees is the outer half of the frame's
            // borders; the inner half is the card's own fill.
            const NPRect c = card.GetRenderRealRTAbs();
            const NPRect inside(c.left + b.left / 2, c.top + b.top / 2, c.right - b.right / 2, c.bottom - b.bottom / 2);
            if (Meet(r, c) && !Holds(inside, r) && !Holds(r, c))
                faults.push_back(where + " " + ShippedControlPath(box) + ": runs across the rim of " + card.GetName());
        }
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CollectBoxesOverRims(*control.GetChild(i), where, faults);
}

TEST_P(LayoutTexts, NoFramedBoxRunsAcrossTheRimOfTheCardUnderIt)
{
    const std::vector<std::string> faults = SweepShipped(CollectBoxesOverRims);
    EXPECT_TRUE(faults.empty()) << faults.size() << " boxes run across a card's rim:" << ShippedFaultList(faults);
}

// WCAG's relative luminance of an sRGB colour whose parts run from 0 to 1.
double Luminance(double r, double g, double b)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double ContrastRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A label's texts hidden for a drawing of what stands under them, and put
// back.
struct HiddenText
{
    NPGUILabel* label;
    std::wstring text;
    uint32_t index;
};

void HideTexts(NPGUIControl& control, std::vector<HiddenText>& hidden)
{
    if (auto* label = dynamic_cast<NPGUILabel*>(&control)) {
        auto* condition = dynamic_cast<NPGUILabelCondition*>(label);
        hidden.push_back({label, label->m_strText, condition != nullptr ? condition->m_uIndex : 0u});
        label->m_strText.clear();
        if (condition != nullptr)
            condition->m_uIndex = NPGUILabelCondition::kNoIndex;
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        HideTexts(*control.GetChild(i), hidden);
}

// The screen as the desktop draws it now over a screen of the colour
// `under`, rows from the top.
std::vector<uint32_t> DrawScreen(const HeadlessGL& gl, const NPColor& under)
{
    NPRender::ResetState();
    NPRender::Clear(NPRender::kClearColor, under, 1.0f, 0);
    NPGUIDesktop::sInstance->RedrawRecur();
    NPGUIDesktop::sInstance->Render();
    NP2DSRenderStep::sInstance->RenderImmediate();
    return gl.PixelsFromTop();
}

// The luminance most of the rectangle's pixels have (the median): the
// panel a text stands on, whatever small picture shares the rectangle.
double GroundLuminance(const std::vector<uint32_t>& screen, int width, int height, const NPRect& box)
{
    std::vector<double> values;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, height); ++y)
        for (int x = std::max(box.left, 0); x < std::min(box.right, width); ++x) {
            const uint32_t p = screen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            values.push_back(Luminance((p & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, ((p >> 16) & 0xFF) / 255.0));
        }
    if (values.empty())
        return -1.0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

std::string Hex(double r, double g, double b)
{
    char text[8];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", static_cast<int>(std::lround(r * 255.0)),
                  static_cast<int>(std::lround(g * 255.0)), static_cast<int>(std::lround(b * 255.0)));
    return text;
}

// One text style per kind of place: a caption on the game's push-button
// frame is drawn, at rest, as the push-button template draws it (its
// letters' colour, outline or none), on every page and in every row.
void CollectButtonStyles(NPGUIControl& control, const std::string& where, const NPFontDraw& style,
                         std::vector<std::string>& faults)
{
    auto* button = dynamic_cast<NPGUIButton*>(&control);
    const bool pushFrame = button != nullptr && !button->m_BackFrame.empty() &&
                           button->m_BackFrame[0].m_Frame == NPGUIFrameRef(button->m_BackFrame[0].m_Frame.m_uFrameFile,
                                                                          kPushButtonFrame);
    if (pushFrame && (!button->m_strText.empty() || !button->m_strTextKey.empty())) {
        const NPFontDraw draw = button->GetTextBackDraw();
        const bool outline = (draw.drawFlag & NPGUILabel::kStrokeFlag) != 0, styleOutline = (style.drawFlag & NPGUILabel::kStrokeFlag) != 0;
        const NPColor& c = draw.normalColor;
        const NPColor& s = style.normalColor;
        if (outline != styleOutline || std::fabs(c.r - s.r) > 0.01f || std::fabs(c.g - s.g) > 0.01f ||
            std::fabs(c.b - s.b) > 0.01f)
            faults.push_back(where + " " + ShippedControlPath(control) + ": letters " + Hex(c.r, c.g, c.b) +
                             (outline ? " outlined" : "") + ", the push button's " + Hex(s.r, s.g, s.b) +
                             (styleOutline ? " outlined" : ""));
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CollectButtonStyles(*control.GetChild(i), where, style, faults);
}

TEST_P(LayoutTexts, PushButtonCaptionsShareOneStyle)
{
    const auto* look = dynamic_cast<const NPGUIButton*>(NPGUIButton::sGetTemplate("PushButton"));
    ASSERT_NE(look, nullptr) << "no push-button template";
    const NPFontDraw style = look->GetTextBackDraw();
    const std::vector<std::string> faults =
        SweepShipped([&](NPGUIControl& root, const std::string& where, std::vector<std::string>& found) {
            CollectButtonStyles(root, where, style, found);
        });
    EXPECT_TRUE(faults.empty()) << faults.size() << " push-button captions drawn in another style:"
                                << ShippedFaultList(faults);
}

// Each text of every layout against what the page draws under it: the
// page is drawn without its texts, with the boxes that hold the text shown
// (a box a page opens later is drawn as it will be), and the colour of the
// letters must stand out from the panel under them by WCAG's 4.5:1.
TEST_P(LayoutTexts, EveryShippedTextStandsOutFromThePanelUnderIt)
{
    const std::vector<std::string> layouts = ShippedLayouts();
    ASSERT_FALSE(layouts.empty()) << "no layout under " << LinuxPaths::BundleDir();
    std::vector<std::string> faults;
    size_t measured = 0;
    const auto measure = [&](NPGUIWindow& window, const std::string& layout) {
        window.RetextRecur();
        NPGUIDesktop::sInstance->Update(0.0f);
        // Each label's texts, placed while they are still there; grouped by
        // the box that holds them, which is drawn with what lies under it:
        // the boxes that hold it shown, and whatever lies in front of any of
        // them (a splash, another dialog) taken away.
        struct Entry
        {
            NPGUIControl* control;
            PlacedText text;
        };
        std::map<NPGUIControl*, std::vector<Entry>> groups;
        const std::function<void(NPGUIControl&)> gather = [&](NPGUIControl& c) {
            // A label the page fills later is measured with a number in
            // its place, as its words will stand where the number does.
            if (dynamic_cast<NPGUILabel*>(&c) != nullptr && c.GetParent() != nullptr)
                for (const PlacedText& text : PlacedTexts(c, L"88"))
                    groups[c.GetParent()].push_back({&c, text});
            for (size_t i = 0; i < c.GetChildCount(); ++i)
                gather(*c.GetChild(i));
        };
        gather(window);
        std::vector<HiddenText> hidden;
        HideTexts(window, hidden);
        for (const auto& [holder, entries] : groups) {
            std::vector<std::pair<NPGUIControl*, bool>> changed;
            const auto set = [&](NPGUIControl* c, bool visible) {
                if (c->m_bVisible != visible) {
                    changed.emplace_back(c, c->m_bVisible);
                    c->SetVisible(visible);
                }
            };
            for (const Entry& e : entries)
                set(e.control, true);
            for (NPGUIControl* c = holder; c != nullptr && c != NPGUIDesktop::sInstance; c = c->GetParent()) {
                set(c, true);
                NPGUIControl* up = c->GetParent();
                for (size_t i = 0; up != nullptr && up != NPGUIDesktop::sInstance && up->GetChild(i) != c; ++i)
                    set(up->GetChild(i), false); // children are kept front first
            }
            // A box shown settles its layout in the next update.
            NPGUIDesktop::sInstance->Update(0.0f);
            // A page's see-through panels lie over whatever page is under
            // it (the tutorial's tips over the item page's light cards, a
            // dimming veil over the dark game): drawn over a black and
            // over a white screen, the letters must read on either.
            const std::vector<uint32_t> overDark = DrawScreen(gl, NPColor::Black);
            const std::vector<uint32_t> overLight = DrawScreen(gl, NPColor::White);
            for (auto it = changed.rbegin(); it != changed.rend(); ++it)
                it->first->SetVisible(it->second);
            for (const Entry& e : entries) {
                // The letters' colour as the desktop blends it over the
                // panel.
                const NPColor& c = e.text.draw.normalColor;
                const double a = std::clamp(static_cast<double>(c.a), 0.0, 1.0);
                double ground = -1.0, ratio = 0.0;
                for (const std::vector<uint32_t>* screen : {&overDark, &overLight}) {
                    const double under = GroundLuminance(*screen, 960, 640, e.text.box);
                    const double lum = Luminance(c.r, c.g, c.b) * a + under * (1.0 - a);
                    if (under >= 0.0 && (ground < 0.0 || ContrastRatio(lum, under) < ratio)) {
                        ground = under;
                        ratio = ContrastRatio(lum, under);
                    }
                }
                if (ground < 0.0)
                    continue; // off the screen
                ++measured;
                if (ratio < 4.5) {
                    char figure[16];
                    std::snprintf(figure, sizeof(figure), "%.2f", ratio);
                    faults.push_back(layout + " " + ShippedControlPath(*e.control) + " \"" + Utf8(e.text.text) +
                                     "\": letters " + Hex(c.r, c.g, c.b) + " on a panel of luminance " +
                                     std::to_string(ground).substr(0, 5) + ", contrast " + figure + ":1");
                }
            }
        }
        for (const HiddenText& h : hidden) {
            h.label->m_strText = h.text;
            if (auto* condition = dynamic_cast<NPGUILabelCondition*>(h.label))
                condition->m_uIndex = h.index;
        }
    };
    VisitShippedWindows(*NPGUIDesktop::sInstance, layouts, faults, measure);
    VisitShippedRows(measure);
    EXPECT_GT(measured, layouts.size()) << "hardly any text was measured";
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts stand out too little from their panels in language "
                                << NPConfig::mGlobalLang << ":" << ShippedFaultList(faults);
}

// A tab's chosen button draws its caption in its template's pushed colour
// on its pushed frame: that caption stands out from the frame by WCAG's
// 4.5:1, over a dark and a light screen, for every button template that
// draws a pushed frame (the shop's chosen tab once wrote navy on blue).
void CollectCaptionedTabLooks(NPGUIControl& control, std::set<const NPGUIToggle*>& looks)
{
    if (auto* tab = dynamic_cast<NPGUITab*>(&control))
        for (const auto& [page, button] : tab->GetToggleRects())
            if (!page->m_strToggleTextKey.empty() || !page->m_strToggleText.empty()) {
                const NPGUIToggle* look = page->GetToggleTemplate();
                looks.insert(look != nullptr ? look : tab->GetToggleTemplate());
            }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CollectCaptionedTabLooks(*control.GetChild(i), looks);
}

TEST_P(LayoutTexts, ChosenTabCaptionsStandOutFromTheirButton)
{
    // The button templates of the shipped tabs whose buttons carry their
    // own captions (a tab whose page lays labels over its buttons draws
    // none).
    std::set<const NPGUIToggle*> looks;
    std::vector<std::string> faults;
    VisitShippedWindows(*NPGUIDesktop::sInstance, ShippedLayouts(), faults,
                        [&](NPGUIWindow& window, const std::string&) { CollectCaptionedTabLooks(window, looks); });
    looks.erase(nullptr);
    size_t measured = 0;
    for (const NPGUIToggle* look : looks) {
        const NPGUIControl* t = look;
        if (look->m_DownFrame.empty())
            continue; // a button that draws nothing when chosen
        SCOPED_TRACE(t->GetName());
        NPGUIControl* window = NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(new NPGUIWindow()), false);
        window->SetRenderRealW(960.0f);
        window->SetRenderRealH(640.0f);
        NPGUIControlOwned item = NPGUIControl::NewControl(t->GetClassName());
        item->CloneFrom(const_cast<NPGUIControl*>(t));
        item->m_bTemplate = false;
        item->m_bVisible = true;
        auto* toggle = static_cast<NPGUIToggle*>(window->AddChild(std::move(item), false));
        toggle->SetRenderRealX(100.0f);
        toggle->SetRenderRealY(100.0f);
        toggle->SetPushed(true, false);
        toggle->m_strText.clear();
        NPGUIDesktop::sInstance->Update(0.0f);
        // The middle of the button, where its caption stands, clear of its
        // rim.
        const NPRect r = toggle->GetRenderRealRTAbs();
        const NPRect middle(r.left + (r.right - r.left) / 4, r.top + (r.bottom - r.top) / 4,
                            r.right - (r.right - r.left) / 4, r.bottom - (r.bottom - r.top) / 4);
        const NPColor& c = look->GetTextDownDraw().normalColor;
        for (const NPColor& under : {NPColor::Black, NPColor::White}) {
            const double ground = GroundLuminance(DrawScreen(gl, under), 960, 640, middle);
            const double ratio = ContrastRatio(Luminance(c.r, c.g, c.b), ground);
            EXPECT_GE(ratio, 4.5) << "letters " << Hex(c.r, c.g, c.b) << " on a chosen button of luminance " << ground;
        }
        ++measured;
        NPGUIDesktop::sInstance->DelChild(window, true);
    }
    EXPECT_TRUE(faults.empty()) << ShippedFaultList(faults);
    EXPECT_GT(measured, 1u) << "hardly any tab's chosen button was measured: were the layouts read?";
}

// The words a link floats over the board (the combo, the points, the
// bonus time) stand on the board's light tiles and sky: their letters stand
// out from white by WCAG's 4.5:1.
TEST_P(LayoutTexts, ComboWordsStandOutFromTheLightBoard)
{
    const NPGUIControl* combo = NPGUIPanel::sGetTemplate("ActiveComboPanel");
    ASSERT_NE(combo, nullptr) << "no combo template";
    size_t labels = 0;
    for (size_t i = 0; i < combo->GetChildCount(); ++i) {
        const auto* label = dynamic_cast<const NPGUILabel*>(combo->GetChild(i));
        if (label == nullptr)
            continue;
        ++labels;
        const NPColor& c = label->GetTextBackDraw().normalColor;
        const double ratio = ContrastRatio(Luminance(c.r, c.g, c.b), 1.0);
        EXPECT_GE(ratio, 4.5) << label->GetName() << ": letters " << Hex(c.r, c.g, c.b) << " on white";
    }
    EXPECT_GT(labels, 0u);
}

TEST_P(LayoutTexts, EveryShippedLayoutShowsReadableTextsThatFitTheirBoxes)
{
    const std::vector<std::string> layouts = ShippedLayouts();
    ASSERT_FALSE(layouts.empty()) << "no layout under " << LinuxPaths::BundleDir();

    std::vector<std::string> faults;
    size_t texts = 0;
    for (const std::string& layout : layouts) {
        NPGUIWindow* window = NPGUIDesktop::sInstance->AddWindowFromFile(layout);
        if (window == nullptr) {
            faults.push_back(layout + ": does not load");
            continue;
        }
        window->RetextRecur();
        // Sizes, anchors and template sizes settle in the first update.
        NPGUIDesktop::sInstance->Update(0.0f);
        CollectFaults(*window, layout, faults, texts);
        NPGUIDesktop::sInstance->DelChild(window, true);
    }
    VisitShippedRows([&](NPGUIWindow& window, const std::string& row) { CollectFaults(window, row, faults, texts); });
    std::string list;
    for (const std::string& fault : faults)
        list += "\n  " + fault;
    EXPECT_GT(texts, layouts.size()) << "the layouts carry hardly any text: were they read?";
    EXPECT_GT(layouts.size(), 0u);
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts a player cannot read in language " << NPConfig::mGlobalLang
                                << ":" << list;
}

// Captions that read as words yet carry no language key: a German player
// would meet them in English. A text counts as words when it holds two
// letters in a row ("Paused", "OK"); a number, a placeholder digit or a
// number with its unit ("60", "0C") is no caption to translate. Each text
// the layouts keep on purpose, with why.
const struct
{
    const char* text;
    const char* why;
} kCaptionsWithoutKey[] = {
    {"II", "the pause button's two bars, a sign in every language"},
};

// Latin letters, with the accented ones of Latin-1 and Latin Extended-A/B
// (not the multiplication and division signs that Latin-1 keeps among them).
bool IsLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

bool ReadsAsWords(const std::wstring& text)
{
    for (size_t i = 1; i < text.size(); ++i)
        if (IsLetter(text[i - 1]) && IsLetter(text[i]))
            return true;
    return false;
}

bool KeptWithoutKey(const std::wstring& text)
{
    for (const auto& kept : kCaptionsWithoutKey)
        if (Utf8(text) == kept.text)
            return true;
    return false;
}

// Every caption in words of the control and its children into `captions`,
// and those without a key also into `unkeyed`, each as
// `<where> <path>: "<text>"`: a label's or button's own text, each prepared
// text of a condition label, each caption of a tab's buttons.
void CollectWordCaptions(NPGUIControl& control, const std::string& where, std::vector<std::string>& captions,
                         std::vector<std::string>& unkeyed)
{
    const auto note = [&](const std::string& path, const std::wstring& text, const std::string& key) {
        if (!ReadsAsWords(text))
            return;
        const std::string caption = where + " " + path + ": \"" + Utf8(text) + "\"";
        captions.push_back(caption);
        if (key.empty() && !KeptWithoutKey(text))
            unkeyed.push_back(caption);
    };
    const std::string path = ShippedControlPath(control);
    if (auto* condition = dynamic_cast<NPGUILabelCondition*>(&control)) {
        for (const NPGUILabelCondition::RenderText& prepared : condition->m_RenderTextList)
            note(path, prepared.m_strText, prepared.m_strTextKey);
    } else if (auto* label = dynamic_cast<NPGUILabel*>(&control)) {
        note(path, label->m_strText, label->m_strTextKey);
    }
    if (auto* tab = dynamic_cast<NPGUITab*>(&control))
        for (const auto& [page, button] : tab->GetToggleRects())
            note(path + "/" + page->GetName(), page->m_strToggleText, page->m_strToggleTextKey);
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CollectWordCaptions(*control.GetChild(i), where, captions, unkeyed);
}

// Every caption in words of the shipped layouts and templates has a
// language key (the file's text stays as the English one), so each
// language shows its own words.
TEST_P(LayoutTexts, EveryShippedCaptionInWordsHasALanguageKey)
{
    std::vector<std::string> captions;
    std::vector<std::string> unkeyed;
    const std::vector<std::string> faults =
        SweepShipped([&](NPGUIControl& root, const std::string& where, std::vector<std::string>&) {
            // The showcase of every control that the GUI's own tests load
            // is no page of the game.
            if (where.rfind("Art/GUITest/", 0) == 0)
                return;
            // Keyed captions in this language's words, so that they count.
            root.RetextRecur();
            CollectWordCaptions(root, where, captions, unkeyed);
        });
    EXPECT_TRUE(faults.empty()) << ShippedFaultList(faults);
    // The layouts' own words: with none seen, the sweep read nothing.
    EXPECT_GT(captions.size(), 100u) << "hardly any caption in words: were the layouts read?";
    EXPECT_TRUE(unkeyed.empty()) << unkeyed.size() << " captions in words without a language key:"
                                 << ShippedFaultList(unkeyed);
}

// Texts the pages write into their labels while they run: a language text
// (filled with the widest values it takes, when it takes any), or a text of
// its own (no key). Each
// must fit its label as the layout's own texts do, in every language.
TEST_P(LayoutTexts, TextsThePagesWriteFitTheirLabels)
{
    const struct
    {
        const char* layout;
        const char* label;
        const char* key; // "" for a text that is no language text
        std::vector<Lumora::TextArg> args;
        const char* text;
    } cases[] = {
        // The ranking's reset countdown in the main menu's rank header: a
        // started day counts whole, up to the week; under a day, hours and
        // minutes.
        {"Art/Pairlink/Layout/MainMenu.npLayout", "Time_Label", "rank_days_left", {7}, ""},
        {"Art/Pairlink/Layout/MainMenu.npLayout", "Time_Label", "rank_hours_left", {23, 59}, ""},
        // The player panel's heart refill countdown, and the spare hearts
        // above the full five, on each page that carries the panel.
        {"Art/Pairlink/Layout/MainMenu.npLayout", "PInfoTime_Label", "", {}, "59:59"},
        {"Art/Pairlink/Layout/MainMenu.npLayout", "PInfoTime_Label", "", {}, "999+"},
        {"Art/Pairlink/Layout/ItemSelection.npLayout", "PInfoTime_Label", "", {}, "59:59"},
        {"Art/Pairlink/Layout/ItemSelection.npLayout", "PInfoTime_Label", "", {}, "999+"},
        {"Art/Pairlink/Layout/information.npLayout", "PInfoTime_Label", "", {}, "59:59"},
        // The followed-players editor's banner: the edit look's caption (the
        // create look's is the layout's own).
        {"Art/Pairlink/Layout/ConcernEdit.npLayout", "Title_Label", "focus_title_edit", {}, ""},
        // An achievement's detail on a player's card: its title, what it asks
        // for (a count, or the thresholds at their widest), the next step
        // and the count under the badge.
        {"Art/Pairlink/Layout/information.npLayout", "Tittle_Label", "ach_record", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Tittle_Label", "ach_level_none", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Tittle_Label", "ach_level3", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete_Label", "ach_q_plays", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete_Label", "ach_e_clear", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete_Label", "ach_private_detail", {}, ""},
        // A score threshold as the scores are written: grouped.
        {"Art/Pairlink/Layout/information.npLayout", "Complete1_Label", "ach_q_need_score", {"999,990,000"}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete1_Label", "ach_e_need_medals", {9999}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete1_Label", "ach_q_need_rank", {100}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Unlock_Label", "ach_q_next_score", {"999,990,000"}, ""},
        // The achievement banner over any page names the score it took, up
        // to the highest level's ten million.
        {"Art/Tutorial/Layout/Tutorial.npLayout", "Achieve1_Label", "ach_e_need_score", {"10,000,000"}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Unlock_Label", "ach_e_next_rank", {100}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Unlock_Label", "ach_locked", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Unlock_Label", "ach_all_done", {}, ""},
        // The mailbox's empty heart list: none came yet, or all were taken.
        {"Art/Pairlink/Layout/mail.npLayout", "Empty_Label", "mail_empty_hearts", {}, ""},
        {"Art/Pairlink/Layout/mail.npLayout", "Empty_Label", "mail_hearts_taken", {}, ""},
        // The result page's word under the numbers: each tip it may pick.
        {"Art/Pairlink/Layout/ResultScore.npLayout", "Pop_Label", "TIP_NEW_RECORD", {}, ""},
        {"Art/Pairlink/Layout/ResultScore.npLayout", "Pop_Label", "TIP_NEAR_RECORD", {}, ""},
        {"Art/Pairlink/Layout/ResultScore.npLayout", "Pop_Label", "TIP_ABOVE_RANKING", {}, ""},
        {"Art/Pairlink/Layout/ResultScore.npLayout", "Pop_Label", "TIP_NEAR_RANKING", {}, ""},
        {"Art/Pairlink/Layout/ResultScore.npLayout", "Pop_Label", "result_top_score", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Number_Label", "", {}, "99999"},
        {"Art/Pairlink/Layout/information.npLayout", "Number_Label", "", {}, "100%"},
        {"Art/Pairlink/Layout/information.npLayout", "Number_Label", "", {}, "-"},
        // A card's steal tips: the level a steal needs, and a heart that
        // could not be taken.
        {"Art/Pairlink/Layout/information.npLayout", "StealFailLimit_Label", "heart_steal_level", {99}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "GetFailTip_Label", "heart_take_failed", {}, ""},
        // The waiting page while an unsent score is sent again.
        {"Art/Pairlink/Layout/waiting.npLayout", "Message_LabelLabel", "result_sending_again", {"9,999,999"}, ""},
    };
    NPGUILanguage* language = NPGUILanguage::GetInstance();
    ASSERT_NE(language, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.label + " " + (*c.key != 0 ? c.key : c.text));
        NPGUIWindow* window = NPGUIDesktop::sInstance->AddWindowFromFile(c.layout);
        ASSERT_NE(window, nullptr);
        window->RetextRecur();
        NPGUIDesktop::sInstance->Update(0.0f);
        auto* label = dynamic_cast<NPGUILabel*>(window->RecChildByName(c.label));
        EXPECT_NE(label, nullptr);
        if (label != nullptr) {
            std::string text = c.text;
            if (*c.key != 0) {
                // The pages fill a language text through the one formatter;
                // a row this language leaves empty is a translation to come.
                const std::string format = NPStringUtil::UnicodeToUTF8(language->GetText(c.key));
                EXPECT_TRUE(!format.empty() || NPConfig::mGlobalLang != 0) << "no English text";
                ASSERT_LE(c.args.size(), 2u) << c.args.size() << " values";
                if (c.args.empty())
                    text = format;
                else
                    text = c.args.size() == 1 ? Lumora::FormatText(format, {c.args[0]}, 256)
                                              : Lumora::FormatText(format, {c.args[0], c.args[1]}, 256);
                EXPECT_TRUE(format.empty() || c.args.empty() || text != format)
                    << "\"" << format << "\" takes other values";
            }
            label->SetTextA(text);
            EXPECT_EQ(TextFault(*label, label->m_strText, c.key), "");
        }
        NPGUIDesktop::sInstance->DelChild(window, true);
    }
}

// Texts the pages write into a row's label at run time, with the widest
// values they get: each fits its label, and the label stays inside the row.
struct RowText
{
    const char* row;   // the row template
    const char* label; // its label
    uint32_t text;     // the language row of the format
    int args[3];
    const char* what;
};

const RowText kRowTexts[] = {
    // The longest heart cool-down the wire carries: 65,535 s.
    {"RankItem", "Hearttime_Label", 7, {18, 12, 15}, "the ranking row's heart cool-down"},
    // The achievement ranking row: what each achievement counts, and the
    // holder's name where nobody holds it yet.
    {"AchieveRankItem", "Info_Label", 285, {}, "the achievement ranking's games played"},
    {"AchieveRankItem", "Info_Label", 286, {}, "the achievement ranking's highest stage"},
    {"AchieveRankItem", "Info_Label", 287, {}, "the achievement ranking's boards cleared"},
    {"AchieveRankItem", "Info_Label", 288, {}, "the achievement ranking's longest combo"},
    {"AchieveRankItem", "Info_Label", 289, {}, "the achievement ranking's quick score"},
    {"AchieveRankItem", "Info_Label", 290, {}, "the achievement ranking's endless score"},
    {"AchieveRankItem", "Info_Label", 291, {}, "the achievement ranking's medals"},
    {"AchieveRankItem", "Info_Label", 292, {}, "the achievement ranking's season rank"},
    {"AchieveRankItem", "Name_Label", 293, {}, "the achievement ranking's unheld row"},
    // What a card's achievement cell counts, over its number, in either
    // cell of a row, on a friend's card and on a nearby player's.
    {"AchieveItem", "Caption1_Label", 265, {}, "the card's games played"},
    {"AchieveItem", "Caption2_Label", 266, {}, "the card's best stage"},
    {"AchieveItem", "Caption1_Label", 267, {}, "the card's best combo"},
    {"AchieveItem", "Caption2_Label", 269, {}, "the card's boards cleared"},
    {"AchieveItem", "Caption2_Label", 289, {}, "the card's best quick score"},
    {"AchieveItem", "Caption2_Label", 290, {}, "the card's best endless score"},
    {"AchieveItem", "Caption1_Label", 697, {}, "the card's medals"},
    {"AchieveItem", "Caption2_Label", 698, {}, "the card's best ranking"},
    {"LBSAchieveItem", "Caption2_Label", 290, {}, "the nearby card's best endless score"},
    {"LBSAchieveItem", "Caption1_Label", 697, {}, "the nearby card's medals"},
    {"LBSAchieveItem", "Caption2_Label", 698, {}, "the nearby card's best ranking"},
};

TEST_P(LayoutTexts, TextsWrittenIntoRowsFitTheirLabelsInsideTheRow)
{
    const NPGUILanguage* table = NPGUILanguage::GetInstance();
    ASSERT_NE(table, nullptr) << "no language table";
    for (const RowText& c : kRowTexts) {
        SCOPED_TRACE(c.what);
        NPGUIControl* row = nullptr;
        for (NPGUIControl* t : NPGUIListBoxAdvItem::sTemplates().Live())
            if (t->GetName() == c.row)
                row = t;
        ASSERT_NE(row, nullptr) << "no row template " << c.row;
        // Placed as a list places a row: a copy of the template.
        auto item = NPMakeOwned<NPGUIListBoxAdvItem>();
        item->CloneFrom(row);
        item->m_bVisible = true;
        NPGUIControl* placed = NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(item.release()), false);
        NPGUIDesktop::sInstance->Update(0.0f);
        auto* label = dynamic_cast<NPGUILabel*>(placed->RecChildByName(c.label));
        ASSERT_NE(label, nullptr) << c.label;
        const std::string format = Utf8(table->GetText(c.text, 0));
        ASSERT_FALSE(format.empty()) << "text " << c.text;
        // Filled as the row fills it: through the game's one formatter.
        label->SetTextA(Lumora::FormatText(format, {c.args[0], c.args[1], c.args[2]}, 128));
        EXPECT_EQ(TextFault(*label, label->m_strText, std::string()), "");
        const NPRect r = label->GetRenderRealRTAbs(), whole = placed->GetRenderRealRTAbs();
        EXPECT_TRUE(r.left >= whole.left && r.right <= whole.right && r.top >= whole.top && r.bottom <= whole.bottom)
            << c.label << " runs past its row";
        for (NPGUIControl* up = label->GetParent(); up != placed && up != nullptr; up = up->GetParent()) {
            const NPRect box = up->GetRenderRealRTAbs();
            EXPECT_TRUE(r.left >= box.left && r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom)
                << c.label << " runs past " << up->GetName();
        }
        NPGUIDesktop::sInstance->DelChild(placed, true);
    }
}

// Numbers a page writes beside a caption that says what they count: the
// caption is the key's text, shows whenever the number does (the same
// box holds both, the caption shown in the file) and stands against the number,
// over it or beside it, in the layout and in the row templates the lists
// clone.
struct NumberCaption
{
    const char* where;   // a layout, or a row template's name
    const char* number;  // the label the page writes the number into
    const char* caption; // the label that names it
    const char* key;
};

const NumberCaption kNumberCaptions[] = {
    {"Art/Pairlink/Layout/ItemSelection.npLayout", "CostN_Label", "CostCaption_Label", "item_cost_coins"},
    {"Art/Pairlink/Layout/ItemSelection.npLayout", "DiamondCostN_Label", "DiamondCostCaption_Label",
     "item_cost_diamonds"},
    {"Art/Pairlink/Layout/QuickGameStage.npLayout", "StageNumber_Label", "StageCaption_Label", "hud_stage"},
    {"Art/Pairlink/Layout/EndlessStage.npLayout", "Score_Label", "ScoreCaption_Label", "hud_score"},
    {"Art/Pairlink/Layout/About.npLayout", "Score_Label", "ScoreCaption_Label", "result_best"},
    {"RankItem", "ComboN_Friend_Label", "ComboCap_Friend_Label", "rank_combo"},
    {"RankItem", "ComboN_Self_Label", "ComboCap_Self_Label", "rank_combo"},
};

TEST_P(LayoutTexts, NumbersStandBesideTheCaptionThatNamesThem)
{
    // How far apart a caption and its number may stand.
    constexpr int kNear = 12;
    for (const NumberCaption& c : kNumberCaptions) {
        SCOPED_TRACE(std::string(c.where) + " " + c.number);
        NPGUIControl* holder = nullptr;
        if (std::string(c.where).find('/') != std::string::npos) {
            holder = NPGUIDesktop::sInstance->AddWindowFromFile(c.where);
        } else {
            for (NPGUIControl* t : NPGUIListBoxAdvItem::sTemplates().Live())
                if (t->GetName() == c.where) {
                    auto item = NPMakeOwned<NPGUIListBoxAdvItem>();
                    item->CloneFrom(t);
                    item->m_bVisible = true;
                    holder = NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(item.release()), false);
                }
        }
        ASSERT_NE(holder, nullptr) << "no " << c.where;
        holder->RetextRecur();
        NPGUIDesktop::sInstance->Update(0.0f);
        NPGUIControl* number = holder->RecChildByName(c.number);
        auto* caption = dynamic_cast<NPGUILabel*>(holder->RecChildByName(c.caption));
        EXPECT_NE(number, nullptr);
        EXPECT_NE(caption, nullptr) << "the number has no caption " << c.caption;
        if (number != nullptr && caption != nullptr) {
            EXPECT_EQ(caption->m_strTextKey, c.key);
            EXPECT_FALSE(caption->m_strText.empty()) << "the caption shows no words";
            EXPECT_EQ(caption->GetParent(), number->GetParent()) << "the caption and the number show apart";
            EXPECT_TRUE(caption->m_bVisible || !number->m_bVisible) << "the caption is hidden in the file";
            const NPRect n = number->GetRenderRealRTAbs();
            const NPRect t = caption->GetRenderRealRTAbs();
            const NPRect near(n.left - kNear, n.top - kNear, n.right + kNear, n.bottom + kNear);
            EXPECT_TRUE(Meet(near, t)) << "the caption stands away from its number";
        }
        NPGUIDesktop::sInstance->DelChild(holder, true);
    }
}

// The languages the game offers: English and German.
INSTANTIATE_TEST_SUITE_P(XmlAndBinary, LayoutTexts, ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "Binary" : "Xml") +
                                    (std::get<1>(info.param) == 0 ? "English" : "German");
                         });

} // namespace
