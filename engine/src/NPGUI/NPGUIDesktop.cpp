/*
 * Runs the root of the control tree: it hands focus and capture from one control to another, keeps
 * the stack of modal windows and works off a queue of posted messages. Work that must not happen
 * in the middle of a tree update is posted, and Update runs the queue once the panel's own update
 * has returned. Controls that leave the tree are cleared from the roles through OnEventChildDel,
 * with their handlers called, while destroyed ones go through ForgetControl, which only blanks
 * pointers.
 */
#include "NPGUIDesktop.h"

#include <algorithm>

#include "NPConfig.h"
#include "NPGUIWindow.h"

NP_IMPLEMENT_RTTI(NPGUIDesktop, NPGUIPanel)

NPGUIDesktop* NPGUIDesktop::sInstance = nullptr;

void NPGUIDesktop::Init()
{
    if (sInstance == nullptr)
        sInstance = new NPGUIDesktop();
}

void NPGUIDesktop::ShutDown()
{
    // The pointer is cleared before the delete, so child destructors calling ForgetControl find no
    // desktop and leave the dying one alone.
    NPGUIDesktop* desktop = sInstance;
    sInstance = nullptr;
    NPObjectRef::DeleteThis(desktop);
}

NPGUIDesktop::NPGUIDesktop()
{
    m_RenderSZ = NPGUIUnitVec2::PositiveOne;
    m_ClientSZ = NPGUIUnitVec2::PositiveOne;
    m_bAcceptPTLS = true;
    m_bAcceptSZLS = true;
    Refresh();
}

NPGUIDesktop::~NPGUIDesktop()
{
    if (sInstance == this)
        sInstance = nullptr;
    // With sInstance cleared, ForgetControl no longer reaches this object, so roles, stack and
    // queue are emptied by hand before the controls they point to are destroyed.
    m_pFocusCtrl = m_pCatchCtrl = m_pEventCtrl = nullptr;
    m_modal.clear();
    m_msgs.clear();
    m_pendingDelete.clear();
    DestroyChildren();
}

bool NPGUIDesktop::Within(const NPGUIControl* c, const NPGUIControl* root)
{
    // Null on either side gives false, so an empty role never matches a removed subtree.
    return c != nullptr && root != nullptr && (c == root || c->WasAncestor(root));
}

void NPGUIDesktop::SetFocusCtrl(NPGUIControl* c)
{
    if (c == m_pFocusCtrl)
        return;
    NPGUIControl* old = m_pFocusCtrl;
    // The new value is stored before any handler runs, so a handler that asks for the focus sees
    // the new control.
    m_pFocusCtrl = c;
    // Focus moving off the capture control ends the capture. If A holds both and B gets the focus,
    // A gets OnLostCatch, then OnLostFocus, and B gets OnGainFocus.
    if (c != m_pCatchCtrl)
        SetCatchCtrl(nullptr);
    if (old != nullptr) {
        NPGUIEventArgs args(old);
        args.other = c;
        old->OnLostFocus(args);
    }
    if (c != nullptr) {
        NPGUIEventArgs args(c);
        args.other = old;
        c->OnGainFocus(args);
    }
}

void NPGUIDesktop::SetCatchCtrl(NPGUIControl* c)
{
    if (c == m_pCatchCtrl)
        return;
    NPGUIControl* old = m_pCatchCtrl;
    m_pCatchCtrl = c;
    if (old != nullptr) {
        NPGUIEventArgs args(old);
        args.other = c;
        old->OnLostCatch(args);
    }
    if (c != nullptr) {
        NPGUIEventArgs args(c);
        args.other = old;
        c->OnGainCatch(args);
    }
    // The member is tested, not c, because the handlers above may have changed the capture.
    // SetFocusCtrl then finds its argument equal to the capture control and does not release it.
    if (m_pCatchCtrl != nullptr)
        SetFocusCtrl(m_pCatchCtrl);
}

void NPGUIDesktop::AddModalWnd(NPGUIWindow* w)
{
    if (w == nullptr)
        return;
    SetFocusCtrl(w);
    // Taking out an earlier entry first keeps each window on the stack once: adding A to [A, B, C]
    // gives [B, C, A].
    m_modal.erase(std::remove(m_modal.begin(), m_modal.end(), w), m_modal.end());
    w->BringToFront();
    m_modal.push_back(w);
}

void NPGUIDesktop::DelModalWnd(NPGUIWindow* w)
{
    auto it = std::find(m_modal.begin(), m_modal.end(), w);
    if (it != m_modal.end())
        m_modal.erase(it);
}

void NPGUIDesktop::PostGUIMsg(const NPGUIMsg& msg)
{
    m_msgs.push_back(msg);
}

void NPGUIDesktop::PostDelete(NPGUIControlOwned control)
{
    if (!control)
        return;
    // The raw pointer is read before the move empties the owner. The control stays alive in
    // m_pendingDelete until its kDelete message is processed or the desktop is destroyed.
    NPGUIControl* c = control.get();
    m_pendingDelete.push_back(std::move(control));
    PostGUIMsg(NPGUIMsg(c, NPGUIMsg::kDelete));
}

