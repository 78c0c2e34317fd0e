/*
 * Tests two controls whose value shows in the place of a thumb, the slider and the switch, by
 * driving them through the touch processor and their setters. The fixtures register a thumb
 * template "Mid" before a control is added, since the thumb takes its look from that template when
 * the control loads its children. An update then lays the control out, and touches or setters move
 * the thumb. A window records the change events, so a test can compare value, thumb position and
 * event count. Further tests cover the binary form, the bundle's templates and the fill drawn on
 * headless GL.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "DesktopOnGL.h"
#include "GUITestSupport.h"
#include "NP2DSRenderStep.h"
#include "NPGUIButton.h"
#include "NPGUILib.h"
#include "NPGUISlider.h"
#include "NPGUISwitch.h"
#include "NPGUITemplateList.h"
#include "NPGUIThumb.h"
#include "SpriteFixture.h"

namespace {
// Time step for the switch's glide: the tests run 8 such updates, three more than the glide's 5
// key frames.
constexpr float kSliderFrame = 0.033f;

// Parent window where the controls' change events arrive. It stores the sender of an event and
// does not call the base class, so the length of a list is the number of events since it was last
// cleared.
class CountingWindow : public NPGUIWindow
{
public:
    void OnEventSliderChanged(NPGUIEventArgs& args) override { sliders.push_back(args.sender); }
    void OnEventSwitchChanged(NPGUIEventArgs& args) override { switches.push_back(args.sender); }
    std::vector<NPGUIControl*> sliders;
    std::vector<NPGUIControl*> switches;
};

// The thumb template "Mid" is 30 x 30.
class ValueControl : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        NPGUIControlOwned mid(new NPGUIButton());
        mid->SetName("Mid");
        PlaceControl(*mid, 0, 0, 30, 30);
        // The template has to be in the list before Add() runs LoadXmlChildren, which looks it up
        // by name.
        NPGUIButton::sTemplates().Add(std::move(mid));
        window = AddWindow(NPMakeOwned<CountingWindow>(), 0, 0, 1136, 640);
    }
    void TearDown() override
    {
        GUITest::TearDown();
        // The template list is static and outlives the fixture: left filled, it would carry "Mid"
        // into the next test.
        NPGUIButton::sDelTemplateList();
    }
    // Builds a control ready for touches. The template's name has to be set before
    // LoadXmlChildren, which makes the thumb; the update of zero seconds then lays both out
    // without moving time on. The track is width - 30 pixels long, and a thumb at its left end has
    // its centre at (115, 115), where the drags begin.
    template <class C>
    C* Add(float width)
    {
        auto* c = static_cast<C*>(window->AddChild(C::NewControl(), true));
        Place(*c, 100, 100, width, 30);
        c->m_strMidBtnTemplate = "Mid";
        c->LoadXmlChildren(nullptr);
        Desktop().Update(0.0f);
        return c;
    }
    // Left edge relative to the parent: a thumb at the left end of the track gives 0 although the
    // control stands at x = 100.
    static float ThumbX(NPGUIControl& c) { return c.m_RenderPT.ToReal(c.m_bAcceptPTLS).x; }
    NPGUITouchProc& Touch() { return *NPGUITouchProc::sInstance; }

    CountingWindow* window = nullptr;
};

// The track is 230 - 30 = 200 pixels and the range 10, so a step takes 20 pixels and a part of one
// is cut off: at x = 171 the travel is 56 and the value 2.
TEST_F(ValueControl, SliderOfRange10Over200PixelsStepsOncePer20Pixels)
{
    NPGUISlider* slider = Add<NPGUISlider>(200 + 30);
    ASSERT_EQ(ThumbX(*slider->GetMidBtn()), 0.0f);
    Touch().OnTouchDown(1, 115, 115, 0, 0);
    // 4 pixels a move; the first move past the drag threshold carries 12.
    Touch().OnTouchMove(1, 127, 115, 0, 0);
    // A move of 4 pixels cannot cross two steps, so the event count has to equal the value all the
    // way. The loop runs 40 pixels past the end of the track, where the travel stays at 200.
    for (int x = 131; x <= 115 + 240; x += 4) {
        Touch().OnTouchMove(1, x, 115, 0, 0);
        const float travel = std::min(200.0f, static_cast<float>(x - 115));
        EXPECT_EQ(slider->GetSliderValue(), static_cast<uint32_t>(travel / 20)) << x;
        EXPECT_EQ(window->sliders.size(), slider->GetSliderValue()) << "one SliderChanged per step, at " << x;
    }
    EXPECT_EQ(slider->GetSliderValue(), 10u);
    EXPECT_EQ(ThumbX(*slider->GetMidBtn()), 200.0f) << "held at the end of the track";
    Touch().OnTouchRise(1, 115 + 240, 115, 0, 0);
    EXPECT_EQ(window->sliders.size(), 10u);
}

// The thumb is read straight after the setter with no update between, so the setter itself has to
// place it: 3 of 10 over 200 pixels is 60. A range of 0 has no steps to divide the track by and
// gives value 0 and thumb 0.
TEST_F(ValueControl, SliderValueIsLimitedToTheRangeAndPlacesTheThumb)
{
    const struct
    {
        const char* name;
        uint32_t range;
        uint32_t set;
        uint32_t value;
        float thumbX;
    } cases[] = {
        {"in range", 10, 3, 3, 60},
        {"above the range", 10, 99, 10, 200},
        {"range 0", 0, 5, 0, 0},
    };
    for (const auto& c : cases) {
        NPGUISlider* slider = Add<NPGUISlider>(230);
        slider->m_uSliderRange = c.range;
        slider->SetSliderValue(c.set);
        EXPECT_EQ(slider->GetSliderValue(), c.value) << c.name;
        EXPECT_EQ(ThumbX(*slider->GetMidBtn()), c.thumbX) << c.name;
        window->DelChild(slider, true);
    }
}

// A slider as wide as its thumb has a track of 30 - 30 = 0 pixels, so the thumb's place cannot
// tell one value from another and a division by the track's length has to be avoided.
TEST_F(ValueControl, SliderTrackOfZeroLengthGivesValueZero)
{
    NPGUISlider* slider = Add<NPGUISlider>(30); // the thumb fills the view
    slider->SetSliderValue(6);
    EXPECT_EQ(ThumbX(*slider->GetMidBtn()), 0.0f);
    // UpdatePosByMid goes the other way from SetSliderValue: it works the value out from the
    // thumb's place, so the 6 set above gives way to 0.
    slider->UpdatePosByMid();
    EXPECT_EQ(slider->GetSliderValue(), 0u);
    Touch().OnTouchDown(2, 115, 115, 0, 0);
    // 25 pixels sideways is past the drag threshold, yet the thumb has no room to follow.
    Touch().OnTouchMove(2, 140, 115, 0, 0);
    Touch().OnTouchRise(2, 140, 115, 0, 0);
    EXPECT_EQ(slider->GetSliderValue(), 0u);
    EXPECT_EQ(ThumbX(*slider->GetMidBtn()), 0.0f);
}

// A value set before the slider has its size and thumb places the thumb
// at the first update.
TEST_F(ValueControl, SliderValueSetBeforeItsLayoutPlacesTheThumbAtTheFirstUpdate)
{
    // Add() would lay the slider out first, so its steps are spelled out here with the value ahead
    // of size and thumb. 5 of 10 over 200 pixels then gives 100.
    auto* slider = static_cast<NPGUISlider*>(window->AddChild(NPGUISlider::NewControl(), true));
    slider->SetSliderValue(5);
    Place(*slider, 100, 100, 230, 30);
    slider->m_strMidBtnTemplate = "Mid";
    slider->LoadXmlChildren(nullptr);
    Desktop().Update(0.0f);
    EXPECT_EQ(ThumbX(*slider->GetMidBtn()), 100.0f);
}

// A drag of the thumb up or down, not sideways past the drag threshold,
// leaves the slider as it is: the gesture is not the slider's.
TEST_F(ValueControl, SliderThumbDraggedUpOrDownStaysWhereItIs)
{
    NPGUISlider* slider = Add<NPGUISlider>(230);
    // With 200 steps on 200 pixels a single pixel is a step, so even the 6 pixels of sideways
    // drift would show in the value.
    slider->m_uSliderRange = 200;
    Touch().OnTouchDown(1, 115, 115, 0, 0);
    Touch().OnTouchMove(1, 115, 135, 0, 0);
    Touch().OnTouchMove(1, 121, 155, 0, 0); // 6 sideways: within the threshold
    EXPECT_EQ(ThumbX(*slider->GetMidBtn()), 0.0f);
    EXPECT_EQ(slider->GetSliderValue(), 0u);
    EXPECT_TRUE(window->sliders.empty());
    Touch().OnTouchRise(1, 121, 155, 0, 0);
}

// The release goes by the thumb's centre against the middle of the switch: a drag of 40 puts the
// centre at 40 + 15 = 55, past 50. The track is 100 - 30 = 70 pixels, which is where the thumb of
// a switch turned on rests.
TEST_F(ValueControl, SwitchReleasedPastTheMiddleTurnsOnOnceAndBeforeItGlidesBack)
{
    const struct
    {
        const char* name;
        int drag;
        float heldX;
        bool on;
        size_t events;
        float restX;
    } cases[] = {
        {"past the middle", 40, 40, true, 1, 70},   // thumb centre 55 > 50
        {"before the middle", 20, 20, false, 0, 0}, // thumb centre 35
        {"left of the track", -20, 0, false, 0, 0}, // held at the left end
    };
    for (const auto& c : cases) {
        window->switches.clear();
        NPGUISwitch* sw = Add<NPGUISwitch>(100);
        Touch().OnTouchDown(3, 115, 115, 0, 0);
        Touch().OnTouchMove(3, 115 + c.drag, 115, 0, 0);
        EXPECT_EQ(ThumbX(*sw->GetMidBtn()), c.heldX) << c.name;
        Touch().OnTouchRise(3, 115 + c.drag, 115, 0, 0);
        EXPECT_EQ(sw->WasTurnon(), c.on) << c.name;
        EXPECT_EQ(window->switches.size(), c.events) << c.name;
        // State and event come with the release; the thumb reaches its side over these updates.
        // The events are counted again afterwards, because a drag also taken for a tap would flip
        // the switch a second time.
        for (int i = 0; i < 8; ++i)
            Desktop().Update(kSliderFrame);
        EXPECT_EQ(ThumbX(*sw->GetMidBtn()), c.restX) << c.name << ": glides to its side";
        EXPECT_EQ(window->switches.size(), c.events) << c.name << ": the drag made no tap";
        window->DelChild(sw, true);
    }
}

// The tap lands 60 pixels into the switch, clear of the thumb at 0 to 30, so a tap need not hit
// the thumb.
TEST_F(ValueControl, SwitchTapFlipsItButNotDuringTheGlide)
{
    NPGUISwitch* sw = Add<NPGUISwitch>(100);
    Touch().OnTouchDown(4, 160, 115, 0, 0);
    Touch().OnTouchRise(4, 160, 115, 0, 0);
    EXPECT_TRUE(sw->WasTurnon());
    EXPECT_TRUE(sw->GetMidBtn()->GetMoveCtrl().IsPlaying());
    EXPECT_EQ(sw->GetMidBtn()->GetMoveCtrl().m_keyFrames, (std::vector<uint32_t>{0, 5})) << "a glide of 5 frames";
    // No update comes between the two taps, so the first one's glide is still playing when the
    // second arrives.
    Touch().OnTouchDown(5, 160, 115, 0, 0);
    Touch().OnTouchRise(5, 160, 115, 0, 0);
    EXPECT_TRUE(sw->WasTurnon()) << "ignored while the thumb glides";
    EXPECT_EQ(window->switches.size(), 1u);
    sw->SetTurnon(true, false);
    EXPECT_EQ(window->switches.size(), 1u) << "the same state raises nothing";
    sw->SetTurnon(false, false);
    EXPECT_EQ(ThumbX(*sw->GetMidBtn()), 0.0f) << "without animation at once";
    EXPECT_EQ(window->switches.size(), 2u);
}

// The thumb sits centred up and down, and off at the left pad, on at the
// right one.
TEST_F(ValueControl, SwitchThumbIsCentredAndRestsInsideThePadding)
{
    NPGUISwitch* sw = Add<NPGUISwitch>(100);
    Place(*sw, 100, 100, 100, 50);
    // The padding is written straight to the field, so Invalid() and an update have to follow
    // before positions are read.
    sw->m_ClientPD = NPRect(5, 0, 7, 0);
    sw->Invalid();
    Desktop().Update(0.0f);
    NPGUIButton* thumb = sw->GetMidBtn();
    // 5 is the left pad, and (50 - 30) / 2 = 10 centres the thumb in the height.
    EXPECT_EQ(thumb->m_RenderPT.ToReal(thumb->m_bAcceptPTLS), NPVector2(5, 10));
    sw->SetTurnon(true, false);
    EXPECT_EQ(ThumbX(*thumb), 100.0f - 7 - 30);
    sw->SetTurnon(false, false);
    EXPECT_EQ(ThumbX(*thumb), 5.0f);
}

// A thumb naming no template keeps its plain look, even where a button
// template has no name.
TEST_F(ValueControl, ThumbNamingNoTemplateIsNotDressed)
{
    // A lookup made without a name would match this nameless template and make the thumb 50 wide;
    // the comparison with an untouched button shows that the thumb was not dressed from it.
    NPGUIControlOwned unnamed(new NPGUIButton());
    PlaceControl(*unnamed, 0, 0, 50, 50);
    NPGUIButton::sTemplates().Add(std::move(unnamed));
    const NPGUIButton plain;
    for (bool isSlider : {true, false}) {
        NPGUIControl* c =
            window->AddChild(isSlider ? NPGUISlider::NewControl() : NPGUISwitch::NewControl(), true);
        Place(*c, 100, 100, 230, 30);
        c->LoadXmlChildren(nullptr); // no MidBtnTemplate
        ASSERT_EQ(c->GetChildCount(), 1u);
        auto* thumb = static_cast<NPGUIButton*>(c->GetChild(0));
        EXPECT_EQ(NPGUIThumb::Width(*thumb), NPGUIThumb::Width(plain)) << (isSlider ? "slider" : "switch");
        EXPECT_EQ(thumb->m_bParentClip, plain.m_bParentClip) << (isSlider ? "slider" : "switch");
        window->DelChild(c, true);
    }
}

// The range 7 and the name "Mid" differ from the defaults, so a lost value shows in the copy, and
// a value kept from a short stream shows after the failed load.
TEST(ValueControlFile, BinaryPropertiesRoundTripAndEveryTruncationFails)
{
    NPGUISlider slider;
    slider.m_uSliderRange = 7;
    slider.m_strMidBtnTemplate = "Mid";
    StringStream out;
    slider.SaveBinProperty(out);
    StringStream in(out.Bytes());
    NPGUISlider copy;
    ASSERT_TRUE(copy.LoadBinProperty(in));
    EXPECT_EQ(copy.m_uSliderRange, 7u);
    EXPECT_EQ(copy.m_strMidBtnTemplate, "Mid");
    NPGUISwitch sw;
    sw.m_strMidBtnTemplate = "Mid";
    StringStream swOut;
    sw.SaveBinProperty(swOut);
    for (const std::string* bytes : {&out.Bytes(), &swOut.Bytes()})
        for (size_t n = 0; n < bytes->size(); ++n) {
            StringStream cut(bytes->substr(0, n));
            NPGUISlider s;
            NPGUISwitch w;
            // One of the two controls is loaded per pass, depending on the stream the prefix was
            // cut from. The other stays as built, so both defaults can be checked each time.
            EXPECT_FALSE(bytes == &out.Bytes() ? s.LoadBinProperty(cut) : w.LoadBinProperty(cut)) << n;
            EXPECT_EQ(s.m_uSliderRange, 10u);
            EXPECT_EQ(w.m_strMidBtnTemplate, "");
        }
}

// The library is started and shut down once per form. The form is chosen after Reset() and before
// Init(), and the factories are cleared at the end so that the second Init() starts afresh.
TEST(ValueControlBundle, BundleTemplatesDressTheThumbInEitherForm)
{
    for (bool binary : {false, true}) {
        NPConfig::Reset();
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        const char* form = binary ? "binary" : "XML";
        for (const char* name : {"Slider", "Switch"}) {
            NPGUIControl* tmpl =
                std::string(name) == "Slider" ? NPGUISlider::sGetTemplate(name) : NPGUISwitch::sGetTemplate(name);
            ASSERT_NE(tmpl, nullptr) << form << " " << name;
            // The checks look at a clone, so they also cover that the thumb is copied along with
            // its template.
            NPGUIControlOwned made = tmpl->Clone();
            ASSERT_EQ(made->GetChildCount(), 1u) << form << " " << name;
            EXPECT_EQ(made->GetChild(0)->GetName(), "MidBtnTemplate") << form << " " << name;
            EXPECT_TRUE(made->GetChild(0)->m_bParentClip) << form << " " << name;
        }
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
    }
    NPConfig::Reset();
}
// Drawing on headless GL: frame 0 is a red 30 x 20 box, and the thumb
// template "Mid" is 40 x 30. The control sits at (10, 20), 200 x 30.
class ValueControlRender : public DesktopOnGL
{
protected:
    ValueControlRender() : DesktopOnGL(256, 128) {}
    void SetUp() override
    {
        using namespace AssetTexts;
        SpriteFixture::SetUp();
        StartDesktop(Image(0, "box", 0, 0, 30, 20), Frame(0, "box", ImageRef(7, 0, 0, 0)));
        NPGUIControlOwned mid(new NPGUIButton());
        mid->SetName("Mid");
        PlaceControl(*mid, 0, 0, 40, 30);
        NPGUIButton::sTemplates().Add(std::move(mid));
    }
    void TearDown() override
    {
        NP2DSRenderStep::sInstance->Clear();
        NPGUIButton::sDelTemplateList();
        DesktopOnGL::TearDown();
    }
    template <class C>
    C* Add()
    {
        auto* c = static_cast<C*>(NPGUIDesktop::sInstance->AddChild(C::NewControl(), true));
        PlaceControl(*c, 10, 20, 200, 30);
        c->m_strMidBtnTemplate = "Mid";
        c->LoadXmlChildren(nullptr);
        NPGUIDesktop::sInstance->Update(0.0f);
        return c;
    }
    // Bounds of the elements in the control's own back pool, in drawing order, so comparing with a
    // list also fixes how many there are. The thumb is a child control, and its elements are not
    // read here.
    static std::vector<NPRect> Drawn(NPGUIControl& c)
    {
        std::vector<NPRect> out;
        for (const NP2DSRenderPool::RenderElem* e : c.GetBackPool().GetElements())
            out.push_back(ElementBounds(*e));
        return out;
    }
};

// The fill (a slider's StatusFrame, a switch's TurnonFrame) covers the
// view from its left edge to the thumb's centre; without a fill frame
// nothing is drawn.
TEST_F(ValueControlRender, FillCoversTheViewUpToTheThumbsCentre)
{
    // The fill's right edge is 10 for the control, plus the thumb's x, plus 20 for half the thumb.
    // 3 of 8 over 160 pixels is 60, which gives 90; a switch turned on has its thumb at 160, which
    // gives 190. At value 0 the fill still reaches the thumb's centre at 30.
    const struct
    {
        const char* name;
        bool slider;
        uint32_t value; // a slider's, of 8 over a track of 160; a switch's 0 or 1
        bool fill;
        std::vector<NPRect> drawn;
    } cases[] = {
        {"slider at 3 of 8: thumb at 60", true, 3, true, {NPRect(10, 20, 90, 50)}},
        {"slider at 0", true, 0, true, {NPRect(10, 20, 30, 50)}},
        {"switch on: thumb at 160", false, 1, true, {NPRect(10, 20, 190, 50)}},
        {"switch off", false, 0, true, {NPRect(10, 20, 30, 50)}},
        {"slider without a fill frame", true, 3, false, {}},
    };
    for (const auto& c : cases) {
        NPGUIControl* made = nullptr;
        if (c.slider) {
            auto* slider = Add<NPGUISlider>();
            // The range goes in before the value, since the value is placed by the range in force:
            // with the default of 10 the thumb would stand at 48 instead of 60.
            slider->m_uSliderRange = 8;
            slider->SetSliderValue(c.value);
            if (c.fill)
                slider->m_StatusFrame = NPGUIFrameRef(0, 0);
            made = slider;
        } else {
            auto* sw = Add<NPGUISwitch>();
            sw->SetTurnon(c.value != 0, false);
            if (c.fill)
                sw->m_TurnonFrame = NPGUIFrameRef(0, 0);
            made = sw;
        }
        // Value and fill frame were changed after the update in Add(), so a redraw is asked for
        // before rendering.
        made->Redraw();
        NPGUIDesktop::sInstance->Render();
        EXPECT_EQ(Drawn(*made), c.drawn) << c.name;
        NPGUIDesktop::sInstance->DelChild(made, true);
        // The render step is one shared instance; emptied here, it carries nothing of the deleted
        // control into the next case.
        NP2DSRenderStep::sInstance->Clear();
    }
}
} // namespace
