/*
 * Runs a board tile as a table-driven state machine. InitItem comes first, as it makes the actor
 * and sprites; SetType, SetBomb or SetStar then dresses the tile. SetItemState stores a message
 * for the AI and enters the new state, which plays the table's action for the tile's kind.
 * OnUpdate watches for the end of that action and calls OnActionEnd, which sends the row's event,
 * moves to its next state and delivers the stored message. Removal actions play on the ItemShow
 * companion, so the tile can move on while they run.
 */
#include "PairlinkItemVisual.h"

#include <cstdio>

#include "AIManager.h"
#include "ComboEffectManager.h"
#include "Debug.h"
#include "Entity.h"
#include "Event.h"
#include "GameEvents.h"
#include "ItemShow.h"
#include "LumoraVisualManager.h"
#include "NP2DSActorRef.h"
#include "NPParticleSFX.h"
#include "PairlinkConfig.h"
#include "PairlinkItemHost.h"
#include "PairlinkSound.h"
#include "ParticleManager.h"
#include "RandomGenerator.h"
#include "System.h"

namespace Lumora {

const Vezaz::RTTI PairlinkItemVisual::sRTTI{"PairlinkItemVisual", &LumoraVisualComponent::sRTTI};

namespace {

constexpr int kSoundBombBig = 55;
constexpr int kSoundBomb = 56;
constexpr int kSoundTesselPangLink = 36;
constexpr int kSoundLink = 15;
constexpr int kTesselPangSprite = 1;
constexpr int kItemDoubleBomb = 1;

// What a state plays on one kind of tile. `assertion`: the state has no
// entry for the kind; a null action with no assertion plays nothing.
struct KindAction
{
    const char* action;
    // A looping action has no end, so a state that plays one lasts until something sets another
    // state.
    bool loop;
    // Plays on the ItemShow companion, whose sprite is then also the one watched for the end.
    bool companion;
    bool assertion;
};

constexpr KindAction kNone{nullptr, false, false, false};
constexpr KindAction kAssert{nullptr, false, false, true};
constexpr KindAction Once(const char* action)
{
    return {action, false, false, false};
}
constexpr KindAction Loop(const char* action)
{
    return {action, true, false, false};
}
constexpr KindAction Companion(const char* action)
{
    return {action, false, true, false};
}

// What happens when the state's action ends: the next state (none: stay),
// an AI message, and an AI event sent before moving on.
constexpr int kStay = -2;
// Example: TOUCHING (5) on a square plays "pressing" once, then enters state 3, TOUCH, and sends
// the stored message. APPEAR (19) goes to 24, the second TURNING row, which sends EVENT_APPEARED
// and ends in state 0, STAY.
struct StateRow
{
    const char* name;
    // Indexed by m_iKind, so the order must match the values of the kind constants.
    KindAction kinds[3]; // square, bomb, star
    // "Stay" needs the value -2 because -1 is a real state, HIDDEN.
    int next;
    // Sends whatever id SetItemState stored; with none stored nothing goes out.
    bool message;
    int event; // 0 for none
};

// Indexed by state + 1.
const StateRow kStates[] = {
    {"HIDDEN", {kNone, kNone, kNone}, kStay, false, 0},
    {"STAY", {Loop("stay"), Loop("stay"), Loop("stay")}, kStay, false, 0},
    {"BOMB_BREATH", {kNone, Once("breath"), kNone}, 0, false, 0},
    {"STAY_HINT", {Loop("stayHint"), kAssert, kAssert}, kStay, false, 0},
    {"TOUCH", {Once("pressed"), kAssert, Once("pressed")}, kStay, false, 0},
    {"TOUCH_HINT", {Loop("pressed"), kAssert, kAssert}, kStay, false, 0},
    {"TOUCHING", {Once("pressing"), Once("pressing"), Once("pressing")}, 3, true, 0},
    {"TOUCHING_PAIRBLOCK", {Once("wrong"), Once("pressing"), Once("pressing")}, kStay, true, 0},
    {"TOUCHING_HINT", {Once("pressing"), kAssert, kAssert}, 4, true, 0},
    {"ICE_BREAK", {Once("icebreak"), kAssert, kAssert}, 0, false, 0},
    {"PREPARE_END", {Once("beat"), kAssert, kAssert}, 0, false, 0},
    {"ERROR_TIP", {Once("wrong"), kAssert, kAssert}, 0, false, 0},
    {"ERROR_TIP_HINT", {Once("wrong"), kAssert, kAssert}, 2, false, 0},
    {"ERRORR_TIP_LAST", {Once("wrong"), kAssert, kAssert}, 3, false, 0},
    {"ERROR_TIP_LAST_HINT", {Once("wrong"), kAssert, kAssert}, 4, false, 0},
    {"CANNOT_TOUCH", {kAssert, kAssert, kAssert}, kStay, false, 0},
    {"REMOVE", {Companion("disappear"), Companion("disappear"), Companion("disappear")}, -1, true, 0},
    {"BOMB_REMOVE", {Companion("bomb"), Companion("disappear"), kNone}, 28, false, 0},
    {"SHOT_REMOVE", {Companion("disappear"), Companion("disappear"), Companion("disappear")}, -1, true, 0},
    {"BOMB_REMOVE_2", {Companion("bomb"), Companion("disappear"), kNone}, 28, false, 0},
    {"APPEAR", {Once("appear"), kNone, kNone}, 24, false, 0},
    {"APPEARING", {kNone, Once("appear"), Once("appear")}, 0, false, Lumora::EVENT_APPEARED},
    {"ICE_APPEARING", {Once("iceAppear"), kAssert, kAssert}, 25, false, Lumora::EVENT_APPEARED},
    {"TURNING", {Once("roll"), kAssert, kAssert}, 0, false, Lumora::EVENT_REAPPEARED},
    {"PREPARE", {Loop("unlimited"), Loop("unlimited"), Loop("unlimited")}, kStay, false, 0},
    {"TURNING", {Once("roll"), kAssert, kAssert}, 0, false, Lumora::EVENT_APPEARED},
    {"ICE", {Loop("ice"), kAssert, kAssert}, kStay, false, 0},
    {"REFRESH", {Once("refresh_01"), kAssert, kAssert}, kStay, true, 0},
    {"REFRESH_SHOW", {Once("refresh_02"), Once("appear"), Once("appear")}, 0, false, 0},
    {"GONE", {Companion("disappear"), kNone, kNone}, -1, true, 0},
    {"LAST_BOMB", {kNone, Companion("lastpang"), kNone}, kStay, true, 0},
    {"BOMB_HIDDEN", {kNone, Once("hide"), kNone}, kStay, false, 0},
};
// Row turns a state into an index without looking at the names, so a row added or dropped would
// shift the states after it.
static_assert(sizeof(kStates) / sizeof(kStates[0]) == 32, "one row per state -1 .. 30");

const StateRow* Row(int state)
{
    if (state < -1 || state > PairlinkItemVisual::BOMB_HIDDEN)
        return nullptr;
    // HIDDEN, -1, takes row 0 and BOMB_HIDDEN, 30, takes row 31, the last.
    return &kStates[state + 1];
}

// Marks the states that take the attachment off a square. GONE is not among them: it follows
// BOMB_REMOVE, where the attachment has already been dealt with.
bool IsRemoval(int state)
{
    return state == PairlinkItemVisual::REMOVE || state == PairlinkItemVisual::BOMB_REMOVE ||
           state == PairlinkItemVisual::SHOT_REMOVE || state == PairlinkItemVisual::BOMB_REMOVE_2;
}

} // namespace

PairlinkItemVisual::PairlinkItemVisual() = default;
PairlinkItemVisual::~PairlinkItemVisual()
{
    // Gives the appearance clone back to the configuration, which would otherwise still count it
    // as logged in.
    ReleaseClone();
}

const char* PairlinkItemVisual::StateName(int state)
{
    const StateRow* row = Row(state);
    return row ? row->name : "UNKNOWN";
}

// An attachment is a set of bits but has one picture, so the first match in this order wins: time
// together with double shows "time". Null means there is no picture to show.
const char* PairlinkItemVisual::AttachStay(int attach)
{
    if (attach & ATTACH_TIME)
        return "time";
    if (attach & ATTACH_DOUBLE)
        return "squarex2";
    if (attach & ATTACH_QUADRUPLE)
        return "squarex4";
    if (attach & ATTACH_SUPER)
        return "fresh";
    if (attach & ATTACH_BOMB_SMALL)
        return "BombAttachLow";
    if (attach & ATTACH_BOMB_MIDDLE)
        return "BombAttachMid";
    if (attach & ATTACH_BOMB_LARGE)
        return "BombAttachHigh";
    return nullptr;
}

// Tests the bits in the same order as AttachStay, so that a pressed tile shows the same attachment
// as a resting one.
const char* PairlinkItemVisual::AttachPressed(int attach)
{
    if (attach & ATTACH_TIME)
        return "timepress";
    if (attach & ATTACH_DOUBLE)
        return "squarex2press";
    if (attach & ATTACH_QUADRUPLE)
        return "squarex4press";
    if (attach & ATTACH_SUPER)
        return "freshpress";
    if (attach & ATTACH_BOMB_SMALL)
        return "BombAttachLowPress";
    if (attach & ATTACH_BOMB_MIDDLE)
        return "BombAttachMidPress";
    if (attach & ATTACH_BOMB_LARGE)
        return "BombAttachHighPress";
    return nullptr;
}

void PairlinkItemVisual::OnCreate(const TiXmlElement* element)
{
    LumoraVisualComponent::OnCreate(element);
    m_pActor->SetName("PairlinkItemVisual");
}

// May be called again for a tile in use: the particle and sprites are made once, while the cell,
// host, scale and state are set anew.
void PairlinkItemVisual::InitItem(int cell, float depth, PairlinkItemHost* host)
{
    Debug::Assert(host != nullptr, "PairlinkItemVisual::InitItem pAI != NULL");
    m_iCell = cell;
    m_pHost = host;
    m_fDepth = depth;
    if (m_pActor == nullptr)
        OnCreate(nullptr);
    // A null host trips the assertion above, yet the code goes on with a scale of 1; later uses of
    // the host check for null as well.
    const float scale = host ? host->GetItemScale() : 1.0f;
    m_pActor->LocalScale.x = scale;
    m_pActor->LocalScale.y = scale;
    m_pActor->SetLocalChanged();

    if (m_pParticle == nullptr && ParticleManager::self) {
        NPOwned<NPParticleSFX> particle = ParticleManager::self->CreateParticle(PARTICLE_CELL);
        if (particle) {
            m_pParticle = particle.get();
            m_pParticle->SetEnabled(false);
            // Ownership moves to the actor here, so the pointer kept in m_pParticle is not owned.
            m_pActor->AddChild(particle.release());
        }
    }
    // A negative id marks sprites not made yet. The tile sprite starts with file -1, as its
    // picture comes with the type.
    if (m_iEffectFile < 0) {
        m_iEffectFile =
            PairlinkSprite::ActorFileId(EFFECT_PATH, EFFECT_FILE, "PairlinkItemVisual::InitItem effect file");
        m_Sprite.Create(m_pActor, -1, "tile");
        m_Attach.Create(m_pActor, m_iEffectFile, "attach");
        m_Hint.Create(m_pActor, m_iEffectFile, "hint");
    }
    m_Attach.Play(AttachStay(ATTACH_TIME), true);
    m_Attach.Show(false);
    m_Hint.Play(HINT_ACTION, true);
    m_Hint.Show(false);
    m_iItemState = APPEAR; // so that entering -1 is a change
    // Coming from APPEAR and not from REMOVE, this also clears any companion at once instead of
    // letting its removal play on.
    EnterNewItemState(HIDDEN);
}

void PairlinkItemVisual::ReleaseClone()
{
    if (m_iCloneId != -1 && PairlinkConfig::self)
        PairlinkConfig::self->LogoutBlockClone(m_iCloneId);
    // Clearing the id makes a second call harmless, so each login is matched by at most one
    // logout.
    m_iCloneId = -1;
}

// Dresses the tile as a square. A negative kind picks a frame of the special sprite set, and any
// other kind is an index into the block shows. The old clone is logged out before the new one is
// taken.
void PairlinkItemVisual::SetType(int kind, int attach)
{
    ReleaseClone();
    m_iKind = KIND_SQUARE;
    m_iTileKind = kind;
    int clone = -1;
    PairlinkConfig* config = PairlinkConfig::self;
    if (kind < 0) {
        m_iAppearance = 1;
        // Kind -2 gives frame 0 and kind -3 gives frame 1.
        m_iFrame = -kind - 2;
        // Board type 0 (kind -1) would ask for frame -1, which no sprite set
        // has: such a tile takes no clone and stays hidden.
        if (m_iFrame >= 0 && config)
            clone = config->LoginBlockClone(kTesselPangSprite, m_iFrame);
    } else {
        m_iAppearance = 2;
        if (config) {
            const auto& shows = config->GetBlockShows();
            // A kind past the end of the list gets frame -1 instead of reading outside it.
            m_iFrame = kind < static_cast<int>(shows.size()) ? shows[static_cast<size_t>(kind)].frame : -1;
            clone = config->LoginBlockClone(kind);
        }
    }
    // Kept so that ReleaseClone can log out the same clone; -1 means none was taken.
    m_iCloneId = clone;
    m_Sprite.SetActorFile(clone);
    m_Sprite.Show(clone != -1);
    // The companion takes the same file, so the removal it plays later shows this tile's picture.
    if (m_pShow)
        m_pShow->GetSprite().SetActorFile(clone);
    UpdateAttach(attach);
    ShowParticle(false);
}

void PairlinkItemVisual::SetBomb()
{
    ReleaseClone();
    m_iKind = KIND_BOMB;
    m_iAppearance = -1;
    m_iFrame = -1;
    // The bomb's file is shared and not a clone, so m_iCloneId stays -1 and there is nothing to
    // log out later.
    const int file = PairlinkConfig::self ? PairlinkConfig::self->GetBombActorId() : -1;
    m_Sprite.SetActorFile(file);
    if (m_pShow)
        m_pShow->GetSprite().SetActorFile(file);
    ShowParticle(true);
    // The attachment sprite shows the bomb's multiplier, but the bits stay 0: a bomb has no
    // attachment that a removal could report.
    m_iAttach = 0;
    const bool doubled = m_pHost && m_pHost->IsItemInUse(kItemDoubleBomb);
    m_Attach.Play(doubled ? "bombx4stay" : "bombx2stay", true);
    m_Attach.Show(true);
}

void PairlinkItemVisual::SetStar()
{
    ReleaseClone();
    m_iKind = KIND_STAR;
    m_iAppearance = -1;
    m_iFrame = -1;
    const int file = PairlinkConfig::self ? PairlinkConfig::self->GetStarActorId() : -1;
    m_Sprite.SetActorFile(file);
    if (m_pShow)
        m_pShow->GetSprite().SetActorFile(file);
    ShowParticle(false);
    m_iAttach = 0;
    // A star shows neither attachment nor particle, so what the cell's last tile left behind is
    // switched off.
    m_Attach.Show(false);
}

void PairlinkItemVisual::UpdateAttach(int attach)
{
    m_iAttach = attach;
    const char* stay = AttachStay(attach);
    // Bits without a picture are still remembered in m_iAttach; just the sprite is hidden.
    if (stay == nullptr) {
        m_Attach.Show(false);
        return;
    }
    m_Attach.Play(stay, true);
    m_Attach.Show(true);
}

void PairlinkItemVisual::RemoveAttach()
{
    m_Attach.Show(false);
    m_iAttach = 0;
}

// Asks for a state change and leaves an id to be sent when the new state's action ends. With
// sendPending the message of the state being left goes out first; without it that message is
// overwritten and never sent.
void PairlinkItemVisual::SetItemState(int state, int messageId, bool sendPending)
{
    // Asking for the current state returns before messageId is stored, so the earlier message
    // stays in place.
    if (state == m_iItemState)
        return;
    if (sendPending)
        SendAIMessage();
    m_iPendingMessage = messageId;
    // Must come before the new state is entered, since PREPARE sets the alpha that leaving it
    // restores.
    LeaveItemState(m_iItemState);
    EnterNewItemState(state);
}

void PairlinkItemVisual::InvalideItem()
{
    // Entered again when hidden too: a removal still playing on the
    // companion goes with the stage.
    LeaveItemState(m_iItemState);
    EnterNewItemState(HIDDEN);
}

void PairlinkItemVisual::LeaveItemState(int state)
{
    if (state != PREPARE)
        return;
    // Full alpha comes back however the fade ended, even halfway. Other kinds are not faded, so
    // they need no repair.
    if (m_iKind == KIND_SQUARE) {
        m_Sprite.SetAlpha(1.0f);
        m_Attach.SetAlpha(1.0f);
    }
}

// Puts the tile into a state without asking whether it is there already, which InvalideItem relies
// on. It plays the row's action, sets what OnUpdate should watch, then does the extras of the
// state. Two cases run straight on into OnActionEnd, so the tile may have left this state again by
// the time the call returns.
void PairlinkItemVisual::EnterNewItemState(int state)
{
    const StateRow* row = Row(state);
    if (row == nullptr) {
        Debug::Assert(false, "PairlinkItemVisual::EnterNewItemState UNKNOWN");
        return;
    }
    const KindAction& kind = row->kinds[m_iKind];
    if (kind.assertion) {
        const std::string text = std::string("PairlinkItemVisual::EnterNewItemState") + row->name;
        Debug::Assert(false, text.c_str());
        return; // keeps its look and state
    }
    // The old state is needed twice below, to tell a tile fresh from hiding and a removal that
    // should play on.
    const int previous = m_iItemState;
    m_iItemState = state;
    // Both flags describe the last state's action; left set, they could end the new state too
    // early.
    m_bWaitEnd = false;
    m_bEndOnCompanion = false;

    if (state == HIDDEN) {
        m_Sprite.Reset();
        m_Hint.Show(false);
        m_Attach.Show(false);
        ShowParticle(false);
        // A square removed by a link goes at once while its companion plays
        // the removal on; the update takes that away once it has ended.
        const bool playsOn =
            previous == REMOVE && m_iKind == KIND_SQUARE && m_pShow && m_pShow->GetSprite().IsPlaying();
        if (m_pShow && !playsOn)
            m_pShow->InvalideItem();
        return;
    }
    if (previous == HIDDEN && m_pShow)
        m_pShow->InvalideItem(); // a new tile before the last one's removal has ended

    // The attachment goes with the tile: its owner hears of it first.
    if (IsRemoval(state) && m_iKind == KIND_SQUARE && m_iAttach != 0) {
        // One event at most goes out, in this order of priority. Double and quadruple attachments
        // are removed without an event.
        if (m_iAttach & ATTACH_SUPER)
            SendGameEvent(EVENT_SUPER_ATTACH_REMOVED);
        else if (m_iAttach & ATTACH_TIME)
            SendGameEvent(EVENT_TIME_ATTACH_REMOVED);
        else if (m_iAttach & (ATTACH_BOMB_SMALL | ATTACH_BOMB_MIDDLE | ATTACH_BOMB_LARGE))
            SendGameEvent(EVENT_BOMB_ATTACH_REMOVED);
        // Read before RemoveAttach clears the bits. A square with both super and time bits sends
        // just the super event but still plays the time effect.
        const bool timed = (m_iAttach & ATTACH_TIME) != 0;
        RemoveAttach();
        if (timed)
            PlayAttachEffect(Attach_effect_time);
    } else if ((state == TOUCHING || state == TOUCHING_HINT) && m_iAttach != 0) {
        // The pressed picture plays once over the attachment while the tile itself plays
        // "pressing".
        if (const char* pressed = AttachPressed(m_iAttach))
            m_Attach.Play(pressed, false);
    }

    std::string action = kind.action ? kind.action : "";
    // With the item in use a bomb swaps its resting and breathing actions for the stronger ones,
    // and its multiplier picture follows suit.
    const bool doubled = m_pHost && m_pHost->IsItemInUse(kItemDoubleBomb);
    if (m_iKind == KIND_BOMB && state == STAY && doubled)
        action = Bomb_stay_pro;
    if (m_iKind == KIND_BOMB && state == BOMB_BREATH && doubled)
        action = Bomb_breath_pro;

    if (!action.empty()) {
        if (kind.companion) {
            PlayCompanion(action);
            m_bEndOnCompanion = true;
        } else {
            ItemAction(action, kind.loop);
        }
        // OnUpdate calls OnActionEnd for actions that play once. A state with no action keeps the
        // flag false and waits for an outside change.
        m_bWaitEnd = !kind.loop;
    }

    switch (state) {
    case STAY:
        if (m_iKind == KIND_BOMB) {
            // Set on each return to STAY, because the breath and the appearance have changed or
            // hidden the multiplier picture.
            m_Attach.Play(doubled ? "bombx4stay" : "bombx2stay", true);
            m_Attach.Show(true);
            const int low = PairlinkConfig::self ? PairlinkConfig::self->GetBombIdleMin() : 0;
            const int high = PairlinkConfig::self ? PairlinkConfig::self->GetBombIdleMax() : 0;
            // A new random wait is drawn on each visit, so bombs need not breathe in step. The + 1
            // counts both ends: limits of 3 and 6 ask for Rand(4).
            m_fBombIdle = float(low + RandomGenerator::Rand(high - low + 1));
        }
        break;
    case BOMB_BREATH:
        if (m_iKind == KIND_BOMB)
            m_Attach.Play(doubled ? "bombx4breath" : "bombx2breath", false);
        break;
    // These four states share the hint overlay, drawn by its own sprite on top of the tile's
    // action.
    case STAY_HINT:
    case TOUCH_HINT:
    case ERROR_TIP_HINT:
    case ERROR_TIP_LAST_HINT: m_Hint.Show(true); break;
    case TOUCHING_PAIRBLOCK:
        if (m_iKind == KIND_SQUARE)
            PlaySoundAndRelativeComboEffect(false, false);
        break;
    case TOUCHING_HINT:
        m_Hint.Show(false);
        // Without a pair on its way out this touch is silent and leaves the combo alone.
        if (m_pHost && m_pHost->HasPairBeingRemoved())
            PlaySoundAndRelativeComboEffect(false, false);
        break;
    case ICE_BREAK: CompanionParticle(20); break;
    case REMOVE:
        if (m_iKind == KIND_SQUARE) {
            // The burst is left out at performance level 0; the removal itself is the same.
            if (System::self() && System::self()->GetPerformanceLevel() != 0)
                CompanionParticle(1);
            // The tile moves on at once; the companion plays on by itself.
            m_bWaitEnd = false;
            // Ends the removal within this same call: the tile turns HIDDEN and the stored message
            // goes out before SetItemState returns. Entering HIDDEN from REMOVE is what lets the
            // companion's "disappear" play on.
            OnActionEnd();
            // The tile is no longer in REMOVE, so nothing more may be done for that state here.
            return;
        }
        CompanionParticle(m_iKind == KIND_BOMB ? 0 : 16);
        break;
    case BOMB_REMOVE:
    case BOMB_REMOVE_2:
        // For a square the sound marks the start of the blast; a second one follows in OnActionEnd
        // when the tile goes on to GONE.
        if (m_iKind == KIND_SQUARE)
            PlaySound(kSoundBombBig);
        else if (m_iKind == KIND_BOMB)
            CompanionParticle(0);
        break;
    case SHOT_REMOVE:
        // Unlike REMOVE, the square stays in this state until the companion has finished, and its
        // message waits until then.
        if (m_iKind == KIND_SQUARE) {
            CompanionParticle(15);
            PlaySoundAndRelativeComboEffect(false, false);
        } else {
            CompanionParticle(16);
        }
        break;
    case APPEARING:
        // The multiplier stays hidden while the bomb appears; entering STAY afterwards shows it.
        if (m_iKind == KIND_BOMB)
            m_Attach.Show(false);
        break;
    case PREPARE:
        if (m_iKind == KIND_SQUARE) {
            const float start = PairlinkConfig::self ? PairlinkConfig::self->GetGameplay().preparedAlphaStart : 1.0f;
            // Without a host the time is 0, and OnUpdate then leaves the alpha at its start value.
            m_fPrepareTime = m_pHost ? m_pHost->GetPrepareTime() : 0.0f;
            m_fPrepareLeft = m_fPrepareTime;
            m_Sprite.SetAlpha(start);
            m_Attach.SetAlpha(start);
        }
        break;
    case GONE:
        if (m_iKind == KIND_SQUARE) {
            CompanionParticle(11);
            // The square waits for the companion's "disappear", after which OnActionEnd hides it
            // and sends the message.
            break;
        }
        // A spent bomb (or star) plays nothing here, so no action end would
        // ever hide it: its picture, attachment and particle would stay on
        // the emptied cell. It moves on at once, as the square does when its
        // companion has played.
        OnActionEnd();
        return;
    case BOMB_HIDDEN:
        if (m_iKind == KIND_BOMB) {
            m_Attach.Show(false);
            ShowParticle(false);
        }
        break;
    default: break;
    }
}

void PairlinkItemVisual::OnActionEnd()
{
    // Copied because entering the next state overwrites m_iItemState, while LeaveItemState needs
    // the old one.
    const int state = m_iItemState;
    const StateRow* row = Row(state);
    if (row == nullptr)
        return;
    // Cleared before the next state is entered, since that may set the flag again for its own
    // action.
    m_bWaitEnd = false;
    // A few ends differ by kind: stars and bombs have no end rule for these.
    if (state == BOMB_BREATH && m_iKind != KIND_BOMB)
        return;
    // Sent while the tile is still in the old state, unlike the message further down.
    if (row->event != 0)
        SendGameEvent(row->event);
    // Covers both BOMB_REMOVE states, for squares and bombs alike.
    if (row->next == GONE)
        PlaySound(kSoundBomb);
    if (row->next != kStay) {
        // The message goes after the tile has moved on, so that the rules
        // see the new state.
        LeaveItemState(state);
        EnterNewItemState(row->next);
        if (row->message)
            SendAIMessage();
        return;
    }
    // A state that stays reports its end and then waits: after REFRESH the tile changes when
    // someone sets its next state.
    if (row->message)
        SendAIMessage();
}

void PairlinkItemVisual::OnUpdate(float dt)
{
    LumoraVisualComponent::OnUpdate(dt);
    // While paused the bomb's wait, the fade and the check for an action's end all stand still, so
    // no message goes out.
    if (m_bPaused)
        return;
    if (m_iKind == KIND_BOMB && m_iItemState == STAY) {
        m_fBombIdle -= dt;
        if (m_fBombIdle < 0.0f) {
            // The id 0 means no message, and one still stored is dropped.
            SetItemState(BOMB_BREATH, 0, false);
            return;
        }
    }
    // Both times must be above zero, which also keeps the division below from dividing by zero.
    if (m_iKind == KIND_SQUARE && m_iItemState == PREPARE && m_fPrepareLeft > 0.0f && m_fPrepareTime > 0.0f) {
        m_fPrepareLeft -= dt;
        const GameplayInfo* play = PairlinkConfig::self ? &PairlinkConfig::self->GetGameplay() : nullptr;
        const float start = play ? play->preparedAlphaStart : 1.0f;
        const float end = play ? play->preparedAlphaEnd : 1.0f;
        // Held at zero so the last step lands on the end alpha and does not overshoot it.
        const float left = m_fPrepareLeft > 0.0f ? m_fPrepareLeft : 0.0f;
        // With alphas 0.2 and 1.0, a time of 2 seconds and 0.5 left, this gives 0.2 + 0.8 * 0.75 =
        // 0.8.
        const float alpha = start + (end - start) * (1.0f - left / m_fPrepareTime);
        m_Sprite.SetAlpha(alpha);
        m_Attach.SetAlpha(alpha);
    }
    // Clears the companion of a removed square once its action has stopped; IsShown keeps this
    // from being repeated on each update.
    if (m_iItemState == HIDDEN && m_pShow && m_pShow->GetSprite().IsShown() && !m_pShow->GetSprite().IsPlaying())
        m_pShow->InvalideItem();
    if (m_bWaitEnd) {
        // The end is read from the sprite that plays the action; the tile's own sprite stands in
        // when there is no companion.
        const PairlinkSprite* playing = m_bEndOnCompanion && m_pShow ? &m_pShow->GetSprite() : &m_Sprite;
        if (!playing->IsPlaying())
            OnActionEnd();
    }
}

void PairlinkItemVisual::OnEvent(Vezaz::Event* event)
{
    // A second pause is not taken here: it would store the already disabled actor as the
    // visibility to restore.
    if (event && event->category == Vezaz::EVENT_CATEGORY_GAME && event->type == EVENT_VISUAL_PAUSED && !m_bPaused) {
        event->Heard();
        m_bPaused = true;
        m_bPausedVisible = m_pActor && m_pActor->IsEnabled();
        if (m_pActor)
            m_pActor->SetEnabled(false);
        return;
    }
    if (event && event->category == Vezaz::EVENT_CATEGORY_GAME && event->type == EVENT_VISUAL_RESUMED && m_bPaused) {
        event->Heard();
        m_bPaused = false;
        // Restores what the pause found, so an actor that was disabled before stays disabled.
        if (m_pActor)
            m_pActor->SetEnabled(m_bPausedVisible);
        return;
    }
    LumoraVisualComponent::OnEvent(event);
}

void PairlinkItemVisual::ItemAction(const std::string& action, bool loop)
{
    // The two never show together: the companion's sprites go before the tile plays its own
    // action.
    if (m_pShow)
        m_pShow->HideSprites();
    m_Sprite.Play(action, loop);
    m_Sprite.Show(m_Sprite.GetActorFile() != -1);
}

void PairlinkItemVisual::PlayCompanion(const std::string& action)
{
    // Without a companion the removal is not drawn; the tile's picture just disappears.
    if (m_pShow)
        m_pShow->ItemAction(action, false);
    else
        m_Sprite.Show(false);
}

void PairlinkItemVisual::CompanionParticle(int type)
{
    if (m_pShow)
        m_pShow->ItemParticleAction(type);
}

void PairlinkItemVisual::PlaySoundAndRelativeComboEffect(bool bombSound, bool big)
{
    if (bombSound) {
        PlaySound(big ? kSoundBombBig : kSoundBomb);
        return;
    }
    const bool tesselPang = m_iAppearance == 1;
    // The host counts the pairs before this one, so a count of 4 is shown as 5; without a host the
    // combo is 1.
    const int combo = m_pHost ? m_pHost->GetComboCount() + 1 : 1;
    // An answer of 1 means the combo is full: the link sound is then skipped and the event below
    // is sent. Otherwise, or without a manager, the link sound plays.
    const bool taken = ComboEffectManager::self && ComboEffectManager::self->SetComboNum(combo, tesselPang) == 1;
    if (!taken) {
        PlaySound(tesselPang ? kSoundTesselPangLink : kSoundLink);
        return;
    }
    // A full combo bursts on the board: the event goes to the visual
    // components, the board's visual among them, which shows the bursts.
    if (LumoraVisualManager::self) {
        // Carries this tile as its data, while the events sent to the rules carry the cell's
        // record.
        Vezaz::Event full(Vezaz::EVENT_CATEGORY_GAME, EVENT_COMBO_FULL, this);
        LumoraVisualManager::self->OnEvent(&full);
    }
}

void PairlinkItemVisual::PlayAttachEffect(const std::string& effect)
{
    if (m_pShow)
        m_pShow->PlayEffect(effect);
}

void PairlinkItemVisual::SendAIMessage()
{
    if (m_iPendingMessage == 0)
        return;
    const int id = m_iPendingMessage;
    // Cleared before the send, because a receiver may set a new state with a new id, which
    // clearing afterwards would wipe out. It also keeps the same message from going out twice.
    m_iPendingMessage = 0;
    if (Vezaz::AIManager::self) {
        Vezaz::Event message(Vezaz::EVENT_CATEGORY_GAME, id, m_pHost ? m_pHost->GetCellRecord(m_iCell) : nullptr);
        Vezaz::AIManager::self->OnEvent(&message);
    }
}

void PairlinkItemVisual::SendGameEvent(int type)
{
    if (Vezaz::AIManager::self) {
        // Uses the same record as the messages but leaves the stored id alone, so an event does
        // not use up the message still to come.
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type, m_pHost ? m_pHost->GetCellRecord(m_iCell) : nullptr);
        Vezaz::AIManager::self->OnEvent(&event);
    }
}

void PairlinkItemVisual::PlaySound(int sound)
{
    PairlinkSound::Get().Play(owner, sound, false);
}

void PairlinkItemVisual::ShowParticle(bool shown)
{
    if (m_pParticle == nullptr)
        return;
    m_pParticle->SetEnabled(shown);
    // Active is called each time the particle is shown, even if it was enabled already.
    if (shown)
        m_pParticle->Active();
}

} // namespace Lumora
