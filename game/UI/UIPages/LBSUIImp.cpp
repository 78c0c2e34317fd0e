/*
 * Lists nearby players per mode, with the player's own row among them, and lets the player filter
 * by gender, open a card or the papers, or withdraw from the list. Rows read LBSFriendListData by
 * index and mode when filled. Drawing waits until the panel's show animation has ended (m_bReady)
 * and the loading panel is gone; RefreshUI records the wish and OnEventAnimStop or Update carries
 * it out. Back stores the next step, and ProcessNextState takes it once the hide animation stops.
 * The withdrawal runs through a request, retry prompts and a message box callback.
 */
#include "LBSUIImp.h"

#include "AboutUIImp.h"
#include "Debug.h"
#include "DesignBind.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "GameSocketService.h"
#include "LBSFriendListData.h"
#include "LBSInformationUIImp.h"
#include "LBSPaperUIImp.h"
#include "LBSUI.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEvent.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIMsg.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPGUITabPage.h"
#include "NPStringUtil.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "SplashUIImp.h"
#include "StoreRequest.h"
#include "StringHelper.h"
#include "TextFit.h"
#include "TextFormat.h"
#include "UIBackgroundAnime.h"
#include "UIFunction.h"
#include "UserImageMgr.h"

NP_IMPLEMENT_RTTI(Lumora::LBSVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(Lumora::LBSUIImp, LBSUIDesign)

namespace Lumora {

namespace {

constexpr int kNearbyNameDots = 3;
constexpr size_t kNearbyFormatBytes = 256;
// A remainder this small ends the hold in the current frame instead of drawing it out by one more:
// 0.025 left less a dt of 0.016 gives 0.009, which counts as over.
constexpr float kNearbyHoldEpsilon = 0.01f;
constexpr unsigned long kNearbyRowOther = 1;
constexpr unsigned long kNearbyRowOwn = 0;
constexpr const char* kNearbyResendKey = "LBSUIImp.clear";

void NearbyEnable(NPGUIControl* c, bool enable)
{
    if (c != nullptr && c->m_bEnable != enable)
        c->SetEnable(enable);
}

void NearbyIndex(NPGUIPictureCondition* picture, unsigned long index)
{
    if (picture != nullptr)
        picture->SetIndex(index);
}

std::string NearbyText(int id)
{
    return GetTranslation(static_cast<unsigned long>(id), 0);
}

std::string NearbyLastScore(uint32_t lastScore)
{
    return FormatText(NearbyText(LBSUIImp::TEXT_LAST_SCORE), {NumberFormat(int(lastScore))}, kNearbyFormatBytes);
}

// The gender mark: a byte outside the marks shows none.
void NearbyGender(NPGUIPictureCondition* picture, int gender)
{
    const bool known = gender >= 0 && gender < LBSUIImp::GENDER_MARKS;
    PageSteps::ShowAtOnce(picture, known);
    if (known)
        NearbyIndex(picture, static_cast<unsigned long>(gender));
}

// A row's height in whole pixels, as laid out.
int NearbyItemHeight(const NPGUIListBoxAdvItem* item)
{
    // GetRenderRealRTAbs is called on a non-const item, hence the cast. The difference is
    // truncated, not rounded: top 10 and bottom 90.5 give 80.
    NPRect r = const_cast<NPGUIListBoxAdvItem*>(item)->GetRenderRealRTAbs();
    return int(r.bottom - r.top);
}

} // namespace

// ---- LBSVisual ----

NPOwned<NPGUIListBoxAdvItem> LBSVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new LBSVisual());
}

void LBSVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    m_pPlayer_Panel = BindControl<NPGUIControl>(this, "Player_Panel");
    m_pNoPlayer_Panel = BindControl<NPGUIControl>(this, "NoPlayer_Panel");
    m_pSelf_Panel = BindControl<NPGUIControl>(this, "Self_Panel");
    m_pOther_Panel = BindControl<NPGUIControl>(this, "Other_Panel");
    m_pAfterName_Panel = BindControl<NPGUIControl>(this, "AfterName_Panel");
    m_pFriend_Label = BindControl<NPGUIControl>(this, "Friend_Label");
    m_pInformation_Button = BindControl<NPGUIButton>(this, "Information_Button");
    m_pIcon_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Icon_RemotePicture");
    m_pName_Label = BindControl<NPGUILabel>(this, "Name_Label");
    m_pScore_Label = BindControl<NPGUILabel>(this, "Score_Label");
    m_pLast_Label = BindControl<NPGUILabel>(this, "Last_Label");
    m_pNoneScoreSelf_Label = BindControl<NPGUIControl>(this, "NoneScoreSelf_Label");
    m_pName1_Label = BindControl<NPGUILabel>(this, "Name1_Label");
    m_pScore1_Label = BindControl<NPGUILabel>(this, "Score1_Label");
    m_pLast1_Label = BindControl<NPGUILabel>(this, "Last1_Label");
    m_pNoneScore_Label = BindControl<NPGUIControl>(this, "NoneScore_Label");
    m_pRank_Label = BindControl<NPGUILabel>(this, "Rank_Label");
    m_pDistance_LabelCondition = BindControl<NPGUIPictureCondition>(this, "Distance_LabelCondition");
    m_pGender_PictureCondition = BindControl<NPGUIPictureCondition>(this, "Gender_PictureCondition");
    m_pBG_PictureCondition = BindControl<NPGUIPictureCondition>(this, "BG_PictureCondition");
    m_pLBSMedal_PictureCondition = BindControl<NPGUIPictureCondition>(this, "LBSMedal_PictureCondition");
}

unsigned long LBSVisual::DistanceIndex(uint32_t metres)
{
    // 0 wraps round to the largest value: "far".
    const uint32_t t = metres - 1u;
    // Steps of 100 up to 1000 metres, then one step to 2000: 1 to 100 give 0, 101 gives 1, 1000
    // gives 9, 1001 to 2000 give 10, and anything above, or 0, gives 11.
    if (t < 1000u)
        return t / 100u;
    if (t < 2000u)
        return 10;
    return 11;
}

void LBSVisual::SetName(NPGUILabel* label, const std::string& name)
{
    if (label == nullptr)
        return;
    SetTextCutToLabel(label, name, kNearbyNameDots);
    // AfterName_Panel is moved to sit right behind the name, in its parent's coordinates. With the
    // parent at x 40, the label at 100 and a width of 75, it goes to 100 - 40 + 75 = 135. The
    // width is measured from the label, so the text must be set first.
    if (m_pAfterName_Panel != nullptr && m_pAfterName_Panel->GetParent() != nullptr) {
        const float parentX = m_pAfterName_Panel->GetParent()->GetRenderRealPTAbs().x;
        m_pAfterName_Panel->SetRenderRealX(label->GetRenderRealPTAbs().x - parentX +
                                           float(AboutUIImp::GetRealWidth(label)));
    }
}

// Expects m_strPlayerId to be set already, because the picture is asked for and later handed back
// under that id. The old texture is dropped first, so a reused row does not show another player's
// picture while waiting.
void LBSVisual::RequestIcon(const std::string& url)
{
    if (m_pIcon_RemotePicture != nullptr)
        m_pIcon_RemotePicture->DeleteTexture();
    if (UserImageMgr::self != nullptr && !m_strPlayerId.empty())
        UserImageMgr::self->SetContent(&LBSUIImp::PlayerIconCall, m_strPlayerId, GetUrl(url, false, false));
}

