/*
 * Presents the result of a finished game and offers what follows: quit, play again or share.
 * RefreshUI loads the score record into labels and counters and starts the card's show animation,
 * whose end leads through OnEventAnimStop to the decoration pictures and the skip button. Update
 * rolls the counters and brings up the choice buttons once they are all done. It also carries a
 * share from watermark to screenshot to target panel, one step per update. The share methods read
 * the same score record again, and the network share ends in a reply or failure handler.
 */
#include "PairlinkUIResultScoreImp.h"

#include <string>
#include <vector>

#include "AchieveManager.h"
#include "ConfigCenter.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameScoreView.h"
#include "KestrelPlatformUtil.h"
#include "LogReporter.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIMsg.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "PairlinkUIBase.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "PostGameSparks.h"
#include "ScreenShotUtil.h"
#include "ShareConfig.h"
#include "ShareGate.h"
#include "SoundManager.h"
#include "StoreRequest.h"
#include "StringHelper.h"
#include "TextFormat.h"
#include "TimerManager.h"
#include "TutorialManager.h"
#include "UIBackgroundAnime.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(PairlinkUIResultScoreImp, PairlinkUIResultScoreDesign)

namespace {
// Language text ids, passed to GetTranslation.
constexpr unsigned long kResultTextExtraTimes = 61;
constexpr unsigned long kResultTextRise = 68;
constexpr unsigned long kResultTextTopScore = 529;
// Bytes the page keeps of a formatted language text.
constexpr size_t kResultTextBytes = 255;

// The helpers in this block accept null, so a control absent from the layout is skipped instead of
// needing a check at each call.
void ResultShow(NPGUIControl* control, bool show)
{
    if (control != nullptr)
        control->SetVisible(show);
}

void ResultText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr)
        label->SetTextA(text);
}

void ResultPlayShow(NPGUIControl* control)
{
    if (control != nullptr)
        control->SetShowAnimPlay();
}

// Hides the picture and shows it again with its animation: the layout's
// show key frames, whose end the page waits for (the pictures have no fire
// animation, so a plain Show would end none).
void ResultRestart(NPGUIControl* control)
{
    if (control == nullptr)
        return;
    control->SetVisible(false);
    control->SetShowAnimPlay();
}
} // namespace

NPGUIWindow* PairlinkUIResultScoreImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_RESULT_SCORE, &PairlinkUIResultScoreImp::Create);
}

NPOwned<NPGUIWindow> PairlinkUIResultScoreImp::Create()
{
    return NPOwned<NPGUIWindow>(new PairlinkUIResultScoreImp());
}

PairlinkUIResultScoreImp::PairlinkUIResultScoreImp() = default;

// The share's reply slots are bound to the page: a reply after it went must
// not reach it.
PairlinkUIResultScoreImp::~PairlinkUIResultScoreImp()
{
    // Timers and the open request both call back into this page, so they are withdrawn before the
    // object is gone. A request id of 0 means that no reply is awaited.
    RemoveTimers();
    if (m_uShareRequest != 0)
        if (GameSocketService* service = GameSocketService::GetExisting())
            service->RemoveRequest(m_uShareRequest);
    m_uShareRequest = 0;
    // Boxes opened over the page carry it as their target, so they may not stay open with a dead
    // pointer.
    MessageBoxUI::CloseBoxesIn(this);
}

