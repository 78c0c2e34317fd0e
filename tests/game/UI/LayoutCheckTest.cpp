#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "LinuxPaths.h"
#include "MessageBoxUI.h"
#include "NP2DSFrameFileMgr.h"
#include "NPConfig.h"
#include "NPFontImpl.h"
#include "NPGUIButton.h"
#include "NPGUICheckBox.h"
#include "NPGUIComposedCheck.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUIEditBox.h"
#include "NPGUIFrameRef.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUILanguage.h"
#include "NPGUILib.h"
#include "NPGUIListBoxAdvItem.h"
#include "NPGUIListBoxBase.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "NPGUITab.h"
#include "NPGUITabPage.h"
#include "NPGUITemplateList.h"
#include "NPGUIToggle.h"
#include "NPGUIWindow.h"
#include "PanelCenter.h"
#include "ShippedGui.h"
#include "ShippedLayouts.h"

using namespace Lumora;

namespace {

// The check of what every layout, row template and message box of the game
// puts on the screen, in each language the game offers, loaded through the
// GUI toolkit with the bundle's templates, language table and system font:
//
//   words   every button says what it does (a caption, or a picture), every
//           check box has words beside it, every language key has a text;
//   inside  every control lies inside the box that holds it (a box clips
//           what it holds, unless the control says it does not) and every
//           window inside the screen;
//   covers  no drawn control lies across another drawn control beside it
//           (partly over it, or over the whole of it without letting it
//           show through);
//   lists   every list lies inside the rim of the card under it, and its
//           rows fit its width;
//   track   every gauge draws a track under its fill.
//
// Controls hidden in a file are shown in some state of their page, so the
// rules look at them too: words and inside always, covers among the
// controls shown together (a hidden box's own parts with one another).
// What a rule finds on purpose is listed in kExceptions with why.

// The GUI's frames in "Art/GUI/gui.xml" that draw no picture of their own:
// the plain panel, buttons, field, list row, dialog card and start button.
const uint32_t kPlainFrames[] = {0, 1, 3, 28, 29, 30, 39};

struct Exception
{
    const char* where; // a layout, "template <name>" or "box <kind>"
    const char* path;  // the control, as ShippedControlPath names it
    const char* rule;
    const char* why;
};

const Exception kExceptions[] = {
    // Captions the pages write at run time.
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server1_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server2_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server3_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server4_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server5_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server6_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server7_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server8_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server9_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server10_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server11_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server12_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server13_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server14_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server15_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server16_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server17_Button", "words", "the page writes the server's name"},
    {"Art/Pairlink/Layout/server.npLayout", "server/Server_Panel/Server18_Button", "words", "the page writes the server's name"},
    {"template LanguageItem", "Screen/LanguageItem/Click1_Toggle", "words", "the row writes the language's name beside it"},
    {"template LanguageItem", "Screen/LanguageItem/Click2_Toggle", "words", "the row writes the language's name beside it"},
    {"template LanguageItem", "Screen/LanguageItem/Change1_Button", "words", "a tap on the language's name the row writes"},
    {"template LanguageItem", "Screen/LanguageItem/Change2_Button", "words", "a tap on the language's name the row writes"},
    {"template FocusItem", "Screen/FocusItem/UsefulPanel/ConCern_CheckBox", "words", "the row writes the friend's name beside it"},
    {"template LBSItem", "Screen/LBSItem/Player_Panel/Information_Button", "words", "a tap on the player's name and score the row writes"},
    {"template ActivityItem", "Screen/ActivityItem/Open_Panel/MoreButton", "words", "its caption is the notice's own, written with it"},
    // Controls a page binds and never shows.
    {"Art/Pairlink/Layout/QuickGameStage.npLayout", "QuickGameStage/QuitButtons_Panel/Cancel_Button", "words", "never shown: the pause menu's Quit ends the game"},
    {"Art/Pairlink/Layout/QuickGameStage.npLayout", "QuickGameStage/QuitButtons_Panel/OK_Button", "words", "never shown: the pause menu's Quit ends the game"},
    {"Art/Pairlink/Layout/EndlessStage.npLayout", "EndlessStage/QuitButtons_Panel/Cancel_Button", "words", "never shown: the pause menu's Quit ends the game"},
    {"Art/Pairlink/Layout/EndlessStage.npLayout", "EndlessStage/QuitButtons_Panel/OK_Button", "words", "never shown: the pause menu's Quit ends the game"},
    {"Art/Pairlink/Layout/QuickGameStage.npLayout", "QuickGameStage/QuitButtons_Panel/Cancel_Button", "inside", "never shown: the pause menu's Quit ends the game"},
    {"Art/Pairlink/Layout/QuickGameStage.npLayout", "QuickGameStage/QuitButtons_Panel/OK_Button", "inside", "never shown: the pause menu's Quit ends the game"},
    {"Art/Pairlink/Layout/EndlessStage.npLayout", "EndlessStage/QuitButtons_Panel/Cancel_Button", "inside", "never shown: the pause menu's Quit ends the game"},
    {"Art/Pairlink/Layout/EndlessStage.npLayout", "EndlessStage/QuitButtons_Panel/OK_Button", "inside", "never shown: the pause menu's Quit ends the game"},
    // Boxes that grow at run time.
    {"template ActivityItem", "Screen/ActivityItem/Open_Panel", "inside", "the row grows to hold the opened notice"},
    // Meant to lie across.
    {"Art/Pairlink/Layout/Achivement.npLayout", "Achivement/NPanel", "covers", "the cat peeks out from behind the card's corner"},
    {"Art/Pairlink/Layout/MainMenu.npLayout", "MainMenu/Active_Panel/Halfup_Picture", "covers", "the cat peeks out from behind the button column's foot"},
    {"Art/Pairlink/Layout/MainMenu.npLayout", "MainMenu/Active_Panel/ShowBtnList_Button", "covers", "the fold button sits on the rounded ends of the button column"},
    {"Art/Pairlink/Layout/flow.npLayout", "flow/NPanel/XAxis_Panel", "covers", "the chart's two axes meet at its corner"},
    {"Art/Pairlink/Layout/ResultScore.npLayout", "ResultScore/BG_Picture", "covers", "the trophy stands on the card's top edge"},
};

bool Excepted(const std::string& where, const std::string& path, const char* rule)
{
    for (const Exception& e : kExceptions)
        if (where == e.where && path == e.path && std::strcmp(rule, e.rule) == 0)
            return true;
    return false;
}

bool Empty(const NPRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

std::string Box(const NPRect& r)
{
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" + std::to_string(r.left) +
           "+" + std::to_string(r.top);
}

// Where the rules found faults, each as "<where> <path>: <rule>: <what>".
class Findings
{
public:
    void Add(const std::string& where, const NPGUIControl& control, const char* rule, const std::string& what)
    {
        const std::string path = ShippedControlPath(control);
        if (Excepted(where, path, rule)) {
            used.insert(where + " " + path + " " + rule);
            return;
        }
        faults.push_back(where + " " + path + ": " + rule + ": " + what);
    }
    std::vector<std::string> faults;
    std::set<std::string> used; // exceptions that matched
    // A message box is looked at as it opens: what it hides stays out.
    bool shownOnly = false;
};

// Whether a rule looks at the control: a control hidden in a file shows in
// some state of its page, one a message box hides does not.
bool Looked(const NPGUIControl& control, const Findings& found)
{
    return control.m_bVisible || !found.shownOnly;
}

uint32_t GuiFile()
{
    return NP2DSFrameFileMgr::sInstance->GetFileID("Art/GUI/", "gui.xml", true);
}

// Whether the control's back frame is a picture (not one of the plain
// frames every box and button shares).
bool DrawsPicture(const NPGUIControl& control)
{
    if (!control.m_bDrawFrame)
        return false;
    const uint32_t gui = GuiFile();
    for (const NPGUIFrameRefWrap& wrap : control.m_BackFrame) {
        if (wrap.m_Frame.GetFrame() == nullptr)
            continue;
        if (wrap.m_Frame.m_uFrameFile != gui)
            return true;
        if (std::find(std::begin(kPlainFrames), std::end(kPlainFrames), wrap.m_Frame.m_uFrameID) ==
            std::end(kPlainFrames))
            return true;
    }
    return false;
}

// The caption a label shows now: its text (a key's text in this language
// once re-texted), or for a condition label its first prepared text.
std::wstring Caption(const NPGUIControl& control)
{
    if (const auto* condition = dynamic_cast<const NPGUILabelCondition*>(&control)) {
        for (const NPGUILabelCondition::RenderText& prepared : condition->m_RenderTextList)
            if (!prepared.m_strText.empty())
                return prepared.m_strText;
        return std::wstring();
    }
    if (const auto* label = dynamic_cast<const NPGUILabel*>(&control))
        return label->m_strText;
    return std::wstring();
}

// What a control and its shown children draw, each with the control that
// draws it: frames and colours as their boxes, texts as the rectangle the
// font lays them in.
void DrawnRects(NPGUIControl& control, std::vector<std::pair<NPGUIControl*, NPRect>>& drawn);

bool ShowsPicture(NPGUIControl& control)
{
    if (DrawsPicture(control))
        return true;
    for (size_t i = 0; i < control.GetChildCount(); ++i) {
        NPGUIControl& child = *control.GetChild(i);
        if (child.m_bVisible && (ShowsPicture(child) || !Caption(child).empty()))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- words

// A check box or a toggle that is no tab's button stands beside words: a
// label next to it (within this many pixels) that shows a text.
constexpr int kBesideWords = 24;

bool LabelNear(NPGUIControl& control, const NPGUIControl& box, const NPRect& near)
{
    if (&control != &box && dynamic_cast<NPGUIButton*>(&control) == nullptr && !Caption(control).empty() &&
        Meet(near, control.GetRenderRealRTAbs()))
        return true;
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        if (LabelNear(*control.GetChild(i), box, near))
            return true;
    return false;
}

NPGUIControl* WindowOf(NPGUIControl& control)
{
    NPGUIControl* window = &control;
    while (window->GetParent() != nullptr && window->GetParent() != NPGUIDesktop::sInstance)
        window = window->GetParent();
    return window;
}

bool WordsBeside(NPGUIControl& box)
{
    const NPRect b = box.GetRenderRealRTAbs();
    return LabelNear(*WindowOf(box), box, NPRect(b.left - kBesideWords, b.top, b.right + kBesideWords, b.bottom));
}

// Whether a label with words lies over the middle of `r`.
bool LabelOver(NPGUIControl& root, const NPRect& r)
{
    const NPRect middle((r.left + r.right) / 2, (r.top + r.bottom) / 2, (r.left + r.right) / 2 + 1,
                        (r.top + r.bottom) / 2 + 1);
    return LabelNear(root, root, middle);
}

// A button that draws nothing is a place to tap on what lies there: the
// box that holds it, or what its neighbours draw under its middle.
bool OverSomethingDrawn(NPGUIControl& button)
{
    const NPRect r = button.GetRenderRealRTAbs();
    const NPRect middle((r.left + r.right) / 2, (r.top + r.bottom) / 2, (r.left + r.right) / 2 + 1,
                        (r.top + r.bottom) / 2 + 1);
    NPGUIControl* parent = button.GetParent();
    if (parent == nullptr)
        return false;
    for (NPGUIControl* up = parent; up != nullptr && up != NPGUIDesktop::sInstance; up = up->GetParent())
        if ((NPGUIComposedCheck::DrawsItself(*up) && up->GetName() != "Screen") || !Caption(*up).empty())
            return true;
    for (size_t i = 0; i < parent->GetChildCount(); ++i) {
        NPGUIControl* sibling = parent->GetChild(i);
        if (sibling == &button)
            continue;
        const bool shown = sibling->m_bVisible;
        sibling->m_bVisible = true;
        std::vector<std::pair<NPGUIControl*, NPRect>> drawn;
        DrawnRects(*sibling, drawn);
        sibling->m_bVisible = shown;
        for (const auto& [other, rect] : drawn)
            if (Meet(rect, middle))
                return true;
    }
    return false;
}

// A caption stands clear of its button's rounded rim: this many pixels
// at least between its letters and either side of the button.
constexpr int kCaptionMargin = 12;

void CheckMargins(NPGUIButton& button, const std::string& where, Findings& found)
{
    const std::wstring caption = Caption(button);
    if (caption.empty() || !button.m_bTextSL || NPFontImpl::sInstance == nullptr ||
        !NPGUIComposedCheck::DrawsItself(button))
        return;
    const int width = NPFontImpl::sInstance->MearsureSizeW(caption, button.GetRealFontInfo(), button.GetRealFontDraw());
    const NPRect r = button.GetRenderRealRTAbs();
    if (width + 2 * kCaptionMargin > r.right - r.left)
        found.Add(where, button, "words",
                  "\"" + Utf8(caption) + "\" is " + std::to_string(width) + " px in a button " +
                      std::to_string(r.right - r.left) + " px wide: no margin at its sides");
}

void CheckWords(NPGUIControl& control, const std::string& where, Findings& found)
{
    if (!Looked(control, found))
        return;
    if (auto* button = dynamic_cast<NPGUIButton*>(&control))
        CheckMargins(*button, where, found);
    auto* label = dynamic_cast<NPGUILabel*>(&control);
    if (label != nullptr && !label->m_strTextKey.empty() && label->m_strText.empty())
        found.Add(where, control, "words", "key \"" + label->m_strTextKey + "\" has no text");
    if (auto* condition = dynamic_cast<NPGUILabelCondition*>(&control))
        for (const NPGUILabelCondition::RenderText& prepared : condition->m_RenderTextList)
            if (!prepared.m_strTextKey.empty() && prepared.m_strText.empty())
                found.Add(where, control, "words", "key \"" + prepared.m_strTextKey + "\" has no text");
    // A tab button without a caption of its own carries the page's label
    // laid over it.
    if (auto* tab = dynamic_cast<NPGUITab*>(&control))
        for (const auto& [page, button] : tab->GetToggleRects()) {
            // The buttons' places are the tab's own.
            const NPVector2 at = tab->GetRenderRealPTAbs();
            const NPRect r(button.left + int(at.x), button.top + int(at.y), button.right + int(at.x),
                           button.bottom + int(at.y));
            if (page->m_strToggleText.empty() && !LabelOver(*WindowOf(control), r))
                found.Add(where, *page, "words", "its tab button shows no words");
        }
    const bool checkBox = dynamic_cast<NPGUICheckBox*>(&control) != nullptr ||
                          (dynamic_cast<NPGUIToggle*>(&control) != nullptr &&
                           dynamic_cast<NPGUITabPage*>(control.GetParent()) == nullptr);
    if (checkBox) {
        if (Caption(control).empty() && !WordsBeside(control))
            found.Add(where, control, "words", "a check box with no words beside it");
    } else if (dynamic_cast<NPGUIButton*>(&control) != nullptr && dynamic_cast<NPGUIEditBox*>(&control) == nullptr) {
        if (Caption(control).empty() && !ShowsPicture(control)) {
            if (NPGUIComposedCheck::DrawsItself(control))
                found.Add(where, control, "words", "a button with neither words nor a picture");
            else if (!OverSomethingDrawn(control))
                found.Add(where, control, "words", "a button that shows nothing, over nothing drawn");
        }
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CheckWords(*control.GetChild(i), where, found);
}

// ---------------------------------------------------------------- inside

void CheckInside(NPGUIControl& control, const std::string& where, Findings& found)
{
    const NPRect box = control.GetRenderRealRTAbs();
    for (size_t i = 0; i < control.GetChildCount(); ++i) {
        NPGUIControl& child = *control.GetChild(i);
        if (!Looked(child, found))
            continue;
        // A box its holder does not clip (the holder of a box and the veil
        // over the screen behind it) is not cut by it.
        const NPRect r = child.GetRenderRealRTAbs();
        if (!Empty(r) && !Holds(box, r) && child.m_bAcceptClip)
            found.Add(where, child, "inside", Box(r) + " runs out of " + control.GetName() + " " + Box(box));
        CheckInside(child, where, found);
    }
}

// ---------------------------------------------------------------- covers

void DrawnRects(NPGUIControl& control, std::vector<std::pair<NPGUIControl*, NPRect>>& drawn)
{
    if (!control.m_bVisible)
        return;
    const NPRect box = control.GetRenderRealRTAbs();
    if (NPGUIComposedCheck::DrawsItself(control) && !Empty(box))
        drawn.emplace_back(&control, box);
    auto* label = dynamic_cast<NPGUILabel*>(&control);
    const std::wstring caption = Caption(control);
    if (label != nullptr && !caption.empty() && NPFontImpl::sInstance != nullptr) {
        const uint32_t align = label->m_uTextAlign > 8 ? 0u : label->m_uTextAlign;
        NPRect text = NPFontImpl::sInstance->MearsureRect(caption, label->GetRealFontInfo(), label->GetRealFontDraw(),
                                                          label->GetClientRect(), label->m_bTextSL, align);
        const NPVector2 at = label->GetRenderRealPTAbs();
        text = NPRect(text.left + int(at.x), text.top + int(at.y), text.right + int(at.x), text.bottom + int(at.y));
        if (!Empty(text))
            drawn.emplace_back(&control, text);
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        DrawnRects(*control.GetChild(i), drawn);
}

// A see-through box over the whole screen that dims what lies under it.
bool IsVeil(NPGUIControl& control)
{
    return NPGUIComposedCheck::IsVeil(control, NPRect(0, 0, 960, 640));
}

void CheckCovers(NPGUIControl& control, const std::string& where, Findings& found)
{
    // Children are kept front first: child i lies over every child after it.
    const size_t count = control.GetChildCount();
    std::vector<std::vector<std::pair<NPGUIControl*, NPRect>>> drawn(count);
    for (size_t i = 0; i < count; ++i)
        DrawnRects(*control.GetChild(i), drawn[i]);
    for (size_t i = 0; i < count; ++i) {
        NPGUIControl& front = *control.GetChild(i);
        for (size_t j = i + 1; j < count; ++j) {
            NPGUIControl& back = *control.GetChild(j);
            // A veil dims what lies under the page: the twinkling stars of
            // the page's background lie under it too, not bright over it.
            if (front.GetName() == "UIActive_Panel" && IsVeil(back))
                found.Add(where, front, "covers", "the stars lie over the veil " + back.GetName());
            // Two looks of one thing in one place: the page shows one.
            if (front.GetRenderRealRTAbs() == back.GetRenderRealRTAbs())
                continue;
            bool reported = false;
            for (const auto& [a, ra] : drawn[i]) {
                for (const auto& [b, rb] : drawn[j]) {
                    if (reported || !Meet(ra, rb) || Holds(rb, ra))
                        continue; // apart, or lying on it
                    if (Holds(ra, rb) && NPGUIComposedCheck::SeeThrough(*a))
                        continue; // a veil over it
                    // A picture wholly behind another is not seen, and
                    // nothing is missed; a button or a text is.
                    if (Holds(ra, rb) && dynamic_cast<NPGUIButton*>(b) == nullptr && Caption(*b).empty())
                        continue;
                    found.Add(where, *a, "covers",
                              std::string(Holds(ra, rb) ? "hides " : "lies across ") + ShippedControlPath(*b) + " " +
                                  Box(rb) + " with " + Box(ra));
                    reported = true;
                }
            }
        }
    }
    for (size_t i = 0; i < count; ++i)
        if (Looked(*control.GetChild(i), found))
            CheckCovers(*control.GetChild(i), where, found);
}

// ---------------------------------------------------------------- lists

// The card a control lies on: the nearest holder, or a holder's child
// behind it, that draws a nine-slice frame; null when none.
const NPGUIControl* CardUnder(NPGUIControl& control, NPRect& borders)
{
    NPGUIControl* self = &control;
    for (NPGUIControl* up = control.GetParent(); up != nullptr; self = up, up = up->GetParent()) {
        bool behind = false;
        for (size_t i = 0; i < up->GetChildCount(); ++i) {
            NPGUIControl* sibling = up->GetChild(i);
            if (sibling == self) {
                behind = true;
                continue;
            }
            if (!behind || !sibling->m_bDrawFrame || sibling->m_BackFrame.empty())
                continue;
            const NPRect b = SliceBorders(sibling->m_BackFrame[0].m_Frame);
            if ((b.left > 0 || b.top > 0) && Holds(sibling->GetRenderRealRTAbs(), self->GetRenderRealRTAbs())) {
                borders = b;
                return sibling;
            }
        }
        if (up->m_bDrawFrame && !up->m_BackFrame.empty()) {
            const NPRect b = SliceBorders(up->m_BackFrame[0].m_Frame);
            if (b.left > 0 || b.top > 0) {
                borders = b;
                return up;
            }
        }
    }
    return nullptr;
}

void CheckLists(NPGUIControl& control, const std::string& where, Findings& found)
{
    if (auto* list = dynamic_cast<NPGUIListBoxBase*>(&control)) {
        const NPRect r = list->GetRenderRealRTAbs();
        NPRect b;
        if (const NPGUIControl* card = CardUnder(control, b)) {
            // The rim a player sees is the outer half of the frame's
            // borders; the inner half is the card's own fill.
            NPGUIControl* mutableCard = const_cast<NPGUIControl*>(card);
            const NPRect c = mutableCard->GetRenderRealRTAbs();
            const NPRect inside(c.left + b.left / 2, c.top + b.top / 2, c.right - b.right / 2, c.bottom - b.bottom / 2);
            if (!Holds(inside, r))
                found.Add(where, control, "lists", Box(r) + " runs over the rim of " + card->GetName() + " " + Box(inside));
        }
        // Its rows are as wide as the list (a column of rows) or as high
        // (a row of columns), or they run past its sides.
        if (NPGUIListBoxAdvItem* item = list->GetItemTemplate()) {
            const NPRect t = item->GetRenderRealRTAbs();
            const bool column = dynamic_cast<NPGUIListBoxCol*>(list) != nullptr;
            const int rowCross = column ? t.right - t.left : t.bottom - t.top;
            const int listCross = column ? r.right - r.left : r.bottom - r.top;
            if (rowCross > listCross)
                found.Add(where, control, "lists",
                          "its rows (" + item->GetName() + ") are " + std::to_string(rowCross) + " px across, the list " +
                              std::to_string(listCross));
        }
        // Nothing in front of it lies over its rows: a button over the
        // list hides the rows that scroll under it.
        NPGUIControl* self = &control;
        for (NPGUIControl* up = control.GetParent(); up != nullptr && up != NPGUIDesktop::sInstance;
             self = up, up = up->GetParent()) {
            for (size_t i = 0; i < up->GetChildCount() && up->GetChild(i) != self; ++i) {
                std::vector<std::pair<NPGUIControl*, NPRect>> drawn;
                DrawnRects(*up->GetChild(i), drawn);
                for (const auto& [other, rect] : drawn)
                    if (Meet(rect, r))
                        found.Add(where, control, "lists", ShippedControlPath(*other) + " " + Box(rect) + " lies over its rows " + Box(r));
            }
        }
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CheckLists(*control.GetChild(i), where, found);
}

// ---------------------------------------------------------------- track

// How far a gauge's track may reach beyond its fill on each side.
constexpr int kTrackRim = 8;

void CheckTracks(NPGUIControl& control, const std::string& where, Findings& found)
{
    for (size_t i = 0; i < control.GetChildCount(); ++i) {
        auto* bar = dynamic_cast<NPGUIProgressBar*>(control.GetChild(i));
        if (bar == nullptr || (bar->m_uMode & NPGUIProgressBar::kVertical) != 0)
            continue;
        const NPRect r = bar->GetRenderRealRTAbs();
        // A track holds the bar closely: a box much larger is the panel
        // the gauge stands on.
        const NPRect near(r.left - kTrackRim, r.top - kTrackRim, r.right + kTrackRim, r.bottom + kTrackRim);
        bool track = false;
        for (size_t j = i + 1; j < control.GetChildCount(); ++j) {
            const NPRect t = control.GetChild(j)->GetRenderRealRTAbs();
            track = track || (NPGUIComposedCheck::DrawsItself(*control.GetChild(j)) && Holds(t, r) && Holds(near, t));
        }
        if (!track)
            found.Add(where, *bar, "track", "a gauge " + Box(r) + " with no track under it");
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CheckTracks(*control.GetChild(i), where, found);
}

// ---------------------------------------------------------------- backdrops

// A picture of the whole screen (a page's backdrop) drawn in a smaller box
// is a squeezed landscape: it is drawn at the screen's size or not at all.
void CheckBackdrops(NPGUIControl& control, const std::string& where, Findings& found)
{
    if (control.m_bDrawFrame)
        for (const NPGUIFrameRefWrap& wrap : control.m_BackFrame) {
            const NPRect f = wrap.m_Frame.GetFrameBounding();
            const NPRect r = control.GetRenderRealRTAbs();
            if (f.right - f.left >= 960 && f.bottom - f.top >= 640 &&
                (r.right - r.left < 960 || r.bottom - r.top < 640))
                found.Add(where, control, "backdrops", "the screen's picture squeezed into " + Box(r));
        }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CheckBackdrops(*control.GetChild(i), where, found);
}

// ---------------------------------------------------------------- the sweep

using Rule = void (*)(NPGUIControl&, const std::string&, Findings&);

void NoAnswer(void*, int, void*) {}

// Each kind of message box the game opens, with the widest values its
// callers give it.
const std::pair<const char*, void (*)(NPGUIControl*)> kBoxes[] = {
    {"ok", [](NPGUIControl* p) {
         MessageBoxUI::ShowMessageBox(p, nullptr, "Title", "Text", nullptr, NoAnswer, 0.0f, false,
                                      MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
     }},
    {"ok-untitled", [](NPGUIControl* p) {
         MessageBoxUI::ShowMessageBox(p, nullptr, "", "Text", nullptr, NoAnswer, 0.0f, false,
                                      MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
     }},
    {"ok-cancel", [](NPGUIControl* p) {
         MessageBoxUI::ShowMessageBox(p, nullptr, "Title", "Text", nullptr, NoAnswer, 0.0f, false,
                                      MessageBoxUI::FLAG_BUTTON1 | MessageBoxUI::FLAG_BUTTON2, nullptr, nullptr, false);
     }},
    {"ok-cancel-close", [](NPGUIControl* p) {
         MessageBoxUI::ShowMessageBox(p, nullptr, "Title", "Text", nullptr, NoAnswer, 0.0f, false,
                                      MessageBoxUI::FLAG_CLOSE | MessageBoxUI::FLAG_BUTTON1 |
                                          MessageBoxUI::FLAG_BUTTON2,
                                      nullptr, nullptr, false);
     }},
    {"buy-coins", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxBuyConfirm(p, nullptr, 99999, 99999, 0, nullptr, NoAnswer); }},
    {"buy-hearts", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxBuyConfirm(p, nullptr, 99999, 99999, 1, nullptr, NoAnswer); }},
    {"buy-diamonds", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxBuyConfirm(p, nullptr, 99999, 99999, 2, nullptr, NoAnswer); }},
    {"lack-coins", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxItemLack(p, nullptr, 0, nullptr, NoAnswer); }},
    {"lack-hearts", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxItemLack(p, nullptr, 1, nullptr, NoAnswer); }},
    {"lack-diamonds", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxItemLack(p, nullptr, 2, nullptr, NoAnswer); }},
    {"heart-send", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxSendHeartAvilableConfirm(p, nullptr, true, nullptr, NoAnswer); }},
    {"heart-off", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxSendHeartAvilableConfirm(p, nullptr, false, nullptr, NoAnswer); }},
    {"location-ask", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxGetLocationConfirm(p, nullptr, nullptr, NoAnswer); }},
    {"location-fail", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxGetLocationFail(p, nullptr, nullptr, NoAnswer); }},
    {"score-share", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxArborShareConfirm(p, 99999, true, nullptr, NoAnswer); }},
    {"medal-share", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxMedalShareConfirm(p, "Gold", nullptr, NoAnswer); }},
    {"rank-up", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxRankUpTipConfirm(p, 100, nullptr, NoAnswer); }},
    {"heart-tip-mivo", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxSendHeartTipConfirm(p, 1, nullptr, NoAnswer); }},
    {"heart-tip-tessel", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxSendHeartTipConfirm(p, 0, nullptr, NoAnswer); }},
    {"store-failed", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxBuyAppStoreIAPFailed(p, nullptr, NoAnswer); }},
    {"friend-notify-mivo", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxAddFriendNotify(p, 1, nullptr, NoAnswer); }},
    {"friend-notify-tessel", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxAddFriendNotify(p, 0, nullptr, NoAnswer); }},
    {"invite-reward", [](NPGUIControl* p) { MessageBoxUI::ShowMessageBoxInviteFriendReward(p, true, 99999, 99999, 99999, nullptr, NoAnswer); }},
};

