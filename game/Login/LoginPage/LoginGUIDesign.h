/*
 * Binds the controls of the login layout to typed members, so that the page's logic can use them
 * without looking up names. CreateInstance loads the layout with Create as the window factory;
 * once the children are loaded, OnLoadChildren runs Members with a binder that fills in the
 * pointers. The derived Lumora::LoginGUIImpl holds the behaviour, and this class holds the table.
 * Members takes its visitor as a template parameter, so another visitor can walk the same list of
 * names.
 */
#pragma once

#include "NPGUIWindow.h"

// Forward declarations are enough here because the class holds pointers. A file that instantiates
// Members with a casting visitor needs the full types, as the source file's includes show.
class NPGUIButton;
class NPGUIEditBox;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIProgressBar;
class NPGUIRemotePicture;
class NPGUIToggle;

// The layout of the login page: the logo, the account form with picture
// verification, the message popup, the update offer, the platform buttons
// and the backgrounds of "Art/Login/Layout/Login.npLayout".
class LoginGUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    static constexpr const char* LAYOUT_FILE = "Art/Login/Layout/Login.npLayout";

    // Loads the layout into the desktop as a Lumora::LoginGUIImpl; null when
    // there is no desktop or the layout does not load.
    static NPGUIWindow* CreateInstance();
    // The factory handed to the desktop. It builds the derived Lumora::LoginGUIImpl, not this
    // class, so the loaded window already has the page's behaviour.
    static NPOwned<NPGUIWindow> Create();

    // Binds after the base class has handled the loaded children. An override must call this
    // version before it uses a bound member, since they are all null until then.
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in layout order: v.Bind(member, name) for each
    // control, found anywhere under the window with its class checked (a
    // missing control or one of another class binds null).
    template <class V>
    void Members(V& v);

    // The members from here on are plain pointers into the window's control tree; nothing here
    // deletes them. Those typed NPGUIControl accept a control of any class, while the others
    // become null on a class mismatch.
    NPGUIControl* m_pContent_Panel = nullptr;
    NPGUIControl* m_pLOGO_Panel = nullptr;
    NPGUIButton* m_pLogo_Button = nullptr;
    NPGUIPanel* m_pLogoFadeIn_Panel = nullptr;
    NPGUIPicture* m_pLOGOFadeIn_Picture = nullptr;
    NPGUIPicture* m_pLogoFadeInBG_Picture = nullptr;
    NPGUIPanel* m_pLogoFadeOut_Panel = nullptr;
    NPGUIPicture* m_pLOGOFadeOut_Picture = nullptr;
    NPGUIPicture* m_pLogoFadeOutBG_Picture = nullptr;
    NPGUIPanel* m_ppan_Login = nullptr;
    NPGUIEditBox* m_pAccountEditBox = nullptr;
    NPGUIEditBox* m_pPasswordEditBox = nullptr;
    NPGUIToggle* m_ptog_RememberCode = nullptr;
    NPGUIToggle* m_ptog_AutoLogin = nullptr;
    NPGUIButton* m_pLoginButton = nullptr;
    NPGUIPanel* m_ppan_Verification = nullptr;
    NPGUIRemotePicture* m_pvc_pciture = nullptr;
    NPGUIEditBox* m_pvc_editBox = nullptr;
    NPGUIButton* m_pbtn_Verification = nullptr;
    NPGUIPanel* m_ppanel_PopupBox = nullptr;
    NPGUILabel* m_plab_PopUpBox = nullptr;
    NPGUIButton* m_pbtn_Confirm = nullptr;
    NPGUIControl* m_ppan_Loading = nullptr;
    // The array index counts from 0 and the layout names from 1, so element 0 is
    // "paopao1_Picture".
    NPGUIPicture* m_ppaopao_Picture[3] = {};
    NPGUIPicture* m_pbg_Picture = nullptr;
    NPGUIButton* m_pMivoLogin_Button = nullptr;
    NPGUIButton* m_pTesselLogin_Button = nullptr;
    NPGUIButton* m_pTestgame_Button = nullptr;
    NPGUILabel* m_pGuestHint_Label = nullptr; // what a guest's game is, under its button
    // Stands alone when the pair of platform buttons is not offered; both it and
    // m_pMivoLogin_Button start the same login.
    NPGUIButton* m_pMivoLogin2_Button = nullptr;
    NPGUIPanel* m_pNPGUIPanel = nullptr;
    NPGUIPanel* m_pLink_Panel = nullptr;
    NPGUIPanel* m_pButton_Panel = nullptr;
    NPGUIPanel* m_pAnimal_Panel = nullptr;
    NPGUIPicture* m_pAnimal_Picture1 = nullptr;
    NPGUIPicture* m_pUIBG_Picture = nullptr;
    NPGUIPicture* m_pBG2_Picture = nullptr;
    NPGUIPanel* m_pUpdate_Panel = nullptr;
    NPGUIPanel* m_pPanel = nullptr;
    NPGUILabel* m_pUpdateTips_Label = nullptr;
    NPGUIToggle* m_pPrompt_Toggle = nullptr;
    NPGUILabel* m_prefuse_ = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIButton* m_pUpdate_Button = nullptr;
    // The update button of an offer that cannot be declined; m_pUpdate_Button is the one shown
    // beside the cancel button.
    NPGUIButton* m_pUpdate1_Button = nullptr;
    NPGUIPanel* m_pProgress_Panel = nullptr;
    NPGUILabel* m_pRate_Label = nullptr;
    NPGUIProgressBar* m_pUpdate_ProgressBar = nullptr;
    NPGUIControl* m_pupdate_Loading = nullptr;
};