void PairlinkUIResultScoreImp::OnLoadChildren(NPGUIEventArgs& args)
{
    PairlinkUIResultScoreDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    ResultShow(m_pBG_Picture, false);
    ResultShow(m_pExitActive1_Picture, false);
    ResultShow(m_pExitActive2_Picture, false);
    using P = PairlinkUIResultScoreImp;
    // Ties each button to its handler for DispatchButton. Cancel and main menu share OnQuit, since
    // they belong to the two button panels that RefreshUI swaps. The skip button is not in the map
    // because OnEventButtonClick handles it first.
    m_EventMap = {{m_pbtnCancel, &P::OnQuit},
                  {m_pbtnMainMenu, &P::OnQuit},
                  {m_pbtnAgain, &P::OnAgain},
                  {m_pbtnSend, &P::OnSend},
                  {m_pTesselShareButton, &P::OnTesselShare},
                  {m_pTesselMomentShareButton, &P::OnTesselMomentShare},
                  {m_pMivoShareButton, &P::OnMivoShare},
                  {m_pArborShareButton, &P::OnArborShare},
                  {m_pClose_Button, &P::OnCloseShare}};
    if (m_pbtnSend != nullptr)
        m_pbtnSend->SetEnable(!ShareGate::ButtonsUnavailable());
}

// Sets the page up for a new result. An empty record stands in when there is no GameData, so the
// code below can read values without further checks. The counters are initialised here but move in
// Update.
void PairlinkUIResultScoreImp::RefreshUI()
{
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);

    TutorialManager* tutorial = TutorialManager::self;
    const bool tutorialButtons = tutorial != nullptr && tutorial->GetTutorialResultScoreBit();
    ResultShow(m_pButton_Panel2, tutorialButtons);
    ResultShow(m_pButton_Panel, !tutorialButtons);
    // The bit is used up by this refresh, so the tutorial's button panel doesn't return on the
    // next one unless the bit is set again.
    if (tutorialButtons)
        tutorial->SetTutorialResultScoreBit(false);

    // Skip and choice buttons both start hidden. ShowAfterAnimStop brings up the first, and
    // SetClickBtnOK(false) the others when counting ends.
    ResultShow(m_pclick_Button, false);
    SetClickBtnOK(true);
    // The end of this show animation is the event OnEventAnimStop waits for; without it the
    // decoration and the skip button would not appear.
    if (m_pResultScore_Panel != nullptr && NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(m_pResultScore_Panel, NPGUIMsg::kShowAnim));

    int best = 0;
    // Mode 1 has its own best score; any other mode value reads the one stored for mode 2.
    if (const PlayerData* player = PlayerData::self)
        best = player->GetScoreBestByMode(record.Mode() == 1 ? 1 : 2);

    m_Count[COUNT_EXPERIENCE].Init(m_pEXP_Label, 0, record.Experience(), COUNT_STEPS);
    m_Count[COUNT_SCORE].Init(m_pScore_Label, 0, record.Score(), COUNT_STEPS);
    ResultText(m_pBonus_Label, NumberFormat(record.BonusScore()));
    // A best score of 0 means there is nothing to compare with, so caption and number are hidden
    // together.
    ResultShow(m_pBestScoreTxt_Label, best != 0);
    ResultShow(m_pBestScoreLabel, best != 0);
    if (best != 0)
        ResultText(m_pBestScoreLabel, NumberFormat(best));
    ResultText(m_pLabCombo, std::to_string(record.BestCombo()));
    // Won and additional coins roll up as one sum: 120 won and 30 additional count to 150. Extra
    // coins have a counter of their own below.
    m_Count[COUNT_COINS].Init(m_pCoin_Label, 0, record.CoinsWon() + record.AdditionalCoins(), COUNT_STEPS);

    // A refresh of a page already in use would otherwise leave two spark chains running, as
    // PlayParticle books its own successor.
    RemoveTimers();
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(FIRST_PARTICLE_SECONDS, this, &PairlinkUIResultScoreImp::PlayParticle);
    Vezaz::Entity* entity = m_pComponent != nullptr ? m_pComponent->GetOwner() : nullptr;
    if (SoundManager::self != nullptr)
        SoundManager::self->PlaySoundEffect(entity, SOUND_RESULT, false);

    if (record.ExtraCoins() >= 1) {
        m_Count[COUNT_EXTRA_COINS].Init(m_pExtra_Coin_Label, 0, record.ExtraCoins(), COUNT_STEPS);
        ResultText(m_pExtra_Times_Label,
                   FormatText(GetTranslation(kResultTextExtraTimes), {record.ExtraCoinTimes()}, kResultTextBytes));
        ResultShow(m_pBestScore_Panel, true);
    } else {
        // Update and OnSkip walk this slot too, so it is initialised without a label and with
        // nothing to count, and keeps no target from an earlier result.
        m_Count[COUNT_EXTRA_COINS].Init(nullptr, 0, 0, 0);
        ResultText(m_pExtra_Coin_Label, "0");
    }
    // The rise is shown from 1 up. The hide in the other branch matters when the page is
    // refreshed, since the panel may still be visible from the last result.
    if (record.ScoreRise() >= 1) {
        ResultShow(m_pscoreUp_Panel, true);
        ResultPlayShow(m_pscoreUp_Panel);
        ResultText(m_pScoreUp3_Label,
                   FormatText(GetTranslation(kResultTextRise), {record.ScoreRise()}, kResultTextBytes));
    } else {
        ResultShow(m_pscoreUp_Panel, false);
    }
    if (record.CoinRise() >= 1) {
        ResultShow(m_pCoinup1_Panel, true);
        ResultText(m_pCoinup1_Label, FormatText(GetTranslation(kResultTextRise), {record.CoinRise()}, kResultTextBytes));
    } else {
        ResultShow(m_pCoinup1_Panel, false);
    }
    ShowTip(record.Score(), record.OldScore(), record.OldBest());
    if (record.Vip() && record.VipPercent() != 0) {
        ResultShow(m_pVIP_PictureCondition, true);
        if (m_pVIP_PictureCondition != nullptr)
            m_pVIP_PictureCondition->SetIndex(0);
        ResultShow(m_pVIP_Label, true);
        ResultText(m_pVIP_Label, "+" + std::to_string(record.VipPercent()) + "%");
    }
}

