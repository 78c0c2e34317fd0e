/*
 * Drives a ranking page with two tabs, mode 1 (quick) and mode 2 (endless). InitUI asks the server
 * for the ranking and shows one tab; the reply is stored in AchieveManager entry by entry, and the
 * manager's callbacks then make the page fill its rows. Leaving takes two steps: a press records a
 * state and starts the hide animation, and the stop events carry out the move. The constructor and
 * destructor bracket the callback and the refresh flag, and replies that come while the flag is
 * off are dropped.
 */
#include "AchieveRankUIImp.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "AchieveManager.h"
#include "AchieveRankUI.h"
#include "AchieveRankVisual.h"
#include "CSReplySlot.h"
#include "Debug.h"
#include "FocusListData.h"
#include "FriendListData.h"
#include "GameSocketService.h"
#include "InformationUIImp.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIMsg.h"
#include "NPGUITabPage.h"
#include "NPMemberSlot2.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "ShellNavigation.h"
#include "UIBackgroundAnime.h"

NP_IMPLEMENT_RTTI(Lumora::AchieveRankUIImp, AchieveRankUIDesign)

namespace Lumora {

namespace {
constexpr uint16_t kRankCmdList = 206;
constexpr uint8_t kRankListAchievements = 2;
// Values for m_cNextState and m_cWaitState; 0 in both means that no move is pending.
constexpr uint8_t kRankStateBack = 1;
constexpr uint8_t kRankStateInfo = 2;
} // namespace

NPGUIWindow* AchieveRankUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_ACHIEVE_RANK, &AchieveRankUIImp::Create);
}

NPOwned<NPGUIWindow> AchieveRankUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new AchieveRankUIImp());
}

AchieveRankUIImp::AchieveRankUIImp()
{
    if (AchieveManager* achieves = AchieveManager::self) {
        // The page is both the key of the entry and the pointer handed back to the static
        // AchieveRankDataCall, which casts it to the page again.
        achieves->RegisterAchieveInfoCallback(this, &AchieveRankUIImp::AchieveRankDataCall);
        achieves->SetNeedRefreshAchieveRank(true);
    }
}

AchieveRankUIImp::~AchieveRankUIImp()
{
    // A ranking that comes after the page closed calls no handler of it.
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->RemoveRequest(this);
    m_pBGAnime.reset();
    if (AchieveManager* achieves = AchieveManager::self) {
        // The entry holds a bare pointer to this page, so it has to go before the page does.
        achieves->UnregisterAchieveInfoCallback(this);
        achieves->SetNeedRefreshAchieveRank(false);
    }
}

void AchieveRankUIImp::AchieveRankDataCall(void* object)
{
    if (object != nullptr)
        static_cast<AchieveRankUIImp*>(object)->RefreshAchieveRankData();
}

void AchieveRankUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    AchieveRankUIDesign::OnLoadChildren(args);
    // The factory is set while the lists are empty, so rows added later are made as
    // AchieveRankVisual, the type the row casts in this class look for.
    for (NPGUIListBoxCol* list : {m_pRankBox1_ListBoxCol, m_pRankBox2_ListBoxCol}) {
        if (list == nullptr)
            continue;
        list->DelItemAll();
        list->SetItemFactory(&AchieveRankVisual::CreateItem);
    }
    if (m_pUIActive_Panel != nullptr)
        m_pBGAnime = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    m_CatBG.Init(RecChildByName("Cat_Panel"));
}

NPGUIListBoxCol* AchieveRankUIImp::ListOf(int mode) const
{
    // Modes other than 1 and 2 have no list, so callers have to expect null.
    return mode == 1 ? m_pRankBox1_ListBoxCol : mode == 2 ? m_pRankBox2_ListBoxCol : nullptr;
}

void AchieveRankUIImp::InitUI(int mode)
{
    RequestAchieveData();
    // A state left from an earlier closing would make the next stop event leave the page, so both
    // are cleared before the panel shows.
    m_cNextState = 0;
    m_cWaitState = 0;
    if (NPGUIDesktop::sInstance != nullptr && m_pNPanel != nullptr)
        NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(m_pNPanel, NPGUIMsg::kShowAnim));
    m_eMode = mode;
    NPGUITabPage* page = mode == 2 ? m_pRankTabPage2 : mode == 1 ? m_pRankTabPage1 : nullptr;
    if (page == nullptr) {
        Debug::Assert(false, "AchieveRankUIImp::InitUI mode invalid");
        return;
    }
    // Showing the tab page leads to OnEventShow, which sets the tab looks and fills the mode's
    // list; hiding it first lets a tab that is already open be shown anew.
    page->Hide(true);
    page->Show(true);
}

