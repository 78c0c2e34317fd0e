/*
 * Holds one pointer for each control of the main menu that code wants to reach, and a single table
 * that ties those pointers to control names. OnLoadChildren runs the table with a binder as its
 * visitor, and that is what fills the pointers. Until then they are null, so code that may run
 * earlier, or with a layout that lacks a control, has to test them. Pages that derive from this
 * class use the members directly, since they are public.
 */
#pragma once

#include "NPGUIWindow.h"

// Pointers and references to pointers need no more than these declarations, which keeps the
// control headers out of everything that includes this one. A source file that runs Members with a
// binder includes the full headers itself.
class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUIListBoxCol;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIPictureCondition;
class NPGUITabPage;

// The layout of the main menu (page type 3): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class SplashUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    SplashUIDesign() = default;
    ~SplashUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    // Fields stand in the same order as the table below. A new control needs both a field here and
    // a line there: a field without a line stays null for good, with no error from the compiler.
    NPGUIPanel* m_pNPanel = nullptr;
    NPGUIPanel* m_pActive_Panel = nullptr;
    NPGUIPanel* m_pPInfo_Panel = nullptr;
    NPGUIPanel* m_ptopTips_Panel = nullptr;
    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIButton* m_pStart_Button = nullptr;
    NPGUIButton* m_pFriend_Button = nullptr;
    NPGUIButton* m_pFeedB_Button = nullptr;
    NPGUIButton* m_pSingleSelect_Button = nullptr;
    NPGUIButton* m_pGoToMultiplayerMode_Button = nullptr;
    NPGUIPanel* m_pMail_Panel = nullptr;
    NPGUIButton* m_pHeartBox_Button = nullptr;
    NPGUILabel* m_pMail_Label = nullptr;
    NPGUIPanel* m_pOption_Panel = nullptr;
    NPGUIButton* m_pOption_Button = nullptr;
    NPGUILabel* m_pOption_Label = nullptr;
    NPGUIButton* m_pShowBtnList_Button = nullptr;
    NPGUIButton* m_pHideBtnList_Button = nullptr;
    NPGUILabel* m_pButton_Label = nullptr;
    NPGUIPicture* m_pHalfup_Picture = nullptr;
    NPGUIPicture* m_pHalfdown_Picture = nullptr;
    NPGUIPicture* m_pBtnList_Picture = nullptr;
    NPGUILabel* m_pTime_Label = nullptr;
    NPGUIPictureCondition* m_pQuick_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pEndless_PictureCondition = nullptr;
    NPGUILabel* m_pQuickselected_Label = nullptr;
    NPGUILabel* m_pEndlessselected_Label = nullptr;
    // This pointer and the next have the base control type although their names end in Picture, so
    // only what NPGUIControl offers can be called on them without a cast. The declared type is
    // also what the visitor's Bind sees.
    NPGUIControl* m_pQuickselected_Picture = nullptr;
    NPGUIControl* m_pEndlessselected_Picture = nullptr;
    NPGUITabPage* m_pRankTabPage1 = nullptr;
    NPGUIListBoxCol* m_pRankBox1_ListBoxCol = nullptr;
    NPGUIPanel* m_pLoading1_Panel = nullptr;
    NPGUIPanel* m_pLoading2_Panel = nullptr;
    NPGUITabPage* m_pRankTabPage2 = nullptr;
    NPGUIListBoxCol* m_pRankBox2_ListBoxCol = nullptr;
    NPGUIPanel* m_pLoading3_Panel = nullptr;
    NPGUIPanel* m_pLoading4_Panel = nullptr;
    NPGUIPicture* m_pTutorial2_Picture = nullptr;
    NPGUIPicture* m_pTutorial1_Picture = nullptr;
    NPGUIButton* m_pLBS_Button = nullptr;
    NPGUILabel* m_pRedPoint_Label = nullptr;
    NPGUIButton* m_pAchive_Button = nullptr;
    // Base type again, which is why OnLoadChildren can put this member and the next into its list
    // of controls to hide without a cast.
    NPGUIControl* m_pPaying_Panel = nullptr;
    NPGUIControl* m_ppan_Concern = nullptr;
    NPGUIButton* m_pbtn_Concern = nullptr;
    NPGUIButton* m_pbtn_MainMenu = nullptr;
};