// Defined in the header because each file that uses Members with its own visitor type needs the
// body.
template <class V>
void LoginGUIDesign::Members(V& v)
{
    // Names are matched at run time. A string that differs from the layout still compiles and
    // leaves its member null, so rename a control in both places.
    v.Bind(m_pContent_Panel, "Content_Panel");
    v.Bind(m_pLOGO_Panel, "LOGO_Panel");
    v.Bind(m_pLogo_Button, "Logo_Button");
    v.Bind(m_pLogoFadeIn_Panel, "LogoFadeIn_Panel");
    v.Bind(m_pLOGOFadeIn_Picture, "LOGOFadeIn_Picture");
    v.Bind(m_pLogoFadeInBG_Picture, "LogoFadeInBG_Picture");
    v.Bind(m_pLogoFadeOut_Panel, "LogoFadeOut_Panel");
    v.Bind(m_pLOGOFadeOut_Picture, "LOGOFadeOut_Picture");
    v.Bind(m_pLogoFadeOutBG_Picture, "LogoFadeOutBG_Picture");
    v.Bind(m_ppan_Login, "pan_Login");
    v.Bind(m_pAccountEditBox, "AccountEditBox");
    v.Bind(m_pPasswordEditBox, "PasswordEditBox");
    v.Bind(m_ptog_RememberCode, "tog_RememberCode");
    v.Bind(m_ptog_AutoLogin, "tog_AutoLogin");
    v.Bind(m_pLoginButton, "LoginButton");
    v.Bind(m_ppan_Verification, "pan_Verification");
    v.Bind(m_pvc_pciture, "vc_pciture");
    v.Bind(m_pvc_editBox, "vc_editBox");
    v.Bind(m_pbtn_Verification, "btn_Verification");
    v.Bind(m_ppanel_PopupBox, "panel_PopupBox");
    v.Bind(m_plab_PopUpBox, "lab_PopUpBox");
    v.Bind(m_pbtn_Confirm, "btn_Confirm");
    v.Bind(m_ppan_Loading, "pan_Loading");
    v.Bind(m_ppaopao_Picture[0], "paopao1_Picture");
    v.Bind(m_ppaopao_Picture[1], "paopao2_Picture");
    v.Bind(m_ppaopao_Picture[2], "paopao3_Picture");
    v.Bind(m_pbg_Picture, "bg_Picture");
    v.Bind(m_pMivoLogin_Button, "MivoLogin_Button");
    v.Bind(m_pTesselLogin_Button, "TesselLogin_Button");
    v.Bind(m_pTestgame_Button, "Testgame_Button");
    v.Bind(m_pGuestHint_Label, "GuestHint_Label");
    v.Bind(m_pMivoLogin2_Button, "MivoLogin2_Button");
    v.Bind(m_pNPGUIPanel, "NPGUIPanel");
    v.Bind(m_pLink_Panel, "Link_Panel");
    v.Bind(m_pButton_Panel, "Button_Panel");
    v.Bind(m_pAnimal_Panel, "Animal_Panel");
    v.Bind(m_pAnimal_Picture1, "Animal_Picture1");
    v.Bind(m_pUIBG_Picture, "UIBG_Picture");
    v.Bind(m_pBG2_Picture, "BG2_Picture");
    v.Bind(m_pUpdate_Panel, "Update_Panel");
    // A short name like this is searched through the whole window, and the first match in the
    // pre-order walk wins. Adding an earlier control called "Panel" to the layout would change
    // what is bound.
    v.Bind(m_pPanel, "Panel");
    v.Bind(m_pUpdateTips_Label, "UpdateTips_Label");
    v.Bind(m_pPrompt_Toggle, "Prompt_Toggle");
    v.Bind(m_prefuse_, "refuse_");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_pUpdate_Button, "Update_Button");
    v.Bind(m_pUpdate1_Button, "Update1_Button");
    v.Bind(m_pProgress_Panel, "Progress_Panel");
    v.Bind(m_pRate_Label, "Rate_Label");
    v.Bind(m_pUpdate_ProgressBar, "Update_ProgressBar");
    v.Bind(m_pupdate_Loading, "update_Loading");
}
