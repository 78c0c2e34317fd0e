#pragma once

#include <cstdint>
#include <functional>
#include <string>

class NPGUIControl;
class NPGUILabel;
class NPGUIPicture;
class NPGUIProgressBar;

namespace Lumora {

// What the quick and the endless head-up pages share: the countdown text,
// the bomb bar and its marker, the pause clock, and the small control moves
// both make. Null controls are skipped everywhere (a layout may lack one).
namespace HudParts {

// The key-frame show animation's end reaches the page with this id.
constexpr uint32_t ANIM_SHOWN = 0x149;
// Seconds below which the countdown plays its hurry animation (inclusive).
constexpr float HURRY_SECONDS = 5.0f;
// Below this many seconds the pause button is off: the game is ending.
constexpr float LAST_SECOND = 1.0f;
// The bomb marker appears once the remainder is above this.
constexpr int MARKER_FROM = 2;
// Rounds of the bomb animation when a bomb is earned.
constexpr int BOMB_ANIM_ROUNDS = 10;
// The start animation's sound.
constexpr int START_SOUND = 13;

// A threshold, stage time or fever count of 0 (or less) would divide by
// zero: the pages count it as 1.
int AtLeastOne(int value);
float AtLeastOne(float value);

// Whole seconds rounded up: 4.2 -> "5", 4.0 -> "4", 0.5 -> "1".
std::string SecondsText(float seconds);

void SetProgress(NPGUIProgressBar* bar, float progress);
void SetText(NPGUILabel* label, const std::string& text);
void SetVisibleNow(NPGUIControl* control, bool visible);
void SetActive(NPGUIControl* control, bool active);
void HideAnimated(NPGUIControl* control);
// The layout's key-frame show animation (its end raises ANIM_SHOWN).
void PlayShowAnim(NPGUIControl* control);
bool IsVisible(const NPGUIControl* control);

// The control's first animated sprite, started or stopped. Play is false
// when the control has none.
bool PlayFirstActor(NPGUIControl* control);
void StopFirstActor(NPGUIControl* control);
bool IsFirstActorPlaying(const NPGUIControl* control);

// A control's first animated sprite played a number of rounds: each frame's
// Update starts the next round when one has run out.
class RepeatedActor
{
public:
    void Play(NPGUIControl* control, int rounds);
    void Update();
    int RoundsLeft() const { return m_iLeft; }

private:
    NPGUIControl* m_pControl = nullptr;
    int m_iLeft = 0;
};

// Puts the control just above the screen (its top at minus its height) and
// posts its show animation for the next message pass: it slides in.
void SlideInFromAbove(NPGUIControl* control);
// Posts a show (true) or hide animation message for the next pass.
void PostAnimMessage(NPGUIControl* control, bool show);

// The bomb bar at remainder r of threshold k (k at least 1): the bar shows
// r / k; above MARKER_FROM the marker is shown at the bar's fraction of its
// span, otherwise the caller decides (see the pages).
void PlaceMarker(NPGUIPicture* marker, NPGUIProgressBar* bar, int r, int k);

// The pause clock of one game: total paused milliseconds over any number
// of pauses, read from an injectable millisecond clock.
class PauseClock
{
public:
    using Clock = std::function<uint64_t()>;
    PauseClock();
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void Start() { m_uStart = m_clock(); }
    void Stop();
    uint64_t TotalMillis() const { return m_uTotal; }
    float TotalSeconds() const { return static_cast<float>(m_uTotal) / 1000.0f; }

private:
    Clock m_clock;
    uint64_t m_uStart = 0;
    uint64_t m_uEnd = 0;
    uint64_t m_uTotal = 0;
};

} // namespace HudParts
} // namespace Lumora
