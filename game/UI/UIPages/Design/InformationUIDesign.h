/*
 * Gives the player's card a typed pointer for each control it works with, and a table that ties
 * those pointers to names in the layout. When the layout has loaded, OnLoadChildren passes a
 * DesignBinder through Members, which searches the whole page for each name and stores the result.
 * Until then the pointers are null, and afterwards one is still null if its control is absent or
 * of another class. No error is raised for that, so code using a member has to test it first.
 */
#pragma once

#include "NPGUIWindow.h"

// Pointer members need only these names; the .cpp includes the full classes before it instantiates
// Members with DesignBinder.
class NPGUIButton;
class NPGUILabel;
class NPGUILabelCondition;
class NPGUIListBoxRow;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIPictureCondition;
class NPGUIProgressBar;
class NPGUIRemotePicture;
class NPGUIToggle;

// The layout of a player's card (page type 23): the profile, the heart
// area, the achievement list and its detail panel, the enlarged avatar.
// The badge panels are "Achieve%d_Panel" while their pictures are
// "Achive%d_PictureCondition": the layout spells them so.
class InformationUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // A new control needs both a member below and a row in this table: a member without a row
    // stays null for the life of the page.
    template <class V>
    void Members(V& v);

    // The panels are found by name like their contents, so moving a control from one panel to
    // another in the layout does not break its binding as long as the name stays the first match.
    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIPanel* m_pCancel_Panel = nullptr;
    NPGUIPanel* m_pInformation1_Panel = nullptr;
    NPGUIPanel* m_pAchive_Panel = nullptr;
    // Filled by one numbered row, so the index is one less than the number in the name:
    // m_pAchieves_Panel[0] is "Achieve1_Panel" and [4] is "Achieve5_Panel". Single elements can be
    // null while others are bound.
    NPGUIPanel* m_pAchieves_Panel[5] = {};
    NPGUIPanel* m_pHeart_Panel = nullptr;
    NPGUIPanel* m_pGetHeart_Panel = nullptr;
    NPGUIPanel* m_pStealOther_Panel = nullptr;
    NPGUIPanel* m_pBrokenHeart_Panel = nullptr;
    NPGUIPanel* m_pCountDown_Panel = nullptr;
    NPGUIPanel* m_pStolen_Panel = nullptr;
    NPGUIPanel* m_pCannotOwn_Panel = nullptr;
    NPGUIPanel* m_pCannotOther_Panel = nullptr;
    NPGUIPanel* m_pGetFailTip_Panel = nullptr;
    NPGUIPanel* m_pStealFailTip_Panel = nullptr;
    NPGUIPanel* m_pZoomPanel = nullptr;
    NPGUIPanel* m_pPaoPaoPanel = nullptr;
    // These three are held as the base class, so the layout may use a control of whatever class
    // under these names; only base class methods can be called on them without a cast.
    NPGUIControl* m_pNoscore_Label = nullptr;
    NPGUIControl* m_pButton_Panel = nullptr;
    NPGUIControl* m_pConcerned_Label = nullptr;
    NPGUIButton* m_pback1_Button = nullptr;
    NPGUIButton* m_pCarrot_Button = nullptr;
    NPGUIButton* m_pMail_Button = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIButton* m_pShow_Button = nullptr;
    NPGUIButton* m_pHide_Button = nullptr;
    NPGUIButton* m_pAchivement_Button = nullptr;
    NPGUIButton* m_pGet_Button = nullptr;
    // The doubled underscore belongs to the control's name in the layout, as it does for the thief
    // and grow buttons below.
    NPGUIButton* m_pStole__Button = nullptr;
    NPGUIButton* m_pFeed_Button = nullptr;
    NPGUIButton* m_pGet2_Button = nullptr;
    NPGUIButton* m_pGoToThief__Button = nullptr;
    NPGUIButton* m_pGrow__Button = nullptr;
    NPGUIButton* m_pGetFailCancel_Button = nullptr;
    NPGUIButton* m_pGetFailOK_Button = nullptr;
    NPGUIButton* m_pStealFailCancel_Button = nullptr;
    NPGUIButton* m_pStealFailOK_Button = nullptr;
    NPGUIButton* m_pPlayerPicture_Button = nullptr;
    NPGUIButton* m_pConcern_Button = nullptr;
    NPGUILabel* m_pLevel_Label = nullptr;
    NPGUILabel* m_pName_Label = nullptr;
    NPGUILabel* m_pScore_Label = nullptr;
    NPGUILabel* m_pGold_Label = nullptr;
    NPGUILabel* m_pSilver_Label = nullptr;
    NPGUILabel* m_pCooper_Label = nullptr;
    NPGUILabel* m_pbestscore_Label = nullptr;
    NPGUILabel* m_pComplete_Label = nullptr;
    NPGUILabel* m_pComplete1_Label = nullptr;
    NPGUILabel* m_pUnlock_Label = nullptr;
    NPGUILabel* m_pNumber_Label = nullptr;
    NPGUILabel* m_pAchieveTitle_Label = nullptr;
    NPGUILabel* m_pInfo_Label = nullptr;
    NPGUILabel* m_pTittle_Label = nullptr;
    NPGUILabel* m_pCounttime_Label = nullptr;
    NPGUILabel* m_pCannotOwn_Limit_Label = nullptr;
    NPGUILabel* m_pStealFailLimit_Label = nullptr;
    // These two are separate members with rows of their own, not an array, so the number in the
    // name is not an index here.
    NPGUILabel* m_pPaoPao_Label_1 = nullptr;
    NPGUILabel* m_pPaoPao_Label_2 = nullptr;
    NPGUILabelCondition* m_pLastWeekScore_LabelCondition = nullptr;
    NPGUIRemotePicture* m_pPlayer_RemotePicture = nullptr;
    NPGUIRemotePicture* m_pStolenRemotePicture = nullptr;
    NPGUIRemotePicture* m_pZoomRemotePicture = nullptr;
    NPGUIPicture* m_pLvBack_Picture = nullptr;
    NPGUIPicture* m_pAchieveBG_Picture = nullptr;
    NPGUIPicture* m_pHeart_Picture = nullptr;
    NPGUIPicture* m_pGetHeart_anim = nullptr;
    NPGUIPicture* m_pThief_Picture = nullptr;
    NPGUIPicture* m_pStealOther_anim = nullptr;
    NPGUIPicture* m_pBrokenHeart_Picture = nullptr;
    NPGUIPicture* m_pBrokenHeart_anim = nullptr;
    NPGUIPicture* m_pCounttime_Picture = nullptr;
    NPGUIPicture* m_pCounttime_anim = nullptr;
    NPGUIPicture* m_pThiefNotRecognize_Picture = nullptr;
    NPGUIPicture* m_pSelfStolen_anim = nullptr;
    NPGUIPicture* m_pOtherStolen_anim = nullptr;
    NPGUIPicture* m_pheartloading_Picture = nullptr;
    NPGUIPicture* m_pCDToGetHeart_anim = nullptr;
    NPGUIPicture* m_pCDToStealHeart_anim = nullptr;
    NPGUIPicture* m_pBrokenBang_anim = nullptr;
    NPGUIPicture* m_pGetHeartToCd_anim = nullptr;
    NPGUIPicture* m_pStolenToCD_anim = nullptr;
    NPGUIPicture* m_pGetHeartToStolenMyself_anim = nullptr;
    NPGUIPicture* m_pStealOtherToStolen_anim = nullptr;
    NPGUIPicture* m_pLoading_JuHua_Picture = nullptr;
    NPGUIPicture* m_pFingerPicture = nullptr;
    NPGUIPicture* m_pStealBgPicture = nullptr;
    // Elements of this array and the next share an index per badge number: [2] holds
    // "Achive3_PictureCondition" here and "Achive31_PictureCondition" in the second one.
    NPGUIPictureCondition* m_pAchives_PictureCondition[5] = {};
    NPGUIPictureCondition* m_pAchives1_PictureCondition[5] = {};
    NPGUIPictureCondition* m_pMoRen_PictureCondition = nullptr;
    NPGUIProgressBar* m_pLv_ProgressBar = nullptr;
    NPGUIToggle* m_pShow_Toggle = nullptr;
    NPGUIListBoxRow* m_pNPGUIListBoxRow = nullptr;
};

