/*
 * Runs the board's backdrop: cross-fading backgrounds, the fever and bomb effects, the ringing
 * clock and the fire and combo particles. OnCreate builds the sprites and particles for the
 * selected team and memory level under the root actor, and the other methods then only show, hide
 * and restart them. Fever and bomb each run as a lead-in, a held loop and a lead-out; a running
 * flag marks a one-shot in progress, and OnUpdate makes the change when it ends. A negative timer
 * or fade value means that effect is off.
 */
#include "PairlinkVisual.h"

#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "NP2DSActorRef.h"
#include "NPParticleSFX.h"
#include "PairlinkConfig.h"
#include "PairlinkSound.h"
#include "ParticleManager.h"
#include "RandomGenerator.h"
#include "ScreenMetrics.h"
#include "System.h"

namespace Lumora {

const Vezaz::RTTI PairlinkVisual::sRTTI{"PairlinkVisual", &LumoraVisualComponent::sRTTI};

namespace {

constexpr const char* kBgPath = "Art/Pairlink/Action/Bg/";
constexpr const char* kHudPath = "Art/Pairlink/Action/Hud/";
constexpr int kFeverTeam = 1; // the pinwheel team: its own fever art and loop sound
constexpr int kShineTeam = 2; // the team whose fever shines, burns and sits at the centre
// Where the last seconds' ringing clock stands, in design pixels: beside
// the board, left of its first column and below the head-up's top bar, its
// picture (centred on this place) wholly inside the window in either mode.
constexpr float kTimeOverX = 52.0f;
constexpr float kTimeOverY = 130.0f;

// Without a System the level is 0, the most restricted case: two background entries and no bomb
// effect.
int MemoryLevel()
{
    return System::self() ? System::self()->GetMemoryLevel() : 0;
}

void PlaceParticle(NPParticleSFX* particle, float x, float y)
{
    NPTransform& local = particle->GetLocalTransform();
    local.translation = NPVector3(x, y, 0.0f);
    particle->MarkTransformChanged();
}

} // namespace

// A team owns the records from its own index up to the next team's. With indexes 3 and 6 the
// result is 3, 4, 5. The last team runs on to the first absent record, and a next index that is
// not larger leaves just the team's own one. The list is empty without a configuration or a first
// record.
std::vector<int> PairlinkVisual::TeamBackgrounds(int team)
{
    std::vector<int> list;
    const PairlinkConfig* config = PairlinkConfig::self;
    const NormalTeamBg* own = config ? config->GetNormalTeamBg(team) : nullptr;
    if (own == nullptr || config->GetBackGround(own->bgIndex) == nullptr)
        return list;
    const NormalTeamBg* next = config->GetNormalTeamBg(team + 1);
    int end = own->bgIndex + 1;
    if (next == nullptr) {
        while (config->GetBackGround(end) != nullptr)
            ++end;
    } else if (next->bgIndex > own->bgIndex) {
        end = next->bgIndex;
    }
    for (int i = own->bgIndex; i < end && config->GetBackGround(i) != nullptr; ++i)
        list.push_back(i);
    return list;
}

void PairlinkVisual::OnCreate(const TiXmlElement* element)
{
    LumoraVisualComponent::OnCreate(element);
    m_pActor->SetName("PairlinkVisual");
    const PairlinkConfig* config = PairlinkConfig::self;
    m_iTeam = config && config->GetSelectedTileTeam() >= 0 ? config->GetSelectedTileTeam() : 0;

    m_Touch.Create(
        m_pActor,
        PairlinkSprite::ActorFileId(kBgPath, "bg_touch.npAction", "PairlinkVisual::OnCreate NULL != pActionFile1"),
        "forTouch");
    m_Touch.SetScale(g_SCALE_X, g_SCALE_Y);
    m_Touch.Play("touch", true);
    m_Touch.Show(true);

    const std::vector<int> team = TeamBackgrounds(m_iTeam);
    const int memory = MemoryLevel();
    // Below level 2 there are two entries that both use the team's first background, so ResetBG
    // still has a pair to fade between. Index 0 also keeps the lookup in range for a team with one
    // background.
    const size_t count = memory < 2 ? 2 : team.size();
    m_Backgrounds.clear();
    // A non-empty list implies that the configuration exists and each listed record was found, so
    // neither is checked again here.
    for (size_t i = 0; i < count && !team.empty(); ++i) {
        const ArtDataInfo* art = config->GetBackGround(team[memory <= 1 ? 0 : i]);
        auto entry = std::make_unique<BG_Particle>();
        entry->actor.Create(m_pActor, PairlinkSprite::ActorFileId(art->path, art->file, "PairlinkVisual::OnCreate bg"),
                            "background");
        entry->actor.SetScale(g_SCALE_X, g_SCALE_Y);
        entry->actor.Play(art->action, true);
        entry->actor.Show(false);
        m_Backgrounds.push_back(std::move(entry));
    }

    const int fever = PairlinkSprite::ActorFileId(kHudPath, "Fever.npAction", "PairlinkVisual::OnCreate fever");
    m_TimeOver.Create(m_pActor, fever, "timeover");
    m_TimeOver.Play("timeover", true);
    m_TimeOver.SetPosition(kTimeOverX * g_SCALE_X, kTimeOverY * g_SCALE_Y);
    const bool pinwheel = m_iTeam == kFeverTeam;
    // The pinwheel file names its actions differently and serves both the loop and the shine with
    // its hold action; other teams take theirs from the shared fever file.
    const int feverFile =
        pinwheel ? PairlinkSprite::ActorFileId(kBgPath, "fengcheBG.npAction", "PairlinkVisual::OnCreate fever") : fever;
    m_Fever.Create(m_pActor, feverFile, "fever");
    m_FeverIn.Create(m_pActor, feverFile, "fever_in");
    m_FeverOut.Create(m_pActor, feverFile, "fever_out");
    m_Shine.Create(m_pActor, feverFile, "shine");
    m_Fever.Play(pinwheel ? "hold" : "fever", true);
    m_FeverIn.Play(pinwheel ? "in" : "fever_in", false);
    m_FeverOut.Play(pinwheel ? "out" : "fever_out", false);
    m_Shine.Play(pinwheel ? "hold" : "BG_Shine", true);
    if (m_iTeam == kShineTeam)
        m_Fever.SetPosition(g_SCREEN_W / 2, g_SCREEN_H / 2);
    for (PairlinkSprite* sprite : {&m_TimeOver, &m_Fever, &m_FeverIn, &m_FeverOut, &m_Shine})
        sprite->Show(false);

    MakeParticles(m_Fire, PARTICLE_FIRE, FIRE_COUNT);
    MakeParticles(m_ComboA, PARTICLE_COMBO_A, COMBO_COUNT);
    MakeParticles(m_ComboB, PARTICLE_COMBO_B, COMBO_COUNT);

    // At level 0 the bomb sprites are not created at all, and this flag makes PlayAttachBombEffect
    // return at once.
    m_bAttachBomb = memory != 0;
    if (m_bAttachBomb) {
        const int bomb = PairlinkSprite::ActorFileId(kBgPath, "3boom_BG.npAction", "PairlinkVisual::OnCreate bomb");
        m_BombHold.Create(m_pActor, bomb, "bomb_hold");
        m_BombIn.Create(m_pActor, bomb, "bomb_in");
        m_BombOut.Create(m_pActor, bomb, "bomb_out");
        m_BombHold.Play("hold", true);
        m_BombIn.Play("in", false);
        m_BombOut.Play("out", false);
        for (PairlinkSprite* sprite : {&m_BombHold, &m_BombIn, &m_BombOut})
            sprite->Show(false);
    }
}

// The set keeps plain pointers while the root actor owns the particles, so they are valid only as
// long as it lives. Creation stops at the first failure, leaving a shorter or empty set that the
// other methods can still walk.
void PairlinkVisual::MakeParticles(std::vector<NPParticleSFX*>& set, int type, int count)
{
    set.clear();
    if (ParticleManager::self == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        NPOwned<NPParticleSFX> particle = ParticleManager::self->CreateParticle(type);
        if (!particle)
            return;
        set.push_back(particle.get());
        m_pActor->AddChild(particle.release());
    }
}

// Null until ResetBG has chosen a background, and also when the list is empty, so callers outside
// a running fade must check it.
PairlinkSprite* PairlinkVisual::Current()
{
    if (m_iCurBG < 0 || static_cast<size_t>(m_iCurBG) >= m_Backgrounds.size())
        return nullptr;
    return &m_Backgrounds[static_cast<size_t>(m_iCurBG)]->actor;
}

void PairlinkVisual::ResetBG()
{
    if (m_Backgrounds.empty())
        return;
    const int n = static_cast<int>(m_Backgrounds.size());
    // The first call shows entry 0 at full alpha with no fade, as there is nothing to fade from.
    if (m_iCurBG < 0) {
        m_iCurBG = 0;
        Current()->SetAlpha(1.0f);
        Current()->Show(true);
        return;
    }
    m_iPrevBG = m_iCurBG;
    // Adding 1 to the draw skips the current entry. With four backgrounds and entry 1 current,
    // draws of 0, 1 and 2 give 2, 3 and 0.
    m_iCurBG = (RandomGenerator::Rand(n - 1) + m_iCurBG + 1) % n;
    PairlinkSprite& previous = m_Backgrounds[static_cast<size_t>(m_iPrevBG)]->actor;
    previous.SetAlpha(1.0f);
    previous.Show(true);
    Current()->SetAlpha(0.0f);
    Current()->Show(true);
    m_fFade = 0.0f;
}

// Reports the end of a one-shot once, by clearing its flag. A sprite without art never counts as
// playing, so its one-shot ends at the next update and the effect still moves on to its next
// state.
bool PairlinkVisual::PlayedOut(const PairlinkSprite& sprite, bool& started)
{
    if (!started || sprite.IsPlaying())
        return false;
    started = false;
    return true;
}

void PairlinkVisual::OnUpdate(float dt)
{
    LumoraVisualComponent::OnUpdate(dt);
    // A timer that runs out calls the same method that started it, which starts another particle
    // and sets a new random interval.
    if (m_fFireTimer >= 0.0f) {
        m_fFireTimer += dt;
        if (m_fFireTimer > m_fFireInterval)
            ShowFrieParticle(true);
    }
    if (m_fComboTimer >= 0.0f) {
        m_fComboTimer += dt;
        if (m_fComboTimer > m_fComboInterval)
            ShowComboFullParticle(true, false);
    }
    // The fade lasts one second: at 0.25 the previous background has alpha 0.75 and the current
    // one 0.25. Only ResetBG starts it, after setting both indexes, so the lookups here are valid.
    if (m_fFade >= 0.0f) {
        m_fFade += dt;
        PairlinkSprite& previous = m_Backgrounds[static_cast<size_t>(m_iPrevBG)]->actor;
        if (m_fFade >= 1.0f) {
            m_fFade = -1.0f;
            previous.SetAlpha(1.0f);
            // With a single background both indexes are the same, and hiding the previous one
            // would blank the screen.
            if (m_iPrevBG != m_iCurBG)
                previous.Show(false);
            Current()->SetAlpha(1.0f);
        } else {
            previous.SetAlpha(1.0f - m_fFade);
            Current()->SetAlpha(m_fFade);
        }
    }
    // The background is hidden only once the lead-in has finished and the loop takes its place;
    // SetFever(false) shows it again. The loop sound starts at this same moment.
    if (PlayedOut(m_FeverIn, m_bFeverInRunning)) {
        m_FeverIn.Show(false);
        m_Fever.Show(true);
        if (PairlinkSprite* current = Current())
            current->Show(false);
        if (m_iTeam == kFeverTeam)
            PairlinkSound::Get().Play(owner, SOUND_FEVER_LOOP, true);
    }
    // The shine stays visible under the lead-out and goes away together with it.
    if (PlayedOut(m_FeverOut, m_bFeverOutRunning)) {
        m_FeverOut.Show(false);
        m_Shine.Show(false);
    }
    if (PlayedOut(m_BombIn, m_bBombInRunning)) {
        m_BombIn.Show(false);
        m_BombHold.Show(true);
        if (PairlinkSprite* current = Current())
            current->Show(false);
    }
    if (PlayedOut(m_BombOut, m_bBombOutRunning))
        m_BombOut.Show(false);
}

// A full combo restarts the burst series even if one is running. Animation events of the entity
// stop here and do not reach the base class; other events do.
void PairlinkVisual::OnEvent(Vezaz::Event* event)
{
    if (event && event->category == Vezaz::EVENT_CATEGORY_GAME && event->type == EVENT_COMBO_FULL) {
        event->Heard();
        ShowComboFullParticle(true, true);
        return;
    }
    if (event && event->category == Vezaz::EVENT_CATEGORY_ENTITY &&
        (event->type == Vezaz::EVENT_ENTITY_ANIMATION_END || event->type == Vezaz::EVENT_ENTITY_ANIMATION_EVENT))
        return;
    LumoraVisualComponent::OnEvent(event);
}

void PairlinkVisual::SetTimeOver(bool on)
{
    m_TimeOver.Show(on);
}

void PairlinkVisual::SetFever(bool on)
{
    // The loop shows once the start has played out; until then the start
    // itself stands for "on".
    const bool shown = m_Fever.IsShown() || m_bFeverInRunning;
    // Repeating the current state does nothing, so a caller can pass the state on every update
    // without restarting the lead-in.
    if (shown == on)
        return;
    if (on) {
        // Turning on during a lead-out cancels it. Its flag must be cleared too, or OnUpdate would
        // later see it as played out and hide the shine of the new fever.
        m_FeverOut.Show(false);
        m_bFeverOutRunning = false;
        // The action name comes from the sprite itself, which works because these sprites are
        // hidden with Show(false); Reset would clear the name.
        m_FeverIn.Play(m_FeverIn.GetAction(), false);
        m_FeverIn.Show(true);
        m_bFeverInRunning = true;
        if (m_iTeam == kShineTeam) {
            m_Shine.Show(true);
            ShowFrieParticle(true);
        } else {
            PairlinkSound::Get().Play(owner, SOUND_FEVER_ON, false);
        }
        return;
    }
    // Both the loop and the lead-in are hidden because fever may end before the lead-in does.
    // Clearing the flag keeps OnUpdate from showing the loop afterwards.
    m_Fever.Show(false);
    m_FeverIn.Show(false);
    m_bFeverInRunning = false;
    m_FeverOut.Play(m_FeverOut.GetAction(), false);
    m_FeverOut.Show(true);
    m_bFeverOutRunning = true;
    ShowFrieParticle(false);
    if (PairlinkSprite* current = Current())
        current->Show(true);
    if (m_iTeam == kFeverTeam) {
        PairlinkSound::Get().Stop(owner, SOUND_FEVER_LOOP);
        PairlinkSound::Get().Play(owner, SOUND_FEVER_OFF, false);
    }
}

// Follows the same scheme as SetFever: a lead-in still running counts as on, and each direction
// cancels the other's one-shot before starting its own.
void PairlinkVisual::PlayAttachBombEffect(bool on)
{
    if (!m_bAttachBomb)
        return;
    const bool shown = m_BombHold.IsShown() || m_bBombInRunning;
    if (shown == on)
        return;
    if (on) {
        m_BombOut.Show(false);
        m_bBombOutRunning = false;
        m_BombIn.Play(m_BombIn.GetAction(), false);
        m_BombIn.Show(true);
        m_bBombInRunning = true;
        return;
    }
    m_BombHold.Show(false);
    m_BombIn.Show(false);
    m_bBombInRunning = false;
    m_BombOut.Play(m_BombOut.GetAction(), false);
    m_BombOut.Show(true);
    m_bBombOutRunning = true;
}

// Starts the first inactive particle at a random screen point and returns false when all are busy.
// The timers and the burst count go on regardless, so a full set costs one particle, not the
// series.
bool PairlinkVisual::StartIdle(const std::vector<NPParticleSFX*>& set)
{
    for (NPParticleSFX* particle : set) {
        if (particle->IsActive())
            continue;
        const float x = float(RandomGenerator::Rand(int(g_SCREEN_W)));
        const float y = float(RandomGenerator::Rand(int(g_SCREEN_H)));
        PlaceParticle(particle, x, y);
        particle->SetEnabled(true);
        particle->Active();
        return true;
    }
    return false;
}

void PairlinkVisual::StopAll(const std::vector<NPParticleSFX*>& set)
{
    for (NPParticleSFX* particle : set)
        particle->Finish(false);
}

// Showing starts one particle now and arms the timer for the next. The interval is FIRE_INTERVAL
// plus a random share of it: a draw of 50 gives one and a half times the base.
void PairlinkVisual::ShowFrieParticle(bool show)
{
    if (!show) {
        StopAll(m_Fire);
        m_fFireTimer = -1.0f;
        m_fFireInterval = FIRE_INTERVAL;
        return;
    }
    StartIdle(m_Fire);
    m_fFireTimer = 0.0f;
    m_fFireInterval = FIRE_INTERVAL + FIRE_INTERVAL * float(RandomGenerator::Rand(100)) / 100.0f;
}

// The zero target is what tells the next ShowComboFullParticle to begin a new series.
void PairlinkVisual::StopCombo()
{
    m_fComboTimer = -1.0f;
    m_fComboInterval = COMBO_INTERVAL;
    m_iComboBursts = 0;
    m_iComboBurstTarget = 0;
}

void PairlinkVisual::ShowComboFullParticle(bool show, bool restart)
{
    if (!show) {
        StopAll(m_ComboA);
        StopAll(m_ComboB);
        StopCombo();
        return;
    }
    const int r = RandomGenerator::Rand(100);
    StartIdle(r < 50 ? m_ComboA : m_ComboB);
    m_fComboTimer = 0.0f;
    m_fComboInterval = COMBO_INTERVAL + COMBO_INTERVAL * float(RandomGenerator::Rand(100)) / 100.0f;
    // This burst counts as the first of the series. The integer arithmetic gives a target of 4 for
    // draws 0 to 33, 5 for 34 to 66 and 6 for 67 to 99.
    if (m_iComboBurstTarget <= 0 || restart) {
        m_iComboBursts = 1;
        m_iComboBurstTarget = RandomGenerator::Rand(100) * 3 / 100 + 4;
        return;
    }
    ++m_iComboBursts;
    // With a target of 4, the opening burst and three timed ones complete the series. The check
    // must follow the timer setup above, since StopCombo turns the timer off again.
    if (m_iComboBursts >= m_iComboBurstTarget)
        StopCombo();
}

int PairlinkVisual::CountActiveFire() const
{
    int n = 0;
    for (const NPParticleSFX* particle : m_Fire)
        n += particle->IsActive() ? 1 : 0;
    return n;
}

// Both sets are summed because each burst goes to one or the other by a random draw.
int PairlinkVisual::CountActiveCombo() const
{
    int n = 0;
    for (const std::vector<NPParticleSFX*>* set : {&m_ComboA, &m_ComboB})
        for (const NPParticleSFX* particle : *set)
            n += particle->IsActive() ? 1 : 0;
    return n;
}

} // namespace Lumora
