#pragma once

#include <memory>

#include "AIComponent.h"

namespace Lumora {

// The flow of one game, carried by the game entity's AI-family component:
// stage start, win and failure, pause and resume, and leaving for the
// result, the item selection or the main menu. It turns the game screens'
// flow commands (category 6) into these transitions; the rules component
// derives from it and overrides the stage hooks. Never registered as a
// prototype itself.
class GameAIComponent : public Vezaz::AIComponent
{
public:
    static const Vezaz::RTTI sRTTI;

    // Flow commands of category 6 handled here.
    enum Command
    {
        CMD_START_GAME = 3,
        CMD_RESTART = 4,
        CMD_PAUSE = 5,
        CMD_RESUME = 6,
        CMD_EXIT_TO_RESULT = 7,
        CMD_EXIT_TO_SPLASH = 8,
        CMD_EXIT_TO_ITEM_SELECT = 9,
        CMD_EXIT_TO_SPLASH_2 = 10,
        CMD_RESULT_CONFIRMED = 11,
        CMD_OPEN_GATE = 12,
        CMD_CLOSE_GATE = 13,
    };
    // Sent to the sprite visual manager around a pause.
    static constexpr int EVENT_VISUAL_RESUMED = 15;
    static constexpr int EVENT_VISUAL_PAUSED = 16;
    // Page event (category 9) that shows the kept item selection.
    static constexpr int EVENT_PAGE_SHOW_ITEM_SELECT = 14;

    enum StageState
    {
        STAGE_RUNNING = 0,
        STAGE_WON = 4,
        STAGE_FAILED = 5,
    };

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<GameAIComponent>(); }
    void OnEvent(Vezaz::Event* event) override;

    virtual void SetPlayBGM() {}
    virtual void StartStage(int mode, char startByte, int stage);
    virtual void Win();
    virtual void Failed();
    virtual void Restart();
    virtual void GiveUpGame() {}
    virtual void Pause();
    virtual void Resume();
    virtual void ExitToResult();
    virtual void ExitToSplashUI();
    virtual void ExitToItemSelect();
    virtual void ChangeStage(int stage);
    virtual void ClearStage() {}
    virtual void PrepareLoadData() {}
    virtual void InitStageData();
    virtual void InitStageVisual() {}
    virtual void InitStageUI() {}
    virtual void InitStageSound();

    void InitGame();
    // Opens the update gate whatever the argument.
    void StartUpdate(bool);
    void SetStage(int stage);
    bool CanUpdate() const { return m_iUpdateGate >= 0; }

    int GetStageState() const { return m_iStageState; }
    int GetStage() const { return m_iStage; }
    // Index of this stage's entry in the current mode's stage table.
    int GetStageEntry() const { return m_iStageEntry; }

protected:
    static constexpr int GATE_OPEN = 0;
    static constexpr int GATE_CLOSED = -1;

    int m_iStageState = 0;
    int m_iStage = 0;
    int m_iUpdateGate = 0;
    int m_iStageEntry = 0;

private:
    void RemoveOwnEntity();
};

} // namespace Lumora
