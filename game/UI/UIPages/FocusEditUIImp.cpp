/*
 * Lets the player pick which friends to follow, from a list of rows with a check box each. The
 * choice itself lives in FocusListData; the page and its rows only read it and pass taps on, so
 * they can be rebuilt at any time. RefreshData creates the rows, the list box reports each row it
 * shows, and InitVisual then fills that row from its index. Reaching the list's tail asks the
 * store for the next page. Cancelling and a finished save both end in LeaveToMainMenu, which
 * deletes this page.
 */
#include "FocusEditUIImp.h"

#include "Debug.h"
#include "DesignBind.h"
#include "FocusListData.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameHelper.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUICheckBox.h"
#include "NPGUIEvent.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPStringUtil.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "SocialPages.h"
#include "SplashUIImp.h"
#include "StringHelper.h"
#include "TextFit.h"
#include "TextFormat.h"
#include "UIBackgroundAnime.h"
#include "UIFunction.h"
#include "UserImageMgr.h"

NP_IMPLEMENT_RTTI(Lumora::FocusVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(Lumora::FocusEditUIImp, FocusEditUIDesign)

namespace Lumora {

namespace {

constexpr int kFocusEditDots = 3;
constexpr size_t kFocusEditTextBytes = 128;
// These two values index the paired controls of a row, so they must keep the order of the parts
// array in FocusVisual::OnLoadChildren. Flush also relies on them being 0 and 1 when it takes 1 -
// k for the other side.
constexpr int kFocusEditSelf = 0;
constexpr int kFocusEditFriend = 1;

FocusListData* FocusStore()
{
    return FocusListData::self;
}

void FocusEditEnable(NPGUIControl* c, bool enable)
{
    // Skips the call when the state is already right, so SetEnable runs only on a real change.
    if (c != nullptr && c->m_bEnable != enable)
        c->SetEnable(enable);
}

// The name shortened to the label's width with dots, set when it differs.
void FocusEditFitText(NPGUILabel* label, const std::string& text)
{
    SetTextCutToLabel(label, text, kFocusEditDots);
}

// 1 quick, 2 endless: the main menu's mode.
int FocusEditMode()
{
    // Any mode other than 1 counts as endless, and so does a missing GameData.
    return GameData::self != nullptr && GameData::self->GetGameMode() == 1 ? 1 : 2;
}

// The waiting page as the stores show and hide it.
void FocusEditWaiting(bool show)
{
    if (show)
        SocialPages::Get().ShowWaitingPage();
    else
        SocialPages::Get().HideWaitingPage();
}

} // namespace

// ---- FocusVisual ----

NPOwned<NPGUIListBoxAdvItem> FocusVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new FocusVisual());
}

void FocusVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    m_pConCern_CheckBox = BindControl<NPGUICheckBox>(this, "ConCern_CheckBox");
    m_pNewMedal_PictureCondition = BindControl<NPGUIPictureCondition>(this, "NewMedal_PictureCondition");
    m_pRank_Label = BindControl<NPGUILabel>(this, "Rank_Label");
    m_pUsefulPanel = BindControl<NPGUIControl>(this, "UsefulPanel");
    m_pLoadingPanel = BindControl<NPGUIControl>(this, "LoadingPanel");
    const char* parts[2] = {"Self", "Friend"};
    for (int k = 0; k < 2; ++k) {
        // Every row carries two sets of the same controls, one for the player and one for a
        // friend. For k = 0 the names become "In_Self_Panel", "Icon_Self_RemotePicture" and so on.
        const std::string p = parts[k];
        m_pIn_Panel[k] = BindControl<NPGUIControl>(this, "In_" + p + "_Panel");
        m_pIcon_RemotePicture[k] = BindControl<NPGUIRemotePicture>(this, "Icon_" + p + "_RemotePicture");
        m_pName_Label[k] = BindControl<NPGUILabel>(this, "Name_" + p + "_Label");
        m_pLv_Label[k] = BindControl<NPGUILabel>(this, "Lv_" + p + "_Label");
        m_pScore_Label[k] = BindControl<NPGUILabel>(this, "Score_" + p + "_Label");
        m_pLastWeek_Label[k] = BindControl<NPGUILabel>(this, "LastWeek_" + p + "_Label");
        m_pNone_Label[k] = BindControl<NPGUILabel>(this, "None_" + p + "_Label");
    }
}

