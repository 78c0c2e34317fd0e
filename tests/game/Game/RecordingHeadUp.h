#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PairlinkEUI.h"
#include "PairlinkUI.h"
#include "PairlinkUIResultScoreImp.h"
#include "PanelCenter.h"
#include "TimerManager.h"
#include "TouchTap.h"

// What the recording components below keep of the rules' calls.
class HeadUpRecord
{
public:
    virtual ~HeadUpRecord() = default;
    virtual Lumora::PairlinkUIBase& Component() = 0;

    // True when a call of that name (the text before its arguments) was made.
    bool Called(const std::string& name) const
    {
        for (const std::string& call : calls)
            if (call.compare(0, name.size(), name) == 0 && (call.size() == name.size() || call[name.size()] == ' '))
                return true;
        return false;
    }

    std::vector<std::string> calls;
    int countDowns = 0;
    float lastCountDown = -1.0f;
    int updates = 0;

protected:
    void Record(const char* name, const std::string& arguments = std::string())
    {
        calls.push_back(arguments.empty() ? std::string(name) : std::string(name) + " " + arguments);
    }
};

// The game's UI components with a record of the rules' calls: each call is
// appended to `calls` as "<name> <arguments>" and then runs as in the game.
// Without a head-up page (no GUI in the test) EndGame stands in for the
// page's time-over animation: (6, 47) follows half a second later.
template <class Base>
class RecordingHeadUpOf : public Base, public HeadUpRecord
{
public:
    Lumora::PairlinkUIBase& Component() override { return *this; }
    static constexpr float TIME_OVER_SECONDS = 0.5f;

    void InitPairlinkUI() override
    {
        Record("InitPairlinkUI");
        Base::InitPairlinkUI();
    }
    void InitCountDown(float current, float total) override
    {
        Record("InitCountDown", Number(current) + " " + Number(total));
        Base::InitCountDown(current, total);
    }
    void InitBombPanel() override
    {
        Record("InitBombPanel");
        Base::InitBombPanel();
    }
    void SetStageInfo(int stage) override
    {
        Record("SetStageInfo", std::to_string(stage));
        Base::SetStageInfo(stage);
    }
    // Per frame: counted, not listed.
    void SetCountDown(float seconds) override
    {
        ++countDowns;
        lastCountDown = seconds;
        Base::SetCountDown(seconds);
    }
    void UpdateAI(float dt) override
    {
        ++updates;
        Base::UpdateAI(dt);
    }
    void SetScore(int score) override
    {
        Record("SetScore", std::to_string(score));
        Base::SetScore(score);
    }
    void EndGame(int score) override
    {
        Record("EndGame", std::to_string(score));
        Base::EndGame(score);
        if (this->GetGameUIControl() == nullptr && Lumora::TimerManager::self != nullptr)
            Lumora::TimerManager::self->ScheduleNewTimer(TIME_OVER_SECONDS, this, &RecordingHeadUpOf::TimeOverEnded);
    }
    void HideGameLayout() override
    {
        Record("HideGameLayout");
        Base::HideGameLayout();
    }
    void ShowResultScore() override
    {
        Record("ShowResultScore");
        Base::ShowResultScore();
    }
    void ShowRankChange() override
    {
        Record("ShowRankChange");
        Base::ShowRankChange();
    }
    void ShowLevelUp() override
    {
        Record("ShowLevelUp");
        Base::ShowLevelUp();
    }
    void ShowShowScore() override
    {
        Record("ShowShowScore");
        Base::ShowShowScore();
    }

private:
    static std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }
    void TimeOverEnded() { this->OnTimeOverAnmiFinish(); }
};

class RecordingQuickHeadUp : public RecordingHeadUpOf<Lumora::PairlinkUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"RecordingQuickHeadUp", &Lumora::PairlinkUI::sRTTI};
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<RecordingQuickHeadUp>(); }
};

class RecordingEndlessHeadUp : public RecordingHeadUpOf<Lumora::PairlinkEUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"RecordingEndlessHeadUp", &Lumora::PairlinkEUI::sRTTI};
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<RecordingEndlessHeadUp>(); }
};

// The result page that ShowResultScore opened waits for the player: once its
// count-ups are done and its buttons show, a tap on the way out that shows
// (cancel, or the main menu button of the first game's tutorial row) leaves
// it for the main menu. True once the tap reached the button (leaving
// disables it); false while the page is not there or not ready, or when
// something in front of the button took the tap.
inline bool LeaveResultPage()
{
    auto* page = Lumora::PanelCenter::self != nullptr
                     ? dynamic_cast<Lumora::PairlinkUIResultScoreImp*>(
                           Lumora::PanelCenter::self->GetPanel(Lumora::PT_RESULT_SCORE, false))
                     : nullptr;
    if (page == nullptr)
        return false;
    const auto shown = [page](const NPGUIControl* control) {
        for (const NPGUIControl* c = control; c != nullptr && c != page->GetParent(); c = c->GetParent())
            if (!c->m_bVisible)
                return false;
        return control != nullptr && control->m_bEnable;
    };
    for (NPGUIControl* way : {static_cast<NPGUIControl*>(page->m_pbtnCancel), static_cast<NPGUIControl*>(page->m_pbtnMainMenu)})
        if (shown(way)) {
            TapThroughTouch(way);
            return !way->m_bEnable;
        }
    return false;
}
