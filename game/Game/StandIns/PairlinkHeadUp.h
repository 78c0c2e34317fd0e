#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameUIComponent.h"

namespace Lumora {

// The shared part of the head-up stand-ins of the two modes, until the game
// pages land: every call is appended to `calls` as "<name> <arguments>",
// and the page events the rules wait for are sent to the game entity's
// rules component a short while after the call that starts them, as the
// pages' animations would: (6, 47) after EndGame, (6, 37) after
// ShowResultScore when no result page can be opened; the result and
// level-up pages open when their layouts load.
class PairlinkUIBase : public GameUIComponent
{
public:
    static const Vezaz::RTTI sRTTI;

    // Events of category 6 the pages send to the rules.
    enum PageEvent
    {
        EVENT_TIME_OVER_ENDED = 47,
        EVENT_TO_ITEM_SELECT = 9,
        EVENT_RESULT_OK = 11,
        EVENT_RESULT_LEFT = 37,
        EVENT_RANK_CHANGE_LEFT = 38,
        EVENT_SHOW_SCORE_LEFT = 39,
        EVENT_TO_SHOW_SCORE = 40,
    };
    // Seconds from EndGame to the end of the time-over animation, and from
    // ShowResultScore to the player leaving the result page.
    static constexpr float TIME_OVER_SECONDS = 0.5f;
    static constexpr float RESULT_PAGE_SECONDS = 0.5f;

    ~PairlinkUIBase() override;
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkUIBase>(); }

    void InitPairlinkUI() { Record("InitPairlinkUI"); }
    void InitCountDown(float total, float left);
    void SetCountDown(float left);
    void InitBombPanel() { Record("InitBombPanel"); }
    void SetStageInfo(int stage) { Record("SetStageInfo", std::to_string(stage)); }
    void SetScore(int score) { Record("SetScore", std::to_string(score)); }
    void SetScoreVisible(bool visible) { Record("SetScoreVisible", visible ? "1" : "0"); }
    void SetScorePlus() { Record("SetScorePlus"); }
    void EndGame(int score);
    void HideGameLayout() { Record("HideGameLayout"); }
    void UpdateAI(float) { ++updates; }
    // No game page yet: message boxes open without a parent.
    void* GetGameUIControl() { return nullptr; }
    void ShowTimeAddEffect() { Record("ShowTimeAddEffect"); }
    void ShowStarScoreEffect() { Record("ShowStarScoreEffect"); }
    void GetTimeLabelPos(int* x, int* y) const;
    void ShowResultScore();
    void ShowRankChange() { Record("ShowRankChange"); }
    void ShowLevelUp();
    // What the post-game pages call when the player leaves them: each sends
    // its event to the rules.
    void QuitResultScore();
    void QuitToItemSelect();
    void ResultOK();
    void ShowShowScore() { Record("ShowShowScore"); }

    // True when a call of that name (the text before its arguments) was made.
    bool Called(const std::string& name) const;

    std::vector<std::string> calls;
    int updates = 0; // UpdateAI is per frame: counted, not listed

protected:
    void Record(const char* name, const std::string& arguments = std::string());

private:
    void SendToRules(int type);
    void TimeOverEnded() { SendToRules(EVENT_TIME_OVER_ENDED); }
    void ResultLeft() { SendToRules(EVENT_RESULT_LEFT); }
};

// Quick mode's head-up.
class PairlinkUI : public PairlinkUIBase
{
public:
    static const Vezaz::RTTI sRTTI;
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkUI>(); }

    void SetQuickBombPanel(int count, bool flag);
    void SetAnimState(bool on) { Record("SetAnimState", on ? "1" : "0"); }
};

// Endless mode's head-up.
class PairlinkEUI : public PairlinkUIBase
{
public:
    static const Vezaz::RTTI sRTTI;
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkEUI>(); }

    void InitFeverPanel() { Record("InitFeverPanel"); }
    void SetBombPanel(int combo) { Record("SetBombPanel", std::to_string(combo)); }
    void SetFeverCond(bool on) { Record("SetFeverCond", on ? "1" : "0"); }
    void SetFeverPro(int value) { Record("SetFeverPro", std::to_string(value)); }
    void SetFeverProWithFloat(float value);
    void SetFeverState(bool on) { Record("SetFeverState", on ? "1" : "0"); }
    void SetTotalBlock(int count) { Record("SetTotalBlock", std::to_string(count)); }
};

} // namespace Lumora