// The body stays in the header because a template must be visible where it is used: each visitor
// type gets its own instance. A visitor for this table needs only a Bind that takes a member and a
// name. The members go in by name, not by value held elsewhere, so the visitor can deduce each
// control class and write to the field.
template <class V>
void SplashUIDesign::Members(V& v)
{
    // The string is the field name without its m_p prefix. It is matched at run time, so a typing
    // error here shows up as a missing control, not as a build error.
    v.Bind(m_pNPanel, "NPanel");
    v.Bind(m_pActive_Panel, "Active_Panel");
    v.Bind(m_pPInfo_Panel, "PInfo_Panel");
    v.Bind(m_ptopTips_Panel, "topTips_Panel");
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pStart_Button, "Start_Button");
    v.Bind(m_pFriend_Button, "Friend_Button");
    v.Bind(m_pFeedB_Button, "FeedB_Button");
    v.Bind(m_pSingleSelect_Button, "SingleSelect_Button");
    v.Bind(m_pGoToMultiplayerMode_Button, "GoToMultiplayerMode_Button");
    v.Bind(m_pMail_Panel, "Mail_Panel");
    v.Bind(m_pHeartBox_Button, "HeartBox_Button");
    v.Bind(m_pMail_Label, "Mail_Label");
    v.Bind(m_pOption_Panel, "Option_Panel");
    v.Bind(m_pOption_Button, "Option_Button");
    v.Bind(m_pOption_Label, "Option_Label");
    v.Bind(m_pShowBtnList_Button, "ShowBtnList_Button");
    v.Bind(m_pHideBtnList_Button, "HideBtnList_Button");
    v.Bind(m_pButton_Label, "Button_Label");
    v.Bind(m_pHalfup_Picture, "Halfup_Picture");
    v.Bind(m_pHalfdown_Picture, "Halfdown_Picture");
    v.Bind(m_pBtnList_Picture, "BtnList_Picture");
    v.Bind(m_pTime_Label, "Time_Label");
    v.Bind(m_pQuick_PictureCondition, "Quick_PictureCondition");
    v.Bind(m_pEndless_PictureCondition, "Endless_PictureCondition");
    v.Bind(m_pQuickselected_Label, "Quickselected_Label");
    v.Bind(m_pEndlessselected_Label, "Endlessselected_Label");
    v.Bind(m_pQuickselected_Picture, "Quickselected_Picture");
    v.Bind(m_pEndlessselected_Picture, "Endlessselected_Picture");
    // The two rank pages are written out one by one instead of as arrays, so the digit is part of
    // each name: page 1 goes with list 1 and page 2 with list 2.
    v.Bind(m_pRankTabPage1, "RankTabPage1");
    v.Bind(m_pRankBox1_ListBoxCol, "RankBox1_ListBoxCol");
    v.Bind(m_pLoading1_Panel, "Loading1_Panel");
    v.Bind(m_pLoading2_Panel, "Loading2_Panel");
    v.Bind(m_pRankTabPage2, "RankTabPage2");
    v.Bind(m_pRankBox2_ListBoxCol, "RankBox2_ListBoxCol");
    v.Bind(m_pLoading3_Panel, "Loading3_Panel");
    v.Bind(m_pLoading4_Panel, "Loading4_Panel");
    v.Bind(m_pTutorial2_Picture, "Tutorial2_Picture");
    v.Bind(m_pTutorial1_Picture, "Tutorial1_Picture");
    v.Bind(m_pLBS_Button, "LBS_Button");
    v.Bind(m_pRedPoint_Label, "RedPoint_Label");
    v.Bind(m_pAchive_Button, "Achive_Button");
    v.Bind(m_pPaying_Panel, "Paying_Panel");
    // The prefix rule holds for lower case names too: m_ppan_Concern is m_p plus pan_Concern.
    v.Bind(m_ppan_Concern, "pan_Concern");
    v.Bind(m_pbtn_Concern, "btn_Concern");
    v.Bind(m_pbtn_MainMenu, "btn_MainMenu");
}
