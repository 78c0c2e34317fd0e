/*
 * Lays the visible children side by side and shows the one picked by m_iCurrPage, an index that
 * counts visible children. Drag steps shift the pages and collect distance and time; the release
 * turns travel and speed into a target page for SetCurrPage, which raises the change and starts a
 * glide on each visible page. The glide ends at the places PerformLayout computes, so a later
 * layout moves nothing. New gestures are ignored while a page still glides.
 */
#include "NPGUISwiper.h"

#include <cmath>

#include "NPGUIControlOfBody.h"
#include "NPGUIDesktop.h"
#include "NPGUIEventHandler.h"

NP_IMPLEMENT_RTTI(NPGUISwiper, NPGUIControl)

template class NPGUIControlOf<NPGUISwiper, NPGUIControl>;

namespace {
// Places a page at (x, y) with size sz, pixels, writing each pair of units
// only when it changes.
void PlacePage(NPGUIControl& page, float x, float y, const NPVector2& sz)
{
    // Compared in the page's own units, so a layout that changes nothing raises no events.
    const NPGUIUnitVec2 pt = NPGUIUnitVec2::ToUnit(page.m_bAcceptPTLS, NPVector2(x, y));
    if (pt != page.m_RenderPT) {
        page.m_RenderPT = pt;
        NPGUIEventArgs args(&page);
        page.OnRenderPTChanged(args);
    }
    const NPGUIUnitVec2 size = NPGUIUnitVec2::ToUnit(page.m_bAcceptSZLS, sz);
    if (size != page.m_RenderSZ) {
        page.m_RenderSZ = size;
        NPGUIEventArgs args(&page);
        page.OnRenderSZChanged(args);
    }
}
} // namespace

int32_t NPGUISwiper::GetPageCount() const
{
    int32_t n = 0;
    for (size_t i = 0; i < GetChildCount(); ++i)
        n += GetChild(i)->m_bVisible ? 1 : 0;
    return n;
}

NPVector2 NPGUISwiper::PageSize() const
{
    const NPVector2 view = m_RenderSZ.ToReal(m_bAcceptSZLS);
    return NPVector2(view.x - static_cast<float>(m_ClientPD.left + m_ClientPD.right),
                     view.y - static_cast<float>(m_ClientPD.top + m_ClientPD.bottom));
}

const NPGUIControl* NPGUISwiper::CurrentPage() const
{
    int32_t shown = 0;
    for (size_t i = 0; i < GetChildCount(); ++i) {
        const NPGUIControl* c = GetChild(i);
        // The && skips the increment for hidden children: with children visible, hidden, visible
        // and m_iCurrPage 1, the third child is returned.
        if (c->m_bVisible && shown++ == m_iCurrPage)
            return c;
    }
    return nullptr;
}

bool NPGUISwiper::HoldsCapture() const
{
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (desktop == nullptr || desktop->GetCatchCtrl() == nullptr)
        return false;
    const NPGUIControl* c = desktop->GetCatchCtrl();
    return c == this || WasDescendant(c);
}

bool NPGUISwiper::AnyPageGliding() const
{
    for (size_t i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->GetMoveCtrl().IsPlaying())
            return true;
    return false;
}

bool NPGUISwiper::IgnoresGesture(const NPGUIControl* sender) const
{
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (sender == nullptr || desktop == nullptr)
        return true;
    // The first accepted drag step claims the event control, so the swiper's later steps pass
    // here, while a gesture claimed by another control is left to it.
    if (desktop->GetEventCtrl() != nullptr && desktop->GetEventCtrl() != this)
        return true;
    return AnyPageGliding() || !sender->WasDragHorz();
}

