/*
 * Drives the event handling of GUI controls by calling their handlers directly and checking what
 * they raise: bubbling clicks, actors that start and stop, drags, releases, showing and hiding, a
 * hide sound and deletion. The fixture nests a picture in a panel in a window, and these and the
 * desktop record what reaches them in one shared log, which the tests filter by event id. An event
 * raised on the picture therefore leaves four entries and one raised on the panel three, and the
 * expected counts rest on that. Tests that loop over cases clear the log wherever a count must
 * start from nothing.
 */
#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "NPAudio.h"
#include "NPAudioChannel.h"
#include "NPAudioManager.h"
#include "NPGUIActorRef.h"
#include "TempDir.h"
#include "TestAudioFiles.h"

namespace {
using RecPanel = Recording<NPGUIPanel>;
using RecPicture = Recording<NPGUIPicture>;
using RecWindow = Recording<NPGUIWindow>;

class ControlEvent : public GUITest
{
protected:
    // The offsets add up: window at 100, panel at 110, picture at 130 on both axes. The picture
    // thus covers 130 to 180, so a press at (140, 140) lies inside it and (400, 400) lies outside.
    void SetUp() override
    {
        GUITest::SetUp();
        window = AddWindow(NPOwned<RecWindow>(new RecWindow(&log, "window")), 100, 100, 400, 300);
        panel = static_cast<RecPanel*>(window->AddChild(NPGUIControlOwned(new RecPanel(&log, "panel")), true));
        Place(*panel, 10, 10, 200, 200);
        picture = static_cast<RecPicture*>(panel->AddChild(NPGUIControlOwned(new RecPicture(&log, "picture")), true));
        Place(*picture, 20, 20, 50, 50);
    }
    NPGUIActorRef* AddActor(NPGUIControl& c, uint32_t fireEvent, bool drawFrame = true)
    {
        auto actor = NPMakeOwned<NPGUIActorRef>(NPGUIActorRef::kNone, NPGUIActorRef::kNone, fireEvent, drawFrame);
        // The pointer is taken before the move, which leaves `actor` empty. The control holds the
        // actor from then on.
        NPGUIActorRef* raw = actor.get();
        c.AddFireAnim(std::move(actor));
        return raw;
    }
    // Fills in both points of a mouse event from one screen position. For the picture, drawn at
    // (130, 130), a screen point of (140, 140) becomes the local point (10, 10).
    NPGUIEventArgs Mouse(NPGUIControl* c, float x, float y)
    {
        NPGUIEventArgs a(c);
        a.screenPoint = NPVector2(x, y);
        a.localPoint = a.screenPoint - c->GetRenderRealPTAbs();
        return a;
    }