void NPGUIDesktop::Process(const NPGUIMsg& msg)
{
    NPGUIControl* c = msg.control;
    if (c == nullptr) {
        // A focus request for no control takes the focus away; other
        // messages need their control.
        if (msg.type == NPGUIMsg::kFocus)
            SetFocusCtrl(nullptr);
        return;
    }
    switch (msg.type) {
    case NPGUIMsg::kDelete:
        if (NPGUIControl* parent = c->GetParent()) {
            // DelChild hands back the ownership, and dropping it here destroys the control.
            parent->DelChild(c, false).reset();
        } else {
            // Only what the desktop holds for deletion; a root it does not
            // own (itself, a control kept by other code) is left alone.
            auto it = std::find_if(m_pendingDelete.begin(), m_pendingDelete.end(),
                                   [c](const NPGUIControlOwned& p) { return p.get() == c; });
            if (it != m_pendingDelete.end()) {
                // The owner leaves the vector before the control dies, because a destructor may
                // lead back to PostDelete and change the vector.
                NPGUIControlOwned doomed = std::move(*it);
                m_pendingDelete.erase(it);
                doomed.reset();
            }
        }
        break;
    case NPGUIMsg::kFocus: SetFocusCtrl(c); break;
    case NPGUIMsg::kCatch: SetCatchCtrl(c); break;
    case NPGUIMsg::kShow: c->Show(true); break;
    case NPGUIMsg::kHide: c->Hide(true); break;
    case NPGUIMsg::kShowAnim: c->SetShowAnimPlay(); break;
    case NPGUIMsg::kHideAnim: c->SetHideAnimPlay(); break;
    case NPGUIMsg::kDeadAnim: c->SetDeadAnimPlay(); break;
    default: break;
    }
}

void NPGUIDesktop::ProcGUIMsg()
{
    // The length is read again each step: messages posted while processing
    // run in this pass. A copy is processed, since posting may reallocate.
    for (size_t i = 0; i < m_msgs.size(); ++i) {
        const NPGUIMsg msg = m_msgs[i];
        Process(msg);
    }
    m_msgs.clear();
}

void NPGUIDesktop::Update(float dt)
{
    // Messages posted during the panel's update run in the same frame, but only after it returns,
    // so a posted delete cannot remove a control from under it.
    NPGUIPanel::Update(dt);
    ProcGUIMsg();
}

void NPGUIDesktop::ForgetControl(const NPGUIControl* control)
{
    NPGUIDesktop* d = sInstance;
    if (d == nullptr || d == control)
        return;
    for (NPGUIMsg& m : d->m_msgs)
        if (m.control == control) {
            // The entry is blanked, not erased, because this can run inside ProcGUIMsg, where
            // erasing would shift the entries and skip one. The type changes too: a kFocus message
            // left with a null control would take the focus away.
            m.control = nullptr;
            m.type = NPGUIMsg::kForgotten;
        }
    if (d->m_pFocusCtrl == control)
        d->m_pFocusCtrl = nullptr;
    if (d->m_pCatchCtrl == control)
        d->m_pCatchCtrl = nullptr;
    if (d->m_pEventCtrl == control)
        d->m_pEventCtrl = nullptr;
    d->m_modal.erase(std::remove(d->m_modal.begin(), d->m_modal.end(), control), d->m_modal.end());
}

void NPGUIDesktop::OnChildAdd(NPGUIEventArgs& args)
{
    SetLayoutPending(true);
    NPGUIWindow* w = NPObjectRef::DynamicCast<NPGUIWindow>(args.other);
    // Only a window that is both visible and modal takes the focus and the top of the stack when
    // it is added.
    if (w != nullptr && w->m_bVisible && w->m_bModal)
        AddModalWnd(w);
    HandleEvent(NPGUIEvent::ChildAdd, args);
}

void NPGUIDesktop::OnChildDel(NPGUIEventArgs& args)
{
    SetLayoutPending(true);
    NPGUIWindow* w = NPObjectRef::DynamicCast<NPGUIWindow>(args.other);
    if (w != nullptr && w->m_bVisible && w->m_bModal)
        DelModalWnd(w);
    HandleEvent(NPGUIEvent::ChildDel, args);
}

void NPGUIDesktop::OnEventChildDel(NPGUIEventArgs& args)
{
    const NPGUIControl* r = args.other;
    // The setters are used so that OnLostCatch and OnLostFocus still reach the control. Removing a
    // window also clears a role held by a control deep inside it.
    if (Within(m_pCatchCtrl, r))
        SetCatchCtrl(nullptr);
    if (Within(m_pFocusCtrl, r))
        SetFocusCtrl(nullptr);
    if (Within(m_pEventCtrl, r))
        m_pEventCtrl = nullptr;
    // A hidden modal window is off the stack already; a visible one inside
    // the removed subtree goes too.
    m_modal.erase(std::remove_if(m_modal.begin(), m_modal.end(), [r](const NPGUIWindow* w) { return Within(w, r); }),
                  m_modal.end());
    // Messages for the subtree stay: a removed control may be re-added.
    // They are dropped when their control is destroyed.
}

NPGUIWindow* NPGUIDesktop::AddWindowFromFile(const std::string& path, WindowFactory factory)
{
    NPOwned<NPGUIWindow> w = factory != nullptr ? factory() : NPMakeOwned<NPGUIWindow>();
    if (!w)
        return nullptr;
    // The suffix is appended to the whole path, so "a.xml" is read as "a.xml.bin". The window is
    // still owned here, and a failed load destroys it on return.
    const bool ok = NPConfig::mBinaryLoad ? w->LoadBinFile(path + ".bin") : w->LoadXmlFile(path);
    if (!ok)
        return nullptr;
    NPGUIWindow* raw = w.get();
    AddChild(NPGUIControlOwned(w.release()), true);
    return raw;
}
