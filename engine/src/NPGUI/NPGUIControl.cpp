/*
 * Implements the base of the GUI tree: a control owns its children, caches the screen values it
 * derives from its parent, and records its drawing into three pools that are replayed until a
 * redraw is asked for. The child list runs from front to back, so hits and updates go forwards and
 * drawing goes backwards. State changes pass through an On method that adjusts the control and
 * then HandleEvent, which starts fire animations, calls the local hook and climbs to the parent. A
 * geometry change must call RecalcRecur, because descendants cache values built on it.
 */
#include "NPGUIControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "NP2DSFrame.h"
#include "NP2DSFrameDraw.h"
#include "NP2DSRenderStep.h"
#include "NP2DSRenderUtil.h"
#include "NPAudioManager.h"
#include "NPCamera.h"
#include "NPConfig.h"
#include "NPGUIDesktop.h"
#include "NPGUIEventHandler.h"
#include "NPGUIWindow.h"
#include "NPRender.h"

NP_IMPLEMENT_RTTI(NPGUIControl, NPObjectNEK)

namespace {
constexpr size_t kNotFound = static_cast<size_t>(-1);

// Works channel by channel, so an alpha of 0.5 under a parent's 0.5 gives 0.25, and a factor of 1
// changes nothing.
NPColor Multiply(const NPColor& a, const NPColor& b)
{
    return NPColor(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// A point is scaled first and moved second: x = 10 with sx = 2 and tx = 5 lands at 25.
NPMatrix4x4 TranslateScale(float tx, float ty, float sx, float sy)
{
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    m.At(0, 0) = sx;
    m.At(1, 1) = sy;
    m.At(0, 3) = tx;
    m.At(1, 3) = ty;
    return m;
}

// Edges in reverse order count as empty too, as an intersection of boxes that do not meet may
// give.
bool IsEmptyRect(const NPRect& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}
} // namespace

NPGUIControl::NPGUIControl(NPGUIWindow* window)
    : m_pWindow(window), m_backPool(std::make_unique<NP2DSRenderPool>()),
      m_forePool(std::make_unique<NP2DSRenderPool>()), m_tailPool(std::make_unique<NP2DSRenderPool>()),
      m_moveCtrl(NPMakeOwned<NPGUIActorKeyCtrlMove>(this))
{}

NPGUIControl::~NPGUIControl()
{
    // The key controller's handlers point back here; they go first.
    m_moveCtrl.reset();
    DelFireAnimList();
    // Done by hand while this control's fields still exist, as a dying child may lead back to its
    // parent's list.
    DestroyChildren();
    NPGUIDesktop::ForgetControl(this);
}

// Each child leaves the list and loses its parent link before it dies, so nothing its destructor
// runs can reach it through this control. Unlike DelChildren, this raises no ChildDel events and
// frees no ids.
void NPGUIControl::DestroyChildren()
{
    while (!m_children.empty()) {
        NPGUIControlOwned child = std::move(m_children.back());
        m_children.pop_back();
        ++m_uChildrenChanges;
        child->m_pParent = nullptr;
        child.reset();
    }
}

// ---------------------------------------------------------------- tree

size_t NPGUIControl::IndexOf(const NPGUIControl* child) const
{
    // Compares addresses and never reads through the pointer, so a child that may already be
    // destroyed can be looked up.
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return i;
    return kNotFound;
}

namespace {
// The children of the walks in progress, one list after another: a walk
// puts its list at the end and takes it off when done, so nested walks (a
// child's update walks the child's own children) share this memory and a
// frame allocates nothing for them.
std::vector<NPGUIControl*>& WalkLists()
{
    static thread_local std::vector<NPGUIControl*> lists;
    return lists;
}
} // namespace

// Visits the children as they stood at the start: one added by a visit waits for the next walk,
// and one removed is skipped. With children A, B, C and backToFront set, the index n - 1 - k runs
// 2, 1, 0 and the order is C, B, A.
template <class Visit>
void NPGUIControl::WalkChildren(bool backToFront, Visit visit)
{
    std::vector<NPGUIControl*>& lists = WalkLists();
    const size_t base = lists.size();
    for (const NPGUIControlOwned& c : m_children)
        lists.push_back(c.get());
    const size_t n = lists.size() - base;
    // Takes the list off again however the walk ends.
    struct Drop
    {
        std::vector<NPGUIControl*>& lists;
        size_t base;
        ~Drop() { lists.resize(base); }
    } drop{lists, base};
    // Comparing a counter keeps the usual walk cheap; the search by address starts only after the
    // list has really changed. Code that edits m_children must therefore raise m_uChildrenChanges.
    const uint32_t changes = m_uChildrenChanges;
    for (size_t k = 0; k < n; ++k) {
        // By index: a nested walk may move the lists.
        NPGUIControl* c = lists[base + (backToFront ? n - 1 - k : k)];
        // Once the children changed, a child removed by an earlier visit
        // may be gone: it is looked for by address alone.
        if (m_uChildrenChanges != changes && IndexOf(c) == kNotFound)
            continue;
        visit(c);
    }
}

// Keeps the always-top children together at the start of the list, index 0 being the front. With
// two of them among five children, a new normal child goes to index 2 in front or 5 at the back,
// and a new always-top child to 0 or 2.
void NPGUIControl::Insert(NPGUIControlOwned child, bool back)
{
    size_t firstNormal = 0;
    while (firstNormal < m_children.size() && m_children[firstNormal]->m_bAlwaysTop)
        ++firstNormal;
    size_t at;
    if (child->m_bAlwaysTop)
        at = back ? firstNormal : 0;
    else
        at = back ? m_children.size() : firstNormal;
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(at), std::move(child));
    ++m_uChildrenChanges;
}

// The parent link is set and the caches are marked stale before the handlers run, so a position
// they ask for is already relative to the new parent. In the event, other is the child and param2
// is 1 for the back. The returned pointer does not own the child.
NPGUIControl* NPGUIControl::AddChild(NPGUIControlOwned child, bool back)
{
    if (!child)
        return nullptr;
    NPGUIControl* c = child.get();
    c->m_pParent = this;
    c->RecalcRecur();
    Insert(std::move(child), back);
    NPGUIEventArgs args(this);
    args.other = c;
    args.param2 = back ? 1u : 0u;
    OnChildAdd(args);
    return c;
}

void NPGUIControl::AddChild(NPGUIControl* child, bool back)
{
    // Only a control that belongs to a parent can be moved: its ownership
    // comes from that parent. This one is never its own ancestor.
    if (child == nullptr || child == this || child->m_pParent == nullptr || child->m_pParent == this ||
        WasAncestor(child))
        return;
    // The old parent raises ChildDel before this one raises ChildAdd. If a handler has moved the
    // child elsewhere by then, DelChild returns null and the inner call does nothing.
    AddChild(child->m_pParent->DelChild(child, false), back);
}

// With destroy false the caller receives ownership and must keep the result, or the child dies
// with it. With destroy true the result is null whether or not the child was found. The event is
// raised while the child is still linked, so handlers can use its place in the tree.
NPGUIControlOwned NPGUIControl::DelChild(NPGUIControl* child, bool destroy)
{
    if (child == nullptr || IndexOf(child) == kNotFound)
        return nullptr;
    NPGUIEventArgs args(this);
    args.other = child;
    OnChildDel(args);
    // The handlers may have moved the child already.
    const size_t i = IndexOf(child);
    if (i == kNotFound)
        return nullptr;
    NPGUIControlOwned owned = std::move(m_children[i]);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
    ++m_uChildrenChanges;
    owned->m_pParent = nullptr;
    if (!destroy)
        return owned;
    // The control that holds the catch passes into the desktop's ownership instead of being
    // destroyed here. Any other control is destroyed when the local owner goes out of scope.
    NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (desktop != nullptr && desktop->GetCatchCtrl() == owned.get())
        desktop->PostDelete(std::move(owned));
    return nullptr;
}

void NPGUIControl::DelChildren()
{
    // DelChild erases from m_children and runs handlers that may erase more, so the loop needs its
    // own list. A child added by such a handler is not in the copy and stays.
    std::vector<NPGUIControl*> copy;
    for (const NPGUIControlOwned& c : m_children)
        copy.push_back(c.get());
    for (NPGUIControl* c : copy)
        DelChild(c, true); // a child already gone is not found and skipped
}

// Moves to the front of its own group only: a normal control stops behind the always-top ones. The
// local owner keeps this control alive between the erase and the insert. No events are raised and
// no redraw is needed, as RenderList reads the list order anew on each pass.
void NPGUIControl::BringToFront()
{
    if (m_pParent == nullptr)
        return;
    NPGUIControl* parent = m_pParent;
    const size_t i = parent->IndexOf(this);
    NPGUIControlOwned self = std::move(parent->m_children[i]);
    parent->m_children.erase(parent->m_children.begin() + static_cast<std::ptrdiff_t>(i));
    ++parent->m_uChildrenChanges;
    parent->Insert(std::move(self), false);
}

// The counterpart of BringToFront: an always-top control goes last among the always-top ones and
// still lies in front of the normal children.
void NPGUIControl::BringToBack()
{
    if (m_pParent == nullptr)
        return;
    NPGUIControl* parent = m_pParent;
    const size_t i = parent->IndexOf(this);
    NPGUIControlOwned self = std::move(parent->m_children[i]);
    parent->m_children.erase(parent->m_children.begin() + static_cast<std::ptrdiff_t>(i));
    ++parent->m_uChildrenChanges;
    parent->Insert(std::move(self), true);
}

// Returns the nearest window on the way up, starting with this control itself, so a window nested
// in another finds itself and not the outer one. Null when the control hangs under no window.
NPGUIWindow* NPGUIControl::GetTopWindow()
{
    for (NPGUIControl* c = this; c != nullptr; c = c->m_pParent)
        if (NPGUIWindow* w = NPObjectRef::DynamicCast<NPGUIWindow>(c))
            return w;
    return nullptr;
}

// Searches depth first, the first child with all its descendants before the second child, so of
// duplicate names the first met in that order wins. This control's own name is not tested.
NPGUIControl* NPGUIControl::RecChildByName(const std::string& name)
{
    for (const NPGUIControlOwned& c : m_children) {
        if (c->GetName() == name)
            return c.get();
        if (NPGUIControl* found = c->RecChildByName(name))
            return found;
    }
    return nullptr;
}

// Asks whether the argument lies above this control, not the other way round. A control is not its
// own ancestor, and null gives false.
bool NPGUIControl::WasAncestor(const NPGUIControl* control) const
{
    if (control == nullptr)
        return false;
    for (const NPGUIControl* p = m_pParent; p != nullptr; p = p->m_pParent)
        if (p == control)
            return true;
    return false;
}

bool NPGUIControl::WasDescendant(const NPGUIControl* control) const
{
    return control != nullptr && control != this && control->WasAncestor(this);
}

// ---------------------------------------------------------------- state

void NPGUIControl::Recalc()
{
    // Only sets flags; each getter recomputes its value when next asked. This covers one control,
    // so a change that children build on needs RecalcRecur.
    m_dClip = m_dPTAbs = m_dScaledSZ = m_dColor = m_dScale = m_dAngle = m_dViewPivot = true;
    Redraw();
}

void NPGUIControl::Redraw()
{
    m_bRedraw = true;
}

void NPGUIControl::Retext()
{
    Redraw();
}

// Lays out at once instead of waiting for the next Update. The flag is cleared after the layout,
// so an invalidation raised during it does not cause another pass.
void NPGUIControl::Refresh()
{
    UpdateInvalid();
    m_bInvalid = false;
}

void NPGUIControl::RecalcRecur()
{
    Recalc();
    for (const NPGUIControlOwned& c : m_children)
        c->RecalcRecur();
}

void NPGUIControl::RedrawRecur()
{
    Redraw();
    for (const NPGUIControlOwned& c : m_children)
        c->RedrawRecur();
}

void NPGUIControl::RetextRecur()
{
    Retext();
    for (const NPGUIControlOwned& c : m_children)
        c->RetextRecur();
}

void NPGUIControl::UpdateInvalid()
{
    PerformLayout();
}

void NPGUIControl::UpdateSelf(float dt)
{
    (void)dt;
}

void NPGUIControl::ZoomByGlobalCoef()
{
    // Integer division, so a padding of 15 becomes 7 with a coefficient of 2 and 5 with 3; other
    // coefficients leave it alone. A second call would divide again, which is why OnLoadProperty
    // guards it with a flag.
    const int coef = NPConfig::mGlobalCoef;
    if (coef != 2 && coef != 3)
        return;
    m_ClientPD =
        NPRect(m_ClientPD.left / coef, m_ClientPD.top / coef, m_ClientPD.right / coef, m_ClientPD.bottom / coef);
}

// ---------------------------------------------------------------- geometry

NPVector2 NPGUIControl::GetRenderRealScale()
{
    // The cached getters share this pattern: when the flag is set, the parent is asked first,
    // which refreshes its own cache if needed. A scale of 0.5 inside a parent at 2 gives 1.
    if (m_dScale) {
        m_cScale = m_Scale;
        if (m_pParent != nullptr) {
            const NPVector2 ps = m_pParent->GetRenderRealScale();
            m_cScale = NPVector2(m_Scale.x * ps.x, m_Scale.y * ps.y);
        }
        m_dScale = false;
    }
    return m_cScale;
}

// Takes the position relative to the parent, applies the parent's scale, subtracts the scroll
// offset unscaled and adds the parent's absolute position. At x = 10 under a parent at 100 with
// scale 2 and no scrolling, the result is 120.
NPVector2 NPGUIControl::GetRenderRealPTAbs()
{
    if (m_dPTAbs) {
        NPVector2 p = m_RenderPT.ToReal(m_bAcceptPTLS);
        if (m_pParent != nullptr) {
            const NPVector2 ps = m_pParent->GetRenderRealScale();
            p = NPVector2(p.x * ps.x, p.y * ps.y);
            if (m_Scale != NPVector2(1.0f, 1.0f) && m_Pivot != NPVector2(0.0f, 0.0f)) {
                // Keeps the pivot point in place while the control scales.
                const NPVector2 sz = m_RenderSZ.ToReal(m_bAcceptSZLS);
                // With a size of 100, a parent scale of 1, a pivot of 0.5 and an own scale of 0.5,
                // a is 50 and the shift is 50 - 25 = 25, so the half-size box stays centred on the
                // same point.
                const NPVector2 a(sz.x * ps.x * m_Pivot.x, sz.y * ps.y * m_Pivot.y);
                p.x += NPGUIUnitVec2::RoundHalfAway(a.x - a.x * m_Scale.x);
                p.y += NPGUIUnitVec2::RoundHalfAway(a.y - a.y * m_Scale.y);
            }
        }
        p = p - m_ScrollOffset;
        if (m_pParent != nullptr)
            p = p + m_pParent->GetRenderRealPTAbs();
        m_cPTAbs = p;
        m_dPTAbs = false;
    }
    return m_cPTAbs;
}

// The alpha comes from m_fAlpha; that of m_Color is not used here. A disabled control takes grey
// in place of its colour. The parent's result multiplies in, so disabling or fading a control
// shows in its whole subtree.
NPColor NPGUIControl::GetRenderRealColor()
{
    if (m_dColor) {
        const NPColor& base = m_bEnable ? m_Color : NPColor::Gray;
        NPColor c(base.r, base.g, base.b, m_fAlpha);
        if (m_pParent != nullptr)
            c = Multiply(c, m_pParent->GetRenderRealColor());
        m_cColor = c;
        m_dColor = false;
    }
    return m_cColor;
}

// An own angle replaces the inherited one and is not added to it: 45 under a parent at 30 gives
// 45, not 75.
NPVector3 NPGUIControl::GetRenderRealAngle()
{
    if (m_dAngle) {
        if (m_Angle != NPVector3(0.0f, 0.0f, 0.0f))
            m_cAngle = m_Angle;
        else
            m_cAngle = m_pParent != nullptr ? m_pParent->GetRenderRealAngle() : NPVector3(0.0f, 0.0f, 0.0f);
        m_dAngle = false;
    }
    return m_cAngle;
}

// Cuts to whole pixels before and after scaling, so the width does not depend on the fraction of
// the position. At x = 3.6, a width of 10.7 and a scale of 1.5, left is 3, the width is 10 * 1.5 =
// 15 and right is 18.
NPRect NPGUIControl::OwnRect()
{
    const NPVector2 p = GetRenderRealPTAbs();
    const NPVector2 sz = m_RenderSZ.ToReal(m_bAcceptSZLS);
    const NPVector2 s = GetRenderRealScale();
    const int left = static_cast<int>(p.x);
    const int top = static_cast<int>(p.y);
    return NPRect(left, top, left + static_cast<int>(static_cast<float>(static_cast<int>(sz.x)) * s.x),
                  top + static_cast<int>(static_cast<float>(static_cast<int>(sz.y)) * s.y));
}

NPRect NPGUIControl::GetRenderRealRTAbs()
{
    return OwnRect();
}

// m_ClientPD holds four paddings, not a rectangle. With x = 20, a width of 100, a right padding of
// 10 and a scale of 2, the right edge is 20 + 90 * 2 = 200. Here the sum is cut to whole pixels
// only at the end, so edges can differ by a pixel from OwnRect.
NPRect NPGUIControl::GetRenderTextRTAbs()
{
    const NPVector2 p = GetRenderRealPTAbs();
    const NPVector2 sz = m_RenderSZ.ToReal(m_bAcceptSZLS);
    const NPVector2 s = GetRenderRealScale();
    const float l = static_cast<float>(m_ClientPD.left);
    const float t = static_cast<float>(m_ClientPD.top);
    const float r = sz.x - static_cast<float>(m_ClientPD.right);
    const float b = sz.y - static_cast<float>(m_ClientPD.bottom);
    return NPRect(static_cast<int>(p.x + l * s.x), static_cast<int>(p.y + t * s.y), static_cast<int>(p.x + r * s.x),
                  static_cast<int>(p.y + b * s.y));
}

// For a clipped child this is the area its parents allow and does not include its own box, so
// callers intersect it with OwnRect. A root or a control with m_bAcceptClip off starts afresh from
// its own box, and its children are then clipped by that box instead of by farther ancestors.
// m_bParentClip leaves out the direct parent's box and uses only that parent's clip.
NPRect NPGUIControl::GetClipedRealRTAbs()
{
    if (m_dClip) {
        if (m_pParent != nullptr && m_bAcceptClip) {
            const NPRect parentClip = m_pParent->GetClipedRealRTAbs();
            m_cClip = m_bParentClip ? parentClip : m_pParent->OwnRect().GetIntersection(parentClip);
        } else
            m_cClip = OwnRect();
        m_dClip = false;
    }
    return m_cClip;
}

NPVector2 NPGUIControl::ScaledSize()
{
    if (m_dScaledSZ) {
        const NPVector2 sz = m_RenderSZ.ToReal(m_bAcceptSZLS);
        const NPVector2 s = GetRenderRealScale();
        m_cScaledSZ = NPVector2(sz.x * s.x, sz.y * s.y);
        m_dScaledSZ = false;
    }
    return m_cScaledSZ;
}

// Follows the rule of GetRenderRealAngle: a control with its own angle turns about its own pivot,
// and the others share the pivot of the nearest turned ancestor. The two must agree, or a child
// would turn about a different point than its holder.
NPVector2 NPGUIControl::GetRenderViewPivot()
{
    if (m_dViewPivot) {
        if (m_Angle != NPVector3(0.0f, 0.0f, 0.0f)) {
            const NPVector2 s = ScaledSize();
            m_cViewPivot = GetRenderRealPTAbs() + NPVector2(s.x * m_Pivot.x, s.y * m_Pivot.y);
        } else
            m_cViewPivot = m_pParent != nullptr ? m_pParent->GetRenderViewPivot() : NPVector2(0.0f, 0.0f);
        m_dViewPivot = false;
    }
    return m_cViewPivot;
}

// Replaces one axis in pixels and converts back to units. False means the stored value did not
// change, and the setters below then raise no event, which also stops handlers that set the same
// value from looping.
bool NPGUIControl::SetRealAxis(NPGUIUnitVec2& unit, bool stretch, int axis, float value)
{
    NPVector2 real = unit.ToReal(stretch);
    (axis == 0 ? real.x : real.y) = value;
    const NPGUIUnitVec2 changed = NPGUIUnitVec2::ToUnit(stretch, real);
    if (changed == unit)
        return false;
    unit = changed;
    return true;
}

void NPGUIControl::SetRenderRealX(float x)
{
    NPGUIEventArgs args(this);
    if (SetRealAxis(m_RenderPT, m_bAcceptPTLS, 0, x))
        OnRenderPTChanged(args);
}

void NPGUIControl::SetRenderRealY(float y)
{
    NPGUIEventArgs args(this);
    if (SetRealAxis(m_RenderPT, m_bAcceptPTLS, 1, y))
        OnRenderPTChanged(args);
}

void NPGUIControl::SetRenderRealW(float w)
{
    NPGUIEventArgs args(this);
    if (SetRealAxis(m_RenderSZ, m_bAcceptSZLS, 0, w))
        OnRenderSZChanged(args);
}

void NPGUIControl::SetRenderRealH(float h)
{
    NPGUIEventArgs args(this);
    if (SetRealAxis(m_RenderSZ, m_bAcceptSZLS, 1, h))
        OnRenderSZChanged(args);
}

// ---------------------------------------------------------------- hits

bool NPGUIControl::HitTest(const NPVector2& point)
{
    // A turned control takes no hits, whether the angle is its own or inherited, since the test
    // below knows only upright boxes.
    if (GetRenderRealAngle() != NPVector3(0.0f, 0.0f, 0.0f))
        return false;
    const NPRect r = GetClipedRealRTAbs().GetIntersection(OwnRect());
    if (IsEmptyRect(r))
        return false;
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    // Left and top belong to the box, right and bottom do not, so a point on the shared edge of
    // two touching boxes hits just one of them.
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

bool NPGUIControl::HitMask(const NPVector2& point)
{
    (void)point;
    return true;
}

// Asks the children first, front to back, so the deepest front control wins. They are asked even
// when the point lies outside this box, which lets an unclipped child hanging out of it be hit.
// With m_bAcceptHits off this control lets the point through, but its children can still take it.
// Its own visibility is left to the caller.
NPGUIControl* NPGUIControl::GetControlAtPosition(const NPVector2& point)
{
    for (const NPGUIControlOwned& c : m_children) {
        if (!c->m_bVisible || !c->m_bEnable)
            continue;
        if (NPGUIControl* hit = c->GetControlAtPosition(point))
            return hit;
    }
    if (HitTest(point) && m_bAcceptHits && HitMask(point))
        return this;
    return nullptr;
}

// ---------------------------------------------------------------- layout

void NPGUIControl::PerformLayout()
{
    LayoutAlignHorz();
    LayoutAlignVert();
}

void NPGUIControl::LayoutAlignHorz()
{
    LayoutAlign(0);
}

void NPGUIControl::LayoutAlignVert()
{
    LayoutAlign(1);
}

// Places only the children with an alignment set: 1 at the low edge, 2 in the middle, 3 at the
// high edge. With a width of 200, paddings of 10 and 30 and a child of 40, low is 10 and high is
// 170, so the child goes to 10, 70 or 130.
void NPGUIControl::LayoutAlign(int axis)
{
    const bool horz = axis == 0;
    const NPVector2 sz = m_RenderSZ.ToReal(m_bAcceptSZLS);
    const float low = static_cast<float>(horz ? m_ClientPD.left : m_ClientPD.top);
    const float high = static_cast<float>(horz ? static_cast<int>(sz.x) - m_ClientPD.right
                                               : static_cast<int>(sz.y) - m_ClientPD.bottom);
    // Collected first: a changed position may run handlers that touch the list.
    std::vector<NPGUIControl*> aligned;
    for (const NPGUIControlOwned& c : m_children)
        if ((horz ? c->m_uAlignHorz : c->m_uAlignVert) != 0)
            aligned.push_back(c.get());
    for (NPGUIControl* c : aligned) {
        const uint32_t align = horz ? c->m_uAlignHorz : c->m_uAlignVert;
        NPVector2 p = c->m_RenderPT.ToReal(c->m_bAcceptPTLS);
        const NPVector2 size = c->m_RenderSZ.ToReal(c->m_bAcceptSZLS);
        const float s = horz ? size.x : size.y;
        float& v = horz ? p.x : p.y;
        if (align == 1)
            v = low;
        else if (align == 2)
            v = low + (high - low - s) * 0.5f;
        else if (align == 3)
            v = high - s;
        // Only the aligned axis is taken from the converted point, so the other keeps its exact
        // stored value. An unmoved child raises no event and keeps its caches.
        NPGUIUnitVec2 pt = c->m_RenderPT;
        const NPGUIUnitVec2 unit = NPGUIUnitVec2::ToUnit(c->m_bAcceptPTLS, p);
        (horz ? pt.x : pt.y) = horz ? unit.x : unit.y;
        if (pt != c->m_RenderPT) {
            c->m_RenderPT = pt;
            NPGUIEventArgs args(c);
            c->OnRenderPTChanged(args);
        }
    }
}

// ---------------------------------------------------------------- ids

void NPGUIControl::SetIDRecur(NPIDAllocator& ids)
{
    // An id the control already has is kept, so repeated calls are harmless.
    if (GetID() == kNoID)
        SetID(ids.AllocID()); // kNoID again when the allocator is full
    for (const NPGUIControlOwned& c : m_children)
        c->SetIDRecur(ids);
}

// The allocator must be the one the ids came from, since they are handed back to it. Clearing them
// lets another window give the subtree new ids.
void NPGUIControl::DelIDRecur(NPIDAllocator& ids)
{
    if (GetID() != kNoID) {
        ids.FreeID(GetID());
        SetID(kNoID);
    }
    for (const NPGUIControlOwned& c : m_children)
        c->DelIDRecur(ids);
}

// ---------------------------------------------------------------- frames

NPGUIFrameRef NPGUIControl::GetBackFrame() const
{
    return m_BackFrame.empty() ? NPGUIFrameRef::Invalid : m_BackFrame.front().m_Frame;
}

// Replaces the whole list of frames with one untinted entry, so further layers set before are
// dropped.
void NPGUIControl::SetBackFrame(const NPGUIFrameRef& frame)
{
    m_BackFrame.assign(1, NPGUIFrameRefWrap(frame, NPColor::White));
    Redraw();
}

// In the control's own unscaled pixels, starting at 0; DrawFrame and DrawColor add the position
// and scale through their matrix.
NPRect NPGUIControl::DrawRect() const
{
    const NPVector2 sz = m_RenderSZ.ToReal(m_bAcceptSZLS);
    const int w = static_cast<int>(sz.x);
    const int h = static_cast<int>(sz.y);
    if (m_bDrawInner)
        return NPRect(m_ClientPD.left, m_ClientPD.top, w - m_ClientPD.right, h - m_ClientPD.bottom);
    return NPRect(0, 0, w, h);
}

// Takes a rectangle in local pixels and tints by the inherited colour and alpha. A frame with
// AcceptScale is fitted by the stretch call and ignores align. For the others, 0 stretches to the
// rectangle, 1 centres at the frame's own size, and any other value puts it at the top left
// unscaled. A reference without a frame draws nothing.
void NPGUIControl::DrawFrame(const NPRect& rect, const NPColor& colour, const NPGUIFrameRef& frameRef, uint8_t align)
{
    const NP2DSFrame* frame = frameRef.GetFrame();
    if (frame == nullptr)
        return;
    const NPColor c = Multiply(colour, GetRenderRealColor());
    const bool tinted = c != NPColor::White;
    const uint32_t program = tinted ? 1u : 0u; // 1 modulates by the colour
    const NPVector2 p = GetRenderRealPTAbs();
    const NPVector2 s = GetRenderRealScale();
    const NPMatrix4x4 world = TranslateScale(p.x, p.y, s.x, s.y);
    if (frame->AcceptScale) {
        NP2DSFrameDraw::DrawFrameStrench(frame, rect, world, c, program, 0, 0, 0);
        return;
    }
    const NPRect fb = frame->GetBounding();
    const int fw = fb.right - fb.left;
    const int fh = fb.bottom - fb.top;
    const int rw = rect.right - rect.left;
    const int rh = rect.bottom - rect.top;
    float tx = static_cast<float>(rect.left);
    float ty = static_cast<float>(rect.top);
    float lsx = 1.0f;
    float lsy = 1.0f;
    // For a frame 40 wide in a rectangle 100 wide, centring moves it by (100 - 40) / 2 = 30, and
    // stretching scales it by 100 / 40 = 2.5.
    if (align == 1) {
        tx += static_cast<float>((rw - fw) / 2);
        ty += static_cast<float>((rh - fh) / 2);
    } else if (align == 0) {
        // A frame without area cannot be stretched; it keeps its size.
        if (fw != 0)
            lsx = static_cast<float>(rw) / static_cast<float>(fw);
        if (fh != 0)
            lsy = static_cast<float>(rh) / static_cast<float>(fh);
    }
    // The fit inside the rectangle applies before the control's own scale, so a centring offset of
    // 30 becomes 60 in a control at scale 2.
    const NPMatrix4x4 m = world * TranslateScale(tx, ty, lsx, lsy);
    const bool scaled = m.At(0, 0) != 1.0f || m.At(1, 1) != 1.0f;
    NP2DSFrameDraw::DrawFrame(frame, m, c, program, scaled ? 1u : 0u, 0, 0);
}

void NPGUIControl::DrawColor(const NPRect& rect, const NPColor& colour)
{
    const NPColor c = Multiply(colour, GetRenderRealColor());
    const NPVector2 p = GetRenderRealPTAbs();
    const NPVector2 s = GetRenderRealScale();
    NP2DSRenderUtil::DrawRect(NPVector2(static_cast<float>(rect.left), static_cast<float>(rect.top)),
                              NPVector2(static_cast<float>(rect.right), static_cast<float>(rect.bottom)),
                              TranslateScale(p.x, p.y, s.x, s.y), c);
}

// ---------------------------------------------------------------- per frame

void NPGUIControl::Update(float dt)
{
    // Animations run before the layout, so children they add or sizes they change are laid out in
    // the same frame. Children come last and see this control's settled state. Hidden ones are
    // skipped, so their animations and timers stand still.
    m_moveCtrl->Update(dt);
    // By index: a stop or fire handler may change the list.
    for (size_t i = 0; i < m_fireAnims.size(); ++i) {
        NPGUIActorRef* actor = m_fireAnims[i].get();
        if (!actor->m_bPlaying)
            continue;
        actor->Update(dt);
        NPGUIEventArgs args(this);
        args.actor = actor;
        args.fireEvent = actor->m_uFireEvent;
        if (actor->WasPlayOver())
            OnAnimStop(args);
        // A stop handler may have removed the actor, so its slot is checked again before the
        // pointer is used.
        if (i < m_fireAnims.size() && m_fireAnims[i].get() == actor && !actor->GetEvents().empty())
            OnAnimFire(args);
    }
    if (m_bInvalid) {
        UpdateInvalid();
        m_bInvalid = false;
    }
    UpdateSelf(dt);
    WalkChildren(false, [dt](NPGUIControl* c) {
        if (c->m_bVisible)
            c->Update(dt);
    });
}

// Records the three stages only when a redraw is due and otherwise replays the pools. The order on
// screen is back pool, fire animations, fore pool, children, tail pool, so the tail lies over the
// children and the fore stage under them.
void NPGUIControl::Render()
{
    const float rw = static_cast<float>(NPRender::GetResolutionW());
    const float rh = static_cast<float>(NPRender::GetResolutionH());
    const NPVector3 angle = GetRenderRealAngle();
    const NPVector2 pivot = GetRenderViewPivot();
    // Tests the control's own angle, not the inherited one: the control that starts the turn
    // switches the projection, and its descendants draw between the switch and its reset.
    const bool rotated = m_Angle != NPVector3(0.0f, 0.0f, 0.0f);
    NP2DSRenderStep* step = NP2DSRenderStep::sInstance;
    NPCamera* camera = NPRender::GetCamera();
    if (rotated && step != nullptr) {
        // Draws what earlier controls have queued before the projection changes; the same call at
        // the end draws this subtree before the flat projection returns.
        step->RenderImmediate();
        step->SetZTest(false);
        if (camera != nullptr)
            camera->GetOrthoProjection().Persp2D(rw, rh, 2048.0f, 4096.0f, pivot.x, pivot.y);
    }
    // Cleared before the handlers run, so a Redraw they ask for survives and takes effect on the
    // next frame.
    const bool redraw = m_bRedraw;
    m_bRedraw = false;
    const NPRect clip = GetClipedRealRTAbs();
    if (redraw) {
        NP2DSRenderUtil::SetCliped(m_bAcceptClip);
        NP2DSRenderUtil::SetClipRT(clip);
        m_backPool->DelElement();
        m_forePool->DelElement();
        m_tailPool->DelElement();
        NPGUIEventArgs args(this);
        // While a pool is set, the drawing calls made by the stage and its event handlers are
        // recorded into it. That is why handlers of RenderBack, RenderFore and RenderTail must
        // draw from inside the event.
        NP2DSRenderUtil::SetRenderPool(m_backPool.get());
        RenderBack();
        HandleEvent(NPGUIEvent::RenderBack, args);
        NP2DSRenderUtil::SetRenderPool(m_forePool.get());
        RenderFore();
        HandleEvent(NPGUIEvent::RenderFore, args);
        NP2DSRenderUtil::SetRenderPool(m_tailPool.get());
        RenderTail();
        HandleEvent(NPGUIEvent::RenderTail, args);
        m_backPool->SetElementAngle(angle, pivot);
        m_forePool->SetElementAngle(angle, pivot);
        m_tailPool->SetElementAngle(angle, pivot);
    }
    // The clip was in force while the pools were recorded, so it is off while they are handed on.
    // The fire animations are drawn anew every frame and get the clip only when m_bFireAnimClip
    // asks for it.
    NP2DSRenderUtil::SetCliped(false);
    NP2DSRenderUtil::SetRenderPool(nullptr);
    m_backPool->AddElementToMgr();
    NP2DSRenderUtil::SetCliped(m_bFireAnimClip);
    NP2DSRenderUtil::SetClipRT(clip);
    RenderAnim();
    NP2DSRenderUtil::SetCliped(false);
    m_forePool->AddElementToMgr();
    RenderList();
    m_tailPool->AddElementToMgr();
    // A pool that reports itself invalid is recorded again on the next frame instead of being
    // replayed.
    if (m_backPool->WasInvalid() || m_forePool->WasInvalid() || m_tailPool->WasInvalid())
        m_bRedraw = true;
    if (rotated && step != nullptr) {
        step->RenderImmediate();
        step->SetZTest(true);
        if (camera != nullptr)
            camera->GetOrthoProjection().Ortho2D(rw, rh, 0.0f, 1000.0f);
    }
}

// The colour goes under the frames, and the frames follow list order, so a later entry lies over
// an earlier one.
void NPGUIControl::RenderBack()
{
    const NPRect rect = DrawRect();
    if (m_bDrawColor)
        DrawColor(rect, NPColor::White);
    if (m_bDrawFrame)
        for (const NPGUIFrameRefWrap& f : m_BackFrame)
            DrawFrame(rect, f.m_Color, f.m_Frame, m_uDrawAlign);
}

// Goes from the back so that the front child is drawn last. A child wholly outside its clip is
// skipped with everything it holds, even descendants that do not accept clipping.
void NPGUIControl::RenderList()
{
    WalkChildren(true, [](NPGUIControl* c) {
        if (c->m_bVisible && !IsEmptyRect(c->GetClipedRealRTAbs().GetIntersection(c->OwnRect())))
            c->Render();
    });
}

void NPGUIControl::RenderAnim()
{
    if (m_fireAnims.empty())
        return;
    float ex = NPConfig::mOriDesktop.x != 0.0f ? NPConfig::mGUIDesktop.x / NPConfig::mOriDesktop.x : 1.0f;
    float ey = NPConfig::mOriDesktop.y != 0.0f ? NPConfig::mGUIDesktop.y / NPConfig::mOriDesktop.y : 1.0f;
    // Without stretching the smaller ratio serves both axes, so the picture keeps its proportions:
    // ratios of 2 and 1.5 both become 1.5.
    if (!m_bAcceptSZLS)
        ex = ey = std::min(ex, ey);
    const NPVector2 p = GetRenderRealPTAbs();
    for (const NPOwned<NPGUIActorRef>& actor : m_fireAnims) {
        if (!actor->m_bPlaying)
            continue;
        actor->WorldTrans = NPVector3(p.x, p.y, 0.0f);
        actor->WorldScale = NPVector3(ex, ey, 1.0f);
        actor->Filter = (ex != 1.0f || ey != 1.0f) ? 1u : 0u;
        actor->SetWorldChanged();
        actor->Render();
    }
}

// ---------------------------------------------------------------- events

void NPGUIControl::HandleEvent(uint32_t id, NPGUIEventArgs& args)
{
    // Only events this control sent start its animations, not those climbing up from children.
    // Show and Hide are left out because Show, Hide and OnLoadProperty start those actors
    // themselves. An actor tied to AnimPlay does not recurse without end, as OnAnimPlay ignores
    // one already playing.
    if (args.sender == this && !m_fireAnims.empty() && id != NPGUIEvent::Show && id != NPGUIEvent::Hide) {
        for (size_t i = 0; i < m_fireAnims.size(); ++i) {
            NPGUIActorRef* actor = m_fireAnims[i].get();
            if (actor->m_uFireEvent == id)
                StartFireAnim(actor, id);
        }
    }
    switch (id) {
// Makes one case per row of the event table, each calling the OnEvent method named in that row; an
// id outside the table calls no hook but still climbs.
#define NPGUI_EVENT_CASE(eventId, name)                                                                                \
    case eventId: OnEvent##name(args); break;
        NPGUI_EVENT_TABLE(NPGUI_EVENT_CASE)
#undef NPGUI_EVENT_CASE
    default: break;
    }
    // The same args go up with the sender unchanged, so an ancestor must compare args.sender to
    // know which control it came from. Nothing on the way can stop the climb.
    if (m_pParent != nullptr)
        m_pParent->HandleEvent(id, args);
}

void NPGUIControl::StartFireAnim(NPGUIActorRef* actor, uint32_t fireEvent)
{
    NPGUIEventArgs args(this);
    args.actor = actor;
    args.fireEvent = fireEvent;
    OnAnimPlay(args);
}

// An id of -1 means no sound is set.
void NPGUIControl::PlaySFX(int16_t id)
{
    NPAudioManager* audio = NPAudioManager::sInstance;
    if (id == -1 || audio == nullptr || !audio->GetSFXSwitch())
        return;
    audio->GetSFXManager()->Play(id, false);
}

void NPGUIControl::OnLoadProperty(NPGUIEventArgs& args)
{
    (void)args;
    NPGUIWindow* window = GetTopWindow();
    // Reserves an id that came with the loaded properties, so the window does not give it to
    // another control.
    if (GetID() != kNoID && window != nullptr)
        window->GetIDAllocator().MarkUsed(GetID());
    // A control loaded as visible never passes through Show, so its Show actors are started here.
    if (m_bVisible)
        for (size_t i = 0; i < m_fireAnims.size(); ++i)
            if (m_fireAnims[i]->m_uFireEvent == NPGUIEvent::Show)
                StartFireAnim(m_fireAnims[i].get(), NPGUIEvent::Show);
    Retext();
    if (NPAudioManager* audio = NPAudioManager::sInstance) {
        NPSFXManagerNew* sfx = audio->GetSFXManager();
        const struct
        {
            const std::string* file;
            int16_t* id;
        } sounds[] = {{&m_strShowSFXFile, &m_iShowSFX},
                      {&m_strHideSFXFile, &m_iHideSFX},
                      {&m_strDownSFXFile, &m_iDownSFX},
                      {&m_strRiseSFXFile, &m_iRiseSFX}};
        // An empty file name leaves the id as it was, so a sound set by other means is kept.
        for (const auto& s : sounds)
            if (!s.file->empty())
                *s.id = static_cast<int16_t>(sfx->AddSFX(*s.file, false));
    }
    // The flag drops before the division, so properties loaded a second time do not shrink the
    // padding again.
    if (m_bPaddingUnzoomed) {
        m_bPaddingUnzoomed = false;
        ZoomByGlobalCoef();
    }
}

void NPGUIControl::OnLoadChildren(NPGUIEventArgs& args)
{
    (void)args;
}

// Ids are given out only once the window has finished loading; until then, a new id could collide
// with one that a control still to be loaded brings along. Children a control builds for itself,
// marked by m_bOwnChildren, get none.
void NPGUIControl::OnChildAdd(NPGUIEventArgs& args)
{
    m_bInvalid = true;
    if (!m_bOwnChildren && args.other != nullptr)
        if (NPGUIWindow* window = GetTopWindow())
            if (!window->IsLoading())
                args.other->SetIDRecur(window->GetIDAllocator());
    HandleEvent(NPGUIEvent::ChildAdd, args);
}

// Must run while the child's parent is still in the tree, as the allocator is found through the
// window above this control.
void NPGUIControl::OnChildDel(NPGUIEventArgs& args)
{
    m_bInvalid = true;
    if (!m_bOwnChildren && args.other != nullptr)
        if (NPGUIWindow* window = GetTopWindow())
            args.other->DelIDRecur(window->GetIDAllocator());
    HandleEvent(NPGUIEvent::ChildDel, args);
}

// The caches are marked stale down the whole subtree because the disabled grey is part of the
// colour the children inherit.
void NPGUIControl::OnActivate(NPGUIEventArgs& args)
{
    RecalcRecur();
    HandleEvent(NPGUIEvent::Activate, args);
}

void NPGUIControl::OnDeactive(NPGUIEventArgs& args)
{
    RecalcRecur();
    HandleEvent(NPGUIEvent::Deactive, args);
}

void NPGUIControl::OnShow(NPGUIEventArgs& args)
{
    PlaySFX(m_iShowSFX);
    HandleEvent(NPGUIEvent::Show, args);
}

void NPGUIControl::OnHide(NPGUIEventArgs& args)
{
    PlaySFX(m_iHideSFX);
    HandleEvent(NPGUIEvent::Hide, args);
}

void NPGUIControl::OnRenderPTChanged(NPGUIEventArgs& args)
{
    RecalcRecur();
    HandleEvent(NPGUIEvent::RenderPTChanged, args);
}

void NPGUIControl::OnClientSZChanged(NPGUIEventArgs& args)
{
    RecalcRecur();
    HandleEvent(NPGUIEvent::ClientSZChanged, args);
}

void NPGUIControl::OnRenderSZChanged(NPGUIEventArgs& args)
{
    RecalcRecur();
    HandleEvent(NPGUIEvent::RenderSZChanged, args);
}

// No cached value depends on the padding, so a redraw and a new layout on the next Update are
// enough and the children need no recalculation.
void NPGUIControl::OnClientPDChanged(NPGUIEventArgs& args)
{
    Redraw();
    m_bInvalid = true;
    HandleEvent(NPGUIEvent::ClientPDChanged, args);
}

void NPGUIControl::OnGainFocus(NPGUIEventArgs& args)
{
    HandleEvent(NPGUIEvent::GainFocus, args);
}

void NPGUIControl::OnLostFocus(NPGUIEventArgs& args)
{
    HandleEvent(NPGUIEvent::LostFocus, args);
}

void NPGUIControl::OnGainCatch(NPGUIEventArgs& args)
{
    HandleEvent(NPGUIEvent::GainCatch, args);
}

// Ends both drag directions and releases the desktop's event control; while one is set,
// OnMouseRise raises no click.
void NPGUIControl::OnLostCatch(NPGUIEventArgs& args)
{
    m_bDragH = false;
    m_bDragV = false;
    if (NPGUIDesktop* desktop = NPGUIDesktop::sInstance)
        desktop->SetEventCtrl(nullptr);
    HandleEvent(NPGUIEvent::LostCatch, args);
}

// All three points start at the press, so the first drag step is measured from there and not from
// an older gesture.
void NPGUIControl::OnMouseDown(NPGUIEventArgs& args)
{
    m_DownPT = m_PrevDragPT = m_CurrDragPT = args.screenPoint;
    SetDownAnimPlay();
    PlaySFX(m_iDownSFX);
    HandleEvent(NPGUIEvent::MouseDown, args);
}

// A direction stays on once the movement has passed the threshold, even if the pointer returns to
// its start, until the catch is lost. Smaller movements still update the points but raise no
// event.
void NPGUIControl::OnMouseDrag(NPGUIEventArgs& args)
{
    m_PrevDragPT = m_CurrDragPT;
    m_CurrDragPT = args.screenPoint;
    m_bDragH = m_bDragH || std::fabs(m_CurrDragPT.x - m_DownPT.x) > kDragThreshold;
    m_bDragV = m_bDragV || std::fabs(m_CurrDragPT.y - m_DownPT.y) > kDragThreshold;
    if (m_bDragH || m_bDragV)
        HandleEvent(NPGUIEvent::MouseDrag, args);
}

// The MouseRise event comes before any click, so its handler can still suppress the click. That
// suppression lasts for one release. No click follows either when another control has claimed the
// gesture as event control, or when the pointer is released outside the visible box.
void NPGUIControl::OnMouseRise(NPGUIEventArgs& args)
{
    SetRiseAnimPlay();
    PlaySFX(m_iRiseSFX);
    HandleEvent(NPGUIEvent::MouseRise, args);
    if (m_bClickSuppressed) {
        m_bClickSuppressed = false;
        return;
    }
    NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (desktop != nullptr && desktop->GetEventCtrl() != nullptr)
        return;
    if (HitTest(args.screenPoint))
        OnMouseClick(args);
}

void NPGUIControl::OnMouseClick(NPGUIEventArgs& args)
{
    HandleEvent(NPGUIEvent::MouseClick, args);
}

void NPGUIControl::OnDragItem(NPGUIEventArgs& args)
{
    HandleEvent(NPGUIEvent::DragItem, args);
}

void NPGUIControl::OnDragOver(NPGUIEventArgs& args)
{
    HandleEvent(NPGUIEvent::DragOver, args);
}

void NPGUIControl::OnDragDrop(NPGUIEventArgs& args)
{
    HandleEvent(NPGUIEvent::DragDrop, args);
}

// An actor already playing is left to run on, without a restart or a second event. Its flag
// decides whether the control's own frame shows meanwhile; OnAnimStop and StopFireAnims bring the
// frame back.
void NPGUIControl::OnAnimPlay(NPGUIEventArgs& args)
{
    if (NPGUIActorRef* actor = args.actor) {
        if (actor->m_bPlaying)
            return;
        actor->Reset();
        actor->m_bPlaying = true;
        if (m_bDrawFrame != actor->m_bDrawFrame) {
            m_bDrawFrame = actor->m_bDrawFrame;
            Redraw();
        }
    }
    HandleEvent(NPGUIEvent::AnimPlay, args);
}

void NPGUIControl::OnAnimStop(NPGUIEventArgs& args)
{
    if (NPGUIActorRef* actor = args.actor) {
        actor->m_bPlaying = false;
        // This completes a Hide that was waiting for its animation. The visibility test keeps a
        // second Hide actor from raising the event again.
        if (actor->m_uFireEvent == NPGUIEvent::Hide && m_bVisible) {
            m_bVisible = false;
            NPGUIEventArgs hide(this);
            OnHide(hide);
        }
        if (!m_bDrawFrame) {
            m_bDrawFrame = true;
            Redraw();
        }
    }
    HandleEvent(NPGUIEvent::AnimStop, args);
}

void NPGUIControl::OnAnimFire(NPGUIEventArgs& args)
{
    HandleEvent(NPGUIEvent::AnimFire, args);
}

// Stops silently, without AnimStop events, so a Hide actor cut off here does not hide the control.
// Actors tied to the event in keep play on.
void NPGUIControl::StopFireAnims(uint32_t keep)
{
    for (const NPOwned<NPGUIActorRef>& actor : m_fireAnims) {
        if (!actor->m_bPlaying || actor->m_uFireEvent == keep)
            continue;
        actor->m_bPlaying = false;
        if (!m_bDrawFrame) {
            m_bDrawFrame = true;
            Redraw();
        }
    }
}

void NPGUIControl::Show(bool anim)
{
    if (m_bVisible)
        return;
    // 0 is no event id, so with anim every playing actor stops.
    StopFireAnims(anim ? 0u : NPGUIEvent::Show);
    // The actors start before the flag and the event, so a handler of Show already finds them
    // playing.
    if (anim)
        for (size_t i = 0; i < m_fireAnims.size(); ++i)
            if (m_fireAnims[i]->m_uFireEvent == NPGUIEvent::Show)
                StartFireAnim(m_fireAnims[i].get(), NPGUIEvent::Show);
    m_bVisible = true;
    NPGUIEventArgs args(this);
    OnShow(args);
}

void NPGUIControl::Hide(bool anim)
{
    if (!m_bVisible)
        return;
    StopFireAnims(anim ? 0u : NPGUIEvent::Hide);
    if (anim) {
        // If no actor is tied to Hide, started stays false and the control is hidden at once
        // below, so callers need not know whether it has such animations.
        bool started = false;
        for (size_t i = 0; i < m_fireAnims.size(); ++i)
            if (m_fireAnims[i]->m_uFireEvent == NPGUIEvent::Hide) {
                StartFireAnim(m_fireAnims[i].get(), NPGUIEvent::Hide);
                started = true;
            }
        if (started)
            return; // hidden when the actor ends
    }
    m_bVisible = false;
    NPGUIEventArgs args(this);
    OnHide(args);
}

// Switches at once, starting no Show or Hide actors and stopping none that play.
void NPGUIControl::SetVisible(bool visible)
{
    if (visible == m_bVisible)
        return;
    m_bVisible = visible;
    NPGUIEventArgs args(this);
    if (visible)
        OnShow(args);
    else
        OnHide(args);
}

void NPGUIControl::SetEnable(bool enable)
{
    if (enable == m_bEnable)
        return;
    m_bEnable = enable;
    NPGUIEventArgs args(this);
    if (enable)
        OnActivate(args);
    else
        OnDeactive(args);
}

// The control has a single key controller, so a new animation replaces the one in progress: a
// press during the show animation ends it. A null handler means nothing is called at that point.
void NPGUIControl::PlayKeyAnim(const NPGUIActorKeyData& data, void (NPGUIControl::*onPlay)(NPGUIEventArgs&),
                               void (NPGUIControl::*onStop)(NPGUIEventArgs&))
{
    NPGUIActorKeyCtrlMove& ctrl = *m_moveCtrl;
    ctrl.Clear();
    ctrl.SetActorKeyVec(data);
    if (onPlay != nullptr)
        ctrl.SetPlayHandler(std::make_unique<NPGUIEventHandlerMem<NPGUIControl>>(this, onPlay));
    if (onStop != nullptr)
        ctrl.SetStopHandler(std::make_unique<NPGUIEventHandlerMem<NPGUIControl>>(this, onStop));
    ctrl.SetPlay(true);
}

// With key data the control becomes visible from the play handler, so it is not shown until the
// controller starts.
void NPGUIControl::SetShowAnimPlay()
{
    if (m_ShowAnimData.IsEmpty())
        Show(true);
    else
        PlayKeyAnim(m_ShowAnimData, &NPGUIControl::OnPlayShowAnim, &NPGUIControl::OnStopShowAnim);
}

// The control stays visible during the key animation and is hidden by the stop handler.
void NPGUIControl::SetHideAnimPlay()
{
    if (m_HideAnimData.IsEmpty())
        Hide(true);
    else
        PlayKeyAnim(m_HideAnimData, nullptr, &NPGUIControl::OnStopHideAnim);
}

// Deletion is posted to the desktop rather than done here, since the stop handler runs from this
// control's own Update, which still uses its members afterwards.
void NPGUIControl::SetDeadAnimPlay()
{
    if (m_DeadAnimData.IsEmpty()) {
        if (NPGUIDesktop* desktop = NPGUIDesktop::sInstance)
            desktop->PostGUIMsg(NPGUIMsg(this, NPGUIMsg::kDelete));
    } else
        PlayKeyAnim(m_DeadAnimData, nullptr, &NPGUIControl::OnStopDeadAnim);
}

void NPGUIControl::SetDownAnimPlay()
{
    if (!m_DownAnimData.IsEmpty())
        PlayKeyAnim(m_DownAnimData, nullptr, nullptr);
}

void NPGUIControl::SetRiseAnimPlay()
{
    if (!m_RiseAnimData.IsEmpty())
        PlayKeyAnim(m_RiseAnimData, nullptr, nullptr);
}

void NPGUIControl::OnPlayShowAnim(NPGUIEventArgs& args)
{
    (void)args;
    Show(true);
}

// The event id lets a listener tell the end of a show animation from the end of a hide animation,
// as both arrive as AnimStop.
void NPGUIControl::OnStopShowAnim(NPGUIEventArgs& args)
{
    args.fireEvent = NPGUIEvent::Show;
    HandleEvent(NPGUIEvent::AnimStop, args);
}

void NPGUIControl::OnStopHideAnim(NPGUIEventArgs& args)
{
    // This may start Hide fire actors, in which case the control is still visible when the
    // AnimStop below goes out.
    Hide(true);
    args.fireEvent = NPGUIEvent::Hide;
    HandleEvent(NPGUIEvent::AnimStop, args);
}

void NPGUIControl::OnStopDeadAnim(NPGUIEventArgs& args)
{
    (void)args;
    if (NPGUIDesktop* desktop = NPGUIDesktop::sInstance)
        desktop->PostGUIMsg(NPGUIMsg(this, NPGUIMsg::kDelete));
}

// The focus is requested by message, so callers must not expect it to have changed on return.
void NPGUIControl::ReqFocus()
{
    if (NPGUIDesktop* desktop = NPGUIDesktop::sInstance)
        desktop->PostGUIMsg(NPGUIMsg(this, NPGUIMsg::kFocus));
}

// Takes over the actor; an empty owner is ignored, so the loops over the list need no null test.
void NPGUIControl::AddFireAnim(NPOwned<NPGUIActorRef> actor)
{
    if (actor)
        m_fireAnims.push_back(std::move(actor));
}

// Destroys the actors at once with no AnimStop event, so a pointer kept from args.actor is no
// longer valid afterwards.
void NPGUIControl::DelFireAnimList()
{
    m_fireAnims.clear();
}
