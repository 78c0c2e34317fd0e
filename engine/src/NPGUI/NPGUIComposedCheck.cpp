#include "NPGUIComposedCheck.h"

#include <cstddef>
#include <string>
#include <vector>

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUIFrameRef.h"
#include "NPGUILabel.h"
#include "NPGUIScrollable.h"
#include "NPGUISwiper.h"

namespace {

// One shown control in the order a frame draws it: its own frame or colour,
// then its caption, then its children from the back one to the front one.
// The control's children and theirs are the entries after it, up to `end`.
struct Drawn
{
    NPGUIControl* control;
    NPRect shown;    // what of the control is drawn: its box within the clip
    NPRect letters;  // its caption's letters as drawn (clipped), or empty
    NPRect fullText; // its caption's letters whole, or empty
    bool draws;      // it draws a frame or its colour
    bool box;        // ... and hides what lies under it
    bool veil;
    size_t end;
};

// A rectangle as "WxH+X+Y".
std::string Box(const NPRect& r)
{
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" + std::to_string(r.left) +
           "+" + std::to_string(r.top);
}

std::string OwnName(const NPGUIControl& control)
{
    return control.GetName().empty() ? std::string(control.GetClassName()) : control.GetName();
}

// A control by its named holders and its own name ("Page/Panel/Label"),
// unnamed levels left out; its class for a control with no name.
std::string NameOf(const NPGUIControl& control)
{
    std::string path;
    for (const NPGUIControl* c = &control; c != nullptr; c = c->GetParent())
        if (!c->GetName().empty())
            path = path.empty() ? c->GetName() : c->GetName() + "/" + path;
    return path.empty() ? std::string(control.GetClassName()) : path;
}

void Flatten(NPGUIControl& control, const NPRect& screen, std::vector<Drawn>& drawn)
{
    // A page faded out whole (its alpha, or a holder's, at 0) draws nothing.
    if (!control.m_bVisible || control.GetRenderRealColor().a <= 0.0f)
        return;
    const NPRect own = control.GetRenderRealRTAbs();
    const NPRect clip = control.GetClipedRealRTAbs();
    const NPRect shown = clip.GetIntersection(own);
    // As RenderList: a control clipped away whole is not drawn, nor
    // anything it holds.
    if (shown.IsEmpty())
        return;
    Drawn entry{&control, shown, NPRect::Empty, NPRect::Empty, false, false, false, 0};
    entry.veil = NPGUIComposedCheck::IsVeil(control, screen);
    entry.draws = NPGUIComposedCheck::DrawsItself(control);
    entry.box = entry.draws && !NPGUIComposedCheck::SeeThrough(control);
    if (auto* label = dynamic_cast<NPGUILabel*>(&control)) {
        entry.fullText = label->GetShownTextRectAbs();
        if (!entry.fullText.IsEmpty())
            entry.letters = clip.GetIntersection(entry.fullText);
    }
    const size_t at = drawn.size();
    drawn.push_back(entry);
    for (size_t i = control.GetChildCount(); i > 0; --i)
        if (NPGUIControl* child = control.GetChild(i - 1))
            Flatten(*child, screen, drawn);
    drawn[at].end = drawn.size();
}

// Whether the control moves what it holds through its box (rows scrolled
// in and out of view).
bool Scrolls(const NPGUIControl& control)
{
    return dynamic_cast<const NPGUIScrollable*>(&control) != nullptr ||
           dynamic_cast<const NPGUISwiper*>(&control) != nullptr;
}

// Whether the control is a scrolling one that shows its scroll bar now: a
// row it cuts at its edge is then a row the player sees there is more of.
bool ShowsItsBar(const NPGUIControl& control)
{
    const auto* scrolling = dynamic_cast<const NPGUIScrollable*>(&control);
    if (scrolling == nullptr)
        return false;
    const bool v = scrolling->m_bVScroll && scrolling->m_VScrollMidFrame != NPGUIFrameRef::Invalid &&
                   (!scrolling->m_bVScrollAutoHide || scrolling->GetVScrollBarAlpha() > 0.0f);
    const bool h = scrolling->m_bHScroll && scrolling->m_HScrollMidFrame != NPGUIFrameRef::Invalid &&
                   (!scrolling->m_bHScrollAutoHide || scrolling->GetHScrollBarAlpha() > 0.0f);
    return v || h;
}

bool InBarredScroll(const NPGUIControl& control)
{
    for (const NPGUIControl* c = control.GetParent(); c != nullptr; c = c->GetParent())
        if (ShowsItsBar(*c))
            return true;
    return false;
}

bool Enabled(const NPGUIControl& control)
{
    for (const NPGUIControl* c = &control; c != nullptr; c = c->GetParent())
        if (!c->m_bEnable)
            return false;
    return true;
}

void CheckInside(NPGUIControl& root, const NPRect& screen, const std::vector<Drawn>& drawn,
                 std::vector<NPGUIComposedCheck::Fault>& faults)
{
    for (const Drawn& d : drawn) {
        NPGUIControl* holder = d.control->GetParent();
        if (d.control == &root || holder == nullptr)
            continue;
        // A veil covers more than its box, and a control its box does not
        // clip is not cut by it.
        const NPRect own = d.control->GetRenderRealRTAbs();
        const bool clipped = !d.veil && d.control->m_bAcceptClip;
        if (clipped && holder == &root) {
            if (!screen.Holds(own))
                faults.push_back({d.control, "inside", Box(own) + " runs off the screen"});
        } else if (clipped && !Scrolls(*holder) && !own.IsEmpty() && !holder->GetRenderRealRTAbs().Holds(own)) {
            faults.push_back({d.control, "inside",
                              Box(own) + " runs out of " + OwnName(*holder) + " " + Box(holder->GetRenderRealRTAbs())});
        }
        if (!d.fullText.IsEmpty() && d.letters != d.fullText && !InBarredScroll(*d.control))
            faults.push_back(
                {d.control, "inside",
                 "its words " + Box(d.fullText) + " are cut to " + Box(d.letters) + " by the boxes around it"});
    }
}

void CheckCut(const std::vector<Drawn>& drawn, std::vector<NPGUIComposedCheck::Fault>& faults)
{
    for (size_t t = 0; t < drawn.size(); ++t) {
        const Drawn& text = drawn[t];
        if (text.letters.IsEmpty())
            continue;
        // What is drawn after the caption's control and all it holds lies
        // over the caption, up to a veil, which dims the caption first. A box
        // over the whole caption hides it (a page over another): nothing of
        // it is cut; otherwise the first box over part of it cuts it.
        const Drawn* cutter = nullptr;
        bool hidden = false;
        for (size_t f = text.end; f < drawn.size() && !hidden; ++f) {
            const Drawn& over = drawn[f];
            if (over.veil)
                break;
            if (!over.box || !over.shown.Meets(text.letters))
                continue;
            hidden = over.shown.Holds(text.letters);
            if (cutter == nullptr && !hidden)
                cutter = &over;
        }
        if (cutter != nullptr && !hidden)
            faults.push_back({text.control, "cut",
                              "its words " + Box(text.letters) + " lie partly under " + NameOf(*cutter->control) + " " +
                                  Box(cutter->shown)});
    }
}

void CheckHeld(const std::vector<Drawn>& drawn, std::vector<NPGUIComposedCheck::Fault>& faults)
{
    for (size_t v = 0; v < drawn.size(); ++v) {
        if (!drawn[v].veil)
            continue;
        for (size_t b = v + 1; b < drawn.size(); ++b) {
            const Drawn& button = drawn[b];
            if (dynamic_cast<NPGUIButton*>(button.control) == nullptr || !Enabled(*button.control))
                continue;
            bool held = false;
            for (size_t c = v + 1; c < b && !held; ++c)
                held = drawn[c].draws && !drawn[c].veil && drawn[c].shown.Holds(button.shown);
            if (!held)
                faults.push_back(
                    {button.control, "held",
                     Box(button.shown) + " over the veil " + NameOf(*drawn[v].control) + " lies on no box over it"});
        }
    }
}

} // namespace