// Picks the line for the speech bubble. A score above TIP_SCORE_LIMIT gets the fixed top-score
// text and bypasses the configuration; a score equal to the limit still asks ConfigCenter. If that
// yields no text, the bubble is hidden rather than shown empty.
void PairlinkUIResultScoreImp::ShowTip(int score, int oldScore, int oldBest)
{
    std::string tip;
    if (score > TIP_SCORE_LIMIT)
        tip = GetTranslation(kResultTextTopScore);
    else if (ConfigCenter::self != nullptr)
        tip = ConfigCenter::self->GetTipByScore(score, oldScore, oldBest);
    if (score <= TIP_SCORE_LIMIT && tip.empty()) {
        ResultShow(m_pPop_Panel, false);
        return;
    }
    ResultText(m_pPop_Label, tip);
    ResultShow(m_pPop_Panel, true);
}

void PairlinkUIResultScoreImp::ShowAchieveUI()
{
    if (AchieveManager::self != nullptr)
        AchieveManager::self->AchieveShow();
}

// Accepts a result only while a moments post is waiting for one, and takes one result per post.
// Results arriving at other times are ignored, so they can't mark the moments post as done.
void PairlinkUIResultScoreImp::SetClientShareResult(bool ok)
{
    if (!m_bAwaitingMomentResult)
        return;
    m_bAwaitingMomentResult = false;
    m_bMomentShared = ok;
}

void PairlinkUIResultScoreImp::ShowInviteError()
{
    ShowOneButtonBox(TEXT_INVITE_ERROR);
}

