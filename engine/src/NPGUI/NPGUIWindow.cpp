#include "NPGUIWindow.h"

#include <cstring>

#include "NPGUIDesktop.h"

NP_IMPLEMENT_RTTI(NPGUIWindow, NPGUIPanel)

NPGUIWindow::NPGUIWindow() : m_ids(NPMakeOwned<NPIDAllocator>(kWindowIDs))
{
    m_pWindow = this;
}

NPGUIWindow::~NPGUIWindow()
{
    // The subtree goes while the allocator and the role pointers exist.
    DestroyChildren();
}

bool NPGUIWindow::IsKindOfName(const NPGUIControl* c, const char* className)
{
    if (c == nullptr)
        return false;
    for (const NPRTTI* r = c->GetRTTI(); r != nullptr; r = r->GetParent())
        if (std::strcmp(r->GetName(), className) == 0)
            return true;
    return false;
}

void NPGUIWindow::SetRole(NPGUIControl*& role, std::string& name, NPGUIControl* c, const char* className)
{
    if (c == nullptr) {
        role = nullptr;
        name.clear();
        return;
    }
    if (!c->WasAncestor(this) || !IsKindOfName(c, className))
        return;
    role = c;
    name = c->GetName();
}

NPGUIControl* NPGUIWindow::Resolve(const std::string& name, const char* className)
{
    if (name.empty())
        return nullptr;
    NPGUIControl* c = RecChildByName(name);
    return IsKindOfName(c, className) ? c : nullptr;
}

void NPGUIWindow::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIPanel::OnLoadChildren(args);
    m_pOkayCtrl = Resolve(m_strOkayCtrl, kButton);
    m_pDenyCtrl = Resolve(m_strDenyCtrl, kButton);
    m_pHideCtrl = Resolve(m_strHideCtrl, kButton);
    m_pHeadCtrl = Resolve(m_strHeadCtrl, kLabel);
    m_pTextCtrl = Resolve(m_strTextCtrl, kLabel);
}

void NPGUIWindow::OnShow(NPGUIEventArgs& args)
{
    NPGUIPanel::OnShow(args);
    if (m_bModal && NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->AddModalWnd(this);
}

void NPGUIWindow::OnHide(NPGUIEventArgs& args)
{
    NPGUIPanel::OnHide(args);
    if (m_bModal && NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->DelModalWnd(this);
}

void NPGUIWindow::ClearRolesIn(const NPGUIControl* removed)
{
    NPGUIControl** roles[] = {&m_pOkayCtrl, &m_pDenyCtrl, &m_pHideCtrl, &m_pHeadCtrl, &m_pTextCtrl};
    for (NPGUIControl** role : roles)
        if (*role != nullptr && (*role == removed || (*role)->WasAncestor(removed)))
            *role = nullptr;
}

void NPGUIWindow::OnEventChildDel(NPGUIEventArgs& args)
{
    // The whole removed subtree, not only the removed control: a role inside
    // it would otherwise outlive its control.
    ClearRolesIn(args.other);
}

void NPGUIWindow::OnEventButtonClick(NPGUIEventArgs& args)
{
    if (args.sender != nullptr && args.sender == m_pHideCtrl)
        SetHideAnimPlay();
}
