/*
 * Shows the player beside the friend just passed in the ranking and lets the player send that
 * friend a message. RefreshUI fills both sides from the data singletons for the current mode and
 * asks for the two pictures, which come back through a static callback. Reset hides the buttons,
 * and OnEventAnimStop brings them back when an animation ends. A confirmed send leaves its
 * sequence number in m_uSendSeq; the reply handlers act only on that number, and DropRequest
 * withdraws the request when the page closes. Missing singletons are expected, so lookups fall
 * back to zeros or empty text.
 */
#include "RankChangeUIImp.h"

#include <cstring>

#include "CSReplySlot.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameScoreView.h"
#include "GameSocketService.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIRemotePicture.h"
#include "NPMemberSlot2.h"
#include "NPStringUtil.h"
#include "PairlinkUIBase.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "StringHelper.h"
#include "TextFit.h"
#include "TextFormat.h"
#include "UIBackgroundAnime.h"
#include "UserImageMgr.h"
#include "UserImageTexture.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(RankChangeUIImp, RankChangeUIDesign)

namespace {

void RankChangeShow(NPGUIControl* control, bool show)
{
    if (control != nullptr)
        control->SetVisible(show);
}

void RankChangePlayShow(NPGUIControl* control)
{
    if (control != nullptr)
        control->SetShowAnimPlay();
}

void RankChangeText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr && label->GetTextA() != text)
        label->SetTextA(text);
}

// The name cut with dots to the label's text width; the label changes only
// when the text differs.
void RankChangeName(NPGUILabel* label, const std::string& name)
{
    if (label == nullptr)
        return;
    // The width comes from the label's absolute text rectangle: left 40 and right 190 leave 150
    // for the name with its dots.
    const NPRect text = label->GetRenderTextRTAbs();
    const std::wstring fitted =
        AddDotStringSet(*label, name, text.right - text.left, RankChangeUIImp::NAME_DOTS);
    // Compared as wide text, the form the cut produces, so the conversion to UTF-8 runs only when
    // the label really changes.
    if (fitted != label->m_strText)
        label->SetTextA(NPStringUtil::UnicodeToUTF8(fitted));
}

// Mode 1 reads the quick record, any other mode the endless one. The result points into PlayerData
// and is null when that is missing, so callers check it and do not keep it.
const PlayerData::ModeRecord* RankChangeRecord(int mode)
{
    if (PlayerData::self == nullptr)
        return nullptr;
    return mode == 1 ? &PlayerData::self->GetQuickRecord() : &PlayerData::self->GetEndlessRecord();
}

int RankChangeMode()
{
    // Without game data the mode falls back to 1, which RankChangeRecord takes as the quick
    // record.
    return GameData::self != nullptr ? GameData::self->GetGameMode() : 1;
}

std::string RankChangeFriendId()
{
    // The player id in the game's score data is the friend's here, not the local player's.
    return GameData::self != nullptr ? GameData::self->GetGameScoreData().playerId : std::string();
}

// Each number says what it counts: the week's score, the level, the place.
std::string ScoreText(int score)
{
    return FormatText(GetTranslation(RankChangeUIImp::TEXT_SCORE), {NumberFormat(score)}, RankChangeUIImp::TEXT_BYTES);
}

std::string LevelText(int level)
{
    return FormatText(GetTranslation(RankChangeUIImp::TEXT_LEVEL), {level}, RankChangeUIImp::TEXT_BYTES);
}

std::string PlaceText(int place)
{
    return FormatText(GetTranslation(RankChangeUIImp::TEXT_PLACE), {place}, RankChangeUIImp::TEXT_BYTES);
}

// Looks the friend up afresh on each use, because the friend can leave the list while the page is
// open. Null covers a missing list as well as an unknown id.
FriendListData::FriendInfo* RankChangeFriend()
{
    return FriendListData::self != nullptr ? FriendListData::self->GetFriendInfo(RankChangeFriendId()) : nullptr;
}

} // namespace

NPGUIWindow* RankChangeUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_RANK_CHANGE, &RankChangeUIImp::Create);
}