// Plays the panel's show animation again without a new request or a change of mode, and drops any
// pending move.
void AchieveRankUIImp::SetShow()
{
    if (m_pNPanel != nullptr)
        m_pNPanel->SetShowAnimPlay();
    m_cNextState = 0;
    m_cWaitState = 0;
}

void AchieveRankUIImp::RequestAchieveData()
{
    // Shown until an answer comes: both the success and the failure handler hide it.
    PageSteps::ShowAtOnce(m_pLoading_Panel, true);
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    CSProto::GetRankListReq request;
    // The structure is sent as raw bytes, so fields not set below have to be zero and not whatever
    // the stack held.
    std::memset(&request, 0, sizeof(request));
    request.bValue1 = 0;
    request.bValue2 = kRankListAchievements;
    // Both handlers are bound to this page, which is why the destructor removes its requests from
    // the service.
    service->SendCrsMsg(kRankCmdList, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)),
                        CSProto::MakeReplySlot(this, &AchieveRankUIImp::ResponseAchieveDataSuccess),
                        std::make_unique<NPMemberSlot2<AchieveRankUIImp, int, unsigned int>>(
                            this, &AchieveRankUIImp::ResponseAchieveDataFailure));
}

void AchieveRankUIImp::OnEventShow(NPGUIEventArgs& args)
{
    AchieveRankUIDesign::OnEventShow(args);
    // A tab page the design lacks is null, and without the first test a null sender would match
    // it.
    if (args.sender != nullptr && args.sender == m_pRankTabPage1)
        ShowQuick();
    else if (args.sender != nullptr && args.sender == m_pRankTabPage2)
        ShowEndless();
}

void AchieveRankUIImp::ShowQuick()
{
    ShowMode(1);
}

void AchieveRankUIImp::ShowEndless()
{
    ShowMode(2);
}

void AchieveRankUIImp::ShowMode(int mode)
{
    const bool quick = mode == 1;
    // The first four show quick as the selected tab beside an unselected endless; the next four
    // are the reverse, so exactly one set is visible.
    PageSteps::ShowAtOnce(m_pQuickselected_Label, quick);
    PageSteps::ShowAtOnce(m_pEndless_Label, quick);
    PageSteps::ShowAtOnce(m_pQuickselected_Picture, quick);
    PageSteps::ShowAtOnce(m_pEndless_PictureCondition, quick);
    PageSteps::ShowAtOnce(m_pQuick_Label, !quick);
    PageSteps::ShowAtOnce(m_pEndlessselected_Label, !quick);
    PageSteps::ShowAtOnce(m_pQuick_PictureCondition, !quick);
    PageSteps::ShowAtOnce(m_pEndlessselected_Picture, !quick);
    // Set before the rows are added, because a row takes its mode from here when it is shown.
    m_eMode = mode;
    NPGUIListBoxCol* list = ListOf(mode);
    if (list != nullptr)
        list->DelItemAll();
    AchieveManager* achieves = AchieveManager::self;
    // Before the first data there is nothing to list; RefreshAchieveRankData adds the rows once
    // the reply is in. After a failed load the rows are added anyway, under the tab's own panel.
    if ((achieves == nullptr || achieves->IsFirstTimeGetData()) && !m_bLoadFailed)
        return;
    if (list != nullptr)
        list->AddItem(0, ROWS);
    if (m_bLoadFailed)
        PageSteps::ShowAtOnce(quick ? m_pLoading1_Panel : m_pLoading2_Panel, true);
}

void AchieveRankUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    AchieveRankUIDesign::OnEventListBoxItemShow(args);
    m_iShowIndex = static_cast<int>(args.param1);
    // The list only announces that an item is showing; the row draws itself in Flush, after it has
    // been told its place and mode.
    if (AchieveRankVisual* row = NPObjectRef::DynamicCast<AchieveRankVisual>(args.other)) {
        row->m_iIndex = m_iShowIndex;
        row->m_eMode = m_eMode;
        row->Flush(m_iShowIndex);
    }
}

int32_t AchieveRankUIImp::GetAchieveMaxData(const CSProto::CltFriendEntry& entry, int k)
{
    // The reply holds the quick entries first and the endless ones after them, so k equal to ROWS
    // is endless achievement 0. An index outside both ranges gives 0.
    if (k >= 0 && k < ROWS)
        return AchieveManager::QuickAchieveValue(entry.stQuick, k);
    if (k >= ROWS && k < ANSWER_ENTRIES)
        return AchieveManager::EndlessAchieveValue(entry.stEndless, k - ROWS);
    return 0;
}

