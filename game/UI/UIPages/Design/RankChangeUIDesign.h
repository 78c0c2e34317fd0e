/*
 * Declares the rank change window: two cards of matching controls, plus shared buttons, pictures
 * and a title. Members pairs each pointer with its control's name, and OnLoadChildren runs a
 * binder through it after the base window has loaded. The cards are told apart only by their
 * member names, so swapping two strings in the table would put one person's data on the other's
 * card.
 */
#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIRemotePicture;

// The layout of the rank change page (page type 12): one member per bound
// control, null until the layout has loaded. The members with 2 (and
// "LabLVPan2") show the player, the others the overtaken friend.
class RankChangeUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    void OnLoadChildren(NPGUIEventArgs& args) override;

    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    // The player's card is declared before the friend's, so the order of the members does not
    // follow the numbers.
    NPGUIPanel* m_pRankChangeNotePanel2 = nullptr;
    NPGUIPanel* m_pRankChangeNotePanel1 = nullptr;
    NPGUIRemotePicture* m_pPlayerImage2_RemotePicture = nullptr;
    NPGUIRemotePicture* m_pPlayerImage_RemotePicture = nullptr;
    NPGUILabel* m_pPlayerName2_Label = nullptr;
    NPGUILabel* m_pPlayerName_Label = nullptr;
    NPGUILabel* m_pPlayerScore2_Label = nullptr;
    NPGUILabel* m_pPlayerScore_Label = nullptr;
    NPGUIButton* m_pbtnCancel = nullptr;
    NPGUIButton* m_pbtnSend = nullptr;
    NPGUIButton* m_pCancel2_Button = nullptr;
    NPGUILabel* m_pLabLVPan2 = nullptr;
    NPGUILabel* m_pLabLVPan1 = nullptr;
    // For the rank labels the order turns round: the friend's comes first here and the player's
    // second.
    NPGUILabel* m_pLabRank1 = nullptr;
    NPGUILabel* m_pLabRank2 = nullptr;
    NPGUIPicture* m_pPicRankUp = nullptr;
    NPGUIPicture* m_pRankActive_Picture = nullptr;
    NPGUIPanel* m_pStar_Panel = nullptr;
    NPGUILabel* m_pTitle_Label = nullptr; // what happened, over the two cards
};

// Defined here because each source calling it with a new V needs the body. The remote pictures go
// through the same Bind as the labels and buttons.
template <class V>
void RankChangeUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pRankChangeNotePanel2, "RankChangeNotePanel2");
    v.Bind(m_pRankChangeNotePanel1, "RankChangeNotePanel1");
    v.Bind(m_pPlayerImage2_RemotePicture, "PlayerImage2_RemotePicture");
    v.Bind(m_pPlayerImage_RemotePicture, "PlayerImage_RemotePicture");
    v.Bind(m_pPlayerName2_Label, "PlayerName2_Label");
    v.Bind(m_pPlayerName_Label, "PlayerName_Label");
    v.Bind(m_pPlayerScore2_Label, "PlayerScore2_Label");
    v.Bind(m_pPlayerScore_Label, "PlayerScore_Label");
    v.Bind(m_pbtnCancel, "btnCancel");
    v.Bind(m_pbtnSend, "btnSend");
    v.Bind(m_pCancel2_Button, "Cancel2_Button");
    v.Bind(m_pLabLVPan2, "LabLVPan2");
    v.Bind(m_pLabLVPan1, "LabLVPan1");
    // Bound between the level and rank labels although it is declared last. The table's order is
    // its own and need not follow the declarations.
    v.Bind(m_pTitle_Label, "Title_Label");
    v.Bind(m_pLabRank1, "LabRank1");
    v.Bind(m_pLabRank2, "LabRank2");
    v.Bind(m_pPicRankUp, "PicRankUp");
    v.Bind(m_pRankActive_Picture, "RankActive_Picture");
    v.Bind(m_pStar_Panel, "Star_Panel");
}
