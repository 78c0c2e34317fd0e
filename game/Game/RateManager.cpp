/*
 * Decides when to ask for a rating, shows the question and handles the answer and the server's
 * reply. StartRate checks the conditions and has RateMsgBoxWrap show an alert; MyAlertViewDelegate
 * turns the pressed button into a rate type and sends it, and the reply handler pays the reward.
 * The rate type is shared state: the request carries it and the reply handler reads it again, so
 * it must be set before sending. InitRewardData has to run before an alert opens, or the question
 * shows amounts of 0.
 */
#include "RateManager.h"

#include <algorithm>
#include <memory>

#include "CSReplySlot.h"
#include "DeploySettings.h"
#include "Event.h"
#include "GameEvents.h"
#include "GUIManager.h"
#include "GameHelper.h"
#include "GameSocketService.h"
#include "GameBox.h"
#include "NPMemberSlot2.h"
#include "PlayerData.h"
#include "SystemUtil.h"
#include "TextFormat.h"

namespace Lumora {

namespace {

constexpr int TEXT_OK_BUTTON = 142;
constexpr int TEXT_TWO_BUTTON_TITLE = 495;
constexpr int TEXT_REWARD_QUESTION = 496; // "%d" coins, then "%d" hearts
constexpr int TEXT_RATE_NOW = 497;
constexpr int TEXT_LATER = 498;
constexpr int TEXT_REWARD_TITLE = 499;
constexpr int TEXT_REWARD_GRANTED = 500; // "%d" coins, then "%d" hearts
constexpr int TEXT_NO_THANKS = 501;
// The longest reward text a box shows, in bytes.
constexpr size_t TEXT_REWARD_BYTES = 512;

} // namespace

// The alert wrapper goes first, which detaches its delegate from the alert layer. Removing the
// requests then keeps a late reply from reaching a destroyed object.
RateManager::~RateManager()
{
    RateMsgBoxWrap::DestroyInstance();
    if (GameSocketService* service = GameSocketService::GetInstance())
        service->RemoveRequest(this);
}

// Each call sets one of the two amounts, so coins and hearts take a call each; other item ids
// change nothing. These amounts are only displayed, while the balance grows by the awards in the
// reply.
void RateManager::InitRewardData(const CSProto::CommentAward& award)
{
    if (award.dwItemID == AWARD_HEARTS)
        m_iRewardHearts = int(award.dwCount);
    else if (award.dwItemID == AWARD_COINS)
        m_iRewardCoins = int(award.dwCount);
}

void RateManager::StartRate(RateHappenPos pos)
{
    // Both the enable flag and the status start out blocking, so nothing prompts until each has
    // been set.
    if (!m_bShopRateEnable || m_iCommentStatus == COMMENT_STATUS_NEVER || PlayerData::self == nullptr ||
        !PlayerData::self->IsFinishGameOnce())
        return;
    const int hearts = PlayerData::self->GetDisplayTotalHeartNumber();
    const int coins = PlayerData::self->GetDisplayItemCoinNumber();
    // With status 0 the main page prompts at 0 hearts and item selection at 200 coins but not at
    // 201. Status 2 prompts on the main page whatever the balance.
    const bool prompt = (pos == RATE_POS_MAIN && m_iCommentStatus == 0 && hearts <= 0) ||
                        (pos == RATE_POS_ITEM_SELECT && m_iCommentStatus == 0 && coins <= ITEM_SELECT_COIN_LIMIT) ||
                        (pos == RATE_POS_MAIN && m_iCommentStatus == COMMENT_STATUS_ALWAYS_AT_MAIN);
    if (prompt)
        PopRateWnd(RATE_WND_THREE_BUTTONS);
}

void RateManager::PopRateWnd(RateWndType type)
{
    RateMsgBoxWrap::GetInstance()->PopUp(type);
}

void RateManager::SendUpdataRateReq()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    CSProto::StarCommentReq request{};
    request.value = uint16_t(int16_t(m_iRateType));
    service->SendCrsMsg(
        STAR_COMMENT_CMD, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)),
        CSProto::MakeReplySlot(this, &RateManager::RecvUpdataRateReqSucess),
        std::make_unique<NPMemberSlot2<RateManager, int, unsigned int>>(this, &RateManager::RecvUpdataRateReqFailure));
}

void RateManager::AchieveReward(const CSProto::CommentAward& award)
{
    if (PlayerData::self == nullptr)
        return;
    // A reward adds to the balance; the player's setters take the new total.
    PlayerData& player = *PlayerData::self;
    // With 3 hearts and an award of 2, the setter gets 5.
    if (award.dwItemID == AWARD_HEARTS)
        player.UpdateHeartNumFromReward(player.GetHearts() + int(award.dwCount));
    else if (award.dwItemID == AWARD_COINS)
        player.UpdateCoinNumFromReward(int(player.GetCoins()) + int(award.dwCount));
}

