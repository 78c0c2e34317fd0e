#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EventMAPEntry.h"
#include "MailMessages.h"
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
    // Chat-product scenes of a shared picture: a friend, the moments feed.
    static constexpr int SCENE_FRIEND = 0;
    static constexpr int SCENE_MOMENT = 1;
    // Message keys of the shared score picture, by target and by whether the
    // game raised the best score; the log reporter reports the key when the
    // platform confirms the share.
    static constexpr const char* KEY_FRIEND_BEST = "MSG_SHARE_FRIEND_BEST_SCORE";
    static constexpr const char* KEY_FRIEND_HIGH = "MSG_SHARE_FRIEND_HIGH_SCORE";
    static constexpr const char* KEY_MOMENT_BEST = "MSG_SHARE_MOMENT_BEST_SCORE";
    static constexpr const char* KEY_MOMENT_HIGH = "MSG_SHARE_MOMENT_HIGH_SCORE";
    static constexpr int TEXT_MOMENT_SHARED = 237;
    static constexpr int TEXT_INVITE_ERROR = 238;
    static constexpr int TEXT_NO_SHARE_LEFT = 236;
    static constexpr int TEXT_SHARE_DONE = 67;
    static constexpr int TEXT_SHARE_FAILED = 66;
    // The social-space share request and the share types it carries.
    static constexpr unsigned int CMD_ARBOR_SHARE = 146;
    static constexpr uint16_t ARBOR_SHARE_HIGH = 0;
    static constexpr uint16_t ARBOR_SHARE_BEST = 2;
    // The messaging product's share picture is read into this many bytes.
    static constexpr int SHARE_IMAGE_CAPACITY = 32768;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    PairlinkUIResultScoreImp();
    ~PairlinkUIResultScoreImp() override;

    void SetComponent(PairlinkUIBase* component) { m_pComponent = component; }
    PairlinkUIBase* GetComponent() const { return m_pComponent; }
    void RefreshUI();
    void ShowAchieveUI();
    // The platform's answer to a share: it settles a moments share that
    // waits for it and is ignored otherwise.
    void SetClientShareResult(bool ok);
    // The chat product is missing or too old for the share.
    void ShowInviteError();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;

    const ScoreLabelAnimator& ScoreCount() const { return m_Count[COUNT_SCORE]; }
    const ScoreLabelAnimator& ExperienceCount() const { return m_Count[COUNT_EXPERIENCE]; }
    int GetShareStep() const { return m_iShareStep; }
    bool IsMomentShared() const { return m_bMomentShared; }
    bool IsAwaitingMomentResult() const { return m_bAwaitingMomentResult; }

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
    // Registers the score card for the frame driver's capture after the
    // next drawn frame (chat product sign-in only).
    void ShowScreenShot();

    void OnQuit();
    void OnAgain();
    void OnSend();
    void OnCloseShare();
    void OnTesselShare();
    void OnTesselMomentShare();
    // Hides the watermark and the share panel, sends the last screenshot to
    // the chat product's scene and records the key for the log reporter.
    void SendScoreShot(int scene, const char* key);
    void OnMivoShare();
    void OnArborShare();
    static void ArborShareAnswered(void* target, int code, void* context);
    void SendArborShare();
    void HandleArborShareReply(const CSProto::ArborShareRes& reply, unsigned int sequenceId);
    void HandleArborShareFailure(int code, unsigned int sequenceId);
    void ShowOneButtonBox(int text);
    void OnSkip();

    PairlinkUILink m_pComponent; // null once the component went
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    ScoreLabelAnimator m_Count[COUNT_ALL];
    int m_iShareStep = 0; // 0 idle, 1 screenshot to take, 2 share panel to show
    bool m_bMomentShared = false;         // a moments share of this page succeeded
    bool m_bAwaitingMomentResult = false; // a moments share waits for the platform
    unsigned int m_uShareRequest = 0;     // the social-space share awaiting its reply
    uint16_t m_uShareType = 0;            // the type of that share
    std::vector<EventMAPEntry<PairlinkUIResultScoreImp>> m_EventMap;
};

} // namespace Lumora
