#pragma once

#include <memory>
#include <vector>

#include "EventMAPEntry.h"
#include "PairlinkUILink.h"
#include "PairlinkUIResultScoreDesign.h"
#include "ScoreLabelAnimator.h"

namespace Lumora {

class PairlinkUIBase;
class UIBackgroundAnime;

// The result page (type 10): the last game's score, experience, coins and
// bonuses count up from zero, record pictures play when the ranking or the
// best score rose, a tip comments the score; the player quits, plays again
// or opens the share panel.
class PairlinkUIResultScoreImp : public PairlinkUIResultScoreDesign
{
    NP_DECLARE_RTTI
public:
    // Count-ups run this many updates unless the target is smaller.
    static constexpr int COUNT_STEPS = 45;
    // Scores above this get text 529 instead of a tip.
    static constexpr int TIP_SCORE_LIMIT = 2499999;
    static constexpr int SOUND_RESULT = 57;
    static constexpr int SOUND_ROLL = 52;
    static constexpr float FIRST_PARTICLE_SECONDS = 1.0f;
    static constexpr float PARTICLE_SECONDS = 0.5f;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    PairlinkUIResultScoreImp();
    ~PairlinkUIResultScoreImp() override;

    void SetComponent(PairlinkUIBase* component) { m_pComponent = component; }
    PairlinkUIBase* GetComponent() const { return m_pComponent; }
    void RefreshUI();
    void ShowAchieveUI();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;

    const ScoreLabelAnimator& ScoreCount() const { return m_Count[COUNT_SCORE]; }
    const ScoreLabelAnimator& ExperienceCount() const { return m_Count[COUNT_EXPERIENCE]; }
    int GetShareStep() const { return m_iShareStep; }

private:
    enum Count
    {
        COUNT_SCORE,
        COUNT_COINS,
        COUNT_EXPERIENCE,
        COUNT_EXTRA_COINS,
        COUNT_ALL
    };

    void SetClickBtnOK(bool hide);
    void ShowAgainBtn(bool again);
    void ShowAfterAnimStop();
    void ShowTip(int score, int oldScore, int oldBest);
    void PlayParticle();
    void RemoveTimers();
    void ShowWaterMark(bool show);
    void ShowShareSelectPanel(bool show);

    void OnQuit();
    void OnAgain();
    void OnSend();
    void OnCloseShare();
    void OnSkip();

    PairlinkUILink m_pComponent; // null once the component went
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    ScoreLabelAnimator m_Count[COUNT_ALL];
    int m_iShareStep = 0; // 0 idle, 1 screenshot to take, 2 share panel to show
    std::vector<EventMAPEntry<PairlinkUIResultScoreImp>> m_EventMap;
};

} // namespace Lumora