// Called each time the list box shows a row, so it must replace everything left from the row's
// previous use. An index outside the edit list gives the loading look.
void FocusVisual::InitVisual(int index)
{
    m_iIndex = index;
    FocusListData* store = FocusStore();
    if (store != nullptr && index >= 0 && index < store->GetEditListNum()) {
        m_strPlayerId = store->GetEditDataByIndex(index);
        Flush();
    } else {
        // With no id the row ignores taps on its box and pictures that arrive late, as both
        // handlers test for an empty id.
        m_strPlayerId.clear();
        FlushLoading();
    }
}

void FocusVisual::FlushLoading()
{
    PageSteps::ShowAtOnce(m_pLoadingPanel, true);
    PageSteps::ShowAtOnce(m_pUsefulPanel, false);
}

// Draws the row from the store and the friend record of m_strPlayerId. It needs m_iIndex and the
// id to be set already, which InitVisual does.
void FocusVisual::Flush()
{
    FocusListData* store = FocusStore();
    const FriendListData::FriendInfo* info =
        FriendListData::self != nullptr ? FriendListData::self->GetFriendInfo(m_strPlayerId) : nullptr;
    if (store == nullptr || info == nullptr) {
        // The edit list is built from friend pages, so a row without a
        // record is a broken invariant; it looks like a row still loading.
        Debug::Assert(false, "FocusVisual::Flush no friend record");
        FlushLoading();
        return;
    }
    PageSteps::ShowAtOnce(m_pUsefulPanel, true);
    PageSteps::ShowAtOnce(m_pLoadingPanel, false);
    if (m_pConCern_CheckBox != nullptr)
        m_pConCern_CheckBox->SetChecked(store->IsInEditFocusList(m_strPlayerId), true);
    PageSteps::ShowAtOnce(m_pNewMedal_PictureCondition, false);
    // Ranks count from 1, the index from 0.
    PageSteps::SetText(m_pRank_Label, std::to_string(m_iIndex + 1));

    const bool self = PlayerData::self != nullptr && m_strPlayerId == PlayerData::self->GetPlayerID();
    const int k = self ? kFocusEditSelf : kFocusEditFriend;
    PageSteps::ShowAtOnce(m_pIn_Panel[k], true);
    // The other set is hidden because the same row may have shown a friend before and the player
    // now, or the reverse.
    PageSteps::ShowAtOnce(m_pIn_Panel[1 - k], false);
    PageSteps::SetText(m_pLv_Label[k], "Lv " + std::to_string(info->level));
    FocusEditFitText(m_pName_Label[k], info->base.name);

    const FriendListData::FriendModeData& mode = info->Mode(FocusEditMode());
    // Exactly one of three labels stays visible: the current score, else last week's, else the one
    // for no score. A score of 0 with a last score of 1200 shows last week's label with 1200 in
    // it.
    if (mode.score >= 1) {
        PageSteps::ShowAtOnce(m_pScore_Label[k], true);
        PageSteps::SetText(m_pScore_Label[k], NumberFormat(int(mode.score)));
        PageSteps::ShowAtOnce(m_pNone_Label[k], false);
        PageSteps::ShowAtOnce(m_pLastWeek_Label[k], false);
    } else if (mode.lastScore >= 1) {
        PageSteps::ShowAtOnce(m_pLastWeek_Label[k], true);
        PageSteps::SetText(m_pLastWeek_Label[k],
                           FormatText(GetTranslation(FocusEditUIImp::TEXT_LAST_WEEK, 0),
                                      {NumberFormat(int(mode.lastScore))}, kFocusEditTextBytes));
        PageSteps::ShowAtOnce(m_pNone_Label[k], false);
        PageSteps::ShowAtOnce(m_pScore_Label[k], false);
    } else {
        PageSteps::ShowAtOnce(m_pNone_Label[k], true);
        PageSteps::ShowAtOnce(m_pScore_Label[k], false);
        PageSteps::ShowAtOnce(m_pLastWeek_Label[k], false);
    }

    // Drops the picture of whoever the row showed before, so it does not stand beside the new name
    // until the right one arrives.
    if (m_pIcon_RemotePicture[k] != nullptr)
        m_pIcon_RemotePicture[k]->DeleteTexture();
    // The request names a static function and the player's id, not this row. When the answer comes
    // the row may show someone else, so the page offers the id to all its rows and each decides
    // for itself.
    if (UserImageMgr::self != nullptr)
        UserImageMgr::self->SetContent(&FocusEditUIImp::PlayerIconCall, m_strPlayerId,
                                       GetUrl(info->base.iconUrl, false, false));
}

