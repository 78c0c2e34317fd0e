#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "CoinEffect.h"
#include "ComboEffectPanel.h"
#include "NPOwned.h"
#include "Singleton.h"
#include "Vec2D.h"
#include "gs_client_proto.h"

class NPGUIControl;
class NPGUIPanel;
class NPGUIPicture;
struct NPGUIEventArgs;

namespace Vezaz {
class Entity;
}

namespace Lumora {

// What a combo earns on screen during a game: the floating labels at the
// linked tiles (a pool of panels used round-robin), the big word and a
// screen particle at the milestones, a voice for every combo step and the
// coin counter when a combo pays coins. It also owns the combo window, from
// the server's combo configuration and the combo-time item. The in-game UI
// component attaches it to the game page (GainLayout) and detaches it
// (LostLayout); while detached the display calls touch no control.
class ComboEffectManager : public Vezaz::Singleton<ComboEffectManager>
{
public:
    static constexpr int PANEL_COUNT = 14;
    static constexpr int WORD_COUNT = 8;
    static const char* const kWordNames[WORD_COUNT];
    static constexpr int COIN_SOUND = 41;
    // Combo window without a configuration, seconds.
    static constexpr float DEFAULT_COMBO_TIME = 2.0f;
    // The rule values' defaults: fast and restart margins (milliseconds)
    // and points per tenth of a second of a timing grade.
    static constexpr uint16_t DEFAULT_FAST_MARGIN = 300;
    static constexpr uint16_t DEFAULT_RESTART_MARGIN = 3400;
    static constexpr uint16_t DEFAULT_GRADE_POINTS = 30;

    // Plays a sound effect on an entity, and a screen particle at a point;
    // the sound and particle managers' by default.
    using SoundPlayer = std::function<void(Vezaz::Entity* entity, int soundId)>;
    using ParticlePlayer = std::function<void(int type, int x, int y)>;
    // A device of memory level 0 (DeviceQueries) plays the short voice set;
    // the combo-time item chosen for the game (StoreQueries) lengthens the
    // combo window.

    ComboEffectManager();
    virtual ~ComboEffectManager();

    // Builds the pool of panels from the template (none without it).
    void Init();
    void GainLayout(const void* owner, Vezaz::Entity* entity, NPGUIControl* page, NPGUIControl* plainDisplay);
    void LostLayout(const void* owner);
    bool IsAttached() const { return m_bAttached; }

    // Appends the pairs in order (a repeated configuration leaves the
    // lookup unchanged), then sets the three rule values.
    void SetComboConfig(const CSProto::ComboConfig& config);
    // Back to no configuration and the default rule values (a new login).
    void ResetComboConfig();
    float GetComboTime(int combo) const;
    uint16_t GetFastMargin() const { return m_uFastMargin; }
    uint16_t GetRestartMargin() const { return m_uRestartMargin; }
    uint16_t GetGradePoints() const { return m_uGradePoints; }

    int SetComboNum(int combo, bool flag);
    int SetComboNumLastPang(int combo);
    void SetComboNumAndPos(const Vezaz::Vec2D<int>& position, int combo, int type, int value, bool top, int comboType);
    void SetComboInvisible();
    void PlayAddCoinEffect(int coins);
    void OnEventAnimStop(const NPGUIEventArgs& args);

    // The milestones: 10 to 50 by tens, then 70, 90, 110, ...
    static bool IsMilestone(int combo);
    // The voices a combo step plays, in order, for the short or full set.
    static std::vector<int> ComboSounds(int combo, bool flag, bool shortSet);

    int GetCurrentCombo() const { return m_iCurrentCombo; }
    bool IsPlaying() const { return m_bPlaying; }
    int GetNextPanel() const { return m_iNextPanel; }
    const std::vector<ComboEffectPanel*>& GetPanels() const { return m_Panels; }
    const CoinEffect& GetCoinEffect() const { return m_CoinEffect; }
    NPGUIPicture* GetWordPicture(int index) const
    {
        return index >= 0 && index < WORD_COUNT ? m_pWords[index] : nullptr;
    }

    void SetSoundPlayer(SoundPlayer player);
    void SetParticlePlayer(ParticlePlayer player);

private:
    void SetComboNormalSound(int combo, bool flag);
    void PlayMilestone(int combo);
    void DetachPanels();
    void Unbind();

    bool m_bPlaying = false;
    int m_iCurrentCombo = 0;
    const void* m_pOwner = nullptr;
    Vezaz::Entity* m_pEntity = nullptr;
    NPGUIControl* m_pPlainDisplay = nullptr;
    NPGUIPanel* m_pComboPanel = nullptr;
    NPGUIPanel* m_pComboNormalPanel = nullptr;
    NPGUIPicture* m_pComboPicture = nullptr;
    NPGUIPicture* m_pWords[WORD_COUNT] = {};
    NPGUIPicture* m_pNumbers[3] = {};
    float m_fEffectX = 0.0f;
    float m_fEffectY = 0.0f;
    int m_iNextPanel = 0;
    std::vector<ComboEffectPanel*> m_Panels; // the pool, in use order
    // The pool's own hold on each panel; empty while a page holds it.
    std::vector<NPOwned<ComboEffectPanel>> m_Owned;
    bool m_bAttached = false;
    CoinEffect m_CoinEffect;
    std::vector<std::pair<uint8_t, uint8_t>> m_ComboTimes; // (count, tenths of a second), ascending count
    uint16_t m_uFastMargin = DEFAULT_FAST_MARGIN;
    uint16_t m_uRestartMargin = DEFAULT_RESTART_MARGIN;
    uint16_t m_uGradePoints = DEFAULT_GRADE_POINTS;
    SoundPlayer m_SoundPlayer;
    ParticlePlayer m_ParticlePlayer;
};

} // namespace Lumora
