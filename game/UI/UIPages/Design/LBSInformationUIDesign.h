/*
 * Keeps typed pointers to the controls of the player information window, so that page code need
 * not search by name each time. The pointers start out null, and OnLoadChildren fills them by
 * running Members with a binder after the base window has loaded its children. Members is a
 * template over the visitor, which needs a Bind for single controls and an Element for numbered
 * ones. A control therefore takes two matching entries: a pointer in the class and a line in
 * Members. A pointer without its line simply stays null.
 */
#pragma once

#include "NPGUIWindow.h"

// Forward declarations are enough here because the class holds only pointers. A source file that
// runs Members with a binder includes the full control headers, as the .cpp does.
class NPGUIButton;
class NPGUIControl;
class NPGUIEditBox;
class NPGUILabel;
class NPGUIListBoxRow;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIPictureCondition;
class NPGUIRemotePicture;
class NPGUIToggle;

// The layout of the nearby player information page with its papers (page type 27): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class LBSInformationUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    LBSInformationUIDesign() = default;
    ~LBSInformationUIDesign() override = default;
    // The bound pointers can be used only after this has run; before that each one still has its
    // null initial value.
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    // Members typed as plain NPGUIControl give access to the general control functions only;
    // reaching anything specific to a panel, label or picture takes a cast or a narrower member
    // type.
    NPGUIControl* m_pLBSinformation_Panel = nullptr;
    NPGUIControl* m_pOther_Panel = nullptr;
    NPGUIControl* m_pLoading_Panel = nullptr;
    NPGUIButton* m_pback_Button = nullptr;
    NPGUIButton* m_ppaperthrow_Button = nullptr;
    NPGUIButton* m_pReply_Button = nullptr;
    NPGUIButton* m_pSend_Button = nullptr;
    NPGUIButton* m_pRecieve_Button = nullptr;
    NPGUIButton* m_pcancelPaper1_Button = nullptr;
    NPGUIButton* m_pcancelPaper2_Button = nullptr;
    NPGUILabel* m_pName_Label = nullptr;
    NPGUILabel* m_pLevel_Label = nullptr;
    NPGUILabel* m_pScore_Label = nullptr;
    // Unlike the score label above, this is held as a general control, so label functions cannot
    // be called through it directly.
    NPGUIControl* m_pNoscore_Label = nullptr;
    NPGUIControl* m_ppaperfly_Picture = nullptr;
    NPGUIPicture* m_ppaperfly2_Picture = nullptr;
    NPGUIControl* m_ppaperfly1_Picture = nullptr;
    NPGUIControl* m_ppaper_Panel = nullptr;
    NPGUILabel* m_pChat3_Label = nullptr;
    NPGUILabel* m_pChat2_Label = nullptr;
    NPGUILabel* m_pChat1_Label = nullptr;
    NPGUILabel* m_pGold_Label = nullptr;
    NPGUILabel* m_pSilver_Label = nullptr;
    NPGUILabel* m_pCooper_Label = nullptr;
    NPGUIPictureCondition* m_pgender_PictureCondition = nullptr;
    NPGUIRemotePicture* m_pPlayer_RemotePicture = nullptr;
    NPGUIEditBox* m_pMessage_EditBox = nullptr;
    NPGUILabel* m_pPaperLeftNumber_Label = nullptr;
    // The control is itself named "NPGUIListBoxRow", like its class; the string in Members is a
    // control name, not a type.
    NPGUIListBoxRow* m_pNPGUIListBoxRow = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIPanel* m_pAchive_Panel = nullptr;
    NPGUILabel* m_pComplete_Label = nullptr;
    NPGUILabel* m_pComplete1_Label = nullptr;
    NPGUILabel* m_pUnlock_Label = nullptr;
    NPGUILabel* m_pNumber_Label = nullptr;
    NPGUIPicture* m_pAchiveBG_Picture = nullptr;
    NPGUIButton* m_pShow_Button = nullptr;
    NPGUIButton* m_pHide_Button = nullptr;
    NPGUILabel* m_pAchieveTitle_Label = nullptr;
    NPGUIButton* m_pAchivement_Button = nullptr;
    NPGUIToggle* m_pShow_Toggle = nullptr;
    NPGUILabel* m_pInfo_Label = nullptr;
    NPGUILabel* m_pTittle_Label = nullptr;
    // Three parallel arrays of five, filled together in one loop in Members. Their length is
    // written out here and again as that loop's bound, so a change to one has to be made in both
    // places.
    NPGUIPictureCondition* m_pAchive_PictureCondition[5] = {};
    NPGUIPictureCondition* m_pAchive1_PictureCondition[5] = {};
    NPGUIPanel* m_pAchieve_Panel[5] = {};
    NPGUIPanel* m_pZoomPanel = nullptr;
    NPGUIButton* m_pPlayerPicture_Button = nullptr;
    NPGUIRemotePicture* m_pZoomRemotePicture = nullptr;
    NPGUIPicture* m_pLoading_JuHua_Picture = nullptr;
    NPGUIPictureCondition* m_pMoRen_PictureCondition = nullptr;
};

