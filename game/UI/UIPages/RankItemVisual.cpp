/*
 * Draws one ranking row into a list item and turns clicks on it into page events, message boxes or
 * heart requests. InitVisual first hides what an earlier row may have left, since an item can be
 * given another row, and then shows the parts its row type needs. Message boxes answer through
 * static callbacks: the friend's id waits in the shared s_pCurFriendId, and the callback uses it
 * to find the item showing that friend at that time. The heart requests themselves belong to
 * RankItem, whose replies come back as changed row data.
 */
#include "RankItemVisual.h"

#include <cmath>
#include <vector>

#include "CommonDefine.h"
#include "ConfigCenter.h"
#include "DesignBind.h"
#include "Event.h"
#include "EventDefs.h"
#include "FriendListData.h"
#include "GameEvents.h"
#include "GUIManager.h"
#include "GameHelper.h"
#include "KestrelPlatformUtil.h"
#include "LogReporter.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPStringUtil.h"
#include "NPVector2.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "RankItem.h"
#include "ShareConfig.h"
#include "ShareGate.h"
#include "SplashUIImp.h"
#include "StringHelper.h"
#include "TextFit.h"
#include "TextFormat.h"
#include "TutorialManager.h"
#include "UserImageMgr.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(RankItemVisual, NPGUIListBoxAdvItem)

std::string RankItemVisual::s_pCurFriendId = PLAYERID_NONE;

namespace {

// Longest text a row label takes from a format.
constexpr size_t kRankItemTextBytes = 256;
// Also the number of new-medal places on each later page, so both medal pictures need this many
// frames.
constexpr int kRankItemMedalRanks = 3; // ranks 1 to 3 of every page get a medal
constexpr int kRankItemPlatformMivo = 2;
constexpr int kRankItemNameDots = 3;

// With create false a closed page stays closed, which is what the message box callbacks need.
// Opening a box or inviting passes true. Null when there is no panel centre or the panel is of
// another type.
SplashUIImp* RankItemSplashPage(bool create)
{
    if (PanelCenter::self == nullptr)
        return nullptr;
    return dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(PT_SPLASH, create));
}

void RankItemShow(NPGUIControl* control, bool visible)
{
    if (control == nullptr)
        return;
    if (visible)
        control->Show(true);
    else
        control->Hide(true);
}

void RankItemText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr && label->GetTextA() != text)
        label->SetTextA(text);
}

// The name cut with dots to the label's width, so that it never runs into
// the score beside it.
void RankItemName(NPGUILabel* label, const std::string& name)
{
    SetTextCutToLabel(label, name, kRankItemNameDots);
}

// The index is unsigned, so a negative frame would turn into a huge one; callers subtract 1 only
// from places they have checked to be at least 1.
void RankItemFrame(NPGUIPictureCondition* picture, int frame)
{
    if (picture != nullptr)
        picture->SetIndex(static_cast<unsigned long>(frame));
}

} // namespace

NPOwned<NPGUIListBoxAdvItem> RankItemVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new RankItemVisual());
}