// The GUI toolkit over the bundle in one language, with the game's page
// registry and message-box pool.
class LayoutCheck : public ::testing::Test
{
protected:
    explicit LayoutCheck(int language) : language(language) {}

    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        // XML, as the game reads its layouts.
        StartShippedGui(language, false);
        if (HasFatalFailure())
            return;
        NPConfig::mOriDesktop = NPVector2(960.0f, 640.0f);
        PanelCenter::Create();
        MessageBoxUI::InitMessageBox();
        // A text check without the language table passes for the wrong
        // reason: every keyed text is empty. Its rows must be there.
        const NPGUILanguage* table = NPGUILanguage::GetInstance();
        ASSERT_NE(table, nullptr) << "no language table";
        ASSERT_EQ(Utf8(table->GetText("close")), language == 0 ? "Close" : "Schließen")
            << "the language table is not loaded in language " << language;
    }
    void TearDown() override
    {
        MessageBoxUI::ReleaseMessageBox();
        PanelCenter::Destroy();
        StopShippedGui();
    }

    // Every layout, row and panel template and message box, settled, under
    // the rule.
    Findings Sweep(Rule rule)
    {
        Findings found;
        const std::vector<std::string> layouts = ShippedLayouts();
        EXPECT_GT(layouts.size(), 20u) << "hardly any layout under " << LinuxPaths::BundleDir();
        VisitShippedWindows(*NPGUIDesktop::sInstance, layouts, found.faults, [&](NPGUIWindow& window, const std::string& layout) {
            // The showcase the GUI's own tests load is no page of the game.
            if (layout.rfind("Art/GUITest/", 0) == 0)
                return;
            window.RetextRecur();
            NPGUIDesktop::sInstance->Update(0.0f);
            const NPRect screen(0, 0, 960, 640);
            if (!Holds(screen, window.GetRenderRealRTAbs()))
                found.Add(layout, window, "inside", "the window runs off the screen");
            rule(window, layout, found);
        });
        std::vector<NPGUIControl*> templates;
        for (NPGUIControl* t : NPGUIListBoxAdvItem::sTemplates().Live())
            templates.push_back(t);
        for (NPGUIControl* t : NPGUIPanel::sTemplates().Live())
            templates.push_back(t);
        for (NPGUIControl* t : templates) {
            NPGUIWindow* window = NewScreen();
            NPGUIControlOwned item = NPGUIControl::NewControl(t->GetClassName());
            item->CloneFrom(t);
            item->m_bTemplate = false;
            item->m_bVisible = true;
            window->AddChild(std::move(item), false);
            window->RetextRecur();
            NPGUIDesktop::sInstance->Update(0.0f);
            rule(*window, "template " + t->GetName(), found);
            NPGUIDesktop::sInstance->DelChild(window, true);
        }
        // Every kind of message box the game opens, as it opens it, on a
        // screen of its own.
        for (const auto& [kind, open] : kBoxes) {
            NPGUIWindow* window = NewScreen();
            open(window);
            MessageBoxUI* box = nullptr;
            for (size_t i = 0; i < window->GetChildCount(); ++i)
                if (auto* b = dynamic_cast<MessageBoxUI*>(window->GetChild(i)))
                    box = b;
            EXPECT_NE(box, nullptr) << "the box " << kind << " does not open";
            NPGUIDesktop::sInstance->Update(0.0f);
            found.shownOnly = true;
            rule(*window, std::string("box ") + kind, found);
            found.shownOnly = false;
            if (box != nullptr)
                box->Close();
            NPGUIDesktop::sInstance->DelChild(window, true);
        }
        return found;
    }

    // An empty window of the screen's size on the desktop, for a template
    // or a message box to lie on.
    static NPGUIWindow* NewScreen()
    {
        NPGUIControl* window = NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(new NPGUIWindow()), false);
        window->SetName("Screen");
        window->SetRenderRealW(960.0f);
        window->SetRenderRealH(640.0f);
        return static_cast<NPGUIWindow*>(window);
    }

    void Expect(const Findings& found, const char* rule)
    {
        EXPECT_TRUE(found.faults.empty()) << found.faults.size() << " faults of the rule \"" << rule
                                          << "\" in language " << language << ":" << ShippedFaultList(found.faults);
    }

    const int language;
    HeadlessGL gl{960, 640};
};

