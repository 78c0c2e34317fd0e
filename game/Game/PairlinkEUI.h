/*
 * Declares the component between the endless rules and their head-up page: the shared display
 * calls override PairlinkUIBase, while the fever, tile count and effect calls are plain methods
 * that need a PairlinkEUI pointer.
 */
#pragma once

#include "PairlinkUIBase.h"

namespace Lumora {

class PairlinkUIEImp;

// The endless game's UI component, bound to the endless head-up page
// (type 5).
class PairlinkEUI : public PairlinkUIBase
{
public:
    static const Vezaz::RTTI sRTTI;

    ~PairlinkEUI() override;
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    // A clone starts unbound; its own OnFinalize looks up the page.
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkEUI>(); }
    void OnEvent(Vezaz::Event* event) override;
    void OnFinalize() override;

    void InitPairlinkUI() override;
    void InitCountDown(float current, float total) override;
    void InitBombPanel() override;
    void SetStageInfo(int stage) override;
    void SetCountDown(float seconds) override;
    void SetBombPanel(int counter) override;
    void SetScore(int score) override;
    void EndGame(int code) override;
    void ReleaseUIImp() override;
    // Reports the end of the page's score animation, which the endless rules answer by starting
    // the magnet bonus.
    void OnScorePlusOverAnmiFinish() override { SendToRules(EVENT_SCORE_PLUS_ENDED); }
    void HideGameLayout() override;
    void UpdateAI(float dt) override;
    NPGUIWindow* GetGameUIControl() override;

    void InitFeverPanel();
    void SetFeverCond(bool ready);
    void SetFeverPro(int kills);
    void SetFeverProWithFloat(float progress);
    void SetFeverState(bool normal);
    void ShowTimeAddEffect();
    void ShowStarScoreEffect();
    void SetTotalBlock(int count);

    PairlinkUIEImp* GetPage() const { return m_pPage; }

private:
    // Null until OnFinalize finds the page, and again after ReleaseUIImp.
    PairlinkUIEImp* m_pPage = nullptr;
};

} // namespace Lumora