// The strings are lookup keys, so spellings such as "Achive", "Cooper" and "Tittle" have to match
// the layout; changing one only here would leave its member null. The 89 single rows and three
// arrays of five make 104 searches from the page's root, which is why the results are kept in
// members rather than looked up at each use.
template <class V>
void InformationUIDesign::Members(V& v)
{
    // The rows do not depend on each other: each one searches from the page itself, not from a
    // panel bound earlier, so their order can change without changing the result.
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pCancel_Panel, "Cancel_Panel");
    v.Bind(m_pInformation1_Panel, "Information1_Panel");
    v.Bind(m_pAchive_Panel, "Achive_Panel");
    // Array takes the count from the member's declared size, so enlarging the array is enough to
    // look for more panels; a number missing from the layout gives a null element and the later
    // ones are still tried.
    v.Array(m_pAchieves_Panel, "Achieve%d_Panel");
    v.Bind(m_pHeart_Panel, "Heart_Panel");
    v.Bind(m_pGetHeart_Panel, "GetHeart_Panel");
    v.Bind(m_pStealOther_Panel, "StealOther_Panel");
    v.Bind(m_pBrokenHeart_Panel, "BrokenHeart_Panel");
    v.Bind(m_pCountDown_Panel, "CountDown_Panel");
    v.Bind(m_pStolen_Panel, "Stolen_Panel");
    v.Bind(m_pCannotOwn_Panel, "CannotOwn_Panel");
    v.Bind(m_pCannotOther_Panel, "CannotOther_Panel");
    v.Bind(m_pGetFailTip_Panel, "GetFailTip_Panel");
    v.Bind(m_pStealFailTip_Panel, "StealFailTip_Panel");
    v.Bind(m_pZoomPanel, "ZoomPanel");
    v.Bind(m_pPaoPaoPanel, "PaoPaoPanel");
    v.Bind(m_pNoscore_Label, "Noscore_Label");
    v.Bind(m_pButton_Panel, "Button_Panel");
    v.Bind(m_pConcerned_Label, "Concerned_Label");
    v.Bind(m_pback1_Button, "back1_Button");
    v.Bind(m_pCarrot_Button, "Carrot_Button");
    v.Bind(m_pMail_Button, "Mail_Button");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_pShow_Button, "Show_Button");
    v.Bind(m_pHide_Button, "Hide_Button");
    v.Bind(m_pAchivement_Button, "Achivement_Button");
    v.Bind(m_pGet_Button, "Get_Button");
    v.Bind(m_pStole__Button, "Stole__Button");
    v.Bind(m_pFeed_Button, "Feed_Button");
    v.Bind(m_pGet2_Button, "Get2_Button");
    v.Bind(m_pGoToThief__Button, "GoToThief__Button");
    v.Bind(m_pGrow__Button, "Grow__Button");
    v.Bind(m_pGetFailCancel_Button, "GetFailCancel_Button");
    v.Bind(m_pGetFailOK_Button, "GetFailOK_Button");
    v.Bind(m_pStealFailCancel_Button, "StealFailCancel_Button");
    v.Bind(m_pStealFailOK_Button, "StealFailOK_Button");
    v.Bind(m_pPlayerPicture_Button, "PlayerPicture_Button");
    v.Bind(m_pConcern_Button, "Concern_Button");
    v.Bind(m_pLevel_Label, "Level_Label");
    v.Bind(m_pName_Label, "Name_Label");
    v.Bind(m_pScore_Label, "Score_Label");
    v.Bind(m_pGold_Label, "Gold_Label");
    v.Bind(m_pSilver_Label, "Silver_Label");
    v.Bind(m_pCooper_Label, "Cooper_Label");
    v.Bind(m_pbestscore_Label, "bestscore_Label");
    v.Bind(m_pComplete_Label, "Complete_Label");
    v.Bind(m_pComplete1_Label, "Complete1_Label");
    v.Bind(m_pUnlock_Label, "Unlock_Label");
    v.Bind(m_pNumber_Label, "Number_Label");
    v.Bind(m_pAchieveTitle_Label, "AchieveTitle_Label");
    v.Bind(m_pInfo_Label, "Info_Label");
    v.Bind(m_pTittle_Label, "Tittle_Label");
    v.Bind(m_pCounttime_Label, "Counttime_Label");
    v.Bind(m_pCannotOwn_Limit_Label, "CannotOwn_Limit_Label");
    v.Bind(m_pStealFailLimit_Label, "StealFailLimit_Label");
    v.Bind(m_pPaoPao_Label_1, "PaoPao_Label_1");
    v.Bind(m_pPaoPao_Label_2, "PaoPao_Label_2");
    v.Bind(m_pLastWeekScore_LabelCondition, "LastWeekScore_LabelCondition");
    v.Bind(m_pPlayer_RemotePicture, "Player_RemotePicture");
    v.Bind(m_pStolenRemotePicture, "StolenRemotePicture");
    v.Bind(m_pZoomRemotePicture, "ZoomRemotePicture");
    v.Bind(m_pLvBack_Picture, "LvBack_Picture");
    v.Bind(m_pAchieveBG_Picture, "AchieveBG_Picture");
    v.Bind(m_pHeart_Picture, "Heart_Picture");
    v.Bind(m_pGetHeart_anim, "GetHeart_anim");
    v.Bind(m_pThief_Picture, "Thief_Picture");
    v.Bind(m_pStealOther_anim, "StealOther_anim");
    v.Bind(m_pBrokenHeart_Picture, "BrokenHeart_Picture");
    v.Bind(m_pBrokenHeart_anim, "BrokenHeart_anim");
    v.Bind(m_pCounttime_Picture, "Counttime_Picture");
    v.Bind(m_pCounttime_anim, "Counttime_anim");
    v.Bind(m_pThiefNotRecognize_Picture, "ThiefNotRecognize_Picture");
    v.Bind(m_pSelfStolen_anim, "SelfStolen_anim");
    v.Bind(m_pOtherStolen_anim, "OtherStolen_anim");
    v.Bind(m_pheartloading_Picture, "heartloading_Picture");
    v.Bind(m_pCDToGetHeart_anim, "CDToGetHeart_anim");
    v.Bind(m_pCDToStealHeart_anim, "CDToStealHeart_anim");
    v.Bind(m_pBrokenBang_anim, "BrokenBang_anim");
    v.Bind(m_pGetHeartToCd_anim, "GetHeartToCd_anim");
    v.Bind(m_pStolenToCD_anim, "StolenToCD_anim");
    v.Bind(m_pGetHeartToStolenMyself_anim, "GetHeartToStolenMyself_anim");
    v.Bind(m_pStealOtherToStolen_anim, "StealOtherToStolen_anim");
    v.Bind(m_pLoading_JuHua_Picture, "Loading_JuHua_Picture");
    v.Bind(m_pFingerPicture, "FingerPicture");
    v.Bind(m_pStealBgPicture, "StealBgPicture");
    // Tries n = 1 to 5, giving "Achive1_PictureCondition" up to "Achive5_PictureCondition".
    v.Array(m_pAchives_PictureCondition, "Achive%d_PictureCondition");
    // The 1 after %d is a literal digit, so n = 1 to 5 gives 11, 21, 31, 41 and 51 in the names.
    // With eleven or more elements the row above would also produce "Achive11_PictureCondition"
    // and both arrays would hold the same control.
    v.Array(m_pAchives1_PictureCondition, "Achive%d1_PictureCondition");
    v.Bind(m_pMoRen_PictureCondition, "MoRen_PictureCondition");
    v.Bind(m_pLv_ProgressBar, "Lv_ProgressBar");
    v.Bind(m_pShow_Toggle, "Show_Toggle");
    v.Bind(m_pNPGUIListBoxRow, "NPGUIListBoxRow");
}