// Fills the row in one of three forms: no entry, another player, or the player's own row. Rows are
// reused, so panels and labels have to be switched off as well as on.
void LBSVisual::Flush()
{
    const LBSFriendListData* store = LBSFriendListData::self;
    const LBSFriendListData::LBSScoreData* entry =
        store != nullptr ? store->GetDataByIndex(m_iIndex, m_iMode) : nullptr;
    if (entry == nullptr) {
        PageSteps::ShowAtOnce(m_pPlayer_Panel, false);
        PageSteps::ShowAtOnce(m_pNoPlayer_Panel, true);
        NearbyIndex(m_pBG_PictureCondition, kNearbyRowOther);
        return;
    }
    // Medals mark indices 0, 1 and 2, and only once the list has MEDAL_MIN_ROWS entries. store
    // needs no test, since entry could not have been found without it.
    const bool medal = store->GetCountByMode(m_iMode) >= LBSUIImp::MEDAL_MIN_ROWS && m_iIndex >= 0 && m_iIndex < 3;
    PageSteps::ShowAtOnce(m_pLBSMedal_PictureCondition, medal);
    if (medal)
        NearbyIndex(m_pLBSMedal_PictureCondition, static_cast<unsigned long>(m_iIndex));
    PageSteps::ShowAtOnce(m_pPlayer_Panel, true);
    PageSteps::ShowAtOnce(m_pNoPlayer_Panel, false);

    const PlayerData* me = PlayerData::self;
    const std::string ownId = me != nullptr ? me->GetPlayerID() : std::string();
    const LBSFriendListData::LBSPlayerData* other = entry->player;
    // An entry without a player, or with the player's own id, is treated as the own row, whose
    // name, scores and picture come from PlayerData instead of the entry.
    if (other != nullptr && other->id != ownId) {
        m_strPlayerId = other->id;
        PageSteps::ShowAtOnce(m_pSelf_Panel, false);
        PageSteps::ShowAtOnce(m_pOther_Panel, true);
        NearbyIndex(m_pBG_PictureCondition, kNearbyRowOther);
        NearbyGender(m_pGender_PictureCondition, other->gender);
        NearbyIndex(m_pDistance_LabelCondition, DistanceIndex(other->value3));
        SetName(m_pName1_Label, other->name);
        PageSteps::ShowAtOnce(m_pFriend_Label, other->value1 != 0);
        PageSteps::ShowAtOnce(m_pNoneScoreSelf_Label, false);
        // One of three labels is shown: the current score, else the last one, else the no-score
        // label. A score of 0 with a lastScore of 1200 shows Last1_Label alone.
        if (entry->score != 0) {
            PageSteps::ShowAtOnce(m_pScore1_Label, true);
            PageSteps::SetText(m_pScore1_Label, NumberFormat(int(entry->score)));
            PageSteps::ShowAtOnce(m_pNoneScore_Label, false);
            PageSteps::ShowAtOnce(m_pLast1_Label, false);
        } else if (entry->lastScore > 0) {
            PageSteps::ShowAtOnce(m_pLast1_Label, true);
            PageSteps::SetText(m_pLast1_Label, NearbyLastScore(entry->lastScore));
            PageSteps::ShowAtOnce(m_pNoneScore_Label, false);
            PageSteps::ShowAtOnce(m_pScore1_Label, false);
        } else {
            PageSteps::ShowAtOnce(m_pNoneScore_Label, true);
            PageSteps::ShowAtOnce(m_pScore1_Label, false);
            PageSteps::ShowAtOnce(m_pLast1_Label, false);
        }
        // Dropped here as well, since RequestIcon is skipped for a player without a picture
        // address and the picture of the row's previous player would stay.
        if (m_pIcon_RemotePicture != nullptr)
            m_pIcon_RemotePicture->DeleteTexture();
        if (!other->iconUrl.empty())
            RequestIcon(other->iconUrl);
    } else {
        m_strPlayerId = ownId;
        PageSteps::ShowAtOnce(m_pSelf_Panel, true);
        PageSteps::ShowAtOnce(m_pOther_Panel, false);
        NearbyIndex(m_pBG_PictureCondition, kNearbyRowOwn);
        PageSteps::ShowAtOnce(m_pFriend_Label, false);
        NearbyGender(m_pGender_PictureCondition, me != nullptr ? me->GetGender() : 0);
        SetName(m_pName_Label, me != nullptr ? me->GetPlayerName() : std::string());
        PageSteps::ShowAtOnce(m_pNoneScore_Label, false);
        const int score = me != nullptr ? me->GetScoreByMode(m_iMode) : 0;
        const int last = me != nullptr ? me->GetScoreLastByMode(m_iMode) : 0;
        PageSteps::ShowAtOnce(m_pScore_Label, score > 0);
        PageSteps::ShowAtOnce(m_pLast_Label, score <= 0 && last > 0);
        PageSteps::ShowAtOnce(m_pNoneScoreSelf_Label, score <= 0 && last <= 0);
        if (score > 0)
            PageSteps::SetText(m_pScore_Label, NumberFormat(score));
        else if (last > 0)
            PageSteps::SetText(m_pLast_Label, NearbyLastScore(uint32_t(last)));
        RequestIcon(me != nullptr ? me->GetPlayerIconUrl() : std::string());
    }
    PageSteps::SetText(m_pRank_Label, std::to_string(m_iIndex + 1));
}

void LBSVisual::ShowPlayerIcon(const std::string& id)
{
    // Pictures come back by player id, so one that arrives after the row was given to someone else
    // does not match and is ignored.
    if (!id.empty() && id == m_strPlayerId && m_pIcon_RemotePicture != nullptr)
        UIFunction::SetIcon(m_pIcon_RemotePicture, id.c_str());
}

void LBSVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    if (args.sender == nullptr || args.sender != m_pInformation_Button)
        return;
    if (LBSUIImp* page = LBSUIImp::Find(false))
        page->SelectRow(m_iIndex);
}

// ---- LBSUIImp ----

NPGUIWindow* LBSUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_LBS, &LBSUIImp::Create);
}

NPOwned<NPGUIWindow> LBSUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new LBSUIImp());
}

LBSUIImp* LBSUIImp::Find(bool create)
{
    return PanelCenter::self != nullptr ? dynamic_cast<LBSUIImp*>(PanelCenter::self->GetPanel(PT_LBS, create))
                                        : nullptr;
}

LBSUIImp::LBSUIImp() = default;

// The withdrawal's reply slots are bound to the page: a reply after it went
// must not reach it.
LBSUIImp::~LBSUIImp()
{
    if (m_uClearRequest != 0)
        if (GameSocketService* service = GameSocketService::GetExisting())
            service->RemoveRequest(m_uClearRequest);
    m_uClearRequest = 0;
    MessageBoxUI::CloseBoxesIn(this);
    m_pComponent = nullptr;
}

void LBSUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    LBSUIDesign::OnLoadChildren(args);
    for (NPGUIListBoxCol* list : {m_pRankBox1_ListBoxCol, m_pRankBox2_ListBoxCol})
        if (list != nullptr) {
            list->DelItemAll();
            list->SetItemFactory(&LBSVisual::CreateItem);
        }
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    m_Cat.Init(RecChildByName("Cat_Panel"));
}

void LBSUIImp::ShowTabLook(int mode)
{
    const bool quick = mode == 1;
    PageSteps::ShowAtOnce(m_pQuick1_Picture, quick);
    PageSteps::ShowAtOnce(m_pQuick1_Label, quick);
    PageSteps::ShowAtOnce(m_pendless2_Picture, quick);
    PageSteps::ShowAtOnce(m_pendless2_Label, quick);
    PageSteps::ShowAtOnce(m_pQuick2_Picture, !quick);
    PageSteps::ShowAtOnce(m_pQuick2_Label, !quick);
    PageSteps::ShowAtOnce(m_pendless1_Picture, !quick);
    PageSteps::ShowAtOnce(m_pendless1_Label, !quick);
}

void LBSUIImp::InitUI(int mode)
{
    if (PanelCenter::self != nullptr)
        if (NPGUIWindow* menu = PanelCenter::self->GetPanel(PT_SPLASH, true))
            menu->Hide(true);
    // Cleared before the tab page is hidden and shown below, so a show event from it stops at the
    // m_bReady test in OnEventShow and draws no rows yet. m_bRefreshPending goes too, so rows wait
    // for the next RefreshUI.
    m_bReady = false;
    m_bRefreshPending = false;
    m_iMode = mode;
    if (mode == 1 || mode == 2) {
        ShowTabLook(mode);
        if (NPGUITabPage* tab = mode == 1 ? m_pRankTabPage1 : m_pRankTabPage2) {
            tab->Hide(true);
            tab->Show(true);
        }
    } else {
        Debug::Assert(false, "LBSUIImp::InitUI mode invalid");
    }
    PageSteps::ShowAtOnce(m_pfewpeople_Panel, false);
    for (NPGUIListBoxCol* list : {m_pRankBox1_ListBoxCol, m_pRankBox2_ListBoxCol})
        if (list != nullptr)
            list->DelItemAll();
    NearbyEnable(m_pback_Button, false);
    NearbyEnable(m_pmore_Button, false);
    PageSteps::ShowAtOnce(m_pMore_Panel, false);
    RefreshPaper();
    if (GameData::self != nullptr)
        GameData::self->SetPaperInMainMenuShow(false);
    if (m_pNPanel != nullptr && NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(m_pNPanel, NPGUIMsg::kShowAnim));
    m_uNextStep = STEP_NONE;
    m_iSelectedRow = -1;
}