void NPGUISwiper::PerformLayout()
{
    const NPVector2 page = PageSize();
    // Starts one page width left of the view for each page before the current one: without
    // padding, at width 300 and page 1, three pages land at -300, 0 and 300.
    float x = static_cast<float>(m_ClientPD.left) - static_cast<float>(m_iCurrPage) * page.x;
    const float y = static_cast<float>(m_ClientPD.top);
    for (size_t i = 0; i < GetChildCount(); ++i) {
        NPGUIControl* c = GetChild(i);
        if (!c->m_bVisible)
            continue;
        PlacePage(*c, x, y, page);
        x += page.x;
    }
}

void NPGUISwiper::OnRenderSZChanged(NPGUIEventArgs& args)
{
    NPGUIControl::OnRenderSZChanged(args);
    PerformLayout();
}

void NPGUISwiper::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIControl::OnLoadChildren(args);
    for (size_t i = 0; i < GetChildCount(); ++i)
        GetChild(i)->SetShowAnimPlay();
}

void NPGUISwiper::UpdateSelf(float dt)
{
    NPGUIControl::UpdateSelf(dt);
    // The clocks run while this control or a descendant holds the capture; each accepted drag step
    // sets the idle time back to 0.
    if (HoldsCapture()) {
        m_fIdleTime += dt;
        m_fDragTime += dt;
    }
}

void NPGUISwiper::OnEventShow(NPGUIEventArgs& args)
{
    if (args.sender == nullptr || args.sender->GetParent() != this)
        return;
    // A page that appears or goes shifts the pages after it, so they need placing again.
    Redraw();
    Invalid();
}

void NPGUISwiper::OnEventHide(NPGUIEventArgs& args)
{
    OnEventShow(args);
}

void NPGUISwiper::OnEventMouseDrag(NPGUIEventArgs& args)
{
    if (IgnoresGesture(args.sender))
        return;
    float dx = args.sender->GetDragStep().x;
    // Past either end the pages follow at half the finger speed.
    const int32_t count = GetPageCount();
    if (const NPGUIControl* page = CurrentPage()) {
        const float left = static_cast<float>(m_ClientPD.left);
        const float x = page->m_RenderPT.ToReal(page->m_bAcceptPTLS).x;
        if (m_iCurrPage == 0 && dx > 0.0f && x > left)
            dx /= 2.0f;
        else if (m_iCurrPage + 1 == count && dx < 0.0f && x < left)
            dx /= 2.0f;
    }
    // Whole pixels, cut towards zero: a step of -5 halved to -2.5 moves the pages by -2, and the
    // same -2 enters the distance.
    const float step = std::trunc(dx);
    for (size_t i = 0; i < GetChildCount(); ++i) {
        NPGUIControl* c = GetChild(i);
        c->SetRenderRealX(c->m_RenderPT.ToReal(c->m_bAcceptPTLS).x + step);
    }
    NPGUIDesktop::sInstance->SetEventCtrl(this);
    // Tested before the idle time is zeroed and the step is added, so the step after a pause opens
    // the new measure.
    if (m_fIdleTime > kPauseSeconds) {
        m_iDragDistance = 0;
        m_fDragTime = 0.0f;
    }
    m_fIdleTime = 0.0f;
    m_iDragDistance += static_cast<int32_t>(step);
}

void NPGUISwiper::OnEventMouseRise(NPGUIEventArgs& args)
{
    if (IgnoresGesture(args.sender))
        return;
    // Without pages the swiper stays on page 0.
    const int32_t last = GetPageCount() > 0 ? GetPageCount() - 1 : 0;
    const float travel = args.sender->GetDragTravel().x;
    // Half the view width is the limit for both travel in pixels and speed in pixels per second.
    // In a view 400 wide, a flick of 40 pixels to the right in 0.1 s gives 400, above 200, and
    // goes to the previous page despite its short travel.
    const float half = m_RenderSZ.ToReal(m_bAcceptSZLS).x / 2.0f;
    float speed = 0.0f; // pixels per second
    if (m_fDragTime > 0.0f && m_fIdleTime < kPauseSeconds)
        speed = static_cast<float>(m_iDragDistance) / m_fDragTime;
    auto clamp = [last](int32_t page) { return page > last ? last : (page < 0 ? 0 : page); };
    int32_t target = m_iCurrPage;
    if (travel < -half || speed < -half)
        target = clamp(target + 1);
    if (travel > half || speed > half)
        target = clamp(target - 1);
    // Called for an unchanged page too: the drag has displaced the pages and they must glide back.
    SetCurrPage(target, true);
    m_iDragDistance = 0;
    m_fDragTime = m_fIdleTime = 0.0f;
}