void PairlinkUIResultScoreImp::ShowOneButtonBox(int text)
{
    // The box is opened on this page without a callback, so its answer triggers nothing, and the
    // destructor closes it if it is still open.
    MessageBoxUI::ShowMessageBox(this, this, std::string(), GetTranslation(static_cast<unsigned long>(text)), this,
                                 nullptr, -1.0f, false, MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

void PairlinkUIResultScoreImp::Update(float dt)
{
    PairlinkUIResultScoreDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
    // Counters advance before the checks below, so the sound and the buttons react to the step
    // just made.
    for (ScoreLabelAnimator& count : m_Count)
        count.Update();

    ScoreLabelAnimator& score = m_Count[COUNT_SCORE];
    Vezaz::Entity* entity = m_pComponent != nullptr ? m_pComponent->GetOwner() : nullptr;
    // The roll sound follows the score counter alone: it starts with the first step and stops when
    // the steps done reach the total. A counter without steps is left out, as 0 done would equal 0
    // steps.
    if (SoundManager::self != nullptr && score.GetSteps() > 0) {
        if (score.GetDone() == 1)
            SoundManager::self->PlaySoundEffect(entity, SOUND_ROLL, false);
        else if (score.GetDone() == score.GetSteps())
            SoundManager::self->StopSoundEffect(entity, SOUND_ROLL);
    }
    // One unfinished counter is enough to hold the choice buttons back. While all report done this
    // repeats on each update, so a skip button shown late by ShowAfterAnimStop disappears again on
    // the next one.
    bool allDone = true;
    for (const ScoreLabelAnimator& count : m_Count)
        allDone = allDone && count.IsDone();
    if (allDone) {
        ResultShow(m_pclick_Button, false);
        SetClickBtnOK(false);
    }

    // Step 0 means no share is under way, and OnSend sets 1. The else-if keeps the two steps in
    // separate updates; run together, the share panel would be open before the frame was captured.
    if (m_iShareStep == 1) {
        // The watermark is up: the frame drawn after this update is the one
        // the frame driver captures, and the share panel opens the update
        // after, over a picture that is already taken.
        ShowScreenShot();
        m_iShareStep = 2;
    } else if (m_iShareStep == 2) {
        ShowShareSelectPanel(true);
        m_iShareStep = 0;
    }
}

// The parameter means hide: true removes the three choice buttons, false offers them. When
// offering, again and send are both switched on for a moment, then ShowAgainBtn leaves one of
// them.
void PairlinkUIResultScoreImp::SetClickBtnOK(bool hide)
{
    ResultShow(m_pbtnCancel, !hide);
    ResultShow(m_pbtnAgain, !hide);
    ResultShow(m_pbtnSend, !hide);
    if (hide)
        return;
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    // An improved score offers sending in place of playing again; any other result offers playing
    // again.
    ShowAgainBtn(!record.ScoreImproved());
}

void PairlinkUIResultScoreImp::ShowAgainBtn(bool again)
{
    ResultShow(m_pbtnAgain, again);
    ResultShow(m_pbtnSend, !again);
}

void PairlinkUIResultScoreImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    PairlinkUIResultScoreDesign::OnEventButtonClick(args);
    // The null check matters because a missing skip button is null too, and would otherwise match
    // an event without a sender.
    if (args.sender != nullptr && args.sender == m_pclick_Button) {
        OnSkip();
        return;
    }
    DispatchButton(*this, m_EventMap, args.sender);
}

// Doesn't wait for the next Update: the buttons are offered at once and the counters are told to
// finish.
void PairlinkUIResultScoreImp::OnSkip()
{
    ResultShow(m_pclick_Button, false);
    SetClickBtnOK(false);
    for (ScoreLabelAnimator& count : m_Count)
        count.Finish();
}

// Drives the opening as a chain: the card's show animation ends and starts an appear picture,
// whose end starts the matching exit picture. An improved score uses the pictures numbered 2, any
// other result those numbered 1. The background sees each event first.
void PairlinkUIResultScoreImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    if (args.sender != nullptr && args.sender == m_pResultScore_Panel && args.fireEvent == NPGUIEvent::Show) {
        // Only the end of the card's Show event counts here; another animation ending on the same
        // panel must not restart the chain.
        ShowAfterAnimStop();
        ResultShow(m_pBG_Picture, true);
        ResultRestart(record.ScoreImproved() ? m_pAppearActive2_Picture : m_pAppearActive1_Picture);
    }
    if (args.sender != nullptr &&
        (args.sender == m_pAppearActive1_Picture || args.sender == m_pAppearActive2_Picture))
        ResultRestart(record.ScoreImproved() ? m_pExitActive2_Picture : m_pExitActive1_Picture);
}

