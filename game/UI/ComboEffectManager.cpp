/*
 * Turns combo events into sounds, milestone words, screen particles and floating labels on
 * whichever page is attached. GainLayout looks up the page's controls and lends it the panel pool;
 * LostLayout drops those pointers and takes the panels back. Init has to build the pool before the
 * page is gained, or there are no floating labels. SetComboNum drives the voice and the milestone
 * display, SetComboNumAndPos the labels, and OnEventAnimStop closes either one when its animation
 * ends. GetComboTime works apart from the page, on the configured pairs alone.
 */
#include "ComboEffectManager.h"

#include <algorithm>
#include <iterator>

#include "DesignBind.h"
#include "DeviceQueries.h"
#include "NPGUIEvent.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "ParticleManager.h"
#include "SoundManager.h"
#include "StoreQueries.h"
#include "Debug.h"

namespace Lumora {

// Indexed by milestone: 10 to 50 use entries 0 to 4, 70 uses 5, 90 uses 6, and 110 onwards stays
// on 7. The strings are looked up as control names, so their spelling must match the page layout.
const char* const ComboEffectManager::kWordNames[WORD_COUNT] = {
    "Nice_Picture",     "Greate_Picture",    "Excellent_Picture", "Perfect_Picture",
    "Superior_Picture", "Fantastic_Picture", "Awesome_Picture",   "Crazy_Picture"};

namespace {
// Where milestone particles start inside "Combo_Panel", as fractions of its size.
constexpr float kComboEffectCentreX = 0.45f;
constexpr float kComboEffectCentreY = 0.5f;
// Milestone particles: 10, 20, 30, then 9 from 40 on.
constexpr int kComboFirstParticle = 6;
constexpr int kComboLastParticle = 9;

void ComboHideIfVisible(NPGUIControl* control)
{
    if (control != nullptr && control->m_bVisible)
        control->Hide(false);
}

void ComboShowIfHidden(NPGUIControl* control)
{
    if (control != nullptr && !control->m_bVisible)
        control->Show(false);
}
} // namespace

ComboEffectManager::ComboEffectManager()
{
    SetSoundPlayer(nullptr);
    SetParticlePlayer(nullptr);
}

ComboEffectManager::~ComboEffectManager()
{
    DetachPanels();
}

// An empty player is replaced by the default, so m_SoundPlayer can be called without a check. The
// default looks up the sound manager at each call, so it may be installed before that manager
// exists.
void ComboEffectManager::SetSoundPlayer(SoundPlayer player)
{
    m_SoundPlayer = player ? std::move(player) : SoundPlayer([](Vezaz::Entity* entity, int id) {
        if (SoundManager::self != nullptr)
            SoundManager::self->PlaySoundEffect(entity, id, false);
    });
}

void ComboEffectManager::SetParticlePlayer(ParticlePlayer player)
{
    m_ParticlePlayer = player ? std::move(player) : ParticlePlayer([](int type, int x, int y) {
        if (ParticleManager::self != nullptr)
            ParticleManager::self->PlayScreenParticle(type, x, y, false);
    });
}

void ComboEffectManager::Init()
{
    // Panels lent to a page must come back first; clearing the lists would lose track of them
    // while they are still its children.
    DetachPanels();
    m_Panels.clear();
    m_Owned.clear();
    m_iNextPanel = 0;
    for (int i = 0; i < PANEL_COUNT; ++i) {
        NPOwned<ComboEffectPanel> panel = ComboEffectPanel::CreateFromTemplate();
        if (!panel)
            break;
        m_Panels.push_back(panel.get());
        m_Owned.push_back(std::move(panel));
    }
}

void ComboEffectManager::DetachPanels()
{
    // While attached the page owns the panels; they come back to the pool
    // undeleted.
    for (size_t i = 0; i < m_Panels.size(); ++i) {
        // A filled slot means the pool already holds this panel, so calling this again while
        // detached changes nothing.
        if (m_Owned[i])
            continue;
        NPGUIControl* parent = m_Panels[i]->GetParent();
        NPGUIControlOwned back = parent != nullptr ? parent->DelChild(m_Panels[i], false) : nullptr;
        m_Owned[i].reset(static_cast<ComboEffectPanel*>(back.release()));
        if (!m_Owned[i])
            m_Panels[i] = nullptr; // cannot happen: a page releases us before its children go
    }
    // A null in m_Panels sits at the same index as an empty slot in m_Owned, so erasing both keeps
    // the two lists parallel.
    m_Panels.erase(std::remove(m_Panels.begin(), m_Panels.end(), nullptr), m_Panels.end());
    m_Owned.erase(std::remove(m_Owned.begin(), m_Owned.end(), nullptr), m_Owned.end());
}

void ComboEffectManager::GainLayout(const void* owner, Vezaz::Entity* entity, NPGUIControl* page,
                                    NPGUIControl* plainDisplay)
{
    // Takes the panels back from the previous page, because the loop below can only hand over
    // panels the pool itself holds.
    if (m_bAttached)
        DetachPanels();
    m_pOwner = owner;
    m_pEntity = entity;
    m_pPlainDisplay = plainDisplay;
    m_pComboPanel = BindControl<NPGUIPanel>(page, "Combo_Panel");
    m_pComboNormalPanel = BindControl<NPGUIPanel>(page, "ComboNormal_Panel");
    m_pComboPicture = BindControl<NPGUIPicture>(page, "Combo_Picture");
    for (int i = 0; i < WORD_COUNT; ++i)
        m_pWords[i] = BindControl<NPGUIPicture>(page, kWordNames[i]);
    const char* const numbers[] = {"Number1_Picture", "Number2_Picture", "Number3_Picture"};
    for (size_t i = 0; i < std::size(numbers); ++i)
        m_pNumbers[i] = BindControl<NPGUIPicture>(page, numbers[i]);
    for (int i = 0; i < WORD_COUNT - 1; ++i)
        if (m_pWords[i] != nullptr)
            m_pWords[i]->Hide(false);
    m_CoinEffect.InitWidget(page);
    m_fEffectX = m_fEffectY = 0.0f;
    if (m_pComboPanel != nullptr) {
        // The particle point is worked out once here in absolute coordinates; it does not follow
        // the panel if that moves later.
        const NPVector2 at = m_pComboPanel->GetRenderRealPTAbs();
        const NPRect rect = m_pComboPanel->GetRenderRealRTAbs();
        m_fEffectX = at.x + static_cast<float>(rect.right - rect.left) * kComboEffectCentreX;
        m_fEffectY = at.y + static_cast<float>(rect.bottom - rect.top) * kComboEffectCentreY;
    }
    m_bPlaying = false;
    // Not 0, so that a first SetComboNum(0) still differs from the current combo and resets the
    // display.
    m_iCurrentCombo = -1;
    m_iNextPanel = 0;
    if (page != nullptr)
        for (size_t i = 0; i < m_Panels.size(); ++i) {
            // Ownership passes to the page while m_Panels keeps the raw pointer. The emptied slot
            // is what tells DetachPanels to fetch the panel back.
            page->AddChild(NPGUIControlOwned(m_Owned[i].release()), false);
            ComboHideIfVisible(m_Panels[i]);
        }
    m_bAttached = true;
}

void ComboEffectManager::Unbind()
{
    m_pOwner = nullptr;
    m_pEntity = nullptr;
    m_pPlainDisplay = nullptr;
    m_pComboPanel = m_pComboNormalPanel = nullptr;
    m_pComboPicture = nullptr;
    std::fill(std::begin(m_pWords), std::end(m_pWords), nullptr);
    std::fill(std::begin(m_pNumbers), std::end(m_pNumbers), nullptr);
    m_CoinEffect.Release();
}

void ComboEffectManager::LostLayout(const void* owner)
{
    // Only the current owner can detach. If a new page attaches before the old one reports its
    // loss, the late call is ignored and the new bindings survive.
    if (owner == nullptr || owner != m_pOwner)
        return;
    Unbind();
    m_iCurrentCombo = -1;
    DetachPanels();
    m_bAttached = false;
}

void ComboEffectManager::SetComboConfig(const CSProto::ComboConfig& config)
{
    // Clamped to the array size, so a larger count in the message cannot read past astPair.
    const int count = std::min<int>(config.wCount, int(std::size(config.astPair)));
    for (int i = 0; i < count; ++i)
        m_ComboTimes.emplace_back(config.astPair[i].bComboCount, config.astPair[i].bComboTime);
    m_uFastMargin = config.wValue1;
    m_uRestartMargin = config.wValue2;
    m_uGradePoints = config.wValue3;
}

void ComboEffectManager::ResetComboConfig()
{
    m_ComboTimes.clear();
    m_uFastMargin = DEFAULT_FAST_MARGIN;
    m_uRestartMargin = DEFAULT_RESTART_MARGIN;
    m_uGradePoints = DEFAULT_GRADE_POINTS;
}

// Finds the first pair whose count reaches the combo and interpolates from the pair before it.
// With pairs (10, 20) and (20, 15), combo 15 lies halfway between 2.0 s and 1.5 s and gets 1.75 s.
// Combos up to the first count take the first time, and those beyond the last count keep the last
// time. The item's percentage is applied to configured times only, as the default returns earlier.
float ComboEffectManager::GetComboTime(int combo) const
{
    if (m_ComboTimes.empty())
        return DEFAULT_COMBO_TIME;
    float seconds = static_cast<float>(m_ComboTimes.back().second) / 10.0f;
    for (size_t i = 0; i < m_ComboTimes.size(); ++i) {
        const auto& pair = m_ComboTimes[i];
        if (pair.first < combo)
            continue;
        const float time = static_cast<float>(pair.second) / 10.0f;
        if (i == 0) {
            seconds = time;
        } else {
            // prev.count < combo <= pair.count: the span is never empty.
            const auto& prev = m_ComboTimes[i - 1];
            const float prevTime = static_cast<float>(prev.second) / 10.0f;
            seconds = prevTime + (time - prevTime) * static_cast<float>(combo - prev.first) /
                                     static_cast<float>(pair.first - prev.first);
        }
        break;
    }
    // The combo-time item lengthens the window by its value in percent.
    int percent = 0;
    if (StoreQueries::Get().ComboTimeItemPercent(percent))
        return seconds * (1.0f + 0.01f * static_cast<float>(percent));
    return seconds;
}

bool ComboEffectManager::IsMilestone(int combo)
{
    if (combo >= 10 && combo <= 50)
        return combo % 10 == 0;
    return combo >= 70 && (combo - 70) % 20 == 0;
}

// Expects a combo of at least 1, which both callers ensure. The first id is the step voice: the
// short set cycles through 17 to 21, while the full set plays 17 to 21 once and then cycles
// through 22 to 26, so combo 7 gives 23. At most one more id follows, and a milestone voice takes
// precedence over the flag voice.
std::vector<int> ComboEffectManager::ComboSounds(int combo, bool flag, bool shortSet)
{
    std::vector<int> sounds;
    const int step = (combo - 1) % 5;
    if (shortSet)
        sounds.push_back(step + 17);
    else
        sounds.push_back(combo < 6 ? combo + 16 : step + 22);
    if (combo >= 10 && combo <= 50 && combo % 10 == 0) {
        sounds.push_back(combo / 10 + 26);
    } else if (combo >= 70 && (combo - 70) % 20 == 0) {
        // In the full set, 70, 90 and 110 give k = 0, 2 and 4 and so ids 32, 33 and 34; from 130
        // on the id stays 35.
        const int k = combo / 10 - 7;
        sounds.push_back(shortSet ? 31 : k < 6 ? k / 2 + 32 : 35);
    } else if (flag) {
        // Indexed by combo % 5, so multiples of five come first: combo 7 picks entry 2, which is
        // 39.
        static const int kFullSetFlagSounds[5] = {37, 38, 39, 40, 36};
        sounds.push_back(shortSet ? 40 : kFullSetFlagSounds[combo % 5]);
    }
    return sounds;
}

void ComboEffectManager::SetComboNormalSound(int combo, bool flag)
{
    if (SoundManager::self == nullptr)
        return;
    for (int id : ComboSounds(combo, flag, DeviceQueries::Get().MemoryLevel() == 0))
        m_SoundPlayer(m_pEntity, id);
}

// Expects a combo that passed IsMilestone. Combo 30 gives word 2 and particle 8; combo 90 gives
// word 6 and particle 9. The plain display stays hidden until the word's animation ends and
// OnEventAnimStop restores it.
void ComboEffectManager::PlayMilestone(int combo)
{
    int word = 0;
    int particle = kComboLastParticle;
    if (combo <= 50) {
        word = combo / 10 - 1;
        particle = std::min(kComboFirstParticle + word, kComboLastParticle);
    } else {
        word = std::min(5 + (combo - 70) / 20, WORD_COUNT - 1);
    }
    ComboShowIfHidden(m_pComboPanel);
    ComboHideIfVisible(m_pPlainDisplay);
    ComboHideIfVisible(m_pComboNormalPanel);
    m_bPlaying = true;
    if (NPGUIPicture* picture = m_pWords[word]) {
        // Hidden first so that the show starts from a hidden control even when this word is still
        // up, as can happen from 110 on, where milestones share the last word.
        picture->Hide(false);
        picture->Show(true);
    }
    m_ParticlePlayer(particle, static_cast<int>(m_fEffectX), static_cast<int>(m_fEffectY));
}

// Returns 1 only when a milestone display was started. Repeating the current combo does nothing,
// so its voice is not played twice. Without a combo panel the voice still plays but the milestone
// is skipped.
int ComboEffectManager::SetComboNum(int combo, bool flag)
{
    if (combo == m_iCurrentCombo)
        return 0;
    if (combo < 1) {
        SetComboInvisible();
        return 0;
    }
    m_iCurrentCombo = combo;
    Debug::Assert(m_pComboPanel != nullptr, "ComboEffectManager::SetComboNum failed");
    SetComboNormalSound(combo, flag);
    if (!IsMilestone(combo) || m_pComboPanel == nullptr)
        return 0;
    PlayMilestone(combo);
    return 1;
}

// Plays the voices only: the current combo is left as it was and no milestone word or particle is
// started, even at 10 or 20.
int ComboEffectManager::SetComboNumLastPang(int combo)
{
    if (combo < 1) {
        SetComboInvisible();
        return 0;
    }
    Debug::Assert(m_pComboPanel != nullptr, "ComboEffectManager::SetComboNum failed");
    SetComboNormalSound(combo, false);
    return 0;
}

void ComboEffectManager::SetComboNumAndPos(const Vezaz::Vec2D<int>& position, int combo, int type, int value,
                                           bool top, int comboType)
{
    if (m_Panels.empty() || !m_bAttached)
        return;
    // The modulo keeps the index valid when Init built fewer than PANEL_COUNT panels.
    ComboEffectPanel* panel = m_Panels[size_t(m_iNextPanel) % m_Panels.size()];
    const NPVector2 at(static_cast<float>(position.x), static_cast<float>(position.y));
    // The turn passes on only if the panel showed something, so an empty set-up does not use up a
    // panel. Once the pool has gone round, the oldest panel is reused even if it is still
    // animating.
    if (panel->Setup(at, combo, type, value, top, comboType))
        m_iNextPanel = (m_iNextPanel + 1) % PANEL_COUNT;
}

void ComboEffectManager::SetComboInvisible()
{
    m_iCurrentCombo = 0;
    ComboHideIfVisible(m_pComboPanel);
    ComboShowIfHidden(m_pPlainDisplay);
}

void ComboEffectManager::PlayAddCoinEffect(int coins)
{
    m_SoundPlayer(m_pEntity, COIN_SOUND);
    m_CoinEffect.Play(coins);
}

// The sender decides which effect has ended: a word closes the milestone display, a combo or score
// label hides its own panel, and anything else is offered to the coin effect.
void ComboEffectManager::OnEventAnimStop(const NPGUIEventArgs& args)
{
    const NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    for (NPGUIPicture* word : m_pWords)
        if (word != nullptr && word == sender) {
            SetComboInvisible();
            m_bPlaying = false;
            return;
        }
    for (ComboEffectPanel* panel : m_Panels)
        if (panel->IsEndingLabel(sender)) {
            ComboHideIfVisible(panel);
            return;
        }
    m_CoinEffect.IsAnimStop(sender);
}

} // namespace Lumora