// Looks the controls up by name, so each string has to match the layout. The base call comes first
// because the children must exist before they can be found. The rest of the class still checks the
// pointers for null.
void RankItemVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    m_pWaiting_Picture = BindControl<NPGUIControl>(this, "Waiting_Picture");
    m_pInformation_Button = BindControl<NPGUIButton>(this, "Information_Button");
    m_pInvite_Button = BindControl<NPGUIButton>(this, "Invite_Button");
    m_pHeart_Panel = BindControl<NPGUIControl>(this, "Heart_Panel");
    m_pLoading_Picture = BindControl<NPGUIControl>(this, "Loading_Picture");
    m_pHeartrefuse_Picture = BindControl<NPGUIControl>(this, "Heartrefuse_Picture");
    m_pHearttime_Label = BindControl<NPGUILabel>(this, "Hearttime_Label");
    m_pHearton_Button = BindControl<NPGUIButton>(this, "Hearton_Button");
    m_pHeartoff_Button = BindControl<NPGUIButton>(this, "Heartoff_Button");
    m_pHeartsending_Button = BindControl<NPGUIButton>(this, "Heartsending_Button");
    m_pHeartsendover_Button = BindControl<NPGUIButton>(this, "Heartsendover_Button");
    m_pRank_Panel = BindControl<NPGUIControl>(this, "Rank_Panel");
    m_pRank_Label = BindControl<NPGUILabel>(this, "Rank_Label");
    m_pIn_Friend_Panel = BindControl<NPGUIControl>(this, "In_Friend_Panel");
    m_pScore_Friend_Label = BindControl<NPGUILabel>(this, "Score_Friend_Label");
    m_pIcon_Friend_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Icon_Friend_RemotePicture");
    m_pName_Friend_Label = BindControl<NPGUILabel>(this, "Name_Friend_Label");
    m_pLv_Friend_Label = BindControl<NPGUILabel>(this, "Lv_Friend_Label");
    m_pComboCap_Friend_Label = BindControl<NPGUILabel>(this, "ComboCap_Friend_Label");
    m_pComboN_Friend_Label = BindControl<NPGUILabel>(this, "ComboN_Friend_Label");
    m_pCoin_Friend_Picture = BindControl<NPGUIControl>(this, "Coin_Friend_Picture");
    m_pScore_Friend_Endless_Label = BindControl<NPGUILabel>(this, "Score_Friend_Endless_Label");
    m_pNone_Friend_Label = BindControl<NPGUILabel>(this, "None_Friend_Label");
    m_pLastWeek_Friend_Label = BindControl<NPGUILabel>(this, "LastWeek_Friend_Label");
    m_pIn_Self_Panel = BindControl<NPGUIControl>(this, "In_Self_Panel");
    m_pScore_Self_Label = BindControl<NPGUILabel>(this, "Score_Self_Label");
    m_pIcon_Self_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Icon_Self_RemotePicture");
    m_pName_Self_Label = BindControl<NPGUILabel>(this, "Name_Self_Label");
    m_pLv_Self_Label = BindControl<NPGUILabel>(this, "Lv_Self_Label");
    m_pComboCap_Self_Label = BindControl<NPGUILabel>(this, "ComboCap_Self_Label");
    m_pComboN_Self_Label = BindControl<NPGUILabel>(this, "ComboN_Self_Label");
    m_pCoin_Self_Picture = BindControl<NPGUIControl>(this, "Coin_Self_Picture");
    m_pScore_Self_Endless_Label = BindControl<NPGUILabel>(this, "Score_Self_Endless_Label");
    m_pNone_Self_Label = BindControl<NPGUILabel>(this, "None_Self_Label");
    m_pLastWeek_Self_Label = BindControl<NPGUILabel>(this, "LastWeek_Self_Label");
    m_pArrow_Panel = BindControl<NPGUIControl>(this, "Arrow_Panel");
    m_pUp_Button = BindControl<NPGUIButton>(this, "Up_Button");
    m_pDown_Button = BindControl<NPGUIButton>(this, "Down_Button");
    m_pPage_Label = BindControl<NPGUILabel>(this, "Page_Label");
    m_pInviteF_Panel = BindControl<NPGUIControl>(this, "InviteF_Panel");
    m_pMedal_PictureCondition = BindControl<NPGUIPictureCondition>(this, "Medal_PictureCondition");
    m_pNewMedal_PictureCondition = BindControl<NPGUIPictureCondition>(this, "NewMedal_PictureCondition");
    m_pBG_PictureCondition = BindControl<NPGUIPictureCondition>(this, "BG_PictureCondition");
}

// Splits the remaining time into hours, minutes and seconds. Hours are not wrapped into days, and
// zero or negative time gives all zeros.
std::string RankItemVisual::HeartTimeText(float seconds)
{
    // Rounded up, so the text reaches zero only when the wait is over: 0.2 shows as 1 second, and
    // 3725.3 becomes 3726, shown as 1, 2 and 6.
    const long long t = seconds > 0.0f ? static_cast<long long>(std::ceil(double(seconds))) : 0;
    return FormatText(GetTranslation(TEXT_HEART_TIME), {static_cast<int>(t / 3600), static_cast<int>((t / 60) % 60), static_cast<int>(t % 60)}, kRankItemTextBytes);
}