void NPGUISwiper::SetCurrPage(int32_t page, bool anim)
{
    if (page != m_iCurrPage) {
        // Stored before the event, so a handler that calls GetCurrPage gets the new page. The
        // index is taken as given; callers keep it in range.
        m_iCurrPage = page;
        NPGUIEventArgs args(this);
        HandleEvent(NPGUIEvent::SwiperChanged, args);
    }
    if (!anim) {
        Invalid();
        return;
    }
    const NPVector2 size = PageSize();
    float x = static_cast<float>(m_ClientPD.left) - static_cast<float>(m_iCurrPage) * size.x;
    const float y = static_cast<float>(m_ClientPD.top);
    for (size_t i = 0; i < GetChildCount(); ++i) {
        NPGUIControl* c = GetChild(i);
        if (!c->m_bVisible)
            continue;
        NPGUIActorKeyCtrlMove& glide = c->GetMoveCtrl();
        glide.Clear();
        glide.m_keyFrames = {0, static_cast<uint32_t>(kGlideFrames)};
        // From wherever the drag left the page to its place in the layout.
        glide.m_trans = {c->m_RenderPT, NPGUIUnitVec2::ToUnit(c->m_bAcceptPTLS, NPVector2(x, y))};
        glide.m_bLoop = false;
        glide.m_bSoft = true;
        glide.SetPlayHandler(std::make_unique<NPGUIEventHandlerMem<NPGUISwiper>>(this, &NPGUISwiper::OnPlaySwiperAnim));
        glide.SetStopHandler(std::make_unique<NPGUIEventHandlerMem<NPGUISwiper>>(this, &NPGUISwiper::OnStopSwiperAnim));
        glide.SetPlay(true);
        x += size.x;
    }
}

void NPGUISwiper::OnPlaySwiperAnim(NPGUIEventArgs& args)
{
    args.fireEvent = NPGUIEvent::SwiperChanged;
    HandleEvent(NPGUIEvent::AnimPlay, args);
}

void NPGUISwiper::OnStopSwiperAnim(NPGUIEventArgs& args)
{
    args.fireEvent = NPGUIEvent::SwiperChanged;
    HandleEvent(NPGUIEvent::AnimStop, args);
}

NPRect NPGUISwiper::GetPageDotRect(int32_t j, int32_t n) const
{
    const NPRect dot = m_CurrPageFrame.GetFrameBounding();
    const int w = dot.right - dot.left;
    const int h = dot.bottom - dot.top;
    const NPVector2 view = m_RenderSZ.ToReal(m_bAcceptSZLS);
    const int bottom = static_cast<int>(view.y) - m_ClientPD.bottom;
    const int inner = static_cast<int>(view.x) - m_ClientPD.right - m_ClientPD.left;
    // Centres the row between the side pads: a view 320 wide with pads of 10 and three dots of 16
    // leaves 300 - 48 = 252, so the dots start at 136, 152 and 168.
    const int left = m_ClientPD.left + (inner - n * w) / 2 + j * w;
    return NPRect(left, bottom - h, left + w, bottom);
}

void NPGUISwiper::RenderTail()
{
    const int32_t n = GetPageCount();
    if (m_CurrPageFrame.GetFrame() == nullptr || n == 0)
        return;
    for (int32_t j = 0; j < n; ++j)
        DrawFrame(GetPageDotRect(j, n), NPColor::White, j == m_iCurrPage ? m_CurrPageFrame : m_GrayPageFrame, 0);
}