void PairlinkUIResultScoreImp::ShowAfterAnimStop()
{
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    // A new best outranks a plain improvement, so at most one of the two pictures is played.
    if (record.BestImproved())
        ResultPlayShow(m_phistotybest_Picture);
    else if (record.ScoreImproved())
        ResultPlayShow(m_pbest_Picture);
    ResultShow(m_pclick_Button, true);
}

// Keeps itself going by booking the next spark, until RemoveTimers is called on leaving,
// refreshing or destroying the page.
void PairlinkUIResultScoreImp::PlayParticle()
{
    PlayPostGameSpark(m_pMyScore_Panel, 80, 170);
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(PARTICLE_SECONDS, this, &PairlinkUIResultScoreImp::PlayParticle);
}

void PairlinkUIResultScoreImp::RemoveTimers()
{
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
}

void PairlinkUIResultScoreImp::OnQuit()
{
    if (AchieveManager::self != nullptr)
        AchieveManager::self->AchieveStop();
    // Both quit buttons are disabled, so a second press can't ask the component to quit again.
    if (m_pbtnCancel != nullptr)
        m_pbtnCancel->SetEnable(false);
    if (m_pbtnMainMenu != nullptr)
        m_pbtnMainMenu->SetEnable(false);
    // Timers stop before control goes to the component, so no spark is due on a page being left.
    RemoveTimers();
    if (m_pComponent != nullptr)
        m_pComponent->QuitResultScore();
}

void PairlinkUIResultScoreImp::OnAgain()
{
    if (AchieveManager::self != nullptr)
        AchieveManager::self->AchieveStop();
    // Marks the item-select tutorial step before the component moves on to that page.
    if (TutorialManager::self != nullptr)
        TutorialManager::self->SetTutorialItemSelectBit(true);
    if (m_pbtnAgain != nullptr)
        m_pbtnAgain->SetEnable(false);
    RemoveTimers();
    if (m_pComponent != nullptr)
        m_pComponent->QuitToItemSelect();
}

void PairlinkUIResultScoreImp::OnSend()
{
    // A closed share gate ends the attempt here, and the button stays disabled so that it can't be
    // pressed over and over.
    if (ShareGate::RefuseIfClosed(this)) {
        if (m_pbtnSend != nullptr)
            m_pbtnSend->SetEnable(false);
        return;
    }
    // Only prepares the picture. The capture and the target panel follow from Update, because the
    // watermark must be visible before a frame can be taken with it.
    ShowWaterMark(true);
    m_iShareStep = 1;
}

void PairlinkUIResultScoreImp::OnCloseShare()
{
    // Puts the card back as it was before OnSend, so closing the panel shares nothing.
    ShowWaterMark(false);
    ShowShareSelectPanel(false);
}

void PairlinkUIResultScoreImp::OnTesselShare()
{
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    // The key tells a new best from a merely high score, both for the platform call and for the
    // log.
    SendScoreShot(SCENE_FRIEND, record.BestImproved() ? KEY_FRIEND_BEST : KEY_FRIEND_HIGH);
}

void PairlinkUIResultScoreImp::OnTesselMomentShare()
{
    ShowWaterMark(false);
    ShowShareSelectPanel(false);
    // One moments post per result: a failed one may be tried again.
    if (m_bMomentShared) {
        ShowOneButtonBox(TEXT_MOMENT_SHARED);
        return;
    }
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    SendScoreShot(SCENE_MOMENT, record.BestImproved() ? KEY_MOMENT_BEST : KEY_MOMENT_HIGH);
    // Opens the way for SetClientShareResult, which sets m_bMomentShared from the outcome. A
    // failure leaves that flag false, so another try gets past the check above.
    m_bAwaitingMomentResult = true;
}

