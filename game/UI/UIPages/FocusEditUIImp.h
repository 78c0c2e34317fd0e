#pragma once

#include <memory>
#include <string>

#include "CatBG.h"
#include "FocusEditUIDesign.h"
#include "NPGUIListBoxAdvItem.h"

class NPGUICheckBox;
class NPGUIPictureCondition;
class NPGUIRemotePicture;

namespace Lumora {

class UIBackgroundAnime;

// One friend of the followed-players editor: the check box that chooses
// him, his place, and the own or a friend's part. The row keeps only its
// index and id; everything else is read from the stores when it is drawn.
class FocusVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventMouseClick(NPGUIEventArgs& args) override;

    void InitVisual(int index);
    void Flush();
    // The loading look: for a row past the edit list or without a record.
    void FlushLoading();
    void ShowPlayerIcon(const std::string& id);

    int m_iIndex = -1;
    std::string m_strPlayerId;

    NPGUICheckBox* m_pConCern_CheckBox = nullptr;
    NPGUIPictureCondition* m_pNewMedal_PictureCondition = nullptr;
    NPGUILabel* m_pRank_Label = nullptr;
    NPGUIControl* m_pUsefulPanel = nullptr;
    NPGUIControl* m_pLoadingPanel = nullptr;
    // [0] the own row's part, [1] a friend's.
    NPGUIControl* m_pIn_Panel[2] = {};
    NPGUIRemotePicture* m_pIcon_RemotePicture[2] = {};
    NPGUILabel* m_pName_Label[2] = {};
    NPGUILabel* m_pLv_Label[2] = {};
    NPGUILabel* m_pScore_Label[2] = {};
    NPGUILabel* m_pLastWeek_Label[2] = {};
    NPGUILabel* m_pNone_Label[2] = {};
};

// The list's tail item: always the loading look.
class FocusTailVisual
{
public:
    void InitWidget(NPGUIListBoxAdvItem* tail);

    NPGUIControl* m_pUsefulPanel = nullptr;
    NPGUIControl* m_pLoadingPanel = nullptr;
};

// The followed-players editor (page type 31), opened from the main menu:
// the friends page by page with a check box each, the chosen count out of
// the maximum, and saving the additions and removals through the
// followed-players store (request 225), after which the main menu shows
// its followed view.
class FocusEditUIImp : public FocusEditUIDesign
{
    NP_DECLARE_RTTI
public:
    static constexpr int TEXT_LAST_WEEK = 544;
    static constexpr int TEXT_SAVE_FAILED_TITLE = 174;
    static constexpr int TEXT_SAVE_FAILED = 175;
    static constexpr int TITLE_CREATE = 0;
    static constexpr int TITLE_EDIT = 1;
    // The banner's caption for each look, indexed as the banner's look.
    static constexpr int TEXT_TITLE[2] = {667, 668};

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    static FocusEditUIImp* Find(bool create);
    FocusEditUIImp();
    ~FocusEditUIImp() override;

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;
    void OnEventListBoxTailShow(NPGUIEventArgs& args) override;

    void Init();
    void RefreshData();
    void RefreshNum();
    void GotoFocusRank();
    void Goback();
    // The save went wrong: the waiting page goes and a box tells the player,
    // who may save again.
    void SaveFailed();

    static void PlayerIconCall(const char* id, int result);
    void PlayerIconShow(const std::string& id);

    bool HasBackground() const { return m_pBackground != nullptr; }
    const CatBG& GetCat() const { return m_CatBG; }

private:
    void ReleaseTail();
    void SetButtonsEnable(bool enable);
    // Back to the main menu; with the followed view when focusView is set.
    void LeaveToMainMenu(bool focusView);

    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    CatBG m_CatBG;
    FocusTailVisual m_Tail;
};

} // namespace Lumora
