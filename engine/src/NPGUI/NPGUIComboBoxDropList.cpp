#include "NPGUIComboBoxDropList.h"

#include "NPGUIControlOfBody.h"
#include "NPGUIDesktop.h"

NP_IMPLEMENT_RTTI(NPGUIComboBoxDropList, NPGUIListBoxCol)

template class NPGUIControlOf<NPGUIComboBoxDropList, NPGUIListBoxCol>;

NPGUIComboBoxDropList::NPGUIComboBoxDropList(NPGUIWindow* window) : NPGUIControlOf(window)
{
    // The open list hangs outside the combo box.
    m_bAcceptClip = false;
}

bool NPGUIComboBoxDropList::IsItemLit(const NPGUIListBoxAdvItem& item, const NPGUIControl* capture) const
{
    return capture != nullptr && (capture == &item || item.WasDescendant(capture));
}

void NPGUIComboBoxDropList::OnEventMouseClick(NPGUIEventArgs& args)
{
    NPGUIListBoxCol::OnEventMouseClick(args);
    // A focus request for no control: the focus leaves the combo box.
    if (NPGUIDesktop* desktop = NPGUIDesktop::sInstance)
        desktop->PostGUIMsg(NPGUIMsg(nullptr, NPGUIMsg::kFocus));
}
