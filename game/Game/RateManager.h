#pragma once

#include <memory>
#include <string>

#include "AlertLayer.h"
#include "ResultMessages.h"
#include "Singleton.h"

namespace Lumora {

// Any value may arrive (a caller's or a setting's); unknown ones show nothing.
enum RateWndType : int
{
    RATE_WND_THREE_BUTTONS = 0,
    RATE_WND_TWO_BUTTONS = 1,
};

enum RateHappenPos
{
    RATE_POS_MAIN = 0,
    RATE_POS_ITEM_SELECT = 1,
};

// Asks the player now and then to rate the game in the platform's store and
// passes the choice to the server, which grants a reward for a rating.
class RateManager : public Vezaz::Singleton<RateManager>
{
public:
    static constexpr int STAR_COMMENT_CMD = 212;
    static constexpr int COMMENT_STATUS_NEVER = 1;
    static constexpr int COMMENT_STATUS_ALWAYS_AT_MAIN = 2;
    static constexpr int RATE_TYPE_NO_THANKS = 3;
    static constexpr int RATE_TYPE_RATE = 1;
    static constexpr int RATE_TYPE_LATER = 2;
    static constexpr int AWARD_COINS = 0;
    static constexpr int AWARD_HEARTS = 1;
    // Coins at or below which the item-selection page prompts.
    static constexpr int ITEM_SELECT_COIN_LIMIT = 200;

    RateManager() = default;
    virtual ~RateManager();

    void SetShopRateEnable(bool enable) { m_bShopRateEnable = enable; }
    bool IsShopRateEnable() const { return m_bShopRateEnable; }
    void SetRateStatus(int status) { m_iCommentStatus = status; }
    int GetRateStatus() const { return m_iCommentStatus; }
    void UpdataRateType(int type) { m_iRateType = type; }
    int GetRateType() const { return m_iRateType; }
    void InitRewardData(const CSProto::CommentAward& award);
    int GetRewardHeartNum() const { return m_iRewardHearts; }
    int GetRewardCoinNum() const { return m_iRewardCoins; }

    void StartRate(RateHappenPos pos);
    void PopRateWnd(RateWndType type);
    void SendUpdataRateReq();
    void AchieveReward(const CSProto::CommentAward& award);

    void RecvUpdataRateReqSucess(const CSProto::StarCommentRes& reply, unsigned int sequenceId);
    void RecvUpdataRateReqFailure(int code, unsigned int sequenceId);

private:
    bool m_bShopRateEnable = false;
    int m_iCommentStatus = COMMENT_STATUS_NEVER;
    int m_iRateType = 0;
    int m_iRewardHearts = 0;
    int m_iRewardCoins = 0;
};

// Turns the player's choice in a rating alert into a rate type, a request
// and, for a rating, the store's review page. The alert's kind is told by
// its number of buttons.
class MyAlertViewDelegate : public AlertViewDelegate
{
public:
    void ClickedButtonAtIndex(const AlertView& alert, int index) override;
};

// Shows the rating question as an alert; one at a time.
class RateMsgBoxWrap
{
public:
    static constexpr const char* THREE_BUTTON_STORE_ID_SETTING = "rating.threeButtonStoreId";
    static constexpr const char* TWO_BUTTON_STORE_ID_SETTING = "rating.twoButtonStoreId";
    // The store's review page; the alert's store id and the page's options
    // follow as its query.
    static constexpr const char* REVIEW_URL_SETTING = "rating.reviewUrl";

    static RateMsgBoxWrap* GetInstance();
    static void DestroyInstance();

    void PopUp(RateWndType type);
    // The review page of the application's store entry for that alert kind.
    static std::string ReviewURL(RateWndType type);

private:
    bool m_bBusy = false;
    MyAlertViewDelegate m_Delegate;
    static inline std::unique_ptr<RateMsgBoxWrap> s_pInstance;
};

} // namespace Lumora