NPOwned<NPGUIWindow> RankChangeUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new RankChangeUIImp());
}

RankChangeUIImp::RankChangeUIImp() = default;

RankChangeUIImp::~RankChangeUIImp()
{
    // A reply arriving after the page closed runs no handler.
    DropRequest();
}

void RankChangeUIImp::DropRequest()
{
    if (m_uSendSeq != 0)
        if (GameSocketService* service = GameSocketService::GetExisting())
            service->RemoveRequest(m_uSendSeq);
    // Cleared even when no service exists, so that a second call finds nothing to withdraw and the
    // reply handlers no longer match the old number.
    m_uSendSeq = 0;
}

void RankChangeUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    RankChangeUIDesign::OnLoadChildren(args);
    // Built on a child panel, so the base class must have loaded the children first.
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    if (m_pbtnSend != nullptr)
        m_pbtnSend->SetEnable(true);
    // Filled after the base call, because the entries take the button pointers as they are at this
    // moment. Both close buttons lead to the same handler.
    m_EventMap = {{m_pbtnSend, &RankChangeUIImp::OnSend},
                  {m_pbtnCancel, &RankChangeUIImp::OnCancel},
                  {m_pCancel2_Button, &RankChangeUIImp::OnCancel}};
}

// Keeps the component that is told when the page quits and plays the page's sound on that
// component's owner. A null component is accepted: the sound then has no owner.
void RankChangeUIImp::SetComponent(PairlinkUIBase* component)
{
    m_pComponent = component;
    if (SoundManager::self != nullptr)
        SoundManager::self->PlaySoundEffect(component != nullptr ? component->GetOwner() : nullptr,
                                            SOUND_RANK_CHANGE, false);
}

// Puts the page in its starting state: everything that appears later is hidden first, then the
// notes, places and rank-up picture start their show animation. The three buttons get no animation
// here and stay hidden until OnEventAnimStop.
void RankChangeUIImp::Reset()
{
    for (NPGUIControl* control :
         {static_cast<NPGUIControl*>(m_pRankChangeNotePanel1), static_cast<NPGUIControl*>(m_pRankChangeNotePanel2),
          static_cast<NPGUIControl*>(m_pLabRank2), static_cast<NPGUIControl*>(m_pLabRank1),
          static_cast<NPGUIControl*>(m_pbtnCancel), static_cast<NPGUIControl*>(m_pbtnSend),
          static_cast<NPGUIControl*>(m_pCancel2_Button)})
        RankChangeShow(control, false);
    RankChangePlayShow(m_pRankChangeNotePanel1);
    RankChangePlayShow(m_pRankChangeNotePanel2);
    RankChangePlayShow(m_pLabRank2);
    RankChangePlayShow(m_pLabRank1);
    RankChangeShow(m_pPicRankUp, false);
    RankChangePlayShow(m_pPicRankUp);
    RankChangeShow(m_pRankActive_Picture, false);
    RankChangeShow(m_pStar_Panel, false);
}

