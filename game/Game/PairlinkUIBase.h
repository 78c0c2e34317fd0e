#pragma once

#include <memory>
#include <vector>

#include "GameEvents.h"
#include "GameUIComponent.h"
#include "NPVector2.h"
#include "PairlinkUILink.h"

class NPGUIControl;
class NPGUIWindow;
struct NPGUIEventArgs;

namespace Lumora {

// The in-game UI component of a game entity: the rules' only way to the
// screen. The mode classes bind their head-up page when the entity is
// finalised and forward the rules' display calls to it; the base turns the
// player's actions on the pages into category-6 events for the rules and
// runs the post-game page sequence. Every forwarding call does nothing while
// no page is bound.
class PairlinkUIBase : public GameUIComponent
{
public:
    static const Vezaz::RTTI sRTTI;

    // The share failures (EVENT_SHARE_FAILED) that make the result page show
    // its invite error.
    static constexpr int SHARE_ERROR_NO_APP = 4100;
    static constexpr int SHARE_ERROR_NOT_SENT = 4101;
    // The start-game request: its body is one zero 32-bit word.
    static constexpr unsigned int CMD_START_GAME_REQ = 216;
    // Until the result page lands, the player leaves it this many seconds
    // after it opened.
    static constexpr float RESULT_PAGE_SECONDS = 0.5f;

    ~PairlinkUIBase() override;
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkUIBase>(); }
    void OnEvent(Vezaz::Event* event) override;
    void OnFinalize() override;

    virtual void InitPairlinkUI() {}
    virtual void InitCountDown(float, float) {}
    virtual void InitBombPanel() {}
    virtual void SetStageInfo(int) {}
    virtual void SetCountDown(float) {}
    virtual void SetBombPanel(int) {}
    virtual void SetScore(int) {}
    virtual void EndGame(int) {}
    virtual void SetAnimState(bool) {}
    virtual void ReleaseUIImp() { ReleaseComboEffect(); }
    virtual void OnTimeOverAnmiFinish() { SendToRules(EVENT_TIME_OVER_SHOWN); }
    virtual void OnGameOverAnmiFinish() { SendToRules(EVENT_TIME_OVER_SHOWN); }
    virtual void OnScorePlusOverAnmiFinish() {}
    virtual void HideGameLayout() {}
    virtual void ShowResultScore();
    virtual void ShowLevelUp();
    virtual void ShowRankChange();
    virtual void ShowShowScore();
    virtual void UpdateAI(float) {}
    virtual NPGUIWindow* GetGameUIControl() { return nullptr; }
    virtual void InitComboEffect(NPGUIControl* page, NPGUIControl* score);
    virtual void ReleaseComboEffect();
    virtual void OnEventAnimStop(NPGUIEventArgs& args);

    // The start animation ended: play starts; a player (not a guest) also
    // tells the server.
    void StartGame();
    void SendStartGameReq();
    void Pause() { SendToRules(EVENT_PAUSE); }
    void Resume() { SendToRules(EVENT_RESUME); }
    void QuitToResultScore() { SendToRules(EVENT_QUIT_TO_RESULT); }
    void QuitToItemSelect() { SendToRules(EVENT_QUIT_TO_ITEM_SELECT); }
    void ResultOK();
    // Leaving the result page ends its sounds (the count-up's roll).
    void QuitResultScore();
    void QuitRankChange() { SendToAllRules(EVENT_RANK_CHANGE_LEFT); }
    void QuitShowScore() { SendToAllRules(EVENT_SHOW_SCORE_LEFT); }

protected:
    // Straight to the rules component of this entity, through its own event
    // call; nothing without one.
    void SendToRules(int type);
    // Through the AI manager to every rules component, sound effects stopped.
    static void SendToAllRules(int type);
    // The frame driver's pause while a head-up page is bound (the mode's
    // OnEvent): opens the pause menu when play runs and it is not open yet.
    bool ShouldPressPause() const;

private:
    // The head-up pages hide the item selection page when a game starts.
    friend class PairlinkUI;
    friend class PairlinkEUI;
    static void HideItemSelectPage();
    void OnShareResult(const Vezaz::Event& event);

    // The pages' links to this component: each is cleared as the component
    // goes, and leaves the list as it goes or is bound elsewhere.
    friend class PairlinkUILink;
    std::vector<PairlinkUILink*> m_Links;
};

} // namespace Lumora