// Shared end of the friend and moments shares. It sends the last picture ScreenShotUtil holds, so
// the capture started in Update must have come first. The key is also kept in the log reporter as
// the current share.
void PairlinkUIResultScoreImp::SendScoreShot(int scene, const char* key)
{
    ShowWaterMark(false);
    ShowShareSelectPanel(false);
    const ScrnImageData& shot = ScreenShotUtil::GetIns()->GetLastScrnData();
    KestrelPlatformUtil::GetIns()->SendPhoto2Tessel(scene, key, shot.GetData(), shot.GetLength());
    if (LogReporter::self != nullptr)
        LogReporter::self->SetCurShareKey(key);
}

// Sends a configured message with a picture loaded from storage, not the captured card. The record
// decides between the best-score and high-score rows, and the same choice sets the text and the
// log key.
void PairlinkUIResultScoreImp::OnMivoShare()
{
    ShowWaterMark(false);
    ShowShareSelectPanel(false);
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    const bool best = record.BestImproved();
    const ShareMsg message = ConfigCenter::self != nullptr
                                 ? ConfigCenter::self->GetShareMsg(best ? ShareConfig::ROW_BEST_SCORE
                                                                        : ShareConfig::ROW_HIGH_SCORE)
                                 : ShareMsg();
    // The buffer has a fixed size, and the loader is given that limit; length receives how many
    // bytes are passed on.
    std::vector<char> image(SHARE_IMAGE_CAPACITY, '\0');
    int length = 0;
    if (!LoadImgSrcData(message.picture, image.data(), SHARE_IMAGE_CAPACITY, length))
        return; // without the picture nothing is sent
    std::string title;
    std::string text;
    if (GameData::self != nullptr)
        GameData::self->GetCurrentShowScoreMessage(title, text, best ? ARBOR_SHARE_BEST : ARBOR_SHARE_HIGH);
    KestrelPlatformUtil::GetIns()->SendMsg2Mivo(title, text, message.link,
                                                reinterpret_cast<const unsigned char*>(image.data()), length);
    if (LogReporter::self != nullptr)
        LogReporter::self->SetCurShareKey(best ? KEY_FRIEND_BEST : KEY_FRIEND_HIGH);
}

// Checks the remaining shares, then asks the player to confirm. Nothing is sent or used up here:
// sending waits for ArborShareAnswered, and the count drops in HandleArborShareReply.
void PairlinkUIResultScoreImp::OnArborShare()
{
    ShowWaterMark(false);
    ShowShareSelectPanel(false);
    if (PlayerData::self == nullptr || PlayerData::self->GetArborShareCount() < 1) {
        ShowOneButtonBox(TEXT_NO_SHARE_LEFT);
        return;
    }
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    MessageBoxUI::ShowMessageBoxArborShareConfirm(this, record.Score(), record.BestImproved(), this,
                                                  &PairlinkUIResultScoreImp::ArborShareAnswered);
}

void PairlinkUIResultScoreImp::ArborShareAnswered(void* target, int code, void* context)
{
    (void)context;
    // The pointer may be stale, so it is only compared with the page PanelCenter now holds; no
    // member is used until they match.
    auto* page = static_cast<PairlinkUIResultScoreImp*>(target);
    // The box may outlive a page the screen switch deleted.
    if (code != MessageBoxUI::RESULT_CONFIRM || page == nullptr || PanelCenter::self == nullptr ||
        PanelCenter::self->GetPanel(PT_RESULT_SCORE, false) != page)
        return;
    page->SendArborShare();
}

void PairlinkUIResultScoreImp::SendArborShare()
{
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    CSProto::ArborShareReq request{};
    request.wValue = record.BestImproved() ? ARBOR_SHARE_BEST : ARBOR_SHARE_HIGH;
    std::string title;
    std::string text;
    if (GameData::self != nullptr)
        GameData::self->GetCurrentShowScoreMessage(title, text, request.wValue);
    // Copies with the size of the request's fixed text field as the limit, since the message can
    // be longer than the field.
    CopyUtf8Field(request.szText, sizeof(request.szText), text);
    // Kept for the reply handler, which logs the share type after this request has gone out of
    // scope.
    m_uShareType = request.wValue;
    // The id lets the destructor withdraw the request if the page goes before an answer arrives.
    m_uShareRequest = SendStoreRequest(CMD_ARBOR_SHARE, request, this, &PairlinkUIResultScoreImp::HandleArborShareReply,
                                       &PairlinkUIResultScoreImp::HandleArborShareFailure);
}