// Binds the item to a row and redraws it from nothing. Null is allowed and leaves a blank item, as
// does a row without data.
void RankItemVisual::InitVisual(RankItem* item)
{
    // Set before any drawing, because DrawPlayerRow reads it and RankItem::BoundVisual compares it
    // to decide whether this item shows the row.
    m_pRankItem = item;
    // Everything a row type may have shown is hidden, whatever the item showed before. A new
    // control that only some rows show has to be added here or be set both ways by each row that
    // uses it.
    for (NPGUIControl* control :
         {m_pWaiting_Picture, static_cast<NPGUIControl*>(m_pInformation_Button), static_cast<NPGUIControl*>(m_pInvite_Button),
          m_pHeart_Panel, m_pRank_Panel, m_pIn_Friend_Panel, m_pIn_Self_Panel, m_pArrow_Panel, m_pInviteF_Panel,
          static_cast<NPGUIControl*>(m_pMedal_PictureCondition), static_cast<NPGUIControl*>(m_pNewMedal_PictureCondition),
          static_cast<NPGUIControl*>(m_pBG_PictureCondition), m_pLoading_Picture, m_pHeartrefuse_Picture,
          static_cast<NPGUIControl*>(m_pHearttime_Label), static_cast<NPGUIControl*>(m_pHearton_Button),
          static_cast<NPGUIControl*>(m_pHeartoff_Button), static_cast<NPGUIControl*>(m_pHeartsending_Button),
          static_cast<NPGUIControl*>(m_pHeartsendover_Button)})
        RankItemShow(control, false);
    // This button only marks a heart already sent, beside its waiting time, so it takes no clicks.
    if (m_pHeartsendover_Button != nullptr)
        m_pHeartsendover_Button->SetEnable(false);
    // An invite row may have disabled the whole item; without this, the next row drawn in it would
    // stay dead.
    SetEnable(true);

    const SplashUI::RankData* row = item != nullptr ? item->m_pRankData : nullptr;
    if (row == nullptr)
        return;
    switch (row->type) {
    case SplashUI::ROW_LOADING:
    case SplashUI::ROW_WAITING: RankItemShow(m_pWaiting_Picture, true); break;
    case SplashUI::ROW_NEXT_PAGE:
    case SplashUI::ROW_PREV_PAGE: {
        // Both page rows share the arrow panel. The two arrows are set explicitly each time, since
        // the loop above hides their panel but not the buttons themselves.
        const bool next = row->type == SplashUI::ROW_NEXT_PAGE;
        RankItemShow(m_pArrow_Panel, true);
        RankItemShow(m_pDown_Button, next);
        RankItemShow(m_pUp_Button, !next);
        RankItemShow(m_pPage_Label, true);
        RankItemText(m_pPage_Label, GetTranslation(next ? TEXT_NEXT_PAGE : TEXT_PREV_PAGE));
        break;
    }
    case SplashUI::ROW_INVITE:
        RankItemShow(m_pInvite_Button, true);
        RankItemShow(m_pInviteF_Panel, true);
        RankItemShow(m_pBG_PictureCondition, true);
        RankItemFrame(m_pBG_PictureCondition, BG_INVITE);
        // The row stays visible but takes no click until the invite data is valid and the share
        // buttons are available.
        SetEnable(PlayerData::self != nullptr && PlayerData::self->IsInviteInfoValid() &&
                  !ShareGate::ButtonsUnavailable());
        break;
    case SplashUI::ROW_FRIEND:
    case SplashUI::ROW_SELF: DrawPlayerRow(row->type == SplashUI::ROW_SELF); break;
    default: break; // an empty row
    }
}