struct RuleCase
{
    const char* name;
    Rule rule;
};

const RuleCase kRules[] = {
    {"EveryButtonAndCheckBoxHasWords", CheckWords},
    {"EveryControlLiesInsideItsBox", CheckInside},
    {"NoControlLiesAcrossAnotherBesideIt", CheckCovers},
    {"ListsLieInsideTheirCardsRim", CheckLists},
    {"EveryBackdropFillsTheScreen", CheckBackdrops},
    {"EveryGaugeDrawsItsTrack", CheckTracks},
};

// Each rule over every screen, in each language (the parameter: the
// language, the rule's row).
class LayoutRule : public LayoutCheck, public ::testing::WithParamInterface<std::tuple<int, size_t>>
{
protected:
    LayoutRule() : LayoutCheck(std::get<0>(GetParam())) {}
};

TEST_P(LayoutRule, HoldsOnEveryScreen)
{
    const RuleCase& rule = kRules[std::get<1>(GetParam())];
    Expect(Sweep(rule.rule), rule.name);
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutRule,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Range<size_t>(0, std::size(kRules))),
                         [](const ::testing::TestParamInfo<std::tuple<int, size_t>>& info) {
                             return std::string(kRules[std::get<1>(info.param)].name) +
                                    (std::get<0>(info.param) == 0 ? "InEnglish" : "InGerman");
                         });

