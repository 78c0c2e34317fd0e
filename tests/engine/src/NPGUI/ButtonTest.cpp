/*
 * Drives the push controls with simulated touches and checks what the player and the window would
 * notice: events, pressed looks, checked and pushed states, file forms and drawn frames. A touch
 * goes through the shared touch processor to the control under it, whose events travel up to a
 * recording window that keeps them in arrival order. Tests then compare that record with the
 * control's own state. The bundle test and the GL tests at the end use no recording window: they
 * look templates up by name or read the vertices left in a control's back pool. Touch processor,
 * configuration and class factories are shared statics, so setup and teardown order matters.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "DesktopOnGL.h"
#include "GUITestSupport.h"
#include "NP2DSRenderStep.h"
#include "NPGUIButton.h"
#include "NPGUICheckBox.h"
#include "NPGUIClassTable.h"
#include "NPGUILib.h"
#include "NPGUIRadioBox.h"
#include "NPGUIToggle.h"
#include "NPXmlHelper.h"
#include "SpriteFixture.h"

namespace {

// One event as the window saw it. The sender is compared and printed as an address and never
// dereferenced, so two records match when both the id and the very same control agree.
struct Raised
{
    uint32_t id;
    NPGUIControl* sender;
    bool operator==(const Raised& o) const { return id == o.id && sender == o.sender; }
};

// Lets a failed comparison print readable records. The switch back to decimal matters because hex
// stays set on a stream and would change the numbers printed after it.
std::ostream& operator<<(std::ostream& os, const Raised& r)
{
    return os << std::hex << r.id << std::dec << " from " << r.sender;
}

// A window that records the push controls' events reaching it.
class EventWindow : public NPGUIWindow
{
public:
    void OnEventMouseClick(NPGUIEventArgs& args) override { seen.push_back({NPGUIEvent::MouseClick, args.sender}); }
    void OnEventButtonClick(NPGUIEventArgs& args) override
    {
        seen.push_back({NPGUIEvent::ButtonClick, args.sender});
        // Recording must not replace the window's own reaction to a button click, so the base
        // handler still runs. The close button test needs that reaction; the other overrides stop
        // at recording.
        NPGUIWindow::OnEventButtonClick(args);
    }
    void OnEventToggleClick(NPGUIEventArgs& args) override { seen.push_back({NPGUIEvent::ToggleClick, args.sender}); }
    void OnEventRadioBoxChanged(NPGUIEventArgs& args) override
    {
        seen.push_back({NPGUIEvent::RadioBoxChanged, args.sender});
    }
    void OnEventCheckBoxChanged(NPGUIEventArgs& args) override
    {
        seen.push_back({NPGUIEvent::CheckBoxChanged, args.sender});
    }
    // The events of one id, in order.
    std::vector<Raised> Only(uint32_t id) const
    {
        // The copy keeps arrival order within one id but loses the order between different ids. A
        // test that cares about the latter, such as MouseClick before ButtonClick, compares the
        // whole record instead.
        std::vector<Raised> out;
        for (const Raised& r : seen)
            if (r.id == id)
                out.push_back(r);
        return out;
    }
    // Grows over all taps of a test until the test clears it, so the expected counts are running
    // totals and not counts per tap.
    std::vector<Raised> seen;
};

// Fixture with one recording window at the origin, 1136 x 640, so that positions given to controls
// placed directly in it are also touch positions. The window belongs to the desktop; the pointer
// here just refers to it.
class PushTest : public GUITest
{
protected:
    void SetUp() override
    {
        // The base goes first: the window is added to its desktop, and Touch() dereferences a
        // processor that this fixture does not create itself.
        GUITest::SetUp();
        window = AddWindow(NPMakeOwned<EventWindow>(), 0, 0, 1136, 640);
    }
    template <class C>
    C* Add(NPGUIControl& parent, float x, float y, float w, float h)
    {
        // Ownership passes to the parent, and the returned pointer is good while the parent keeps
        // the child. The cast is unchecked, so NewControl of C has to make a C.
        auto* c = static_cast<C*>(parent.AddChild(C::NewControl(), true));
        Place(*c, x, y, w, h);
        return c;
    }
    // A tap at the centre of the control.
    void Tap(NPGUIControl& c)
    {
        // Taken from the absolute rendered rectangle, so it works for nested controls too. A
        // control at (100, 100) of 200 x 60 is tapped at (200, 130). Down and rise share one
        // finger id and one point, which makes them a click.
        const NPRect r = c.GetRenderRealRTAbs();
        const int x = (r.left + r.right) / 2;
        const int y = (r.top + r.bottom) / 2;
        Touch().OnTouchDown(3, x, y, 0, 0);
        Touch().OnTouchRise(3, x, y, 0, 0);
    }
    NPGUITouchProc& Touch() { return *NPGUITouchProc::sInstance; }

    EventWindow* window = nullptr;
};

// Fields other than the flag and the stroke width keep their defaults, so a difference seen in a
// test comes from these two.
NPFontDraw Flagged(uint32_t flag, uint32_t stroke)
{
    NPFontDraw d;
    d.drawFlag = flag;
    d.strokeWidth = stroke;
    return d;
}

// Separates two things that a press switches on together. The text offset follows whether the
// finger is over the button, while the pressed text style lasts as long as the button holds the
// finger, even outside it.
TEST_F(PushTest, SlidingOffRestoresTheLookButKeepsThePressedTextStyle)
{
    auto* button = Add<NPGUIButton>(*window, 100, 100, 200, 60);
    // Padding for each side, not a rectangle: 5 on all sides of a 200 x 60 button leaves (5, 5,
    // 195, 55) for the text.
    button->m_ClientPD = NPRect(5, 5, 5, 5);
    button->m_TextDownDist = NPVector2(3.7f, 4.2f);
    button->m_TextDownDrawList[0] = Flagged(NPGUILabel::kStrokeFlag, 2);
    const NPRect client(5, 5, 195, 55);
    EXPECT_FALSE(button->WasPressed());
    EXPECT_EQ(button->GetRealFontInfo().outline, 0);

    Touch().OnTouchDown(1, 150, 120, 0, 0);
    EXPECT_TRUE(button->WasPressed());
    // The offset (3.7, 4.2) becomes (3, 4), which moves (5, 5, 195, 55) to (8, 9, 198, 59). The
    // size stays the same.
    EXPECT_EQ(button->GetTextRect(), NPRect(8, 9, 198, 59)) << "offset truncated to whole pixels";
    EXPECT_EQ(button->GetRealFontDraw().drawFlag, NPGUILabel::kStrokeFlag);
    EXPECT_EQ(button->GetRealFontInfo().outline, 2);

    // The button covers 100 to 300 across and 100 to 160 down, so this point is well outside. The
    // button still holds the finger but no longer counts as pressed.
    Touch().OnTouchMove(1, 600, 500, 0, 0);
    EXPECT_TRUE(button->WasCaught());
    EXPECT_FALSE(button->WasPressed());
    EXPECT_EQ(button->GetTextRect(), client);
    EXPECT_EQ(button->GetRealFontDraw().drawFlag, NPGUILabel::kStrokeFlag) << "still the pressed style";
    EXPECT_TRUE(button->WasRedrawPending());

    // Rendering uses up the redraw request left by the slide. Without it the check after the rise
    // could pass on that old request instead of on one made by the rise itself.
    Desktop().Render();
    ASSERT_FALSE(button->WasRedrawPending());
    Touch().OnTouchRise(1, 600, 500, 0, 0);
    EXPECT_TRUE(button->WasRedrawPending()) << "the released button is drawn again in its own style";
    EXPECT_TRUE(window->Only(NPGUIEvent::ButtonClick).empty());
    EXPECT_TRUE(window->Only(NPGUIEvent::MouseClick).empty());
    EXPECT_FALSE(button->WasCaught());
    EXPECT_EQ(button->GetRealFontDraw().drawFlag, NPFontDraw::Default.drawFlag);
}

// Converting a NaN or a huge float to an integer is undefined in C++, so the offset has to be
// limited before the conversion. A NaN counts as 0 and a huge value stops at 1 << 20.
TEST_F(PushTest, WildPressedOffsetsStayWithinIntegerPixels)
{
    auto* button = Add<NPGUIButton>(*window, 100, 100, 200, 60);
    Touch().OnTouchDown(1, 150, 120, 0, 0);
    // Set after the press, so the rectangle has to be worked out from the offset's present value.
    // The width and height stay 200 and 60 even at the limit, since both edges move by the same
    // amount.
    button->m_TextDownDist = NPVector2(std::numeric_limits<float>::quiet_NaN(), 1e30f);
    EXPECT_EQ(button->GetTextRect(), NPRect(0, 1 << 20, 200, 60 + (1 << 20)));
    Touch().OnTouchRise(1, 150, 120, 0, 0);
}

// Uses the window's two special slots: the hide control, whose click hides the window, and the
// okay control, which accepts buttons and reads as null after being given something else.
TEST_F(PushTest, TapRaisesButtonClickAfterMouseClickAndTheCloseButtonHidesItsWindow)
{
    auto* ok = Add<NPGUIButton>(*window, 100, 100, 200, 60);
    auto* close = Add<NPGUIButton>(*window, 400, 100, 60, 60);
    close->SetName("Close");
    window->SetHideCtrl(close);
    ASSERT_EQ(window->GetHideCtrl(), close);
    window->SetOkayCtrl(window->AddChild(NPGUIPanel::NewControl(), true));
    EXPECT_EQ(window->GetOkayCtrl(), nullptr) << "a panel is not a button";

    Tap(*ok);
    // The whole record is compared, so an extra event or a swapped order fails here, which a
    // filtered list would not show.
    EXPECT_EQ(window->seen, (std::vector<Raised>{{NPGUIEvent::MouseClick, ok}, {NPGUIEvent::ButtonClick, ok}}));
    EXPECT_TRUE(window->m_bVisible);
    Tap(*close);
    EXPECT_EQ(window->Only(NPGUIEvent::ButtonClick).size(), 2u);
    EXPECT_FALSE(window->m_bVisible) << "no hide animation: hidden at once";
}

// The touch itself is delivered as usual. The test asks just that no ButtonClick comes out of it
// and makes no demand on the other events.
TEST_F(PushTest, DisabledButtonRaisesNoClick)
{
    auto* button = Add<NPGUIButton>(*window, 100, 100, 200, 60);
    button->SetEnable(false);
    Tap(*button);
    EXPECT_TRUE(window->Only(NPGUIEvent::ButtonClick).empty());
}

// The second argument of SetChecked asks for a notification, and the event also needs a real
// change of state. The box goes from checked, set silently, to unchecked by the tap, and the last
// call sets unchecked again.
TEST_F(PushTest, CheckBoxFlipsOnClickAndSetCheckedNotifiesOnlyWhenAsked)
{
    auto* box = Add<NPGUICheckBox>(*window, 100, 100, 40, 40);
    box->SetChecked(true, false);
    EXPECT_TRUE(box->WasChecked());
    EXPECT_TRUE(window->seen.empty());
    Tap(*box);
    EXPECT_FALSE(box->WasChecked());
    EXPECT_EQ(window->seen, (std::vector<Raised>{{NPGUIEvent::MouseClick, box}, {NPGUIEvent::CheckBoxChanged, box}}));
    // A notification is asked for, but the tap has already unchecked the box, so the count stays
    // at the one event from the tap.
    box->SetChecked(false, true);
    EXPECT_EQ(window->Only(NPGUIEvent::CheckBoxChanged).size(), 1u) << "no change, no event";
    EXPECT_TRUE(window->Only(NPGUIEvent::ButtonClick).empty());
}

// The text area starts at 40, where the 40 wide box ends, and runs to 240 over the full height of
// 30. Neither the padding nor the pressed offset set below takes part, unlike with a plain button.
TEST_F(PushTest, CheckBoxTextSitsRightOfTheBox)
{
    auto* box = Add<NPGUICheckBox>(*window, 100, 100, 40, 30);
    box->m_ClientPD = NPRect(3, 3, 3, 3);
    box->m_TextDownDist = NPVector2(5, 5);
    EXPECT_EQ(box->GetTextRect(), NPRect(40, 0, 240, 30));
    Touch().OnTouchDown(1, 120, 115, 0, 0);
    EXPECT_EQ(box->GetTextRect(), NPRect(40, 0, 240, 30)) << "not moved while pressed";
    Touch().OnTouchRise(1, 120, 115, 0, 0);
}

// Three boxes in group 2 and one in group 1 share a parent, so what keeps the last one checked is
// its group alone. The events still reach the window although a panel lies between.
TEST_F(PushTest, RadioBoxesOfOneGroupAreExclusiveAndOnlyTheNewOneNotifies)
{
    auto* panel = Add<NPGUIPanel>(*window, 0, 0, 1136, 640);
    NPGUIRadioBox* radios[3];
    for (int i = 0; i < 3; ++i) {
        radios[i] = Add<NPGUIRadioBox>(*panel, 100.0f + 100.0f * i, 100, 40, 40);
        radios[i]->m_uGroup = 2;
    }
    auto* other = Add<NPGUIRadioBox>(*panel, 100, 300, 40, 40);
    other->m_uGroup = 1;
    other->SetChecked(true, false);
    // Both starting states are set silently, so the record holds nothing but what the taps cause.
    radios[0]->SetChecked(true, false);

    Tap(*radios[1]);
    EXPECT_FALSE(radios[0]->WasChecked());
    EXPECT_TRUE(radios[1]->WasChecked());
    EXPECT_FALSE(radios[2]->WasChecked());
    EXPECT_TRUE(other->WasChecked()) << "another group";
    // The tap changes two boxes, checking the second and unchecking the first, yet one event is
    // expected: the box that loses its check stays silent.
    EXPECT_EQ(window->Only(NPGUIEvent::RadioBoxChanged),
              (std::vector<Raised>{{NPGUIEvent::RadioBoxChanged, radios[1]}}));
    EXPECT_TRUE(window->Only(NPGUIEvent::CheckBoxChanged).empty());

    // A radio box cannot be unchecked by its own click. The click is still reported as a
    // MouseClick, the second one so far, but no change follows from it.
    Tap(*radios[1]);
    EXPECT_TRUE(radios[1]->WasChecked());
    EXPECT_EQ(window->Only(NPGUIEvent::RadioBoxChanged).size(), 1u) << "the checked one raises nothing";
    EXPECT_EQ(window->Only(NPGUIEvent::MouseClick).size(), 2u);
}

TEST_F(PushTest, RadioBoxWithoutParentChecksButRaisesNothing)
{
    // Without a parent there are no siblings to uncheck and nobody to notify, so both steps have
    // to cope with a missing parent although a notification is asked for. The second call repeats
    // the state already set.
    NPGUIRadioBox lone;
    lone.SetChecked(true, true);
    EXPECT_TRUE(lone.WasChecked());
    lone.SetChecked(true, true);
    EXPECT_TRUE(window->seen.empty());
}

// A radio box whose layout names no group is in group 0, with the ones
// that name it (the bundle's radio box template does).
TEST_F(PushTest, RadioBoxNamingNoGroupSharesGroupZero)
{
    const char* layouts[] = {"<NPGUIRadioBox><Group>0</Group></NPGUIRadioBox>", "<NPGUIRadioBox/>"};
    NPGUIRadioBox* radios[2];
    for (int i = 0; i < 2; ++i) {
        TiXmlDocument doc;
        ASSERT_TRUE(NPXmlHelper::ParseText(doc, layouts[i]));
        NPGUIControlOwned made = NPGUIRadioBox::NewControl();
        // Loaded before being placed, as a layout file would be read. The layouts give no position
        // or size, so Place has to supply them for the taps to hit.
        made->LoadXmlProperty(doc.FirstChildElement());
        radios[i] = static_cast<NPGUIRadioBox*>(window->AddChild(std::move(made), true));
        Place(*radios[i], 100.0f + 100.0f * i, 100, 40, 40);
    }
    // The box with no group is tapped first, then the one that names group 0. The first loses its
    // check just if both are in one group; with another default it would stay checked.
    Tap(*radios[1]);
    Tap(*radios[0]);
    EXPECT_TRUE(radios[0]->WasChecked());
    EXPECT_FALSE(radios[1]->WasChecked());
}

// Group 5 makes two toggles behave like radio boxes, while a toggle left at kNoGroup flips on each
// click. All three are siblings in the same window, so the group value alone separates them.
TEST_F(PushTest, GroupedTogglesAreExclusiveAndUngroupedOnesFlipOnEveryClick)
{
    auto* a = Add<NPGUIToggle>(*window, 100, 100, 60, 40);
    auto* b = Add<NPGUIToggle>(*window, 200, 100, 60, 40);
    a->m_uGroup = b->m_uGroup = 5;
    auto* free = Add<NPGUIToggle>(*window, 300, 100, 60, 40);
    ASSERT_EQ(free->m_uGroup, NPGUIToggle::kNoGroup);

    Tap(*a);
    // Pushing the second toggle releases the first without an event for it, so two taps give two
    // events and not three.
    Tap(*b);
    EXPECT_FALSE(a->WasPushed());
    EXPECT_TRUE(b->WasPushed());
    EXPECT_EQ(window->Only(NPGUIEvent::ToggleClick),
              (std::vector<Raised>{{NPGUIEvent::ToggleClick, a}, {NPGUIEvent::ToggleClick, b}}));
    Tap(*b);
    EXPECT_TRUE(b->WasPushed()) << "a click does not release a pushed grouped toggle";
    EXPECT_EQ(window->Only(NPGUIEvent::ToggleClick).size(), 2u);

    window->seen.clear();
    for (int i = 0; i < 3; ++i) {
        Tap(*free);
        // Starts released, so clicks 0 and 2 leave it pushed and click 1 leaves it released. Each
        // of the three raises an event, releases included.
        EXPECT_EQ(free->WasPushed(), i % 2 == 0) << i;
    }
    EXPECT_EQ(window->Only(NPGUIEvent::ToggleClick).size(), 3u);
    EXPECT_TRUE(b->WasPushed()) << "ungrouped toggles leave the group alone";
    EXPECT_TRUE(window->Only(NPGUIEvent::ButtonClick).empty());
}

// No finger is involved: being pushed is enough for the pressed text style. The push is made
// silently, so the record stays empty.
TEST_F(PushTest, PushedToggleDrawsThePressedTextStyle)
{
    auto* t = Add<NPGUIToggle>(*window, 100, 100, 60, 40);
    t->m_TextDownDrawList[0] = Flagged(NPGUILabel::kStrokeFlag, 3);
    EXPECT_EQ(t->GetRealFontInfo().outline, 0);
    t->SetPushed(true, false);
    EXPECT_EQ(t->GetRealFontInfo().outline, 3);
    EXPECT_TRUE(window->seen.empty());
}

// Files name frames by their frame file's GUID: without loaded frame files
// only frame ids survive.
constexpr uint32_t kNone = NPGUIFrameRef::kNone;

// Each class with every member set, read back in both forms, cut short and
// cloned.
TEST_F(PushTest, FilesCarryEveryMemberAndCutBinaryFormsFail)
{
    // Controls are made by class name below, which works through the registered factories.
    NPGUIClassTable::RegisterFactories();
    for (const char* className : {"NPGUIButton", "NPGUICheckBox", "NPGUIRadioBox", "NPGUIToggle"}) {
        NPGUIControlOwned made = NPGUIControl::NewControl(className);
        // All four classes are buttons, so the common members are set and checked through the
        // button pointer, and the casts below add what each class has of its own.
        auto* b = NPObjectRef::DynamicCast<NPGUIButton>(made.get());
        ASSERT_NE(b, nullptr) << className;
        b->SetName("b");
        b->m_strText = L"Go";
        b->m_DownFrame = {NPGUIFrameRefWrap(NPGUIFrameRef(kNone, 2), NPColor(1, 0, 0, 1))};
        b->m_TextDownDist = NPVector2(2, 3);
        b->m_TextDownDrawList = {Flagged(2, 2), Flagged(0, 1)};
        if (auto* c = NPObjectRef::DynamicCast<NPGUICheckBox>(b)) {
            c->m_bChecked = true;
            c->m_CheckFrame = NPGUIFrameRef(kNone, 5);
        }
        if (auto* r = NPObjectRef::DynamicCast<NPGUIRadioBox>(b))
            r->m_uGroup = 7;
        if (auto* t = NPObjectRef::DynamicCast<NPGUIToggle>(b)) {
            t->m_uGroup = 9;
            t->m_bPushed = true;
        }
        // Both forms are written from the same object, then each is read into a fresh control, so
        // a member missing from one form shows up as a default value there.
        StringStream bin;
        b->SaveBinProperty(bin);
        TiXmlElement xml(className);
        b->SaveXmlProperty(&xml);

        for (bool binary : {false, true}) {
            NPGUIControlOwned read = NPGUIControl::NewControl(className);
            auto* r = NPObjectRef::DynamicCast<NPGUIButton>(read.get());
            if (binary) {
                StringStream in(bin.Bytes());
                ASSERT_TRUE(r->LoadBinProperty(in)) << className;
            } else
                r->LoadXmlProperty(&xml);
            const std::string what = std::string(className) + (binary ? " binary" : " XML");
            EXPECT_EQ(r->m_strText, L"Go") << what;
            EXPECT_EQ(r->m_DownFrame, b->m_DownFrame) << what;
            EXPECT_EQ(r->m_TextDownDist, NPVector2(2, 3)) << what;
            ASSERT_EQ(r->m_TextDownDrawList.size(), 2u) << what;
            EXPECT_EQ(r->m_TextDownDrawList[0].strokeWidth, 2u) << what;
            if (auto* c = NPObjectRef::DynamicCast<NPGUICheckBox>(r)) {
                EXPECT_TRUE(c->m_bChecked) << what;
                EXPECT_EQ(c->m_CheckFrame, NPGUIFrameRef(kNone, 5)) << what;
            }
            if (auto* g = NPObjectRef::DynamicCast<NPGUIRadioBox>(r)) {
                EXPECT_EQ(g->m_uGroup, 7) << what;
            }
            if (auto* t = NPObjectRef::DynamicCast<NPGUIToggle>(r)) {
                EXPECT_EQ(t->m_uGroup, 9u) << what;
                EXPECT_FALSE(t->m_bPushed) << what << ": the pushed state is not stored";
            }
        }
        // Tries prefixes of 0, 5, 10 and so on bytes, beginning with an empty stream and stopping
        // short of the full length. Each has to be reported as a failure, not accepted with the
        // remaining members at their defaults.
        for (size_t cut = 0; cut < bin.Bytes().size(); cut += 5) {
            NPGUIControlOwned damaged = NPGUIControl::NewControl(className);
            StringStream in(bin.Bytes().substr(0, cut));
            EXPECT_FALSE(damaged->LoadBinProperty(in)) << className << " cut at " << cut;
        }
        // Cloning is a different path from the files: the pushed state, which a saved toggle
        // loses, has to survive here.
        NPGUIControlOwned copy = made->Clone();
        auto* c = NPObjectRef::DynamicCast<NPGUIButton>(copy.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_DownFrame, b->m_DownFrame);
        if (auto* t = NPObjectRef::DynamicCast<NPGUIToggle>(c)) {
            EXPECT_TRUE(t->m_bPushed) << "cloning copies the pushed state";
        }
    }
}

// A button read from a file without down frames gets its back frames again in grey. The single
// DownFrame element outside a root does not count as down frames, so it gives the same result as
// leaving them out.
TEST_F(PushTest, ButtonWithoutDownFramesTakesItsBackFramesGreyed)
{
    const struct
    {
        const char* name;
        const char* extra;
        // The frames expected to be filled in, one per back frame. An empty list means that the
        // file's own down frame is kept.
        std::vector<NPGUIFrameRefWrap> down;
    } cases[] = {
        {"no down frames",
         "",
         {NPGUIFrameRefWrap(NPGUIFrameRef(0, 1), NPColor::Gray),
          NPGUIFrameRefWrap(NPGUIFrameRef(0, 2), NPColor::Gray)}},
        {"older single form",
         "<DownFrame Resfile=\"4294967295\" Frameid=\"4294967295\" ID=\"9\"/>",
         {NPGUIFrameRefWrap(NPGUIFrameRef(0, 1), NPColor::Gray),
          NPGUIFrameRefWrap(NPGUIFrameRef(0, 2), NPColor::Gray)}},
        {"array form", "<DownFrameRoot><DownFrame><Frame ID=\"3\"/></DownFrame></DownFrameRoot>", {}},
    };
    for (const auto& c : cases) {
        // Each case has the same two back frames, ids 1 and 2, so a filled-in list has two entries
        // while the array form has one.
        const std::string xml = std::string("<NPGUIButton Name=\"b\"><BackFrameRoot>"
                                            "<BackFrame><Frame ID=\"1\"/></BackFrame>"
                                            "<BackFrame><Frame ID=\"2\"/></BackFrame></BackFrameRoot>") +
                                c.extra + "</NPGUIButton>";
        TiXmlDocument doc;
        doc.Parse(xml.c_str());
        NPGUIButton button;
        button.LoadXmlProperty(doc.RootElement());
        ASSERT_EQ(button.m_BackFrame.size(), 2u) << c.name;
        if (c.down.empty()) {
            ASSERT_EQ(button.m_DownFrame.size(), 1u) << c.name;
            // A frame named by the file keeps its plain white colour; greying is for the filled-in
            // copies.
            EXPECT_EQ(button.m_DownFrame[0].m_Color, NPColor::White) << c.name;
        } else {
            ASSERT_EQ(button.m_DownFrame.size(), c.down.size()) << c.name;
            for (size_t i = 0; i < c.down.size(); ++i)
                EXPECT_EQ(button.m_DownFrame[i].m_Color, NPColor::Gray) << c.name;
        }
    }
}

TEST(GUILibButtons, BundleCarriesTheTemplatesControlsLookUpByName)
{
    for (bool binary : {false, true}) {
        NPConfig::Reset();
        // Set between Reset, which would undo it, and Init, which loads the templates in the
        // chosen form.
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        const char* form = binary ? "binary" : "XML";
        EXPECT_NE(NPObjectRef::DynamicCast<NPGUIButton>(NPGUIButton::sGetTemplate("MidBtnTemplate")), nullptr) << form;
        EXPECT_NE(NPObjectRef::DynamicCast<NPGUIToggle>(NPGUIToggle::sGetTemplate("ToggleTemplate")), nullptr) << form;
        EXPECT_NE(NPObjectRef::DynamicCast<NPGUIToggle>(NPGUIToggle::sGetTemplate("DropPushBtnTemplate")), nullptr)
            << form;
        EXPECT_NE(NPGUICheckBox::sGetTemplate("CheckBoxTemplate"), nullptr) << form;
        EXPECT_NE(NPGUIRadioBox::sGetTemplate("RadioBoxTemplate"), nullptr) << form;
        // The library and the factories are taken down after each form, so a template found in the
        // second pass cannot be one left over from the first.
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
    }
    // The configuration is static, and without this the binary setting of the last pass would
    // carry over into later tests.
    NPConfig::Reset();
}

// Pressed looks on headless GL: frame 0 of the frame file is a red
// 30 x 20 box.
class ButtonRender : public DesktopOnGL
{
protected:
    ButtonRender() : DesktopOnGL(256, 128) {}
    void SetUp() override
    {
        using namespace AssetTexts;
        // Calls the sprite base's SetUp directly, because the desktop is started here with this
        // fixture's own image and frame files.
        SpriteFixture::SetUp();
        StartDesktop(Image(0, "box", 0, 0, 30, 20), Frame(0, "box", ImageRef(7, 0, 0, 0)));
        NPGUITouchProc::Init();
    }
    void TearDown() override
    {
        // The reverse of the setup order: the touch processor goes before the desktop that it was
        // started after.
        NPGUITouchProc::ShutDown();
        DesktopOnGL::TearDown();
    }
    // The first vertex colour of the back pool, red byte.
    static int BackRed(NPGUIControl& c)
    {
        // The pool is filled by rendering, so this is read after a Render. An empty pool gives -1,
        // which no colour byte can be.
        const auto& elements = c.GetBackPool().GetElements();
        return elements.empty() ? -1 : elements[0]->vertices[0].r;
    }
};

// The same frame serves as back and down frame, in white and in grey, so the red byte tells which
// of the two was drawn.
TEST_F(ButtonRender, PressedButtonDrawsItsGreyedFramesUntilTheFingerSlidesOff)
{
    auto* button = static_cast<NPGUIButton*>(NPGUIDesktop::sInstance->AddChild(NPGUIButton::NewControl(), true));
    PlaceControl(*button, 10, 10, 100, 40);
    button->SetBackFrame(NPGUIFrameRef(0, 0));
    button->m_DownFrame = {NPGUIFrameRefWrap(NPGUIFrameRef(0, 0), NPColor::Gray)};
    NPGUIDesktop::sInstance->Render();
    const int normal = BackRed(*button);
    EXPECT_EQ(normal, 255);

    NPGUITouchProc::sInstance->OnTouchDown(1, 50, 30, 0, 0);
    NPGUIDesktop::sInstance->Render();
    const int pressed = BackRed(*button);
    // Guards the comparison below: an empty pool reads as -1, which is also less than 255 and
    // would pass for a darker frame.
    EXPECT_GE(pressed, 0);
    EXPECT_LT(pressed, normal);

    // The button covers (10, 10) to (110, 50), so the finger is now outside. The normal frames
    // return while the finger is still down.
    NPGUITouchProc::sInstance->OnTouchMove(1, 200, 100, 0, 0);
    NPGUIDesktop::sInstance->Render();
    EXPECT_EQ(BackRed(*button), normal);
    NPGUITouchProc::sInstance->OnTouchRise(1, 200, 100, 0, 0);
    // The render step is shared, so it is cleared before teardown takes the desktop and the button
    // away.
    NP2DSRenderStep::sInstance->Clear();
}

// The check frame goes over the back frames only on a checked box that
// draws frames.
TEST_F(ButtonRender, CheckBoxDrawsItsCheckFrameOnlyWhenCheckedAndFramed)
{
    // One element is the back frame and the second is the check frame. With frame drawing off even
    // a checked box leaves the pool empty.
    const struct
    {
        bool checked;
        bool drawFrame;
        size_t elements; // in the back pool
    } cases[] = {{false, true, 1}, {true, true, 2}, {true, false, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        auto* box = static_cast<NPGUICheckBox*>(NPGUIDesktop::sInstance->AddChild(NPGUICheckBox::NewControl(), true));
        PlaceControl(*box, 10, 10, 40, 40);
        box->SetBackFrame(NPGUIFrameRef(0, 0));
        box->m_CheckFrame = NPGUIFrameRef(0, 0);
        box->SetChecked(c.checked, false);
        box->m_bDrawFrame = c.drawFrame;
        NPGUIDesktop::sInstance->Render();
        EXPECT_EQ(box->GetBackPool().GetElements().size(), c.elements)
            << (c.checked ? "checked" : "unchecked") << (c.drawFrame ? ", framed" : ", unframed");
        // Each case gets a new box, so its pool holds nothing from the case before and no earlier
        // box lies under it.
        NPGUIDesktop::sInstance->DelChild(box, true);
    }
    NP2DSRenderStep::sInstance->Clear();
}

} // namespace