void RateManager::RecvUpdataRateReqSucess(const CSProto::StarCommentRes& reply, unsigned int)
{
    // Only a granted rating rewards, and only with the awards the reply holds.
    if (m_iRateType != RATE_TYPE_RATE || reply.iResult != 0)
        return;
    // Once a rating is rewarded, StartRate stays silent until the flag is set again.
    m_bShopRateEnable = false;
    // The count comes from the server, so it is capped at the array's size to keep the loop inside
    // the reply.
    const size_t count = std::min<size_t>(reply.bAwardCount, std::size(reply.astAward));
    for (size_t i = 0; i < count; ++i)
        AchieveReward(reply.astAward[i]);
    ShowGameBox(nullptr, GetTranslation(TEXT_REWARD_TITLE),
                FormatText(GetTranslation(TEXT_REWARD_GRANTED), {m_iRewardCoins, m_iRewardHearts}, TEXT_REWARD_BYTES), nullptr,
                nullptr, BOX_ONE_BUTTON, GetTranslation(TEXT_OK_BUTTON));
    // Sent after the awards are applied, so that a page handling the event reads the new balance.
    if (Vezaz::GUIManager::self != nullptr) {
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, EVENT_CURRENCY_CHANGED);
        event.propagate = true;
        event.extra = true;
        Vezaz::GUIManager::self->OnEvent(&event);
    }
}

// A failed request changes nothing here: no reward is paid, and the enable flag keeps the value
// the button handler left.
void RateManager::RecvUpdataRateReqFailure(int, unsigned int) {}

// Button 1 means rate in both alerts. Button 0 is "no thanks" among three buttons but "later"
// among two, and button 2 exists only among three. This order must match the one PopUp builds, and
// a changed number of buttons would change the kind recognised here.
void MyAlertViewDelegate::ClickedButtonAtIndex(const AlertView& alert, int index)
{
    RateManager* rate = RateManager::self;
    if (rate == nullptr)
        return;
    const bool threeButtons = alert.GetNumberOfButtons() == 3;
    const RateWndType kind = threeButtons ? RATE_WND_THREE_BUTTONS : RATE_WND_TWO_BUTTONS;
    const bool rateNow = index == 1;
    if (threeButtons && index == 0) {
        rate->UpdataRateType(RateManager::RATE_TYPE_NO_THANKS);
        rate->SendUpdataRateReq();
    } else if (rateNow) {
        rate->UpdataRateType(RateManager::RATE_TYPE_RATE);
        rate->SendUpdataRateReq();
        // The page opens without waiting for the reply; the reward depends on the reply alone.
        SystemUtil::OpenWebView(RateMsgBoxWrap::ReviewURL(kind));
    } else if (threeButtons && index == 2) {
        rate->UpdataRateType(RateManager::RATE_TYPE_LATER);
        rate->SendUpdataRateReq();
        rate->SetShopRateEnable(false);
    } else if (!threeButtons && index == 0) {
        // "Later" in the two-button alert only stops the prompts and sends nothing to the server.
        rate->SetShopRateEnable(false);
    }
}

RateMsgBoxWrap* RateMsgBoxWrap::GetInstance()
{
    if (!s_pInstance)
        s_pInstance = std::make_unique<RateMsgBoxWrap>();
    return s_pInstance.get();
}

// The alert layer may still hold a pointer to the delegate inside this object, so it has to forget
// it before the object is freed.
void RateMsgBoxWrap::DestroyInstance()
{
    if (s_pInstance)
        AlertLayer::Forget(&s_pInstance->m_Delegate);
    s_pInstance.reset();
}

std::string RateMsgBoxWrap::ReviewURL(RateWndType type)
{
    const long long id = DeploySettings::GetInt(type == RATE_WND_THREE_BUTTONS ? THREE_BUTTON_STORE_ID_SETTING
                                                                               : TWO_BUTTON_STORE_ID_SETTING);
    // The store's review page is the deployment's; the desktop opens it
    // (http and https only).
    return DeploySettings::GetString(REVIEW_URL_SETTING) + "?id=" + std::to_string(id) +
           "&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+Software";
}

void RateMsgBoxWrap::PopUp(RateWndType type)
{
    if (m_bBusy || RateManager::self == nullptr)
        return;
    m_bBusy = true;
    const RateManager& rate = *RateManager::self;
    const std::string question =
        FormatText(GetTranslation(TEXT_REWARD_QUESTION), {rate.GetRewardCoinNum(), rate.GetRewardHeartNum()}, TEXT_REWARD_BYTES);
    // The first title becomes button 0 and the listed ones follow from 1, as the delegate expects.
    // An unknown type matches neither branch and still clears the busy flag below.
    if (type == RATE_WND_THREE_BUTTONS) {
        AlertLayer::Show(AlertView(question, "", &m_Delegate, GetTranslation(TEXT_NO_THANKS),
                                   {GetTranslation(TEXT_RATE_NOW), GetTranslation(TEXT_LATER)}));
    } else if (type == RATE_WND_TWO_BUTTONS) {
        AlertLayer::Show(AlertView(GetTranslation(TEXT_TWO_BUTTON_TITLE), question, &m_Delegate,
                                   GetTranslation(TEXT_LATER), {GetTranslation(TEXT_RATE_NOW)}));
    }
    m_bBusy = false;
}

} // namespace Lumora
