#pragma once

#include <memory>
#include <vector>

#include "LumoraVisualComponent.h"
#include "PairlinkSprite.h"

class NPParticleSFX;

namespace Lumora {

// What belongs to the board as a whole, on the game entity: the touch
// background, the board backgrounds and their cross-fade between stages,
// the fever and time-over displays, fire and combo-full particles and the
// large attach-bomb effect.
//
// A tile team's backgrounds are the background entries from its BGIndex up
// to the next team's BGIndex (the last team: to the end of the list), so
// one NormalTeamBg record per team can name several.
class PairlinkVisual : public LumoraVisualComponent
{
public:
    static const Vezaz::RTTI sRTTI;
    static constexpr int FIRE_COUNT = 10;
    static constexpr int COMBO_COUNT = 10;
    static constexpr int PARTICLE_FIRE = 3;
    static constexpr int PARTICLE_COMBO_A = 13;
    static constexpr int PARTICLE_COMBO_B = 14;
    static constexpr float FIRE_INTERVAL = 0.3f;  // seconds at rest
    static constexpr float COMBO_INTERVAL = 0.2f; // seconds at rest
    static constexpr int SOUND_FEVER_ON = 59;
    static constexpr int SOUND_FEVER_LOOP = 60;
    static constexpr int SOUND_FEVER_OFF = 61;

    struct BG_Particle
    {
        PairlinkSprite actor;
        NPParticleSFX* particle = nullptr; // none in the tile game
    };

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkVisual>(); }
    void OnCreate(const TiXmlElement* element) override;
    void OnUpdate(float dt) override;
    void OnEvent(Vezaz::Event* event) override;

    void ResetBG();
    void SetTimeOver(bool on);
    void SetFever(bool on);
    void PlayAttachBombEffect(bool on);
    void ShowFrieParticle(bool show);
    void ShowComboFullParticle(bool show, bool restart);

    // The background entries of a tile team (see the class comment).
    static std::vector<int> TeamBackgrounds(int team);

    const std::vector<std::unique_ptr<BG_Particle>>& GetBackgrounds() const { return m_Backgrounds; }
    int GetPrevBG() const { return m_iPrevBG; }
    int GetCurBG() const { return m_iCurBG; }
    float GetFade() const { return m_fFade; }
    const PairlinkSprite& GetTouch() const { return m_Touch; }
    const PairlinkSprite& GetTimeOver() const { return m_TimeOver; }
    const PairlinkSprite& GetFever() const { return m_Fever; }
    const PairlinkSprite& GetFeverIn() const { return m_FeverIn; }
    const PairlinkSprite& GetFeverOut() const { return m_FeverOut; }
    const PairlinkSprite& GetShine() const { return m_Shine; }
    bool HasAttachBomb() const { return m_bAttachBomb; }
    const PairlinkSprite& GetBombHold() const { return m_BombHold; }
    float GetFireTimer() const { return m_fFireTimer; }
    float GetFireInterval() const { return m_fFireInterval; }
    float GetComboTimer() const { return m_fComboTimer; }
    int GetComboBursts() const { return m_iComboBursts; }
    int GetComboBurstTarget() const { return m_iComboBurstTarget; }
    int GetTeam() const { return m_iTeam; }
    // Particles of the fire or combo sets that are running.
    int CountActiveFire() const;
    int CountActiveCombo() const;

private:
    void MakeParticles(std::vector<NPParticleSFX*>& set, int type, int count);
    static bool StartIdle(const std::vector<NPParticleSFX*>& set);
    static void StopAll(const std::vector<NPParticleSFX*>& set);
    void StopCombo();
    PairlinkSprite* Current();
    // A one-shot display that played out since it was started.
    static bool PlayedOut(const PairlinkSprite& sprite, bool& started);

    std::vector<std::unique_ptr<BG_Particle>> m_Backgrounds;
    int m_iPrevBG = -1;
    int m_iCurBG = -1;
    float m_fFade = -1.0f;
    int m_iTeam = 0;
    PairlinkSprite m_Touch;
    PairlinkSprite m_TimeOver;
    PairlinkSprite m_Fever, m_FeverIn, m_FeverOut, m_Shine;
    PairlinkSprite m_BombHold, m_BombIn, m_BombOut;
    bool m_bAttachBomb = false;
    bool m_bFeverInRunning = false, m_bFeverOutRunning = false;
    bool m_bBombInRunning = false, m_bBombOutRunning = false;
    float m_fFireTimer = -1.0f;
    float m_fFireInterval = FIRE_INTERVAL;
    std::vector<NPParticleSFX*> m_Fire; // owned by the root node
    float m_fComboTimer = -1.0f;
    float m_fComboInterval = COMBO_INTERVAL;
    int m_iComboBursts = 0;
    int m_iComboBurstTarget = 0;
    std::vector<NPParticleSFX*> m_ComboA, m_ComboB;
};

} // namespace Lumora