// Draws a friend's row or the player's own, which use parallel sets of controls. It does not check
// m_pRankItem or its data; InitVisual calls it only after doing so.
void RankItemVisual::DrawPlayerRow(bool self)
{
    const SplashUI::RankData& row = *m_pRankItem->m_pRankData;
    RankItemShow(m_pInformation_Button, true);
    RankItemShow(m_pRank_Panel, true);
    RankItemShow(m_pBG_PictureCondition, true);
    // The player's own row always has the heart panel, for the on/off switch. A friend's row gets
    // it further down, once it is known not to be an NPC.
    if (self) {
        RankItemShow(m_pIn_Self_Panel, true);
        RankItemShow(m_pHeart_Panel, true);
    } else
        RankItemShow(m_pIn_Friend_Panel, true);
    RankItemFrame(m_pBG_PictureCondition, self ? BG_SELF : BG_FRIEND);
    if (m_pBG_PictureCondition != nullptr)
        m_pBG_PictureCondition->SetEnable(true);

    // Rank: medals for the first three; the first three of every later page
    // get the new-medal mark. A row without a score this week holds no
    // place: neither medal nor number (its "no score" line says why).
    if (row.score == 0) {
        RankItemShow(m_pRank_Label, false);
        RankItemShow(m_pMedal_PictureCondition, false);
        RankItemShow(m_pNewMedal_PictureCondition, false);
    } else if (row.rank >= 1 && row.rank <= kRankItemMedalRanks) {
        RankItemShow(m_pRank_Label, false);
        RankItemShow(m_pMedal_PictureCondition, true);
        // Frames count from 0, so rank 1 uses frame 0 and rank 3 uses frame 2.
        RankItemFrame(m_pMedal_PictureCondition, row.rank - 1);
        RankItemShow(m_pNewMedal_PictureCondition, false);
    } else {
        RankItemShow(m_pRank_Label, true);
        RankItemText(m_pRank_Label, std::to_string(row.rank));
        RankItemShow(m_pMedal_PictureCondition, false);
        // The remainder is the place within the page. If a page held 10 friends, rank 12 would
        // give 2 and new-medal frame 1, while rank 10 would give 0 and no mark.
        const int onPage = row.rank % SplashUI::FRIENDS_PER_PAGE;
        const bool newMedal = row.rank > 0 && onPage >= 1 && onPage <= kRankItemMedalRanks;
        RankItemShow(m_pNewMedal_PictureCondition, newMedal);
        if (newMedal)
            RankItemFrame(m_pNewMedal_PictureCondition, onPage - 1);
    }

    NPGUILabel* score = self ? m_pScore_Self_Label : m_pScore_Friend_Label;
    NPGUILabel* none = self ? m_pNone_Self_Label : m_pNone_Friend_Label;
    NPGUILabel* lastWeek = self ? m_pLastWeek_Self_Label : m_pLastWeek_Friend_Label;
    // One of three lines takes the score's place: this week's score, else last week's, else the
    // "no score" text. Each branch sets all three, as none of them is in InitVisual's hide loop.
    if (row.score != 0) {
        RankItemShow(score, true);
        RankItemText(score, NumberFormat(row.score));
        RankItemShow(none, false);
        RankItemShow(lastWeek, false);
    } else {
        RankItemShow(score, false);
        if (row.lastWeekScore != 0) {
            RankItemShow(lastWeek, true);
            RankItemText(lastWeek, FormatText(GetTranslation(TEXT_LAST_WEEK), {NumberFormat(row.lastWeekScore)}, kRankItemTextBytes));
            RankItemShow(none, false);
        } else {
            RankItemShow(none, true);
            RankItemText(none, GetTranslation(TEXT_NO_SCORE));
            RankItemShow(lastWeek, false);
        }
    }
    // The coin and endless score controls have no use in this drawing, whichever mode the row
    // comes from.
    RankItemShow(self ? m_pCoin_Self_Picture : m_pCoin_Friend_Picture, false);
    RankItemShow(self ? m_pScore_Self_Endless_Label : m_pScore_Friend_Endless_Label, false);

    NPGUIRemotePicture* icon = self ? m_pIcon_Self_RemotePicture : m_pIcon_Friend_RemotePicture;
    if (icon != nullptr) {
        // Dropped before the new picture is requested, so that a reused item does not show the
        // previous player's face while it waits. The picture returns through PlayerIconCall with
        // the player's id.
        icon->DeleteTexture();
        if (UserImageMgr::self != nullptr && !row.playerId.empty())
            UserImageMgr::self->SetContent(&SplashUIImp::PlayerIconCall, row.playerId, GetUrl(row.iconUrl, false, false));
    }

    RankItemName(self ? m_pName_Self_Label : m_pName_Friend_Label, row.name);
    RankItemText(self ? m_pLv_Self_Label : m_pLv_Friend_Label, FormatText(GetTranslation(TEXT_LEVEL), {static_cast<int>(row.level)}, kRankItemTextBytes));
    // The week's combo goes with the week's score: a row without one shows
    // its "no score" or last week's line across that place instead.
    NPGUILabel* combo = self ? m_pComboN_Self_Label : m_pComboN_Friend_Label;
    // Caption and number are shown or hidden together, so that neither is left standing alone.
    RankItemShow(self ? m_pComboCap_Self_Label : m_pComboCap_Friend_Label, row.score != 0);
    RankItemShow(combo, row.score != 0);
    RankItemText(combo, std::to_string(row.combo));

    if (self) {
        // For the player's own row canSendHeart means that the player accepts hearts, and the
        // visible button shows the present state, not the one a click leads to.
        RankItemShow(row.canSendHeart ? m_pHearton_Button : m_pHeartoff_Button, true);
        return;
    }
    // An NPC takes no hearts, so its panel stays hidden as InitVisual left it.
    if (row.isNpc)
        return;
    RankItemShow(m_pHeart_Panel, true);
    // The order matters: a refusal hides any waiting time, and the send button appears only when
    // the friend accepts hearts and no time is left.
    if (!row.canSendHeart)
        RankItemShow(m_pHeartrefuse_Picture, true);
    else if (row.heartTime > 0.0f)
        m_pRankItem->ShowHeartTime();
    else
        RankItemShow(m_pHeartsending_Button, true);
}

