#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUIListBoxCol;
class NPGUIRichLabel;

// The layout of the show score page (page type 13): one member per bound
// control, null until the layout has loaded.
class PairlinkUIShowScoreDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    void OnLoadChildren(NPGUIEventArgs& args) override;

    template <class V>
    void Members(V& v);

    NPGUIButton* m_pClose_Button = nullptr;
    NPGUIButton* m_pOK_Button = nullptr;
    NPGUIListBoxCol* m_pFriendList_BoxCol = nullptr;
    NPGUIRichLabel* m_pTittle_Label = nullptr; // bound, not used
};

template <class V>
void PairlinkUIShowScoreDesign::Members(V& v)
{
    v.Bind(m_pClose_Button, "Close_Button");
    v.Bind(m_pOK_Button, "OK_Button");
    v.Bind(m_pFriendList_BoxCol, "FriendList_BoxCol");
    v.Bind(m_pTittle_Label, "Tittle_Label");
}