void LBSUIImp::ShowLoading(bool loading, bool failed)
{
    // The state is stored before any early return, because OnEventAnimStop and Update call again
    // with these two values once the page is ready or the hold is over.
    m_bLoading = loading;
    m_bLoadFailed = failed;
    if (!m_bReady) {
        PageSteps::ShowAtOnce(m_pLoading_Panel, false);
        if (m_pmore_Button != nullptr)
            m_pmore_Button->m_bAcceptHits = !loading;
        return;
    }
    if (loading) {
        // Keeps the panel up for LOADING_HOLD even when the reply is quick, so it does not just
        // flash. If the hold were 1.0 and the reply came after 0.3, the panel would go 0.7 later,
        // in Update.
        m_fLoadingHold = LOADING_HOLD;
        PageSteps::ShowAtOnce(m_pLoading_Panel, true);
        PageSteps::ShowAtOnce(m_ploading_Label, false);
        if (m_pmore_Button != nullptr)
            m_pmore_Button->m_bAcceptHits = false;
        return;
    }
    if (m_fLoadingHold > 0.0f)
        return; // the hold's end applies it
    if (failed) {
        // After a failure the panel stays up with its label, which also keeps RefreshUI from
        // drawing the list.
        PageSteps::ShowAtOnce(m_pLoading_Panel, true);
        PageSteps::ShowAtOnce(m_ploading_Label, true);
        return;
    }
    PageSteps::ShowAtOnce(m_pLoading_Panel, false);
    if (m_pmore_Button != nullptr)
        m_pmore_Button->m_bAcceptHits = true;
}

void LBSUIImp::Update(float dt)
{
    LBSUIDesign::Update(dt);
    if (m_fLoadingHold > 0.0f) {
        m_fLoadingHold -= dt;
        if (m_fLoadingHold <= kNearbyHoldEpsilon) {
            // Zeroed before ShowLoading, which would otherwise return early because of the hold.
            // While a load is still running nothing more is done here; its end then finds no hold
            // and takes effect at once.
            m_fLoadingHold = 0.0f;
            if (!m_bLoading) {
                ShowLoading(false, m_bLoadFailed);
                if (m_bRefreshPending)
                    RefreshUI();
            }
        }
    }
    // The change flag is shared with the papers page, and RefreshPaper clears it. Testing
    // m_bVisible leaves the flag for that page while this one is hidden.
    if (m_bVisible && GameData::self != nullptr && GameData::self->IsPaperInfoChanged())
        RefreshPaper();
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
}

void LBSUIImp::RefreshUI()
{
    // The flag stays set after the list is drawn. ShowList reads it as a sign that there is data
    // to show, so later tab changes fill their lists as well.
    m_bRefreshPending = true;
    if (m_bReady && (m_pLoading_Panel == nullptr || !m_pLoading_Panel->m_bVisible))
        ShowList(m_iMode);
}

NPGUIListBoxCol* LBSUIImp::ShownList() const
{
    return m_iMode == 2 ? m_pRankBox2_ListBoxCol : m_pRankBox1_ListBoxCol;
}

void LBSUIImp::ShowList(int mode)
{
    ShowTabLook(mode);
    m_iMode = mode;
    NPGUIListBoxCol* list = ShownList();
    if (list != nullptr)
        list->DelItemAll();
    // Until RefreshUI has been called after InitUI, the list stays empty and the few-people panel
    // is kept hidden, as a count of 0 would not yet mean that nobody is near.
    if (!m_bRefreshPending) {
        PageSteps::ShowAtOnce(m_pfewpeople_Panel, false);
        return;
    }
    const int n = LBSFriendListData::self != nullptr ? LBSFriendListData::self->GetCountByMode(mode) : 0;
    if (list != nullptr && n > 0)
        list->AddItem(0, uint32_t(n));
    PageSteps::ShowAtOnce(m_pfewpeople_Panel, n < FEW_PLAYERS);
    SetSelfVScroll(list, LBSFriendListData::self != nullptr ? LBSFriendListData::self->GetSelfIndexByMode(mode) : 0);
}

// Gives the scroll value that leaves one row above the player's own; rows 0 and 1 need no
// scrolling. With height 80, gap 4, top padding 10 and index 5 it is 84 * 4 + 10 = 346. The value
// is capped at the scroll range, to which a shown tail item adds its height, so a range of 300
// would give 300.
long LBSUIImp::SelfScroll(NPGUIListBoxCol* list, int selfIndex)
{
    if (list == nullptr || selfIndex < 2)
        return 0;
    const NPGUIListBoxAdvItem* item = list->GetItemTemplate();
    const int height = item != nullptr ? NearbyItemHeight(item) : 0;
    long value = long(height + list->m_iVertGrap) * (selfIndex - 1) + list->m_ClientPD.top;
    long range = list->GetVScrollMax();
    if (list->m_bTailShow && list->GetTailItem() != nullptr)
        range += long(NearbyItemHeight(list->GetTailItem()));
    return value > range ? range : value;
}