// Sorts a click by the control that sent it. Paging and information go out as page events, while
// hearts and invitations are handled here.
void RankItemVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    // Checked before the comparisons, because a null sender would equal any button that was not
    // found in the layout.
    if (sender == nullptr || m_pRankItem == nullptr || m_pRankItem->m_pRankData == nullptr)
        return;
    SplashUI::RankData* row = m_pRankItem->m_pRankData;
    auto post = [](int type, void* data) {
        if (Vezaz::GUIManager::self == nullptr)
            return;
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, type, data);
        Vezaz::GUIManager::self->OnEvent(&event);
    };
    // This event carries a pointer to the id string, while the paging events carry the whole row;
    // a listener has to cast by event type.
    if (sender == m_pInformation_Button)
        post(Lumora::EVENT_OPEN_INFORMATION, &row->playerId);
    else if (sender == m_pUp_Button)
        post(Lumora::EVENT_PREV_PAGE, row);
    else if (sender == m_pDown_Button)
        post(Lumora::EVENT_NEXT_PAGE, row);
    else if (sender == m_pInvite_Button) {
        Invitation(RankItemSplashPage(true));
        // Asked again after the invitation, which may have used up what was allowed, so that the
        // row goes dead at once instead of at the next redraw.
        if (ShareGate::ButtonsUnavailable())
            SetEnable(false);
    } else if (sender == m_pHearton_Button) {
        // Only switching the own hearts off asks first. The id is kept for MessageBoxCall, since
        // this item may show another row by the time the player answers.
        s_pCurFriendId = row->playerId;
        MessageBoxUI::ShowMessageBoxSendHeartAvilableConfirm(RankItemSplashPage(true), sender, false, nullptr,
                                                             &RankItemVisual::MessageBoxCall);
    } else if (sender == m_pHeartoff_Button || sender == m_pHeartsending_Button)
        AcceptButton(sender);
}

// Carries out a heart click, either directly or after the box was confirmed. The buttons change at
// once, ahead of the server's answer.
void RankItemVisual::AcceptButton(NPGUIControl* control)
{
    if (control == nullptr || m_pRankItem == nullptr)
        return;
    if (control == m_pHearton_Button) {
        RankItemShow(m_pHearton_Button, false);
        RankItemShow(m_pHeartoff_Button, true);
        // The same call serves both directions, as RequestSelfHeart flips the stored value; the
        // buttons shown here must therefore match that value beforehand.
        m_pRankItem->RequestSelfHeart();
    } else if (control == m_pHeartoff_Button) {
        RankItemShow(m_pHearton_Button, true);
        RankItemShow(m_pHeartoff_Button, false);
        m_pRankItem->RequestSelfHeart();
    } else if (control == m_pHeartsending_Button) {
        RankItemShow(m_pHeartsending_Button, false);
        // The loading picture takes the send button's place, which also prevents a second click
        // while the heart is under way. It stays until the row is drawn again.
        RankItemShow(m_pLoading_Picture, true);
        TrySendHeartMessage();
        if (TutorialManager::self != nullptr) {
            const NPRect rect = control->GetRenderRealRTAbs();
            // The point handed over is the middle of the button's left edge: left 100, top 200 and
            // bottom 260 give 100 and 230.
            TutorialManager::self->TutorialInSplashSendCarrotProc(
                NPVector2(float(rect.left), float(rect.top + rect.bottom) * 0.5f));
        }
    }
}

