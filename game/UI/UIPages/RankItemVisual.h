#pragma once

#include <string>

#include "NPGUIListBoxAdvItem.h"

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIPictureCondition;
class NPGUIRemotePicture;

namespace Lumora {

class RankItem;

// The list item that draws one ranking row: medal or rank, score, name,
// level, combo, the friend's heart state or the player's own heart switch,
// page arrows and the invitation row.
class RankItemVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    // Text ids.
    static constexpr int TEXT_LEVEL = 5;
    static constexpr int TEXT_HEART_TIME = 7;
    static constexpr int TEXT_NO_SCORE = 55;
    static constexpr int TEXT_INVITE_TITLE = 199;
    static constexpr int TEXT_INVITE_TEXT = 200;
    static constexpr int TEXT_PREV_PAGE = 503;
    static constexpr int TEXT_NEXT_PAGE = 504;
    static constexpr int TEXT_LAST_WEEK = 544;
    // Background frames of the row kinds.
    static constexpr int BG_SELF = 0;
    static constexpr int BG_FRIEND = 1;
    static constexpr int BG_INVITE = 2;

    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    void InitVisual(RankItem* item);
    void AcceptButton(NPGUIControl* control);
    void TrySendHeartMessage();
    static void Invitation(NPGUIControl* page);
    static void SendInvitation();
    static void ShareMessageBoxCall(void* userData, int button, void* owner);
    static void MessageBoxCall(void* userData, int button, void* owner);

    // The heart cool-down as the row shows it: seconds rounded up, then
    // hours, minutes and seconds.
    static std::string HeartTimeText(float seconds);

    RankItem* GetRankItem() const { return m_pRankItem; }

    // The player whose row has a box open; the box callbacks find the row
    // again by it.
    static std::string s_pCurFriendId;

    NPGUIControl* m_pWaiting_Picture = nullptr;
    NPGUIButton* m_pInformation_Button = nullptr;
    NPGUIButton* m_pInvite_Button = nullptr;
    NPGUIControl* m_pHeart_Panel = nullptr;
    NPGUIControl* m_pLoading_Picture = nullptr;
    NPGUIControl* m_pHeartrefuse_Picture = nullptr;
    NPGUILabel* m_pHearttime_Label = nullptr;
    NPGUIButton* m_pHearton_Button = nullptr;
    NPGUIButton* m_pHeartoff_Button = nullptr;
    NPGUIButton* m_pHeartsending_Button = nullptr;
    NPGUIButton* m_pHeartsendover_Button = nullptr;
    NPGUIControl* m_pRank_Panel = nullptr;
    NPGUILabel* m_pRank_Label = nullptr;
    NPGUIControl* m_pIn_Friend_Panel = nullptr;
    NPGUILabel* m_pScore_Friend_Label = nullptr;
    NPGUIRemotePicture* m_pIcon_Friend_RemotePicture = nullptr;
    NPGUILabel* m_pName_Friend_Label = nullptr;
    NPGUILabel* m_pLv_Friend_Label = nullptr;
    NPGUILabel* m_pComboCap_Friend_Label = nullptr;
    NPGUILabel* m_pComboN_Friend_Label = nullptr;
    NPGUIControl* m_pCoin_Friend_Picture = nullptr;
    NPGUILabel* m_pScore_Friend_Endless_Label = nullptr;
    NPGUILabel* m_pNone_Friend_Label = nullptr;
    NPGUILabel* m_pLastWeek_Friend_Label = nullptr;
    NPGUIControl* m_pIn_Self_Panel = nullptr;
    NPGUILabel* m_pScore_Self_Label = nullptr;
    NPGUIRemotePicture* m_pIcon_Self_RemotePicture = nullptr;
    NPGUILabel* m_pName_Self_Label = nullptr;
    NPGUILabel* m_pLv_Self_Label = nullptr;
    NPGUILabel* m_pComboCap_Self_Label = nullptr;
    NPGUILabel* m_pComboN_Self_Label = nullptr;
    NPGUIControl* m_pCoin_Self_Picture = nullptr;
    NPGUILabel* m_pScore_Self_Endless_Label = nullptr;
    NPGUILabel* m_pNone_Self_Label = nullptr;
    NPGUILabel* m_pLastWeek_Self_Label = nullptr;
    NPGUIControl* m_pArrow_Panel = nullptr;
    NPGUIButton* m_pUp_Button = nullptr;
    NPGUIButton* m_pDown_Button = nullptr;
    NPGUILabel* m_pPage_Label = nullptr;
    NPGUIControl* m_pInviteF_Panel = nullptr;
    NPGUIPictureCondition* m_pMedal_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pNewMedal_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pBG_PictureCondition = nullptr;

private:
    void DrawPlayerRow(bool self);
    RankItem* m_pRankItem = nullptr; // not owned
};

} // namespace Lumora
