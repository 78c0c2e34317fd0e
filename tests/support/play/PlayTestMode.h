#pragma once

#include <memory>
#include <vector>

#include "PairlinkAI.h"

namespace PlayTest {

// The rules as a mode would run them, for tests: GenerateMap(0) builds the
// stage's board from one of the quick mode's map files, and the stage is
// won (state 4) once the last removal animation has ended on an empty board.
class PlayTestMode : public Lumora::PairlinkAI
{
public:
    static const Vezaz::RTTI sRTTI;
    static constexpr int DEFAULT_MAP = 1;
    static constexpr int KINDS = 7;

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PlayTestMode>(); }
    void OnEvent(Vezaz::Event* event) override;
    void GenerateMap(int mode) override;

    // The map file index the next stage builds from.
    void SetMap(int map) { m_iMap = map; }
    bool BoardBuilt() const { return m_bBuilt; }
    int GetWins() const { return m_iWins; }
    void Win() override;

    // Every sound id the rules asked for, in order.
    std::vector<int> sounds;

    // Direct access for tests that set up a moment of play.
    void SetPlayTime(float seconds) { m_fPlayTime = seconds; }
    void SetLastLinkTime(float seconds) { m_fLastLinkTime = seconds; }
    void SetComboWindow(float seconds) { m_fComboWindow = seconds; }
    void SetCombo(int combo) { m_iCombo = combo; }
    void SetState(int state) { m_iState = state; }
    void SetScore(int score) { m_iScore = score; }
    void SetScoreBonusPercent(float percent) { m_fScoreBonusPercent = percent; }
    void SetPairBonusFrom(const Lumora::Block& a, const Lumora::Block& b) { SetScoreBonus(a, b); }
    void SetFirstComboTime(int64_t ms) { m_iFirstComboTime = ms; }
    int64_t GetFirstComboTime() const { return m_iFirstComboTime; }
    // A bomb tile dropped in, as the quick mode does for the kills of a bomb.
    void DropBomb() { AddBlocks(Lumora::GENERATE_BOMBS, true); }
    bool TouchableAt(int index) const { return IsTouchable(index); }

protected:
    void PlaySound(int id) override;

private:
    int m_iMap = DEFAULT_MAP;
    int m_iWins = 0;
    bool m_bBuilt = false;
};

} // namespace PlayTest