void LBSUIImp::SetSelfVScroll(NPGUIListBoxCol* list, int selfIndex)
{
    if (list == nullptr)
        return;
    // SelfScroll reads the scroll maximum, so the range has to be brought up to date after rows
    // were added.
    list->UpdateScrollRange();
    const long value = SelfScroll(list, selfIndex);
    // Stops a running glide first: the value below is where the list rests.
    list->SetVScrollValueAnim(int32_t(value), 0, int32_t(value), int32_t(value));
    list->SetVScrollValue(value);
}

void LBSUIImp::OnEventShow(NPGUIEventArgs& args)
{
    LBSUIDesign::OnEventShow(args);
    if (!m_bReady || args.sender == nullptr)
        return;
    if (args.sender == m_pRankTabPage1)
        ShowList(1);
    else if (args.sender == m_pRankTabPage2)
        ShowList(2);
}

void LBSUIImp::OnEventVScrollChanged(NPGUIEventArgs& args)
{
    LBSUIDesign::OnEventVScrollChanged(args);
}

void LBSUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    LBSUIDesign::OnEventListBoxItemShow(args);
    auto* row = dynamic_cast<LBSVisual*>(args.other);
    // A row already at this index is not refilled. The mode must be set before Flush, which uses
    // it to find the entry and the own scores.
    if (row == nullptr || row->m_iIndex == int(args.param1))
        return;
    row->m_iIndex = int(args.param1);
    row->m_iMode = m_iMode;
    row->Flush();
}

void LBSUIImp::RefreshPaper()
{
    if (GameData::self == nullptr)
        return;
    // Clears the flag first, so Update does not come back here each frame. The labels show the
    // number of unread papers, not of all papers, and are hidden at 0.
    GameData::self->SetPaperInfoUnchanged();
    const int n = GameData::self->GetNotReadPaperIDCount();
    for (NPGUILabel* label : {m_ppaper_Label, m_ppaper1_Label}) {
        PageSteps::ShowAtOnce(label, n > 0);
        if (n > 0)
            PageSteps::SetText(label, std::to_string(n));
    }
}

void LBSUIImp::PlayerIconCall(const char* id, int result)
{
    (void)result;
    if (id == nullptr)
        return;
    if (LBSUIImp* page = Find(false))
        page->PlayerIconShow(id);
}

void LBSUIImp::PlayerIconShow(const std::string& id)
{
    NPGUIListBoxCol* list = ShownList();
    if (list == nullptr)
        return;
    for (NPGUIListBoxAdvItem* item : list->GetItemPool())
        if (auto* row = dynamic_cast<LBSVisual*>(item))
            row->ShowPlayerIcon(id);
}

void LBSUIImp::SetButtonEnable(bool enable)
{
    for (NPGUIButton* b : {m_pClose_Button, m_pClear_Button, m_pPaper_Button, m_pback_Button, m_pmore_Button})
        NearbyEnable(b, enable);
}

void LBSUIImp::Back(uint8_t step)
{
    // The step is read by ProcessNextState when the hide animation stops. Disabling the buttons
    // keeps another press from replacing it in the meantime.
    m_uNextStep = step;
    SetButtonEnable(false);
    if (m_pNPanel != nullptr)
        m_pNPanel->SetHideAnimPlay();
    m_Cat.SetShow(false);
}

void LBSUIImp::BacktoSplash()
{
    Back(STEP_MAIN_MENU);
}

void LBSUIImp::SelectRow(int index)
{
    // -1 means no row is chosen. The first choice wins: tapping row 4 and then row 7 before the
    // panel has gone opens row 4. InitUI and SetShow set it back.
    if (m_iSelectedRow != -1)
        return;
    m_iSelectedRow = index;
    Back(STEP_INFORMATION);
}

void LBSUIImp::SetShow()
{
    SetButtonEnable(true);
    m_uNextStep = STEP_NONE;
    m_iSelectedRow = -1;
    if (m_pNPanel != nullptr) {
        // Alpha returns to 1 before the show animation plays, and the layout is redone only when
        // it had changed. The animation's end runs OnEventAnimStop, which applies the loading
        // state and draws the list again.
        if (m_pNPanel->m_fAlpha != 1.0f) {
            m_pNPanel->m_fAlpha = 1.0f;
            m_pNPanel->PerformLayout();
        }
        m_pNPanel->SetShowAnimPlay();
    }
}

void LBSUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    LBSUIDesign::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pback_Button) {
        Back(STEP_MAIN_MENU);
    } else if (sender == m_pmore_Button) {
        PageSteps::ShowAtOnce(m_pMore_Panel, true);
    } else if (sender == m_pClose_Button) {
        PageSteps::ShowAtOnce(m_pMore_Panel, false);
    } else if (sender == m_pPaper_Button) {
        PageSteps::ShowAtOnce(m_pMore_Panel, false);
        Back(STEP_PAPERS);
        if (GameData::self != nullptr)
            GameData::self->RequestGetMailInfoList();
    } else if (sender == m_pClear_Button) {
        // The count restarts with a fresh press. A retry from the message box calls
        // RequestClearLBS directly, so its failures keep adding up.
        m_iClearRetries = 0;
        RequestClearLBS();
    } else if (sender == m_pFemale_Button || sender == m_pMale_Button || sender == m_pAll_Button) {
        const int gender = sender == m_pFemale_Button ? 0 : sender == m_pMale_Button ? 1 : 2;
        if (m_pComponent != nullptr)
            m_pComponent->RequestLBSAgainByGender(gender);
        PageSteps::ShowAtOnce(m_pLoading_Panel, true);
        PageSteps::ShowAtOnce(m_pMore_Panel, false);
    }
}

void LBSUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    m_Cat.OnEventAnimStop(args);
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    LBSUIDesign::OnEventAnimStop(args);
    if (args.sender == nullptr || args.sender != m_pNPanel)
        return;
    if (args.fireEvent == NPGUIEvent::Show) {
        NearbyEnable(m_pback_Button, true);
        NearbyEnable(m_pmore_Button, true);
        // The order matters: ShowLoading would hide the loading panel while m_bReady is false, and
        // RefreshUI looks at that panel to decide whether rows may be drawn.
        m_bReady = true;
        ShowLoading(m_bLoading, m_bLoadFailed);
        if (m_bRefreshPending)
            RefreshUI();
        m_Cat.SetShow(true);
    } else if (args.fireEvent == NPGUIEvent::Hide) {
        ProcessNextState();
    }
}

void LBSUIImp::ProcessNextState()
{
    switch (m_uNextStep) {
    case STEP_PAPERS: {
        // This page is hidden, not deleted, so LBSPaperUIImp::Back can show it again.
        Hide(true);
        auto* papers = PanelCenter::self != nullptr
                           ? dynamic_cast<LBSPaperUIImp*>(PanelCenter::self->GetPanel(PT_LBS_PAPER, true))
                           : nullptr;
        if (papers != nullptr) {
            papers->BringToFront();
            papers->Show(true);
            papers->InitUI(m_iMode);
        }
        break;
    }
    case STEP_INFORMATION: {
        LBSInformationUIImp* card = LBSInformationUIImp::Find(true);
        const LBSFriendListData::LBSScoreData* entry =
            LBSFriendListData::self != nullptr ? LBSFriendListData::self->GetDataByIndex(m_iSelectedRow, m_iMode)
                                               : nullptr;
        if (card != nullptr) {
            card->BringToFront();
            card->Show(true);
            card->InitUI(entry, m_iMode, nullptr, this, false);
        }
        break;
    }
    case STEP_MAIN_MENU:
        if (m_pComponent != nullptr)
            m_pComponent->Back(); // deletes this page: nothing may follow
        break;
    default:
        break;
    }
}

void LBSUIImp::ShowWaiting(bool show)
{
    if (PanelCenter::self == nullptr)
        return;
    NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, show);
    if (waiting == nullptr)
        return;
    if (show) {
        waiting->BringToFront();
        waiting->Show(false);
    } else {
        waiting->Hide(false);
    }
}

void LBSUIImp::RequestClearLBS()
{
    ShowWaiting(true);
    m_uClearRequest = SendStoreBytes(CMD_CLEAR_LOCATION, nullptr, 0, this, &LBSUIImp::ResponseClearLBSSuccess,
                                     &LBSUIImp::ResponseClearLBSFailure);
}