class LayoutExceptions : public LayoutCheck, public ::testing::WithParamInterface<int>
{
protected:
    LayoutExceptions() : LayoutCheck(GetParam()) {}
};

// Captions of one list of settings start at one left edge, a column a
// player reads down (the options page's switches once had each caption
// centred in its own box). Per language, since the words differ in length.
struct Column
{
    const char* layout;
    std::vector<const char*> labels;
};

const Column kColumns[] = {
    {"Art/Pairlink/Layout/Option.npLayout",
     {"VoiceName_Label", "MusicName_Label", "HeartName_Label", "VersionName_Label", "LanguageName_Label"}},
};

TEST_P(LayoutExceptions, SettingsCaptionsStandInOneColumn)
{
    for (const Column& column : kColumns) {
        SCOPED_TRACE(column.layout);
        NPGUIWindow* window = NPGUIDesktop::sInstance->AddWindowFromFile(column.layout);
        ASSERT_NE(window, nullptr);
        window->RetextRecur();
        NPGUIDesktop::sInstance->Update(0.0f);
        std::vector<int> lefts;
        for (const char* name : column.labels) {
            auto* label = dynamic_cast<NPGUILabel*>(window->RecChildByName(name));
            ASSERT_NE(label, nullptr) << name;
            ASSERT_FALSE(label->m_strText.empty()) << name << " shows no words";
            std::vector<std::pair<NPGUIControl*, NPRect>> drawn;
            DrawnRects(*label, drawn);
            ASSERT_FALSE(drawn.empty()) << name;
            lefts.push_back(drawn.back().second.left);
        }
        for (size_t i = 1; i < lefts.size(); ++i)
            EXPECT_NEAR(lefts[i], lefts[0], 1) << column.labels[i] << " starts apart from " << column.labels[0];
        NPGUIDesktop::sInstance->DelChild(window, true);
    }
}

// A row of the table that matches nothing any more would let a new fault
// of that control through unseen: every row is still needed.
TEST_P(LayoutExceptions, EveryRowStillMatchesAFault)
{
    std::set<std::string> used;
    for (const RuleCase& rule : kRules) {
        const Findings found = Sweep(rule.rule);
        used.insert(found.used.begin(), found.used.end());
    }
    for (const Exception& e : kExceptions)
        EXPECT_EQ(used.count(std::string(e.where) + " " + e.path + " " + e.rule), 1u)
            << e.where << " " << e.path << " (" << e.rule << ") matches no fault: " << e.why;
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutExceptions, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "English" : "German");
                         });

} // namespace