    // These pointers own nothing: each control belongs to its parent, and a pointer dangles once
    // its control is deleted.
    RecWindow* window = nullptr;
    RecPanel* panel = nullptr;
    RecPicture* picture = nullptr;
};

TEST_F(ControlEvent, ClickBubblesToEveryAncestorWithTheFirstSender)
{
    NPGUIEventArgs args(picture);
    picture->HandleEvent(NPGUIEvent::MouseClick, args);
    // Innermost control first; the sender stays the picture at each step up.
    const EventLog expected = {{"picture", NPGUIEvent::MouseClick, picture, nullptr},
                               {"panel", NPGUIEvent::MouseClick, picture, nullptr},
                               {"window", NPGUIEvent::MouseClick, picture, nullptr},
                               {"desktop", NPGUIEvent::MouseClick, picture, nullptr}};
    EXPECT_EQ(log, expected);
}

TEST_F(ControlEvent, FireActorsStartOnlyOnTheirOwnEventsAndNotTwice)
{
    // The actor carries a DrawFrame of false, so that its start shows on the panel's own flag.
    NPGUIActorRef* own = AddActor(*panel, NPGUIEvent::ButtonClick, false);
    NPGUIEventArgs fromChild(picture);
    picture->HandleEvent(NPGUIEvent::ButtonClick, fromChild);
    EXPECT_FALSE(own->m_bPlaying) << "bubbled from a child";
    NPGUIEventArgs fromSelf(panel);
    panel->HandleEvent(NPGUIEvent::ButtonClick, fromSelf);
    EXPECT_TRUE(own->m_bPlaying);
    EXPECT_FALSE(panel->m_bDrawFrame) << "takes the actor's DrawFrame";
    const size_t plays = OnlyId(log, NPGUIEvent::AnimPlay).size();
    panel->HandleEvent(NPGUIEvent::ButtonClick, fromSelf);
    EXPECT_EQ(OnlyId(log, NPGUIEvent::AnimPlay).size(), plays) << "a playing actor is not restarted";
    // The end of the animation is reported by hand, naming the actor and the event that started
    // it. The panel then draws its frame again.
    NPGUIEventArgs stop(panel);
    stop.actor = own;
    stop.fireEvent = own->m_uFireEvent;
    panel->OnAnimStop(stop);
    EXPECT_FALSE(own->m_bPlaying);
    EXPECT_TRUE(panel->m_bDrawFrame);
}

TEST_F(ControlEvent, DragRaisesOnlyBeyondEightPixels)
{
    // Each axis is measured on its own and must exceed 8: (8, 8) is over 11 pixels away diagonally
    // and still no drag, while 8.5 along one axis is enough.
    const struct
    {
        float dx, dy;
        bool drag;
    } cases[] = {{8, 8, false}, {8.5f, 0, true}, {0, -8.5f, true}, {-8, 0, false}, {0, 0, false}};
    for (const auto& c : cases) {
        log.clear();
        NPGUIEventArgs down = Mouse(picture, 140, 140);
        picture->OnMouseDown(down);
        NPGUIEventArgs move = Mouse(picture, 140 + c.dx, 140 + c.dy);
        picture->OnMouseDrag(move);
        EXPECT_EQ(OnlyId(log, NPGUIEvent::MouseDrag).empty(), !c.drag) << c.dx << "," << c.dy;
        // Losing the catch clears the drag flags, so the next case starts afresh.
        NPGUIEventArgs lost(picture);
        picture->OnLostCatch(lost);
        EXPECT_FALSE(picture->WasDragHorz());
        EXPECT_FALSE(picture->WasDragVert());
    }
}

TEST_F(ControlEvent, ReleaseClicksOnlyInsideAndWithoutATakenGesture)
{
    const struct
    {
        const char* name;
        NPVector2 rise;
        bool suppress;
        bool eventCtrl;
        bool click;
    } cases[] = {
        {"inside", NPVector2(140, 140), false, false, true},
        {"outside", NPVector2(400, 400), false, false, false},
        {"suppressed", NPVector2(140, 140), true, false, false},
        {"gesture taken", NPVector2(140, 140), false, true, false},
    };
    for (const auto& c : cases) {
        log.clear();
        picture->SetClickSuppressed(c.suppress);
        // The gesture is held by the panel, not by the picture being released.
        Desktop().SetEventCtrl(c.eventCtrl ? panel : nullptr);
        NPGUIEventArgs down = Mouse(picture, 140, 140);
        picture->OnMouseDown(down);
        NPGUIEventArgs rise = Mouse(picture, c.rise.x, c.rise.y);
        picture->OnMouseRise(rise);
        // The release itself is reported in every case; only the click depends on the conditions.
        EXPECT_EQ(OnlyId(log, NPGUIEvent::MouseRise).size(), 4u) << c.name;
        EXPECT_EQ(OnlyId(log, NPGUIEvent::MouseClick).size(), c.click ? 4u : 0u) << c.name;
    }
    // The panel still holds the gesture from the last case, so this release cannot click, but it
    // uses up the suppression. With the gesture given back, the next release clicks.
    picture->SetClickSuppressed(true);
    NPGUIEventArgs rise = Mouse(picture, 140, 140);
    picture->OnMouseRise(rise);
    log.clear();
    Desktop().SetEventCtrl(nullptr);
    picture->OnMouseRise(rise);
    EXPECT_EQ(OnlyId(log, NPGUIEvent::MouseClick).size(), 4u) << "the suppression lasts one release";
}

TEST_F(ControlEvent, HideWithAHideActorWaitsForItsEnd)
{
    NPGUIActorRef* hideActor = AddActor(*panel, NPGUIEvent::Hide);
    panel->Hide(true);
    EXPECT_TRUE(panel->m_bVisible);
    EXPECT_TRUE(hideActor->m_bPlaying);
    EXPECT_TRUE(OnlyId(log, NPGUIEvent::Hide).empty());
    // The hide event is held back along with the visibility until the actor's end is reported.
    NPGUIEventArgs end(panel);
    end.actor = hideActor;
    end.fireEvent = NPGUIEvent::Hide;
    panel->OnAnimStop(end);
    EXPECT_FALSE(panel->m_bVisible);
    EXPECT_EQ(OnlyId(log, NPGUIEvent::Hide).size(), 3u) << "panel, window, desktop";
}

TEST_F(ControlEvent, ShowAndHideWithoutAnimationKeepTheirOwnActorRunning)
{
    NPGUIActorRef* showActor = AddActor(*panel, NPGUIEvent::Show);
    NPGUIActorRef* hideActor = AddActor(*panel, NPGUIEvent::Hide);
    NPGUIActorRef* other = AddActor(*panel, NPGUIEvent::MouseClick);
    // The flags are set by hand, so the test sees only which actors Hide and Show stop: Hide
    // spares the Hide actor, and Show spares the Show actor.
    hideActor->m_bPlaying = true;
    other->m_bPlaying = true;
    panel->Hide(false);
    EXPECT_FALSE(panel->m_bVisible);
    EXPECT_TRUE(hideActor->m_bPlaying);
    EXPECT_FALSE(other->m_bPlaying);
    showActor->m_bPlaying = true;
    panel->Show(false);
    EXPECT_TRUE(panel->m_bVisible);
    EXPECT_TRUE(showActor->m_bPlaying);
    EXPECT_FALSE(hideActor->m_bPlaying);
    panel->Show(false);
    EXPECT_EQ(OnlyId(log, NPGUIEvent::Show).size(), 3u) << "showing a visible control does nothing";
}

// The audio library on OpenAL's null output, for the length of a test.
struct AudioStarted
{
    AudioStarted()
    {
        // The null driver has to be chosen before Init opens the audio device.
        TestAudio::UseNullAudioDriver();
        NPAudio::Init();
    }
    ~AudioStarted() { NPAudio::ShutDown(); }
    AudioStarted(const AudioStarted&) = delete;
    AudioStarted& operator=(const AudioStarted&) = delete;
};

TEST_F(ControlEvent, HideSoundPlaysOnlyWhileEffectsAreOn)
{
    AudioStarted audio;
    ASSERT_NE(NPAudioManager::sInstance, nullptr);
    TempDir dir;
    dir.WriteFile("hide.wav", TestAudio::Wav(1, 8000, 8, TestAudio::Ramp(16000))); // two seconds
    panel->m_strHideSFXFile = dir.File("hide.wav");
    NPGUIEventArgs load(panel);
    panel->OnLoadProperty(load);
    NPSFXManagerNew* sfx = NPAudioManager::sInstance->GetSFXManager();
    const struct
    {
        bool on;
        // The silent case comes first, since the two-second sound of the other would still be
        // playing on channel 0.
        bool plays;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        NPAudioManager::sInstance->SetSFXSwitch(c.on);
        // The first pass leaves the panel hidden, so it is shown again to give Hide something to
        // do.
        panel->Show(false);
        panel->Hide(false);
        NPAudioChannel* channel = sfx->GetCache()->GetChannel(0);
        EXPECT_EQ(channel != nullptr && channel->GetState() == V3O_SOUND_PLAYING, c.plays) << "effects on: " << c.on;
    }
}

TEST_F(ControlEvent, DeadAnimationWithoutKeysPostsTheDeletion)
{
    picture->SetDeadAnimPlay();
    EXPECT_EQ(panel->GetChildCount(), 1u) << "deleted by the desktop, not at once";
    // The posted deletion is carried out here, after which `picture` must not be used.
    Desktop().Update(0.0f);
    EXPECT_EQ(panel->GetChildCount(), 0u);
}

TEST_F(ControlEvent, KeyHideAnimationHidesAtItsEndAndReportsTheHide)
{
    panel->m_HideAnimData.Frame = {0, 1};
    panel->m_HideAnimData.Alpha = {1.0f, 0.0f};
    panel->SetHideAnimPlay();
    EXPECT_TRUE(panel->m_bVisible);
    // One step long enough to pass the last key, where alpha reaches 0.
    window->Update(0.070f);
    EXPECT_FALSE(panel->m_bVisible);
    EXPECT_EQ(panel->m_fAlpha, 0.0f);
    std::vector<SeenEvent> stops = OnlyId(log, NPGUIEvent::AnimStop);
    // Asserted rather than expected, because the next line reads the first entry.
    ASSERT_EQ(stops.size(), 3u) << "panel, window, desktop";
    EXPECT_EQ(stops[0].sender, panel);
}
} // namespace
