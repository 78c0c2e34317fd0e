/*
 * Follows one finger and replays it as mouse events on the desktop's capture control. A touch down
 * picks the target and captures it; moves and the rise then go to whatever holds the capture,
 * wherever the finger is. m_touch.id ties the three calls together and is freed by the rise.
 */
#include "NPGUITouchProc.h"

#include "NPGUIDesktop.h"
#include "NPGUIWindow.h"

NP_IMPLEMENT_RTTI(NPGUITouchProc, NPObjectRef)

NPGUITouchProc* NPGUITouchProc::sInstance = nullptr;

void NPGUITouchProc::Init()
{
    if (sInstance == nullptr)
        sInstance = new NPGUITouchProc();
}

void NPGUITouchProc::ShutDown()
{
    // The global is cleared before the deletion, so code running during it finds no instance.
    NPGUITouchProc* p = sInstance;
    sInstance = nullptr;
    NPObjectRef::DeleteThis(p);
}

void NPGUITouchProc::Store(int32_t x, int32_t y, int32_t x2, int32_t y2)
{
    m_touch.position = NPVector2(static_cast<float>(x), static_cast<float>(y));
    m_touch.second = NPVector2(static_cast<float>(x2), static_cast<float>(y2));
}

void NPGUITouchProc::Send(NPGUIControl* target, void (NPGUIControl::*handler)(NPGUIEventArgs&))
{
    NPGUIEventArgs args(target);
    args.screenPoint = m_touch.position;
    // The local point is relative to the target's absolute position: a touch at (120, 80) on a
    // control at (100, 50) gives (20, 30).
    args.localPoint = m_touch.position - target->GetRenderRealPTAbs();
    (target->*handler)(args);
}

void NPGUITouchProc::OnTouchDown(int32_t id, int32_t x, int32_t y, int32_t x2, int32_t y2)
{
    NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (!m_bEnabled || desktop == nullptr || id == 0 || m_touch.id != 0)
        return;
    // The id is taken before the hit test, so a finger that lands on nothing still blocks other
    // fingers until it rises.
    m_touch.id = id;
    Store(x, y, x2, y2);
    // With a modal window open, the search starts there and controls outside it cannot be hit.
    NPGUIControl* root = desktop->GetModalTop();
    if (root == nullptr)
        root = desktop;
    NPGUIControl* target = root->GetControlAtPosition(m_touch.position);
    if (target == nullptr)
        return;
    desktop->SetCatchCtrl(target);
    // The capture handlers may have removed the target.
    if (desktop->GetCatchCtrl() == target)
        Send(target, &NPGUIControl::OnMouseDown);
}

void NPGUITouchProc::OnTouchMove(int32_t id, int32_t x, int32_t y, int32_t x2, int32_t y2)
{
    NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (!m_bEnabled || desktop == nullptr || id == 0 || id != m_touch.id)
        return;
    Store(x, y, x2, y2);
    if (NPGUIControl* c = desktop->GetCatchCtrl())
        Send(c, &NPGUIControl::OnMouseDrag);
}

void NPGUITouchProc::OnTouchRise(int32_t id, int32_t x, int32_t y, int32_t x2, int32_t y2)
{
    NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (!m_bEnabled || desktop == nullptr || id == 0 || id != m_touch.id)
        return;
    Store(x, y, x2, y2);
    if (NPGUIControl* c = desktop->GetCatchCtrl()) {
        // The control gets its rise while it still holds the capture, and m_touch is reset only
        // after both steps.
        Send(c, &NPGUIControl::OnMouseRise);
        desktop->SetCatchCtrl(nullptr);
    }
    m_touch = TouchInfo();
}