template <class V>
void LBSInformationUIDesign::Members(V& v)
{
    // The string is what finds the control, not the member's name, and the compiler cannot check
    // it. Spellings such as "Recieve_Button" and "Cooper_Label" have to stay equal to the names
    // used in the layout.
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pLBSinformation_Panel, "LBSinformation_Panel");
    v.Bind(m_pOther_Panel, "Other_Panel");
    v.Bind(m_pLoading_Panel, "Loading_Panel");
    v.Bind(m_pback_Button, "back_Button");
    v.Bind(m_ppaperthrow_Button, "paperthrow_Button");
    v.Bind(m_pReply_Button, "Reply_Button");
    v.Bind(m_pSend_Button, "Send_Button");
    v.Bind(m_pRecieve_Button, "Recieve_Button");
    v.Bind(m_pcancelPaper1_Button, "cancelPaper1_Button");
    v.Bind(m_pcancelPaper2_Button, "cancelPaper2_Button");
    v.Bind(m_pName_Label, "Name_Label");
    v.Bind(m_pLevel_Label, "Level_Label");
    v.Bind(m_pScore_Label, "Score_Label");
    v.Bind(m_pNoscore_Label, "Noscore_Label");
    v.Bind(m_ppaperfly_Picture, "paperfly_Picture");
    v.Bind(m_ppaperfly2_Picture, "paperfly2_Picture");
    v.Bind(m_ppaperfly1_Picture, "paperfly1_Picture");
    v.Bind(m_ppaper_Panel, "paper_Panel");
    v.Bind(m_pChat3_Label, "Chat3_Label");
    v.Bind(m_pChat2_Label, "Chat2_Label");
    v.Bind(m_pChat1_Label, "Chat1_Label");
    v.Bind(m_pGold_Label, "Gold_Label");
    v.Bind(m_pSilver_Label, "Silver_Label");
    v.Bind(m_pCooper_Label, "Cooper_Label");
    v.Bind(m_pgender_PictureCondition, "gender_PictureCondition");
    v.Bind(m_pPlayer_RemotePicture, "Player_RemotePicture");
    v.Bind(m_pMessage_EditBox, "Message_EditBox");
    v.Bind(m_pPaperLeftNumber_Label, "PaperLeftNumber_Label");
    v.Bind(m_pNPGUIListBoxRow, "NPGUIListBoxRow");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_pAchive_Panel, "Achive_Panel");
    v.Bind(m_pComplete_Label, "Complete_Label");
    v.Bind(m_pComplete1_Label, "Complete1_Label");
    v.Bind(m_pUnlock_Label, "Unlock_Label");
    v.Bind(m_pNumber_Label, "Number_Label");
    v.Bind(m_pAchiveBG_Picture, "AchiveBG_Picture");
    v.Bind(m_pShow_Button, "Show_Button");
    v.Bind(m_pHide_Button, "Hide_Button");
    v.Bind(m_pAchieveTitle_Label, "AchieveTitle_Label");
    v.Bind(m_pAchivement_Button, "Achivement_Button");
    v.Bind(m_pShow_Toggle, "Show_Toggle");
    v.Bind(m_pInfo_Label, "Info_Label");
    v.Bind(m_pTittle_Label, "Tittle_Label");
    // The number runs from 1 to 5 because it goes into the control names, while the arrays are
    // indexed from 0 to 4: number 1 belongs to the first element and number 5 to the last.
    for (int n = 1; n <= 5; ++n) {
        v.Element(m_pAchive_PictureCondition, n, "Achive%d_PictureCondition");
        // Only %d is replaced and the 1 after it is a fixed part of the name, so number 3 gives
        // "Achive31_PictureCondition", next to "Achive3_PictureCondition" from the line above.
        v.Element(m_pAchive1_PictureCondition, n, "Achive%d1_PictureCondition");
        // The panels are spelled "Achieve" where the pictures have "Achive", so the formats cannot
        // share one prefix.
        v.Element(m_pAchieve_Panel, n, "Achieve%d_Panel");
    }
    v.Bind(m_pZoomPanel, "ZoomPanel");
    v.Bind(m_pPlayerPicture_Button, "PlayerPicture_Button");
    v.Bind(m_pZoomRemotePicture, "ZoomRemotePicture");
    v.Bind(m_pLoading_JuHua_Picture, "Loading_JuHua_Picture");
    v.Bind(m_pMoRen_PictureCondition, "MoRen_PictureCondition");
}
