#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUIListBoxCol;

// The layout of the friend invitation page (page type 6): the friend list
// and the cancel button.
class FriendInvitationUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    void OnLoadChildren(NPGUIEventArgs& args) override;

    template <class V>
    void Members(V& v);

    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIListBoxCol* m_pNPGUIListBoxCol = nullptr;
};

template <class V>
void FriendInvitationUIDesign::Members(V& v)
{
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_pNPGUIListBoxCol, "NPGUIListBoxCol");
}