void AchieveRankUIImp::ResponseAchieveDataSuccess(const CSProto::GetRankListRes& reply, unsigned int)
{
    AchieveManager* achieves = AchieveManager::self;
    if (achieves == nullptr || !achieves->IsNeedRefreshAchieveRank())
        return;
    PageSteps::ShowAtOnce(m_pLoading_Panel, false);
    achieves->SetGetDataTime(false);
    Debug::Assert(reply.wTotalCount == ANSWER_ENTRIES, "rankListRes.wTotalCount wrong");
    if (reply.nResult == 0 && FocusListData::self != nullptr)
        FocusListData::self->SetFocusData(reply);
    // Only entries that are there: the count the reply carries, at most
    // twelve, never past the array.
    const int entries = std::min<int>({int(reply.wTotalCount), int(reply.bCount), ANSWER_ENTRIES,
                                       int(sizeof(reply.astFriend) / sizeof(reply.astFriend[0]))});
    for (int k = 0; k < entries; ++k) {
        const CSProto::CltFriendEntry& entry = reply.astFriend[k];
        // The fixed-size fields may be filled to the last byte with no terminator; strnlen stops
        // at the field's size, so the copy never runs into the next field.
        const std::string id(entry.szPlayerID, strnlen(entry.szPlayerID, sizeof(entry.szPlayerID)));
        const std::string name(entry.szName, strnlen(entry.szName, sizeof(entry.szName)));
        const std::string icon(entry.stBase.szIconUrl, strnlen(entry.stBase.szIconUrl, sizeof(entry.stBase.szIconUrl)));
        // A player who is not in the friend list keeps levels of zero; a known friend's stored
        // levels replace them.
        uint8_t levels[CSProto::kAchieveCount] = {};
        if (FriendListData::self != nullptr)
            if (const FriendListData::FriendInfo* known = FriendListData::self->GetFriendInfo(id))
                std::memcpy(levels, known->achievements, sizeof(levels));
        AchieveTopData top;
        top.SetAchieveTopData(false, entry.stComm, entry.stQuick, entry.stEndless, levels, id,
                              GetAchieveMaxData(entry, k), name, icon);
        // Turns the flat index into mode and place: k of 0 gives mode 1, place 0, and k equal to
        // ROWS gives mode 2, place 0.
        achieves->SetAchieveTopDataByModeIndex(k / ROWS + 1, k % ROWS, top);
        if (FriendListData::self != nullptr)
            FriendListData::self->SyncFriend(entry);
    }
    // A copy of the map, so that a callback which registers or unregisters does not upset the
    // loop. This page's own entry is what refreshes its rows.
    const std::map<void*, AchieveManager::InfoCallback> callbacks = achieves->GetAchieveInfoCallback();
    for (const auto& [key, callback] : callbacks)
        if (callback)
            callback(key);
}

void AchieveRankUIImp::ResponseAchieveDataFailure(int, unsigned int)
{
    AchieveManager* achieves = AchieveManager::self;
    if (achieves == nullptr || !achieves->IsNeedRefreshAchieveRank())
        return;
    // Remembered so that ShowMode also adds rows and shows the panel when the player turns to the
    // other tab.
    m_bLoadFailed = true;
    PageSteps::ShowAtOnce(m_pLoading_Panel, false);
    PageSteps::ShowAtOnce(m_eMode == 2 ? m_pLoading2_Panel : m_pLoading1_Panel, true);
    // Called directly, since a failure does not run the manager's callbacks.
    RefreshAchieveRankData();
}

void AchieveRankUIImp::RefreshAchieveRankData()
{
    NPGUIListBoxCol* list = ListOf(m_eMode);
    if (list == nullptr)
        return;
    const uint32_t count = list->GetItemCount();
    // An empty list gets its rows here, and they are filled as the list shows them; a list that
    // has rows keeps them and each is redrawn in place.
    if (count == 0) {
        list->AddItem(0, ROWS);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (AchieveRankVisual* row = NPObjectRef::DynamicCast<AchieveRankVisual>(list->GetItem(i))) {
            row->m_iIndex = static_cast<int>(i);
            row->m_eMode = m_eMode;
            row->Flush(static_cast<int>(i));
        }
        m_iShowIndex = static_cast<int>(i);
    }
}