void LBSUIImp::ResponseClearLBSSuccess(const CSProto::ClearLocationRes& reply, unsigned int sequenceId)
{
    (void)sequenceId;
    m_uClearRequest = 0;
    ShowWaiting(false);
    if (reply.value == 0) {
        // Passing this as the second argument marks the success box: it reaches MsgBoxCallbackFunc
        // as a non-null context and leads to ClearAndQuit whatever the result code. RetryClear
        // passes null there.
        MessageBoxUI::ShowMessageBox(this, this, NearbyText(TEXT_CLEARED_TITLE), NearbyText(TEXT_CLEARED), this,
                                     &LBSUIImp::MsgBoxCallbackFunc, -1.0f, false, MessageBoxUI::FLAG_BUTTON1,
                                     nullptr, nullptr, false);
        return;
    }
    Debug::Trace("LBSUIImp::ResponseClearLBSSuccess fail %d\n", int(reply.value));
    RetryClear();
}

void LBSUIImp::ResponseClearLBSFailure(int code, unsigned int sequenceId)
{
    (void)code;
    (void)sequenceId;
    m_uClearRequest = 0;
    Debug::Trace("LBSUIImp::ResponseClearLBSFailure\n");
    ShowWaiting(false);
    RetryClear();
}

void LBSUIImp::RetryClear()
{
    // Counts failures since the button press. If MAX_CLEAR_PROMPTS were 3, failures 1 to 3 would
    // ask whether to try again and the fourth would end the attempt below.
    ++m_iClearRetries;
    if (m_iClearRetries <= MAX_CLEAR_PROMPTS) {
        const std::string confirm = NearbyText(TEXT_CONFIRM);
        const std::string cancel = NearbyText(TEXT_CANCEL);
        MessageBoxUI::ShowMessageBox(this, nullptr, NearbyText(TEXT_RETRY_TITLE), NearbyText(TEXT_RETRY), this,
                                     &LBSUIImp::MsgBoxCallbackFunc, -1.0f, false,
                                     MessageBoxUI::FLAG_BUTTON1 | MessageBoxUI::FLAG_BUTTON2, confirm.c_str(),
                                     cancel.c_str(), false);
        return;
    }
    // The server still lists the player: the withdrawal is done here, the
    // player is told so, and the request goes out again on the next login.
    ResendClearAfterNextLogin();
    // The box belongs to the main menu, not to this page, because ClearAndQuit leads to the page's
    // deletion and its destructor closes the boxes opened in it.
    if (PanelCenter::self != nullptr)
        if (NPGUIWindow* menu = PanelCenter::self->GetPanel(PT_SPLASH, false))
            MessageBoxUI::ShowMessageBox(menu, nullptr, NearbyText(TEXT_RETRY_TITLE),
                                         GetTranslation(std::string(TEXT_CLEAR_LATER)), nullptr, nullptr, -1.0f,
                                         false, MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
    ClearAndQuit();
}

void LBSUIImp::ResendClearAfterNextLogin()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    // The lambda captures nothing, as the page may be gone by the time it runs, and it looks the
    // service up again. No reply slots are passed, so nobody waits for the answer.
    service->RunAfterNextLogin(kNearbyResendKey, [] {
        if (GameSocketService* s = GameSocketService::GetExisting())
            s->SendCrsMsg(CMD_CLEAR_LOCATION, nullptr, 0, nullptr, nullptr);
    });
}

void LBSUIImp::ClearAndQuit()
{
    m_iClearRetries = 0;
    if (GameSave::self != nullptr) {
        // The local location setting is set to 0 and saved before leaving, so the choice does not
        // depend on the page living on.
        GameSave::self->SetInt(LOCATION_KEY, 0);
        GameSave::self->SaveFile(false);
    }
    PageSteps::ShowAtOnce(m_pMore_Panel, false);
    Back(STEP_MAIN_MENU);
}

void LBSUIImp::MsgBoxCallbackFunc(void* target, int code, void* context)
{
    auto* page = static_cast<LBSUIImp*>(target);
    // The target is compared with the page now loaded before it is used, so a call meant for a
    // page that has gone does nothing.
    if (page == nullptr || Find(false) != page)
        return;
    // Cancelling the retry box matches neither branch: the page stays open and no request is sent.
    if (context != nullptr)
        page->ClearAndQuit();
    else if (code == MessageBoxUI::RESULT_CONFIRM)
        page->RequestClearLBS();
}

} // namespace Lumora
