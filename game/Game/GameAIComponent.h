#pragma once

#include <memory>

#include "AIComponent.h"
#include "GameEvents.h"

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