// Sends the heart at once, or first asks whether to share it. In the second case nothing is sent
// until ShareMessageBoxCall gets the answer.
void RankItemVisual::TrySendHeartMessage()
{
    if (m_pRankItem == nullptr || m_pRankItem->m_pRankData == nullptr)
        return;
    const std::string& id = m_pRankItem->m_pRankData->playerId;
    int action = 0;
    FriendListData* friends = FriendListData::self;
    // The question appears only if sharing is available and GetShareAction returns false for this
    // friend. The action value it fills in is not used here.
    if (friends != nullptr && friends->ShareAvailable() && !friends->GetShareAction(id, action)) {
        s_pCurFriendId = id;
        const bool mivo = KestrelPlatformUtil::GetIns() != nullptr &&
                          KestrelPlatformUtil::GetIns()->GetPlatform() == kRankItemPlatformMivo;
        // The flag picks the box's variant: 1 on the platform numbered 2, otherwise 0, also when
        // no platform object exists.
        MessageBoxUI::ShowMessageBoxSendHeartTipConfirm(RankItemSplashPage(true), mivo ? 1 : 0, nullptr,
                                                        &RankItemVisual::ShareMessageBoxCall);
        return;
    }
    m_pRankItem->RequestSendHeart(RankItem::SEND_PLAIN);
}

// Finds the row again by the kept id, because the page may have closed or the list moved on while
// the box was open. If the friend is no longer shown, no heart is sent.
void RankItemVisual::ShareMessageBoxCall(void*, int button, void*)
{
    SplashUIImp* page = RankItemSplashPage(false);
    RankItemVisual* visual = page != nullptr ? page->FindRankItemVisualByPlayerId(s_pCurFriendId) : nullptr;
    // Cleared only after the lookup that needs it and before any return, so a later box cannot
    // pick up this friend by mistake.
    s_pCurFriendId = PLAYERID_NONE;
    if (visual == nullptr || visual->m_pRankItem == nullptr)
        return;
    // Both answers send the heart; they differ only in the kind, which tells the server whether to
    // share.
    if (button == MessageBoxUI::RESULT_CONFIRM)
        visual->m_pRankItem->RequestSendHeart(RankItem::SEND_SHARE);
    else if (button == MessageBoxUI::RESULT_CANCEL)
        visual->m_pRankItem->RequestSendHeart(RankItem::SEND_NO_SHARE);
    else
        // Closed without a choice: nothing is sent, and the row must not
        // keep showing a request in flight.
        visual->InitVisual(visual->m_pRankItem);
}

// Answers the box asked before the own hearts are switched off. Anything but a confirm leaves the
// switch alone, and no redraw is needed because the click changed nothing on the row.
void RankItemVisual::MessageBoxCall(void*, int button, void* owner)
{
    SplashUIImp* page = RankItemSplashPage(false);
    RankItemVisual* visual = page != nullptr ? page->FindRankItemVisualByPlayerId(s_pCurFriendId) : nullptr;
    s_pCurFriendId = PLAYERID_NONE;
    if (visual == nullptr || button != MessageBoxUI::RESULT_CONFIRM)
        return;
    // The clicked button stands for the row's own heart switch.
    (void)owner;
    // Passes the found item's own button, as AcceptButton compares pointers with its members and
    // the button clicked earlier may belong to another item.
    visual->AcceptButton(visual->m_pHearton_Button);
}

// A null page or one of another type is ignored, so the caller can pass the lookup's result
// unchecked.
void RankItemVisual::Invitation(NPGUIControl* page)
{
    if (SplashUIImp* splash = dynamic_cast<SplashUIImp*>(page))
        splash->Invitation();
}

// Builds the invitation from share message 0 and hands it to the platform. Without a configuration
// or a loadable picture nothing is sent.
void RankItemVisual::SendInvitation()
{
    const ShareConfig* config = ConfigCenter::self != nullptr ? ConfigCenter::self->GetShareConfig() : nullptr;
    if (config == nullptr)
        return;
    const ShareMsg message = config->GetShareMsg(0);
    // The buffer has a fixed size and length receives how much of it is filled; only that part is
    // passed on. It is freed when this method returns.
    std::vector<char> image(size_t(SplashUIImp::INVITE_IMAGE_MAX), '\0');
    int length = 0;
    if (!LoadImgSrcData(message.picture, image.data(), int(image.size()), length) || length <= 0)
        return;
    static const char* const kInviteKey = "MSG_INVITE";
    // Set before the platform call, with the same key the platform gets, so that anything logged
    // during the invitation is counted under it.
    if (LogReporter::self != nullptr)
        LogReporter::self->SetCurShareKey(kInviteKey);
    if (KestrelPlatformUtil* platform = KestrelPlatformUtil::GetIns())
        platform->InviteFriendWith(GetTranslation(TEXT_INVITE_TITLE), GetTranslation(TEXT_INVITE_TEXT), message.link,
                                   kInviteKey, reinterpret_cast<const unsigned char*>(image.data()), length);
}

} // namespace Lumora