void PairlinkUIResultScoreImp::HandleArborShareReply(const CSProto::ArborShareRes& reply, unsigned int sequenceId)
{
    (void)sequenceId;
    // Cleared first, as the request is answered and the destructor has nothing left to withdraw.
    m_uShareRequest = 0;
    // Any value other than 0 is a refusal: the player sees the failure text, and neither the share
    // count nor the log is touched.
    if (reply.value != 0) {
        ShowOneButtonBox(TEXT_SHARE_FAILED);
        return;
    }
    if (PlayerData::self != nullptr)
        PlayerData::self->UseArborShare();
    ShowOneButtonBox(TEXT_SHARE_DONE);
    if (LogReporter::self != nullptr)
        LogReporter::self->SendShareLog(static_cast<uint8_t>(m_uShareType), 0);
}

void PairlinkUIResultScoreImp::HandleArborShareFailure(int code, unsigned int sequenceId)
{
    (void)code;
    (void)sequenceId;
    // Ends the request like a refusal does, without using up a share, so the player can try again.
    m_uShareRequest = 0;
    ShowOneButtonBox(TEXT_SHARE_FAILED);
}

// Swaps the card between its normal look and the one meant for the picture: the watermark and the
// best-score panel are never left visible together by this call. Mode and name are filled in on
// both paths.
void PairlinkUIResultScoreImp::ShowWaterMark(bool show)
{
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    ResultShow(m_pWatermark_Panel, show);
    ResultShow(m_pBestScore_Panel, !show);
    // The coin-rise panel is touched only if this result has a rise; otherwise removing the
    // watermark would bring up a panel that RefreshUI had hidden.
    if (record.CoinRise() > 0)
        ResultShow(m_pCoinup1_Panel, !show);
    // Picture 0 stands for mode 1, picture 1 for any other mode.
    if (m_pMode_PictureCondition != nullptr)
        m_pMode_PictureCondition->SetIndex(record.Mode() == 1 ? 0 : 1);
    if (m_pName_Label != nullptr && PlayerData::self != nullptr)
        m_pName_Label->SetTextA(PlayerData::self->GetPlayerName());
}

void PairlinkUIResultScoreImp::ShowScreenShot()
{
    // Only the chat product's share sends a picture of the score card.
    if (KestrelPlatformUtil::GetIns()->GetPlatform() != 1 || m_pResultScore_Panel == nullptr)
        return;
    // Takes the card's area as rendered and derives the capture rectangle from it. Just its width
    // and height are passed on: left 100 and right 740 give a width of 640.
    const NPRect card = m_pResultScore_Panel->GetRenderRealRTAbs();
    NPRect capture(0, 0, 0, 0);
    GetScreenShotRect(card, capture);
    ScreenShotUtil::GetIns()->RegisterShot(card, capture.right - capture.left, capture.bottom - capture.top);
}

// Opens or closes the target panel. The buttons are set on closing too, which does no harm as they
// are chosen by login and not by the argument.
void PairlinkUIResultScoreImp::ShowShareSelectPanel(bool show)
{
    ResultShow(m_pShare_Panel, show);
    // The chat product's login offers its own two targets; any other login
    // the messaging product and the social space.
    const bool tessel = KestrelPlatformUtil::GetIns()->GetPlatform() == 1;
    ResultShow(m_pTesselShareButton, tessel);
    ResultShow(m_pTesselMomentShareButton, tessel);
    ResultShow(m_pMivoShareButton, !tessel);
    ResultShow(m_pArborShareButton, !tessel);
}

} // namespace Lumora