void FocusVisual::ShowPlayerIcon(const std::string& id)
{
    // An answer for a player this row no longer shows is ignored.
    if (id.empty() || id != m_strPlayerId)
        return;
    const bool self = PlayerData::self != nullptr && id == PlayerData::self->GetPlayerID();
    if (NPGUIRemotePicture* icon = m_pIcon_RemotePicture[self ? kFocusEditSelf : kFocusEditFriend])
        UIFunction::SetIcon(icon, id.c_str());
}

void FocusVisual::OnEventMouseClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventMouseClick(args);
    FocusListData* store = FocusStore();
    // The null test on the sender keeps a click without one from matching a check box that was not
    // bound.
    if (args.sender == nullptr || args.sender != m_pConCern_CheckBox || store == nullptr || m_strPlayerId.empty())
        return;
    // The box raises the click before it flips itself, so it still shows
    // the state from before the tap.
    if (!m_pConCern_CheckBox->WasChecked())
        store->AddEditFocusDataToList(m_strPlayerId);
    else
        store->DelEditFocusDataFromList(m_strPlayerId);
    // The box must end showing the store's choice, also when the store
    // refused an addition at the maximum: set the opposite now, quietly,
    // and let the box's own flip land on it.
    m_pConCern_CheckBox->SetChecked(!store->IsInEditFocusList(m_strPlayerId), false);
    // Looks the page up without creating it, since a tap should only update a count that is
    // already on screen.
    if (FocusEditUIImp* page = FocusEditUIImp::Find(false))
        page->RefreshNum();
}

// ---- FocusTailVisual ----

void FocusTailVisual::InitWidget(NPGUIListBoxAdvItem* tail)
{
    // The tail item belongs to the list box; only its two panels are kept here. It is put into the
    // loading look once, and nothing in this class changes that later.
    m_pUsefulPanel = BindControl<NPGUIControl>(tail, "UsefulPanel");
    m_pLoadingPanel = BindControl<NPGUIControl>(tail, "LoadingPanel");
    PageSteps::ShowAtOnce(m_pUsefulPanel, false);
    PageSteps::ShowAtOnce(m_pLoadingPanel, true);
}

// ---- FocusEditUIImp ----

NPGUIWindow* FocusEditUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_FOCUS_EDIT, &FocusEditUIImp::Create);
}

NPOwned<NPGUIWindow> FocusEditUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new FocusEditUIImp());
}

// With create false the result is null when the panel centre has no such page. Callbacks use that
// form, so a late answer does not bring the page back.
FocusEditUIImp* FocusEditUIImp::Find(bool create)
{
    return PanelCenter::self != nullptr
               ? dynamic_cast<FocusEditUIImp*>(PanelCenter::self->GetPanel(PT_FOCUS_EDIT, create))
               : nullptr;
}

FocusEditUIImp::FocusEditUIImp() = default;

FocusEditUIImp::~FocusEditUIImp()
{
    // Message boxes opened with this page as their owner, as in SaveFailed, must not outlive it.
    MessageBoxUI::CloseBoxesIn(this);
}

void FocusEditUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    FocusEditUIDesign::OnLoadChildren(args);
    if (m_pEdit_ListBoxCol != nullptr) {
        m_Tail.InitWidget(m_pEdit_ListBoxCol->GetTailItem());
        // Items made from the layout go first, so that the rows added later all come from the
        // factory and are FocusVisual objects, which OnEventListBoxItemShow and PlayerIconShow
        // look for.
        m_pEdit_ListBoxCol->DelItemAll();
        m_pEdit_ListBoxCol->SetItemFactory(&FocusVisual::CreateItem);
    }
    if (NPGUIControl* active = BindControl<NPGUIControl>(this, "UIActive_Panel"))
        m_pBackground = std::make_unique<UIBackgroundAnime>(active, true);
    m_CatBG.Init(BindControl<NPGUIControl>(this, "Cat_Panel"));
}