// Fills the player's side first, then the friend's. The controls whose names end in 2 belong to
// the player, except for the places, where label 1 holds the player's and label 2 the friend's.
void RankChangeUIImp::RefreshUI()
{
    const int mode = RankChangeMode();
    const PlayerData* player = PlayerData::self;
    const PlayerData::ModeRecord* record = RankChangeRecord(mode);
    // Without a record the place is 0. The friend's place is derived from this value: a player now
    // 3rd puts the friend 4th, whatever place the friend's own data holds.
    const int rank = record != nullptr ? int(record->rank) : 0;
    RankChangeName(m_pPlayerName2_Label, player != nullptr ? player->GetPlayerName() : std::string());
    RankChangeText(m_pPlayerScore2_Label, ScoreText(record != nullptr ? record->score : 0));
    RankChangeText(m_pLabLVPan2, LevelText(player != nullptr ? player->GetLevel() : 0));
    RankChangeText(m_pLabRank1, PlaceText(rank));

    const FriendListData::FriendInfo* friendInfo = RankChangeFriend();
    if (friendInfo == nullptr) {
        // The friend left the list since the result: nothing to show.
        if (m_pComponent != nullptr)
            m_pComponent->QuitRankChange();
        if (PanelCenter::self != nullptr)
            PanelCenter::self->DelPanel(PT_RANK_CHANGE);
        // Nothing may touch the page after DelPanel, which can end it.
        return;
    }
    RankChangeName(m_pPlayerName_Label, friendInfo->base.name);
    RankChangeText(m_pPlayerScore_Label, ScoreText(friendInfo->Mode(mode).score));
    RankChangeText(m_pLabLVPan1, LevelText(int(friendInfo->level)));
    // The friend's new place is just below the player's.
    RankChangeText(m_pLabRank2, PlaceText(rank + 1));
    RankChangeText(m_pTitle_Label, FormatText(GetTranslation(TEXT_TITLE), {friendInfo->base.name}, TEXT_BYTES));

    // Pictures are requested by user id and arrive through the static callback, which sorts them
    // to the right side by that same id.
    if (UserImageMgr::self != nullptr) {
        if (player != nullptr)
            UserImageMgr::self->SetContent(&RankChangeUIImp::UserImageMgrCallback, player->GetPlayerID(),
                                           GetUrl(player->GetPlayerIconUrl(), false, false));
        UserImageMgr::self->SetContent(&RankChangeUIImp::UserImageMgrCallback, friendInfo->id,
                                       GetUrl(friendInfo->base.iconUrl, false, false));
    }
    // Decides which buttons OnEventAnimStop shows, so RefreshUI has to run before the animations
    // end.
    m_bFriendNPC = friendInfo->isNPC;
}

void RankChangeUIImp::ShowUserImage(const std::string& userId)
{
    UserImageTexture* texture = UserImageMgr::self != nullptr ? UserImageMgr::self->GetTextureByUin(userId) : nullptr;
    if (texture == nullptr)
        return;
    // The player's own id selects the player's picture; any other id goes to the friend's.
    const bool own = PlayerData::self != nullptr && userId == PlayerData::self->GetPlayerID();
    NPGUIRemotePicture* picture = own ? m_pPlayerImage2_RemotePicture : m_pPlayerImage_RemotePicture;
    if (picture == nullptr)
        return;
    picture->CreateTexture(texture->GetWidth(), texture->GetHeight(), texture->GetPixelFormat(),
                           texture->GetTexData());
    // The source size can differ from the texture size, so drawing is limited to the part that
    // holds the image.
    picture->SetSrcRT(NPRect(0, 0, int(texture->GetSrcWidth()), int(texture->GetSrcHeight())));
}

// Static, with no page pointer: the picture may arrive after the page closed, so the page is
// looked up with false and a missing one is ignored.
void RankChangeUIImp::UserImageMgrCallback(const char* userId, int)
{
    if (userId == nullptr || PanelCenter::self == nullptr)
        return;
    if (auto* page = dynamic_cast<RankChangeUIImp*>(PanelCenter::self->GetPanel(PT_RANK_CHANGE, false)))
        page->ShowUserImage(userId);
}

void RankChangeUIImp::Update(float dt)
{
    RankChangeUIDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
}

// The end of whichever animation reports here brings the buttons back; only the end of the rank-up
// picture also swaps that picture for the active picture and the stars.
void RankChangeUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    // A built-in friend takes no messages: only the lone close button.
    RankChangeShow(m_pCancel2_Button, m_bFriendNPC);
    RankChangeShow(m_pbtnCancel, !m_bFriendNPC);
    RankChangeShow(m_pbtnSend, !m_bFriendNPC);
    // Without the null check, an event with no sender would match a page whose rank-up picture is
    // missing.
    if (args.sender != nullptr && args.sender == m_pPicRankUp) {
        RankChangeShow(m_pPicRankUp, false);
        RankChangeShow(m_pRankActive_Picture, true);
        RankChangeShow(m_pStar_Panel, true);
    }
}

void RankChangeUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    RankChangeUIDesign::OnEventButtonClick(args);
    DispatchButton(*this, m_EventMap, args.sender);
}

