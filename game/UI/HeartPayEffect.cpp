/*
 * Flies a heart picture between two points and shows a coin picture near the end of the flight.
 * Init binds the controls, Start places the heart and computes a start point and speed for each
 * phase, and Update moves it once StartAnim has been called. The effect stays active after the
 * heart is hidden, until IsFinish sees the coin picture's show animation end. The sound player is
 * shared by all instances.
 */
#include "HeartPayEffect.h"

#include "DesignBind.h"
#include "NPGUIEvent.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "SoundManager.h"

namespace Lumora {

const float HeartPayEffect::HEART_PAY_SPLIT_TIME[PHASES] = {0.224f, 0.224f, 0.224f, 0.128f};
// Computed from the table above, as are the speed tables below, so the phase times must stay
// defined first.
const float HeartPayEffect::HEART_PAY_SPLIT_TOTAL_TIME[PHASES - 1] = {
    HEART_PAY_SPLIT_TIME[0], HEART_PAY_SPLIT_TIME[0] + HEART_PAY_SPLIT_TIME[1],
    HEART_PAY_SPLIT_TIME[0] + HEART_PAY_SPLIT_TIME[1] + HEART_PAY_SPLIT_TIME[2]};
const float HeartPayEffect::HEART_PAY_SPLIT_SPEEDX_ARGV[PHASES] = {
    1.0f / (4.0f * HEART_PAY_SPLIT_TIME[0]), 1.0f / (4.0f * HEART_PAY_SPLIT_TIME[1]),
    1.0f / (4.0f * HEART_PAY_SPLIT_TIME[2]), 1.0f / (4.0f * HEART_PAY_SPLIT_TIME[3])};
// The numerators 1, 3, 5 and 7 are the steps between successive squares and add up to 16, so the
// four phases cover exactly dy.
const float HeartPayEffect::HEART_PAY_SPLIT_SPEEDY_ARGV[PHASES] = {
    1.0f / (16.0f * HEART_PAY_SPLIT_TIME[0]), 3.0f / (16.0f * HEART_PAY_SPLIT_TIME[1]),
    5.0f / (16.0f * HEART_PAY_SPLIT_TIME[2]), 7.0f / (16.0f * HEART_PAY_SPLIT_TIME[3])};

namespace {
void PlayWithSoundManager(Vezaz::Entity* entity, int soundId)
{
    if (SoundManager::self != nullptr)
        SoundManager::self->PlaySoundEffect(entity, soundId, false);
}

HeartPayEffect::SoundPlayer& Player()
{
    static HeartPayEffect::SoundPlayer player = &PlayWithSoundManager;
    return player;
}

void HideIfVisible(NPGUIControl* c)
{
    if (c != nullptr && c->m_bVisible)
        c->SetVisible(false);
}
} // namespace

void HeartPayEffect::SetSoundPlayer(SoundPlayer player)
{
    Player() = player ? std::move(player) : SoundPlayer(&PlayWithSoundManager);
}

void HeartPayEffect::Init(NPGUIControl* page)
{
    if (page == nullptr)
        return;
    m_pHeart = BindControl<NPGUIPicture>(page, "Heart_Picture");
    m_pCoinPayPanel = BindControl<NPGUIPanel>(page, "CoinPay_Panel");
    m_pCoinPay = BindControl<NPGUIPicture>(page, "CoinPay_Picture");
    HideIfVisible(m_pCoinPayPanel);
    if (m_pCoinPay != nullptr)
        m_pCoinPay->SetVisible(false);
    HideIfVisible(m_pHeart);
}

void HeartPayEffect::Start(float x0, float y0, float x1, float y1, Vezaz::Entity* entity)
{
    if (m_pHeart == nullptr || m_pCoinPayPanel == nullptr || m_pCoinPay == nullptr)
        return;
    // The heart waits at its start point until StartAnim is called, even if an earlier flight was
    // still running.
    m_bAnimating = false;
    m_pEntity = entity;
    m_fElapsed = 0.0f;
    m_fStartX = x0;
    m_fStartY = y0;
    m_fEndX = x1;
    m_fEndY = y1;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    for (int k = 0; k < PHASES; ++k) {
        m_fSpeedX[k] = HEART_PAY_SPLIT_SPEEDX_ARGV[k] * dx;
        m_fSpeedY[k] = HEART_PAY_SPLIT_SPEEDY_ARGV[k] * dy;
        // Each phase starts where the previous one ends: with dx = 100 and dy = 160, phase 2
        // starts at x0 + 50, y0 + 40.
        m_fPhaseX[k] = x0 + static_cast<float>(k) * dx * 0.25f;
        m_fPhaseY[k] = y0 + dy * static_cast<float>(k * k) * (1.0f / 16.0f);
    }
    if (!m_pCoinPayPanel->m_bVisible)
        m_pCoinPayPanel->SetVisible(true);
    m_pCoinPay->SetVisible(false);
    Place(m_pCoinPay, x1 + HEART_HALF_WIDTH, y1 + HEART_HALF_HEIGHT);
    if (!m_pHeart->m_bVisible)
        m_pHeart->SetVisible(true);
    Place(m_pHeart, x0, y0);
}

void HeartPayEffect::Place(NPGUIControl* control, float x, float y)
{
    // The toolkit applies a position only when its units change.
    control->SetRenderRealX(x);
    control->SetRenderRealY(y);
}

void HeartPayEffect::Update(float dt)
{
    if (!m_bAnimating || m_pHeart == nullptr || !m_pHeart->m_bVisible)
        return;
    // Checked before the end of the flight. If one long frame jumps past both times, the next call
    // still shows the coin picture before hiding the heart; once the heart is hidden, Update
    // returns at the top.
    if (m_pCoinPay != nullptr && !m_pCoinPay->m_bVisible && m_fElapsed >= HEART_PAY_COIN_TIME) {
        // The key-frame show, not a plain show: the end of that animation
        // (329) is what tells the page the heart has landed.
        m_pCoinPay->SetShowAnimPlay();
        Player()(m_pEntity, COIN_PAY_SOUND);
    }
    if (m_fElapsed >= HEART_PAY_TOTAL_TIME) {
        HideIfVisible(m_pHeart);
        return;
    }
    m_fElapsed += dt;
    // Sets the exact end point rather than an overshoot; the heart stays there for this frame and
    // is hidden on the next call.
    if (m_fElapsed >= HEART_PAY_TOTAL_TIME) {
        Place(m_pHeart, m_fEndX, m_fEndY);
        return;
    }
    int phase = 0;
    // Searches from the last phase down for the latest one already begun. At 0.5 s, 0.448 is the
    // first boundary passed, so phase 2 is used with t = 0.052.
    for (int k = PHASES - 1; k >= 1; --k)
        if (HEART_PAY_SPLIT_TOTAL_TIME[k - 1] < m_fElapsed) {
            phase = k;
            break;
        }
    const float t = phase == 0 ? m_fElapsed : m_fElapsed - HEART_PAY_SPLIT_TOTAL_TIME[phase - 1];
    Place(m_pHeart, m_fPhaseX[phase] + m_fSpeedX[phase] * t, m_fPhaseY[phase] + m_fSpeedY[phase] * t);
}

bool HeartPayEffect::IsFinish(const NPGUIEventArgs& args, bool hidePanel)
{
    if (m_pCoinPay == nullptr || args.sender != m_pCoinPay || args.fireEvent != NPGUIEvent::Show)
        return false;
    DoAfterFinish(hidePanel);
    return true;
}

// Without hidePanel the pictures stay as they are and only the movement stops.
void HeartPayEffect::DoAfterFinish(bool hidePanel)
{
    if (hidePanel) {
        HideIfVisible(m_pCoinPayPanel);
        if (m_pCoinPay != nullptr)
            m_pCoinPay->SetVisible(false);
        HideIfVisible(m_pHeart);
    }
    m_bAnimating = false;
}

} // namespace Lumora