void AchieveRankUIImp::SetListBoxBtnEnable(bool enable)
{
    // Covers both lists, since rows of the tab not in view keep their buttons too.
    for (NPGUIListBoxCol* list : {m_pRankBox1_ListBoxCol, m_pRankBox2_ListBoxCol}) {
        if (list == nullptr)
            continue;
        for (uint32_t i = 0; i < list->GetItemCount(); ++i) {
            AchieveRankVisual* row = NPObjectRef::DynamicCast<AchieveRankVisual>(list->GetItem(i));
            if (row != nullptr && row->m_pImfo_Button != nullptr && row->m_pImfo_Button->m_bEnable != enable)
                row->m_pImfo_Button->SetEnable(enable);
        }
    }
}

void AchieveRankUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIWindow::OnEventButtonClick(args);
    if (args.sender == nullptr || args.sender != m_pback_Button)
        return;
    // Disabled at once, so that a second press cannot restart the closing.
    m_pback_Button->SetEnable(false);
    m_CatBG.SetShow(false);
    if (m_pNPanel != nullptr)
        m_pNPanel->SetHideAnimPlay();
    // The back move goes into the wait state because the cat's stop event acts only on a next
    // state. Leaving therefore waits for the panel's own hide to end, which handles either.
    m_cNextState = 0;
    m_cWaitState = kRankStateBack;
}

void AchieveRankUIImp::AchieveRankToInfoPlayer(const std::string& id)
{
    // The buttons stay off until the panel is hidden, so a second press cannot swap the player id
    // while the page closes.
    SetListBoxBtnEnable(false);
    m_InfoPlayerID = id;
    CloseTowardsInformation(InformationUIImp::NEXT_ACHIEVE_RANK);
}

void AchieveRankUIImp::AchieveRankToInfoAchieve(int index)
{
    // The id stays empty on this path, and that is how ProcessNextState tells an achievement from
    // a player.
    m_iInfoAchieveIndex = index;
    CloseTowardsInformation(InformationUIImp::NEXT_ACHIEVEMENT);
}

void AchieveRankUIImp::CloseTowardsInformation(signed char cardState)
{
    if (m_pNPanel != nullptr)
        m_pNPanel->SetHideAnimPlay();
    m_CatBG.SetShow(false);
    // The move itself waits for a stop event; the card is told its state now, so it has it before
    // the information page is entered.
    m_cNextState = kRankStateInfo;
    if (PanelCenter::self != nullptr)
        if (InformationUIImp* card = dynamic_cast<InformationUIImp*>(PanelCenter::self->GetPanel(PT_INFORMATION, true)))
            card->SetNextState(cardState);
}

void AchieveRankUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (m_CatBG.OnEventAnimStop(args) && m_cNextState != 0)
        ProcessNextState();
    // The stars get every stop event, so this comes before the test that lets only the main panel
    // through.
    if (m_pBGAnime != nullptr)
        m_pBGAnime->OnEventAnimStop(args);
    if (args.sender == nullptr || args.sender != m_pNPanel)
        return;
    if (args.fireEvent == NPGUIEvent::Hide) {
        // The closing is over, so the row buttons are freed before the move for the next time the
        // page shows.
        SetListBoxBtnEnable(true);
        ProcessNextState();
    } else if (args.fireEvent == NPGUIEvent::Show) {
        // The cat comes in only after the panel has finished its show animation.
        m_CatBG.SetShow(true);
    }
}

void AchieveRankUIImp::ProcessNextState()
{
    // A next state wins over a wait state when both are set.
    const uint8_t state = m_cNextState != 0 ? m_cNextState : m_cWaitState;
    if (state == kRankStateInfo) {
        ShellNavigation& services = ShellNavigation::Get();
        if (!services.IsGameRunning())
            return;
        if (!m_InfoPlayerID.empty()) {
            // The id is copied and cleared before the move; left in place, it would make a later
            // achievement press open this player's page.
            const std::string id = m_InfoPlayerID;
            m_InfoPlayerID.clear();
            services.EnterInformation(id);
        } else {
            const int index = m_iInfoAchieveIndex;
            m_iInfoAchieveIndex = -1;
            services.EnterAchievementDetail(index);
        }
    } else if (state == kRankStateBack) {
        // Leaving is handed to the component; without one the page stays.
        if (m_pComponent != nullptr)
            m_pComponent->Back();
    }
}

void AchieveRankUIImp::Update(float dt)
{
    NPGUIControl::Update(dt);
    if (m_pBGAnime != nullptr)
        m_pBGAnime->Update(dt);
}

} // namespace Lumora