std::vector<NPGUIComposedCheck::Fault> NPGUIComposedCheck::Check(NPGUIControl& root, const NPRect& screen)
{
    std::vector<Drawn> drawn;
    Flatten(root, screen, drawn);
    std::vector<Fault> faults;
    CheckInside(root, screen, drawn, faults);
    CheckCut(drawn, faults);
    CheckHeld(drawn, faults);
    return faults;
}

bool NPGUIComposedCheck::DrawsItself(const NPGUIControl& control)
{
    if (control.m_bDrawColor && control.m_Color.a * control.m_fAlpha > 0.0f)
        return true;
    if (control.m_bDrawFrame)
        for (const NPGUIFrameRefWrap& frame : control.m_BackFrame)
            if (frame.m_Frame.GetFrame() != nullptr && frame.m_Color.a > 0.0f)
                return true;
    return false;
}

bool NPGUIComposedCheck::SeeThrough(const NPGUIControl& control)
{
    if (control.m_fAlpha < 1.0f)
        return true;
    for (const NPGUIFrameRefWrap& frame : control.m_BackFrame)
        if (frame.m_Color.a < 1.0f)
            return true;
    return false;
}

bool NPGUIComposedCheck::IsVeil(NPGUIControl& control, const NPRect& screen)
{
    return control.m_bVisible && DrawsItself(control) && SeeThrough(control) &&
           control.GetRenderRealRTAbs().Holds(screen);
}
