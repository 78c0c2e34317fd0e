#pragma once

#include <functional>

class NPGUIControl;
class NPGUIPanel;
class NPGUIPicture;
struct NPGUIEventArgs;

namespace Vezaz {
class Entity;
}

namespace Lumora {

// The heart a player pays to start a game, flying from one point of the
// page to another along a falling curve in 0.8 s; at 0.7 s the coin-pay
// picture shows at the target with a sound. Owned by its page, which
// forwards its per-frame update and its animation-stop events.
//
// The flight is four phases; in each the heart covers a quarter of the
// horizontal distance, and by the end of phase k it has fallen (k + 1)^2/16
// of the vertical one: a piecewise-linear x = x0 + dx s, y = y0 + dy s^2.
// Positions are the page's real pixels.
class HeartPayEffect
{
public:
    static constexpr int PHASES = 4;
    static const float HEART_PAY_SPLIT_TIME[PHASES];           // seconds per phase
    static const float HEART_PAY_SPLIT_TOTAL_TIME[PHASES - 1]; // elapsed at the end of phases 0 to 2
    static const float HEART_PAY_SPLIT_SPEEDX_ARGV[PHASES];    // share of dx per second
    static const float HEART_PAY_SPLIT_SPEEDY_ARGV[PHASES];    // share of dy per second
    static constexpr float HEART_PAY_TOTAL_TIME = 0.8f;
    static constexpr float HEART_PAY_COIN_TIME = 0.7f;
    static constexpr float HEART_HALF_WIDTH = 21.0f;
    static constexpr float HEART_HALF_HEIGHT = 25.0f;
    static constexpr int COIN_PAY_SOUND = 7;

    // Plays a sound effect on an entity; the sound manager's by default.
    using SoundPlayer = std::function<void(Vezaz::Entity* entity, int soundId)>;
    static void SetSoundPlayer(SoundPlayer player);

    // Binds "Heart_Picture", "CoinPay_Panel" and "CoinPay_Picture" under
    // the page and hides them. A null page does nothing.
    void Init(NPGUIControl* page);
    // Places the heart at the start and prepares the phases; nothing
    // unless Init bound all three controls. StartAnim lets it move.
    void Start(float x0, float y0, float x1, float y1, Vezaz::Entity* entity);
    void StartAnim() { m_bAnimating = true; }
    void Update(float dt);
    // True, and the effect ends, when the event is the end of the coin-pay
    // picture's show animation.
    bool IsFinish(const NPGUIEventArgs& args, bool hidePanel);
    void DoAfterFinish(bool hidePanel);

    bool IsAnimating() const { return m_bAnimating; }
    float GetElapsed() const { return m_fElapsed; }
    NPGUIPicture* GetHeart() const { return m_pHeart; }
    NPGUIPanel* GetCoinPayPanel() const { return m_pCoinPayPanel; }
    NPGUIPicture* GetCoinPay() const { return m_pCoinPay; }

private:
    void Place(NPGUIControl* control, float x, float y);

    bool m_bAnimating = false;
    float m_fStartX = 0.0f, m_fStartY = 0.0f;
    float m_fEndX = 0.0f, m_fEndY = 0.0f;
    float m_fSpeedX[PHASES] = {};
    float m_fSpeedY[PHASES] = {};
    float m_fPhaseX[PHASES] = {};
    float m_fPhaseY[PHASES] = {};
    float m_fElapsed = 0.0f;
    NPGUIPicture* m_pHeart = nullptr; // not owned, all three
    NPGUIPanel* m_pCoinPayPanel = nullptr;
    NPGUIPicture* m_pCoinPay = nullptr;
    Vezaz::Entity* m_pEntity = nullptr; // not owned
};

} // namespace Lumora