// Only asks. The page is passed a second time as user data, so that TipBoxCallback can tell
// whether the page it finds is the one that opened the box.
void RankChangeUIImp::OnSend()
{
    const int score = GameData::self != nullptr ? GameScoreView(GameData::self->GetGameScoreData()).Score() : 0;
    MessageBoxUI::ShowMessageBoxRankUpTipConfirm(this, score, this, &RankChangeUIImp::TipBoxCallback);
}

void RankChangeUIImp::TipBoxCallback(void* userData, int result, void*)
{
    if (result != MessageBoxUI::RESULT_CONFIRM || PanelCenter::self == nullptr)
        return;
    // The box may outlive the page: find the page again rather than trust
    // the pointer it was given.
    auto* page = dynamic_cast<RankChangeUIImp*>(PanelCenter::self->GetPanel(PT_RANK_CHANGE, false));
    // A page opened anew while the box was up has another address, and the old confirm must not
    // send from it.
    if (page != nullptr && page == userData)
        page->SendTipToFriend();
}

void RankChangeUIImp::OnCancel()
{
    // The page is going: a late reply to the message shows no box.
    DropRequest();
    if (m_pComponent != nullptr)
        m_pComponent->QuitRankChange();
    // Last, because the page may be gone once its panel is deleted.
    if (PanelCenter::self != nullptr)
        PanelCenter::self->DelPanel(PT_RANK_CHANGE);
}

void RankChangeUIImp::SendTipToFriend()
{
    const FriendListData::FriendInfo* friendInfo = RankChangeFriend();
    GameSocketService* service = GameSocketService::GetInstance();
    if (friendInfo == nullptr || service == nullptr)
        return;
    // The first text carries the friend's id and the second the friend's
    // name, whatever the message's field names say: the server reads them
    // in this order.
    CSProto::P2PShareReq request;
    // The struct goes out as raw bytes, so whatever is not filled below must be zero.
    std::memset(&request, 0, sizeof(request));
    StrCopy(request.szText1, int(sizeof(request.szText1)), friendInfo->id.c_str());
    StrCopy(request.szPlayerID, int(sizeof(request.szPlayerID)), friendInfo->base.name.c_str());
    request.dwValue = 0;
    std::string title;
    std::string text;
    // Only the text is sent; the title is filled because the call returns both.
    if (GameData::self != nullptr)
        GameData::self->GetCurrentShowScoreMessage(title, text, 1);
    StrCopy(request.szText2, int(sizeof(request.szText2)), text.c_str());
    // Withdraws an earlier message still waiting, so that m_uSendSeq stands for a single request.
    DropRequest();
    m_uSendSeq = service->SendCrsMsg(
        CMD_P2P_SHARE, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)),
        CSProto::MakeReplySlot(this, &RankChangeUIImp::OnSendReply),
        std::make_unique<NPMemberSlot2<RankChangeUIImp, int, unsigned int>>(this, &RankChangeUIImp::OnSendFailed));
}

void RankChangeUIImp::OnSendReply(const CSProto::P2PShareRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_uSendSeq)
        return;
    // Cleared before the box opens: the request is finished, and DropRequest must not try to
    // withdraw it later.
    m_uSendSeq = 0;
    // Value 0 means the message was accepted. Any other value leaves the send button enabled, so
    // the player can try again.
    if (reply.value == 0) {
        // One message per page.
        if (m_pbtnSend != nullptr)
            m_pbtnSend->SetEnable(false);
        ShowResultBox(TEXT_SENT);
    } else {
        ShowResultBox(TEXT_SEND_FAILED);
    }
}

// Runs when the request itself fails. The code is ignored, and the player sees the same text as
// for a refusal.
void RankChangeUIImp::OnSendFailed(int, unsigned int sequenceId)
{
    if (sequenceId != m_uSendSeq)
        return;
    m_uSendSeq = 0;
    ShowResultBox(TEXT_SEND_FAILED);
}

void RankChangeUIImp::ShowResultBox(int textId)
{
    MessageBoxUI::ShowMessageBox(this, nullptr, std::string(), GetTranslation(textId), nullptr, nullptr, -1.0f,
                                 false, MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

} // namespace Lumora
