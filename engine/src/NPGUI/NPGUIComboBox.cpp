#include "NPGUIComboBox.h"

#include <cstring>

#include "NPConfig.h"
#include "NPGUIComboBoxDropList.h"
#include "NPGUIControlOfBody.h"
#include "NPGUIDesktop.h"
#include "NPGUIToggle.h"

NP_IMPLEMENT_RTTI(NPGUIComboBox, NPGUILabel)

template class NPGUIControlOf<NPGUIComboBox, NPGUILabel>;

NPGUIComboBox::NPGUIComboBox(NPGUIWindow* window) : NPGUIControlOf(window)
{
    // The list and the toggle are made here, never read from window files.
    m_bOwnChildren = true;
    m_pDropList = static_cast<NPGUIComboBoxDropList*>(AddChild(NPGUIComboBoxDropList::NewControl(), true));
    m_pPushBtn = static_cast<NPGUIToggle*>(AddChild(NPGUIToggle::NewControl(), true));
}

void NPGUIComboBox::PerformLayout()
{
    // The toggle sits at the right edge, centred; the control base's
    // layout places it.
    m_pPushBtn->m_uAlignHorz = 3;
    m_pPushBtn->m_uAlignVert = 2;
    NPGUILabel::PerformLayout();
}

void NPGUIComboBox::OnRenderSZChanged(NPGUIEventArgs& args)
{
    NPGUILabel::OnRenderSZChanged(args);
    PerformLayout();
}

void NPGUIComboBox::OnLoadProperty(NPGUIEventArgs& args)
{
    NPGUILabel::OnLoadProperty(args);
    NPGUIControl* toggle =
        m_strDropPushBtnTemplate.empty() ? nullptr : NPGUIToggle::sGetTemplate(m_strDropPushBtnTemplate);
    if (toggle != nullptr)
        m_pPushBtn->CloneFrom(toggle);
    NPGUIControl* list =
        m_strDropListBoxTemplate.empty() ? nullptr : NPGUIComboBoxDropList::sGetTemplate(m_strDropListBoxTemplate);
    if (list != nullptr)
        m_pDropList->CloneFrom(list);
}

void NPGUIComboBox::OnEventToggleClick(NPGUIEventArgs& args)
{
    if (args.sender != m_pPushBtn)
        return;
    if (!m_pPushBtn->WasPushed()) {
        m_pDropList->Hide(true);
        return;
    }
    // Below the combo box when the desktop has room for the whole list,
    // else above it; positions relative to the combo box, in pixels.
    const float y = GetRenderRealPTAbs().y;
    const float h = m_RenderSZ.ToReal(m_bAcceptSZLS).y;
    const float dh = m_pDropList->m_RenderSZ.ToReal(m_pDropList->m_bAcceptSZLS).y;
    const float desktopH = NPGUIDesktop::sInstance != nullptr
                               ? NPGUIDesktop::sInstance->m_RenderSZ.ToReal(NPGUIDesktop::sInstance->m_bAcceptSZLS).y
                               : NPConfig::mGUIDesktop.y;
    m_pDropList->SetRenderRealX(0.0f);
    m_pDropList->SetRenderRealY(desktopH >= y + h + dh ? h : -dh);
    m_pDropList->Show(true);
    m_pDropList->ReqFocus();
}

void NPGUIComboBox::OnEventLostFocus(NPGUIEventArgs& args)
{
    if (!WasDescendant(args.other))
        m_pDropList->Hide(true);
}

void NPGUIComboBox::OnEventHide(NPGUIEventArgs& args)
{
    if (args.sender == m_pDropList && m_pPushBtn->WasPushed())
        m_pPushBtn->SetPushed(false, false);
}

void NPGUIComboBox::OnEventListBoxSelection(NPGUIEventArgs& args)
{
    if (args.sender != m_pDropList)
        return;
    NPGUIListBoxAdvItem* item = m_pDropList->GetItem(args.param1);
    if (item == nullptr)
        return;
    // The text is the item's first child of exactly the label class: a
    // button or another label subclass there is decoration.
    NPGUILabel* label = nullptr;
    for (size_t i = 0; i < item->GetChildCount() && label == nullptr; ++i)
        if (item->GetChild(i)->GetRTTI() == &NPGUILabel::sRTTI)
            label = static_cast<NPGUILabel*>(item->GetChild(i));
    if (label == nullptr || label->m_strText == m_strText)
        return;
    m_strText = label->m_strText;
    // A chosen text stays through a language change.
    m_strTextKey.clear();
    NPGUIEventArgs changed(this);
    OnTextChanged(changed);
}