// Prepares the page before it slides in. Without synced friend data only the count is set; the
// waiting page follows when the slide has ended, in OnEventAnimStop.
void FocusEditUIImp::Init()
{
    FocusListData* store = FocusStore();
    if (store != nullptr && store->IsSyncFriendListData())
        RefreshData();
    else
        RefreshNum();
    const bool exists = store != nullptr && store->IsFocusListExist();
    // One value picks both the title picture and its text. The same condition shows either the
    // create or the finish button, never both, and both lead to the same handler.
    const int look = exists ? TITLE_EDIT : TITLE_CREATE;
    if (m_ptitle_Picc != nullptr)
        m_ptitle_Picc->SetIndex(look);
    PageSteps::SetText(m_pTitle_Label, GetTranslation(TEXT_TITLE[look], 0));
    PageSteps::ShowAtOnce(m_pCreate_Button, !exists);
    PageSteps::ShowAtOnce(m_pFinish_Button, exists);
    PageSteps::SlideInFromRight(m_pEPanel);
}

void FocusEditUIImp::RefreshNum()
{
    FocusListData* store = FocusStore();
    const int chosen = store != nullptr ? store->GetSelectedNum() : 0;
    const int most = store != nullptr ? store->GetFocusDataMaxNum() : 0;
    // Three chosen out of ten reads "(3/10)"; without a store it reads "(0/0)".
    PageSteps::SetText(m_pNum_Label, "(" + std::to_string(chosen) + "/" + std::to_string(most) + ")");
}

void FocusEditUIImp::ReleaseTail()
{
    if (m_pEdit_ListBoxCol != nullptr)
        m_pEdit_ListBoxCol->m_bTailShow = false;
}

// Rebuilds the whole list from the store, for the first page as well as for more rows after the
// tail was reached. It also takes down the waiting page, even when the list box is missing.
void FocusEditUIImp::RefreshData()
{
    FocusEditWaiting(false);
    RefreshNum();
    if (m_pEdit_ListBoxCol == nullptr)
        return;
    // Read before the items go, and put back only after the new scroll range is known, so the
    // player keeps the place in the list while it grows.
    const long scroll = m_pEdit_ListBoxCol->GetVScrollValue();
    ReleaseTail();
    m_pEdit_ListBoxCol->DelItemAll();
    FocusListData* store = FocusStore();
    const int rows = store != nullptr ? store->GetEditListNum() : 0;
    // Adds only the number of rows; their content comes later, row by row, through
    // OnEventListBoxItemShow. The test also keeps the cast to unsigned away from a count below 1.
    if (rows > 0)
        m_pEdit_ListBoxCol->AddItem(0, uint32_t(rows));
    m_pEdit_ListBoxCol->UpdateScrollRange();
    m_pEdit_ListBoxCol->SetVScrollValue(scroll);
}

void FocusEditUIImp::Update(float dt)
{
    FocusEditUIDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
}

void FocusEditUIImp::SetButtonsEnable(bool enable)
{
    FocusEditEnable(m_pCancel_Button, enable);
    FocusEditEnable(m_pCreate_Button, enable);
    FocusEditEnable(m_pFinish_Button, enable);
}

void FocusEditUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    FocusEditUIDesign::OnEventButtonClick(args);
    FocusListData* store = FocusStore();
    if (args.sender == nullptr)
        return;
    if (args.sender == m_pCancel_Button) {
        // Cancelling only starts the animation; its Hide event later calls Goback. The buttons are
        // disabled meanwhile so that a second tap cannot start a save or another hide.
        PageSteps::PlayHideAnim(m_pEPanel);
        m_CatBG.SetShow(false);
        SetButtonsEnable(false);
    } else if (args.sender == m_pCreate_Button || args.sender == m_pFinish_Button) {
        // With fewer friends chosen than the minimum the tap does nothing and the page stays as it
        // is.
        if (store == nullptr || store->GetSelectedNum() < store->GetFocusDataMinNum())
            return;
        // A result other than 0 puts up the waiting page, which GotoFocusRank or SaveFailed takes
        // down again.
        if (store->FinishEditFocusList() != 0)
            FocusEditWaiting(true);
    }
}

void FocusEditUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    m_CatBG.OnEventAnimStop(args);
    FocusEditUIDesign::OnEventAnimStop(args);
    // The background and the cat panel have animations of their own, so only events from the main
    // panel may start the wait or leave the page.
    if (args.sender == nullptr || args.sender != m_pEPanel)
        return;
    if (args.fireEvent == NPGUIEvent::Show) {
        m_CatBG.SetShow(true);
        FocusListData* store = FocusStore();
        // The test runs again here because the friend data may have arrived during the slide; in
        // that case there is nothing to wait for.
        if (store == nullptr || !store->IsSyncFriendListData())
            FocusEditWaiting(true);
    } else if (args.fireEvent == NPGUIEvent::Hide) {
        Goback();
    }
}

void FocusEditUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    FocusEditUIDesign::OnEventListBoxItemShow(args);
    // The list box passes the row in args.other and its index in param1; an item of another class
    // is skipped.
    if (auto* row = dynamic_cast<FocusVisual*>(args.other))
        row->InitVisual(int(args.param1));
}

void FocusEditUIImp::OnEventListBoxTailShow(NPGUIEventArgs& args)
{
    FocusEditUIDesign::OnEventListBoxTailShow(args);
    if (args.sender == nullptr || args.sender != m_pEdit_ListBoxCol)
        return;
    FocusListData* store = FocusStore();
    // A page asked for (or still on its way) keeps the tail until it lands.
    if (store == nullptr || store->ReqNextPage() < 0)
        ReleaseTail();
}

// The common way out for cancel and save. The edit is closed in the store even when there is no
// panel centre to switch pages with.
void FocusEditUIImp::LeaveToMainMenu(bool focusView)
{
    Hide(true);
    if (FocusListData* store = FocusStore())
        store->LeaveEdit();
    if (PanelCenter::self == nullptr)
        return;
    // This may end the life of the page, so the rest of the method uses only locals, globals and
    // the parameter, no member. Keep it that way when adding steps.
    PanelCenter::self->DelPanel(PT_FOCUS_EDIT);
    auto* menu = dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(PT_SPLASH, true));
    if (menu == nullptr)
        return;
    // The menu is set up for the current mode first, then switched to the focus view if wanted,
    // and shown last, so it appears in its final state.
    menu->InitSplashUI(GameData::self != nullptr ? GameData::self->GetGameMode() : 1);
    if (focusView)
        menu->EnterFocusMode();
    menu->Show(true);
}

void FocusEditUIImp::GotoFocusRank()
{
    // The waiting page from the save has to go before this page does, as it would otherwise stay
    // over the main menu.
    FocusEditWaiting(false);
    LeaveToMainMenu(true);
}

void FocusEditUIImp::Goback()
{
    LeaveToMainMenu(false);
}

// The page stays open with the player's choice intact, so the save can be tried again once the box
// is closed.
void FocusEditUIImp::SaveFailed()
{
    FocusEditWaiting(false);
    MessageBoxUI::ShowMessageBox(this, nullptr, GetTranslation(TEXT_SAVE_FAILED_TITLE, 0),
                                 GetTranslation(TEXT_SAVE_FAILED, 0), nullptr, nullptr, -1.0f, false,
                                 MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

void FocusEditUIImp::PlayerIconCall(const char* id, int result)
{
    (void)result;
    // Building a std::string from a null pointer is undefined, and the call below would do just
    // that.
    if (id == nullptr)
        return;
    if (FocusEditUIImp* page = Find(false))
        page->PlayerIconShow(id);
}

void FocusEditUIImp::PlayerIconShow(const std::string& id)
{
    if (m_pEdit_ListBoxCol == nullptr)
        return;
    // Goes through the item pool and not through list positions, since only existing row objects
    // can take a picture; rows created later ask for theirs in Flush.
    for (NPGUIListBoxAdvItem* item : m_pEdit_ListBoxCol->GetItemPool())
        if (auto* row = dynamic_cast<FocusVisual*>(item))
            row->ShowPlayerIcon(id);
}

} // namespace Lumora
