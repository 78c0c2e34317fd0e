/*
 * Declares the quick game's version of the in-game UI component, which overrides the base's empty
 * display calls with ones that reach a bound page.
 */
#pragma once

#include "PairlinkUIBase.h"

namespace Lumora {

class PairlinkUIImp;

// The quick game's UI component, bound to the quick head-up page (type 4).
class PairlinkUI : public PairlinkUIBase
{
public:
    static const Vezaz::RTTI sRTTI;

    ~PairlinkUI() override;
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkUI>(); }
    void OnEvent(Vezaz::Event* event) override;
    void OnFinalize() override;

    void InitPairlinkUI() override;
    void InitCountDown(float current, float total) override;
    void InitBombPanel() override;
    void SetStageInfo(int stage) override;
    void SetCountDown(float seconds) override;
    void SetScore(int score) override;
    void EndGame(int code) override;
    // The rules only ever switch the countdown animation off.
    void SetAnimState(bool) override;
    void ReleaseUIImp() override;
    void HideGameLayout() override;
    void UpdateAI(float dt) override;
    NPGUIWindow* GetGameUIControl() override;

    // Not an override: the base's SetBombPanel takes one int and keeps its empty body here, so a
    // caller needs a PairlinkUI to reach the bomb panel.
    void SetQuickBombPanel(int counter, bool countedUp);
    void ShowTimeAddEffect();
    void ShowStarScoreEffect();

    PairlinkUIImp* GetPage() const { return m_pPage; }

private:
    // Not owned: the destructor unlinks the page but does not delete it. Null until OnFinalize
    // finds a page, and again after ReleaseUIImp.
    PairlinkUIImp* m_pPage = nullptr;
};

} // namespace Lumora
