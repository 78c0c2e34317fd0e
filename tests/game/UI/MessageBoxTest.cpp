/*
 * Opens message boxes through the static show calls of MessageBoxUI, taps their controls with
 * synthetic click events and compares the visible controls, the callback results and the state of
 * the box pool with tables of expected values. The callbacks write into one global log, which the
 * fixture empties before a test, so a test reads back what its taps reported. The fixture fills
 * the pool and puts a blank page on the desktop first; at the end it releases the pool before the
 * base fixture goes down. The last groups need no page: they check the text helpers directly, and
 * build boxes straight from both template forms to check controls, texts and colours.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHelper.h"
#include "MessageBoxUI.h"
#include "NPConfig.h"
#include "NPGUIComposedCheck.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIWindow.h"
#include "PanelCenter.h"
#include "UITestSupport.h"

using namespace Lumora;

namespace {

// One callback as it arrived. The pointers are kept only to be compared with the addresses a test
// passed in, so a log entry owns nothing.
struct Call
{
    void* userData;
    int result;
    void* owner;
    bool boxOpenDuringCall; // the owner is a box that was still attached
};
// The callbacks are plain function pointers and cannot carry a fixture with them, hence a log at
// namespace scope. It outlives a single test, so SetUp has to clear it.
std::vector<Call> gCalls;

// For tests whose owner is not a box: most pass the address of an int, so the owner must not be
// cast here and the last field is simply false.
void Record(void* userData, int result, void* owner)
{
    gCalls.push_back({userData, result, owner, false});
}

// Use this only where the owner handed to the callback is the box itself. The cast is unchecked,
// so an owner of another type would be read as a box.
void RecordBoxOwner(void* userData, int result, void* owner)
{
    auto* box = static_cast<MessageBoxUI*>(owner);
    // The state is sampled during the call, since it may differ by the time the click returns. A
    // box counts as open only if it is both taken from the pool and still attached to a parent.
    gCalls.push_back({userData, result, owner, box != nullptr && !box->IsFree() && box->GetParent() != nullptr});
}

// Hands the event straight to the control, so no screen position is needed. A null control ends
// this helper only: the assertion returns from Click, and the calling test goes on.
void Click(NPGUIControl* control)
{
    ASSERT_NE(control, nullptr);
    NPGUIEventArgs args(control);
    control->HandleEvent(NPGUIEvent::ButtonClick, args);
}

// Gives each test a filled pool and an empty page to open boxes on. The page belongs to the
// desktop, and the fixture keeps only a raw pointer to it.
class MessageBoxTest : public UIFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because the desktop used below is part of what it provides.
        UIFixture::SetUp();
        gCalls.clear();
        MessageBoxUI::InitMessageBox();
        NPOwned<NPGUIWindow> window = NPMakeOwned<NPGUIWindow>();
        // The raw pointer is taken before release() gives the window away; afterwards the desktop
        // owns it, and the test must not delete it.
        page = window.get();
        Desktop().AddChild(NPGUIControlOwned(window.release()), false);
    }
    void TearDown() override
    {
        // The pool goes while the desktop still stands, because a test may end with a box open on
        // the page. The frame is then ended before the base fixture takes its part down.
        MessageBoxUI::ReleaseMessageBox();
        EndFrame();
        UIFixture::TearDown();
    }
    // The front-most box open on `parent` (children are kept front first).
    static MessageBoxUI* BoxOn(NPGUIControl* parent)
    {
        // Looks at direct children only and stops at the first box, so with two boxes open the
        // front one is returned. Null means that no box is attached to this parent.
        for (size_t i = 0; i < parent->GetChildCount(); ++i)
            if (auto* box = NPObjectRef::DynamicCast<MessageBoxUI>(parent->GetChild(i)))
                return box;
        return nullptr;
    }
    // Opens a box on the page with the fixture's own owner and user data, so that a test can
    // recognise both addresses in the log. It does not wait for a closed box: calling it twice
    // leaves two boxes open.
    MessageBoxUI* Show(int flags, bool tapClose, float time, const char* btn1 = nullptr, const char* btn2 = nullptr)
    {
        MessageBoxUI::ShowMessageBox(page, &owner, "Title", "Text", &userData, &Record, time, tapClose, flags, btn1,
                                     btn2, false);
        return BoxOn(page);
    }

    NPGUIWindow* page = nullptr;
    // The values of these two ints do not matter; their addresses serve as distinct marks that the
    // callback must hand back unchanged and unswapped.
    int owner = 0;
    int userData = 0;
};

TEST_F(MessageBoxTest, InitMakesOneBoxPerLanguageFromItsTemplate)
{
    // This is a copy of the pool's list, so it keeps its order and size even if boxes are opened
    // later.
    const std::vector<MessageBoxUI*> pool = MessageBoxUI::GetPool();
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool[0]->GetLanguage(), 0);
    EXPECT_EQ(pool[1]->GetLanguage(), 1);
    EXPECT_EQ(pool[0]->GetName(), "Contents_Panel");
    EXPECT_EQ(pool[1]->GetName(), "EN_Contents_Panel");
    EXPECT_TRUE(pool[0]->IsFree());
}

// Names the control a table row taps. None leaves the box alone, for the rows in which only time
// passes.
enum class Tap
{
    None,
    Area,
    Close,
    Confirm,
    Cancel,
    OneButton,
};

// One table covers the ways a box can end. Each row states which button rows the flags show, what
// is tapped after how long, and whether the box closes with a result or stays open and silent.
TEST_F(MessageBoxTest, FlagsTapsButtonsAndTimeOutsCloseWithTheirResults)
{
    const struct
    {
        const char* what;
        int flags;
        // Independent of the flags in the call, yet not in effect: with flags 6 the tap area stays
        // inert even when this is true, while with flags 0 it closes the box with 0.
        bool tapClose;
        // The rows that expect no time-out pass -1, and a positive value is the number of seconds
        // until the box closes by itself.
        float time;
        Tap tap;
        float seconds; // frames of 0.5 s before the tap
        bool closes;
        // Compared only when the box closes. Rows that stay open hold -1 as a filler, because no
        // callback is expected there.
        int result;
        // These stand for the panel with one button, the panel with two buttons and the close
        // button. Flags 2 shows the first, flags 3 adds the close button to it, flags 6 shows the
        // second and flags 0 none of them.
        bool oneRow, twoRows, closeButton;
    } cases[] = {
        {"flags 0 with tap: the tap area closes", 0, true, -1.0f, Tap::Area, 0.0f, true, 0, false, false, false},
        {"flags 6 with tap: the tap area is inert", 6, true, -1.0f, Tap::Area, 0.0f, false, -1, false, true, false},
        {"flags 6: cancel", 6, false, -1.0f, Tap::Cancel, 0.0f, true, 1, false, true, false},
        {"flags 6: confirm", 6, false, -1.0f, Tap::Confirm, 0.0f, true, 0, false, true, false},
        {"flags 3: the close button gives 2", 3, false, -1.0f, Tap::Close, 0.0f, true, 2, true, false, true},
        {"flags 2: the one button confirms", 2, false, -1.0f, Tap::OneButton, 0.0f, true, 0, true, false, false},
        {"flags 2 without tap: the area is inert", 2, false, -1.0f, Tap::Area, 0.0f, false, -1, true, false, false},
        {"time 2.0 still open after 1.5 s", 2, true, 2.0f, Tap::None, 1.5f, false, -1, true, false, false},
        {"time 2.0 closes by itself with 0", 2, true, 2.0f, Tap::None, 2.0f, true, 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gCalls.clear();
        MessageBoxUI* box = Show(c.flags, c.tapClose, c.time);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->m_pBtn_Panel->m_bVisible, c.oneRow);
        EXPECT_EQ(box->m_pBtn2_Panel->m_bVisible, c.twoRows);
        EXPECT_EQ(box->m_pClose_Button->m_bVisible, c.closeButton);
        EXPECT_TRUE(box->m_pPanel[0]->m_bVisible);
        EXPECT_EQ(box->m_pContent1_Label->GetTextA(), "Text");
        // Steps of 0.5 are exact in binary, so the count is certain: 1.5 s gives three updates and
        // leaves a 2.0 s box open, and 2.0 s gives four, the last of which closes it.
        for (float t = 0.0f; t < c.seconds; t += 0.5f)
            page->Update(0.5f);
        switch (c.tap) {
        case Tap::Area: Click(box->m_pMsgBoxClick_Btn); break;
        case Tap::Close: Click(box->m_pClose_Button); break;
        case Tap::Confirm: Click(box->m_pConfirm2_Button); break;
        case Tap::Cancel: Click(box->m_pCancel_Button); break;
        case Tap::OneButton: Click(box->m_pConfirm_Button); break;
        case Tap::None: break;
        }
        // Closing has two sides, the pool mark and the place on the page. Both are checked, since
        // a box marked free but still attached could be handed out again while it is on screen.
        EXPECT_EQ(box->IsFree(), c.closes);
        EXPECT_EQ(BoxOn(page) == nullptr, c.closes);
        if (c.closes) {
            // Exactly one entry: a tap or a time-out must not report twice. The assertion also
            // guards the index used below.
            ASSERT_EQ(gCalls.size(), 1u);
            EXPECT_EQ(gCalls[0].result, c.result);
            EXPECT_EQ(gCalls[0].userData, &userData);
            EXPECT_EQ(gCalls[0].owner, &owner);
        } else {
            EXPECT_TRUE(gCalls.empty());
            // The row left its box open, so it is closed by hand; otherwise the next row would
            // find it on the page and its check for an empty page would fail.
            box->Close();
        }
    }
}

// The two caption arguments act as keys that choose ready-made buttons of the template. Each row
// names the one button expected in the left slot and the one, if any, in the right slot.
TEST_F(MessageBoxTest, CaptionKeysPickTheButtonsOfTheTwoButtonRow)
{
    // These strings must outlive the table below, which stores their c_str() pointers and not
    // copies.
    const std::string t142 = GetTranslation(142), t143 = GetTranslation(143), t146 = GetTranslation(146),
                      t147 = GetTranslation(147), t148 = GetTranslation(148);
    ASSERT_FALSE(t142.empty());
    const struct
    {
        // The left and right keys are matched separately: a known first key with the second key
        // "anything" gives the share button beside the standard cancel button. Null or unknown
        // keys fall back to the standard button of their slot.
        const char* key1;
        const char* key2;
        const char* left;
        const char* right; // null: the right slot stays empty
    } cases[] = {
        {nullptr, nullptr, "Confirm2_Button", "Cancel_Button"},
        {t142.c_str(), t143.c_str(), "Confirm21_Button", "Cancel21_Button"},
        {t147.c_str(), t146.c_str(), "Buy_Button", "Cancel22_Button"},
        {t148.c_str(), "anything", "Share_Button", "Cancel_Button"},
        {"send", "noSend", "Send_Button", "NoSend_Button"},
        {MessageBoxUI::ADD_FRIEND_NOTIFY_TESSEL, MessageBoxUI::ADD_FRIEND_NOTIFY_TESSEL, "Invite2_Button", nullptr},
        {MessageBoxUI::ADD_FRIEND_NOTIFY_MIVO, MessageBoxUI::ADD_FRIEND_NOTIFY_MIVO, "Invite1_Button", nullptr},
        {"no such caption", "", "Confirm2_Button", "Cancel_Button"},
    };
    // The candidates of the left slot seen in the table. Checking the whole list, and not just the
    // expected name, shows that the other buttons are hidden as well.
    const char* const left[] = {"Confirm2_Button", "Confirm21_Button", "Buy_Button", "Share_Button",
                                "Invite2_Button",  "Invite1_Button",   "Send_Button"};
    const char* const right[] = {"Cancel_Button", "Cancel21_Button", "Cancel22_Button", "NoSend_Button"};
    for (const auto& c : cases) {
        // A std::string cannot be built from a null pointer, so null keys are replaced by a word
        // for the trace.
        SCOPED_TRACE(std::string(c.key1 ? c.key1 : "null") + " / " + (c.key2 ? c.key2 : "null"));
        MessageBoxUI* box = Show(6, false, -1.0f, c.key1, c.key2);
        ASSERT_NE(box, nullptr);
        for (const char* name : left)
            EXPECT_EQ(box->RecChildByName(name)->m_bVisible, std::string(name) == c.left) << name;
        // With no expected name the first half of the condition is false for each candidate, so
        // the entire right slot has to be hidden. It also keeps null out of the string comparison.
        for (const char* name : right)
            EXPECT_EQ(box->RecChildByName(name)->m_bVisible, c.right != nullptr && std::string(name) == c.right)
                << name;
        // Closing returns the box to the pool, so the next row can get it with this row's buttons
        // still set. The checks therefore also cover the reset between two openings.
        box->Close();
    }
}

// The language is read when a box is shown, not when the pool is filled: after the switch the
// second pooled box is used and the first stays free.
TEST_F(MessageBoxTest, LanguageSwitchTakesThePooledBoxOfTheNewLanguage)
{
    const std::vector<MessageBoxUI*> pool = MessageBoxUI::GetPool();
    MessageBoxUI* first = Show(2, false, -1.0f);
    EXPECT_EQ(first, pool[0]);
    first->Close();
    NPConfig::mGlobalLang = 1;
    MessageBoxUI* second = Show(2, false, -1.0f);
    EXPECT_EQ(second, pool[1]);
    EXPECT_TRUE(pool[0]->IsFree());
    // Still two: the switch found a box already waiting and did not add one.
    EXPECT_EQ(MessageBoxUI::GetPool().size(), 2u);
}

// A box without a title shows no empty title row: its text starts where the
// title would, and ends where it always does. The same pooled box with a
// title again puts both back.
TEST_F(MessageBoxTest, AnEmptyTitleGivesItsRowToTheText)
{
    for (const int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        NPConfig::mGlobalLang = lang;
        // Differs from Show only in the title, which the fixture's helper fixes to a non-empty
        // text.
        const auto open = [&](const char* title) {
            MessageBoxUI::ShowMessageBox(page, &owner, title, "Text", &userData, &Record, -1.0f, false, 2, nullptr,
                                         nullptr, false);
            return BoxOn(page);
        };
        MessageBoxUI* titled = open("Title");
        ASSERT_NE(titled, nullptr);
        ASSERT_NE(titled->m_pTitle1_Label, nullptr);
        ASSERT_NE(titled->m_pContent1_Label, nullptr);
        // Both rectangles are stored as values before the box closes, because the same box is
        // about to be laid out again without its title.
        const NPRect titleRect = titled->m_pTitle1_Label->GetRenderRealRTAbs();
        const NPRect textRect = titled->m_pContent1_Label->GetRenderRealRTAbs();
        EXPECT_TRUE(titled->m_pTitle1_Label->m_bVisible);
        // A precondition for the checks below: if both rows began at the same height, moving the
        // text up could not be told from leaving it alone.
        ASSERT_GT(textRect.top, titleRect.top) << "the template puts the title above the text";
        titled->Close();

        // Opened twice in a row without a title, so that a shift applied on top of the earlier one
        // would show: the second round must give the same top edge as the first.
        for (int round = 0; round < 2; ++round) {
            MessageBoxUI* bare = open("");
            ASSERT_EQ(bare, titled) << "the pooled box is reused";
            EXPECT_FALSE(bare->m_pTitle1_Label->m_bVisible);
            const NPRect bareText = bare->m_pContent1_Label->GetRenderRealRTAbs();
            EXPECT_EQ(bareText.top, titleRect.top);
            // The top edge moves up while the bottom stays, so the text area grows by the title's
            // row and does not slide upwards.
            EXPECT_EQ(bareText.bottom, textRect.bottom);
            EXPECT_EQ(bareText.left, textRect.left);
            EXPECT_EQ(bareText.right, textRect.right);
            bare->Close();
        }

        MessageBoxUI* again = open("Title");
        ASSERT_EQ(again, titled);
        EXPECT_TRUE(again->m_pTitle1_Label->m_bVisible);
        const NPRect againText = again->m_pContent1_Label->GetRenderRealRTAbs();
        EXPECT_EQ(againText.top, textRect.top);
        EXPECT_EQ(againText.bottom, textRect.bottom);
        again->Close();
    }
}

// The pool starts with one box per language. Two boxes open at once in language 0 therefore need a
// third entry, which stays in the pool after it closes.
TEST_F(MessageBoxTest, OpenBoxesTakeNewEntriesAndClosedOnesAreReusedInPoolOrder)
{
    MessageBoxUI* a = Show(2, false, -1.0f);
    MessageBoxUI* b = Show(2, false, -1.0f);
    // Show returns the front box, so different pointers mean that the second call opened a new box
    // and did not take over the open one.
    ASSERT_NE(a, b);
    ASSERT_EQ(MessageBoxUI::GetPool().size(), 3u);
    EXPECT_EQ(b->GetLanguage(), 0);
    // The order matters: b closes first and a last. The next box is a, which comes earlier in the
    // pool, and so the box that has been free the longest is not preferred.
    b->Close();
    a->Close();
    EXPECT_EQ(Show(2, false, -1.0f), a);
    EXPECT_EQ(MessageBoxUI::GetPool().size(), 3u);
}

// Here the callback gets the box as its owner, so it can look at the box while being called.
// Confirming runs the callback before the box closes, and cancelling runs it after.
TEST_F(MessageBoxTest, SendHeartTipBoxCallsBackBeforeItCloses)
{
    MessageBoxUI::ShowMessageBoxSendHeartTipConfirm(page, 1, &userData, &RecordBoxOwner);
    MessageBoxUI* box = BoxOn(page);
    ASSERT_NE(box, nullptr);
    // The second argument picks the question: 1 shows the first ask label and hides the second.
    EXPECT_TRUE(box->m_pPanel7->m_bVisible);
    EXPECT_TRUE(box->m_pSend_Button->m_bVisible);
    EXPECT_TRUE(box->m_pNoSend_Button->m_bVisible);
    EXPECT_TRUE(box->m_pAsk71_Label->m_bVisible);
    EXPECT_FALSE(box->m_pAsk72_Label->m_bVisible);
    Click(box->m_pSend_Button);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].result, 0);
    EXPECT_EQ(gCalls[0].owner, box);
    EXPECT_TRUE(gCalls[0].boxOpenDuringCall);
    // The callback saw the box attached, yet it is free once the click returns, so the closing
    // happens between those two moments.
    EXPECT_TRUE(box->IsFree());
    // A cancel still closes first.
    MessageBoxUI::ShowMessageBoxSendHeartTipConfirm(page, 0, &userData, &RecordBoxOwner);
    Click(BoxOn(page)->m_pNoSend_Button);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[1].result, 1);
    // Reading the box in the callback is still valid after a close, since a closed box goes back
    // to the pool and is not destroyed.
    EXPECT_FALSE(gCalls[1].boxOpenDuringCall);
}

// Both kinds of box are opened in turn for each item kind, so a later box must also clear what the
// one before it showed.
TEST_F(MessageBoxTest, BuyAndItemLackBoxesPickTheirPicturesByKind)
{
    const struct
    {
        short kind;
        bool title21, title22;
        // Picture positions within their condition controls: the first two belong to the buy box,
        // the last to the box for a lacking item.
        uint32_t pic21, pic22, pic31;
    } cases[] = {
        {0, false, false, 0, 2, 2},
        {2, true, false, 1, 0, 0},
        {5, false, true, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        MessageBoxUI::ShowMessageBoxBuyConfirm(page, &owner, 3, 40, c.kind, &userData, &Record);
        MessageBoxUI* box = BoxOn(page);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->m_pPanel[1]->m_bVisible);
        EXPECT_EQ(box->m_pTitle21_Label->m_bVisible, c.title21);
        EXPECT_EQ(box->m_pTitle22_Label->m_bVisible, c.title22);
        EXPECT_EQ(box->m_pPicCondition21->GetIndex(), c.pic21);
        EXPECT_EQ(box->m_pPicCondition22->GetIndex(), c.pic22);
        // The numbers 3 and 40 from the call appear in argument order, with a space after the X.
        // The reward amounts are written without that space.
        EXPECT_EQ(box->m_pContent21_Label->GetTextA(), "X 3");
        EXPECT_EQ(box->m_pContent22_Label->GetTextA(), "X 40");
        EXPECT_TRUE(box->m_pBuy_Button->m_bVisible);
        EXPECT_TRUE(box->m_pCancel_Button->m_bVisible);
        // Buying closes this box, which leaves the page free for the lack box opened next.
        Click(box->m_pBuy_Button);
        MessageBoxUI::ShowMessageBoxItemLack(page, &owner, c.kind, &userData, &Record);
        box = BoxOn(page);
        EXPECT_TRUE(box->m_pPanel[2]->m_bVisible);
        // The buy panel was visible a moment ago, so this shows that opening another kind of box
        // hides the panel of the previous one.
        EXPECT_FALSE(box->m_pPanel[1]->m_bVisible);
        EXPECT_EQ(box->m_pPicCondition31->GetIndex(), c.pic31);
        box->Close();
    }
    // Three kinds give three entries, one for each click on the buy button. The lack boxes end
    // through Close(), which does not run the callback.
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[0].owner, &owner);
}

TEST_F(MessageBoxTest, InviteRewardShowsOneOrTwoAmountsWithTheirPictures)
{
    const struct
    {
        // The three amounts passed to the call. One non-zero amount uses slot 0, two use slots 1
        // and 2, and none or three show no amount at all.
        int a, b, c;
        bool shown[3];
        const char* texts[3];
        // The picture follows the position of the amount in the call, not its slot: for 5, 0, 9
        // slot 1 shows X5 with picture 0 and slot 2 shows X9 with picture 2.
        uint32_t indexes[3];
    } cases[] = {
        {0, 7, 0, {true, false, false}, {"X7", "", ""}, {1, 0, 0}},
        {5, 0, 9, {false, true, true}, {"", "X5", "X9"}, {0, 0, 2}},
        {1, 2, 3, {false, false, false}, {"", "", ""}, {0, 0, 0}},
        {0, 0, 0, {false, false, false}, {"", "", ""}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
        // A fresh box each time, so that earlier cases leave nothing shown.
        MessageBoxUI::ReleaseMessageBox();
        EndFrame();
        // The pool was just emptied and is not filled again here, so the show call has to provide
        // a box by itself.
        MessageBoxUI::ShowMessageBoxInviteFriendReward(page, false, c.a, c.b, c.c, nullptr, &Record);
        MessageBoxUI* box = BoxOn(page);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->m_pPanel14->m_bVisible);
        EXPECT_TRUE(box->m_pBtn_Panel->m_bVisible);
        for (int i = 0; i < 3; ++i) {
            // Texts and pictures are compared only for slots that are shown; the fillers in the
            // table are not checked.
            if (c.shown[i]) {
                EXPECT_TRUE(box->m_pX_Label[i]->m_bVisible) << i;
                EXPECT_TRUE(box->m_pPictureCondition[i]->m_bVisible) << i;
                EXPECT_EQ(box->m_pX_Label[i]->GetTextA(), c.texts[i]) << i;
                EXPECT_EQ(box->m_pPictureCondition[i]->GetIndex(), c.indexes[i]) << i;
            }
        }
        // The two layouts exclude each other: with two amounts the single slot must be hidden, and
        // with one amount the first slot of the pair must be.
        if (!c.shown[0] && c.shown[1]) {
            EXPECT_FALSE(box->m_pX_Label[0]->m_bVisible);
        }
        if (c.shown[0]) {
            EXPECT_FALSE(box->m_pX_Label[1]->m_bVisible);
        }
        Click(box->m_pConfirm_Button);
    }
}

// Language 0 shows the bare medal name in its own label, while language 1 puts the name into a
// translated sentence.
TEST_F(MessageBoxTest, MedalShareShowsTheNameOrTheFormattedText)
{
    MessageBoxUI::ShowMessageBoxMedalShareConfirm(page, "Gold", nullptr, &Record);
    MessageBoxUI* box = BoxOn(page);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_pMoShi9_Label->GetTextA(), "Gold");
    EXPECT_TRUE(box->m_pShare_Button->m_bVisible);
    box->Close();
    NPConfig::mGlobalLang = 1;
    MessageBoxUI::ShowMessageBoxMedalShareConfirm(page, "Gold", nullptr, &Record);
    box = BoxOn(page);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLanguage(), 1);
    EXPECT_EQ(box->m_pEnContent9_Label->GetTextA(), MessageBoxUI::FormatMedalText(GetTranslation(227), "Gold"));
    // The comparison above would also hold if the translation had no single %s, because the
    // formatter then returns it unchanged. Looking for the name proves that it was really
    // inserted.
    EXPECT_NE(box->m_pEnContent9_Label->GetTextA().find("Gold"), std::string::npos);
    box->Close();
}

// The heart box asks what its confirm button does: sending a heart, or
// switching off the hearts friends send (the own ranking row's heart and the
// options' switch) with what that means, never a word about hearts to send.
TEST_F(MessageBoxTest, HeartBoxSaysWhatItsConfirmButtonDoes)
{
    struct Case
    {
        bool available;
        // Held as strings and not as pointers, so that the table owns the translations it is
        // compared with.
        std::string ask;
        std::string hint;
    };
    for (uint16_t language : {uint16_t(0), uint16_t(1)}) {
        SCOPED_TRACE(language);
        NPConfig::mGlobalLang = language;
        // Built inside the loop, after the language is set, because GetTranslation answers in the
        // current language.
        const Case cases[] = {
            {true, GetTranslation(167), GetTranslation(153)},
            {false, GetTranslation("heart_receive_off"), GetTranslation("heart_receive_off_hint")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.available);
            // Two empty texts would compare equal, so a missing translation has to stop the test
            // here.
            ASSERT_FALSE(c.ask.empty());
            ASSERT_FALSE(c.hint.empty());
            MessageBoxUI::ShowMessageBoxSendHeartAvilableConfirm(page, &owner, c.available, &userData, &Record);
            MessageBoxUI* box = BoxOn(page);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->m_pContent41_Label->GetTextA(), c.ask);
            EXPECT_EQ(box->m_pContent42_Label->GetTextA(), c.hint);
            box->Close();
        }
    }
    // The language is a global setting, so it is put back to 0 for whatever runs next.
    NPConfig::mGlobalLang = 0;
}

// Platform 1 offers one invite button and platform 2 the other. Neither has a button on the right,
// so the close button is the way to decline.
TEST_F(MessageBoxTest, AddFriendNotifyHasNoRightButtonAndACloseButton)
{
    for (int platform : {1, 2}) {
        MessageBoxUI::ShowMessageBoxAddFriendNotify(page, platform, nullptr, &Record);
        MessageBoxUI* box = BoxOn(page);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->m_pPanel13->m_bVisible);
        EXPECT_TRUE(box->m_pClose_Button->m_bVisible);
        EXPECT_EQ(box->m_pInvite2_Button->m_bVisible, platform == 1);
        EXPECT_EQ(box->m_pInvite1_Button->m_bVisible, platform != 1);
        for (NPGUIControl* right :
             {box->m_pCancel_Button, box->m_pCancel21_Button, box->m_pCancel22_Button, box->m_pNoSend_Button})
            EXPECT_FALSE(right->m_bVisible);
        Click(platform == 1 ? box->m_pInvite2_Button : box->m_pInvite1_Button);
    }
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[1].result, 0);
    // Without a parent a specialised box shows nothing.
    MessageBoxUI::ShowMessageBoxGetLocationFail(nullptr, nullptr, nullptr, &Record);
    // With no box attached anywhere, the pool is the place to look: each of its boxes must still
    // be free.
    for (MessageBoxUI* box : MessageBoxUI::GetPool())
        EXPECT_TRUE(box->IsFree());
}

// The last argument decides what a null parent means. With false there is nowhere to open the box,
// so the call must neither take one from the pool nor create a waiting page.
TEST_F(MessageBoxTest, NullParentWithoutWaitingShowsNothing)
{
    MessageBoxUI::ShowMessageBox(nullptr, nullptr, "", "Text", nullptr, &Record, -1.0f, false, 2, nullptr, nullptr,
                                 false);
    for (MessageBoxUI* box : MessageBoxUI::GetPool())
        EXPECT_TRUE(box->IsFree());
    // Passing false only looks the panel up. Passing true would create it and spoil the check.
    EXPECT_EQ(PanelCenter::self->GetPanel(PT_WAITING, false), nullptr);
}

// With a null parent and true as the last argument the box opens on the waiting page. Closing the
// box removes that page only if the call itself had brought it up.
TEST_F(MessageBoxTest, WaitingPageItOpenedGoesWithTheBoxOneAlreadyVisibleStays)
{
    // The absent case runs first, and each round deletes the page at its end, so the second
    // round's page is one the test created.
    for (bool visibleBefore : {false, true}) {
        SCOPED_TRACE(visibleBefore ? "waiting page visible before" : "waiting page absent before");
        NPGUIWindow* before = nullptr;
        if (visibleBefore) {
            // Creating the page is not enough for this case: it is also made visible, since
            // visibility beforehand is what lets it stay.
            before = PanelCenter::self->GetPanel(PT_WAITING, true);
            ASSERT_NE(before, nullptr);
            before->SetVisible(true);
        }
        MessageBoxUI::ShowMessageBox(nullptr, nullptr, "", "Text", &userData, &Record, -1.0f, false, 6, nullptr,
                                     nullptr, true);
        NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, false);
        ASSERT_NE(waiting, nullptr);
        if (before != nullptr) {
            EXPECT_EQ(waiting, before);
        }
        MessageBoxUI* box = BoxOn(waiting);
        ASSERT_NE(box, nullptr);
        Click(box->m_pConfirm2_Button);
        ASSERT_FALSE(gCalls.empty());
        // The log is not cleared between the rounds, so the newest entry is the one that belongs
        // to this click.
        EXPECT_EQ(gCalls.back().result, 0);
        // The page centre forgets the page at once, whereas its place on the desktop is checked
        // only after the frame has ended.
        EXPECT_EQ(PanelCenter::self->GetPanel(PT_WAITING, false) == waiting, visibleBefore);
        EndFrame();
        EXPECT_EQ(OnDesktop(waiting), visibleBefore);
        // Needed for the round in which the page stays; without it the page would live on into the
        // rest of the test run.
        PanelCenter::self->DelPanel(PT_WAITING);
        EndFrame();
    }
}

// A box dims the page it opens on with its veil over the whole screen; the
// waiting page, which holds the boxes opened over no page, dims what lies
// under it already: a box there shows no veil of its own.
TEST_F(MessageBoxTest, ABoxDimsThePageItOpensOnTheWaitingPageDimsItself)
{
    MessageBoxUI* box = Show(2, false, -1.0f);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->m_pVeil_Picture, nullptr);
    EXPECT_TRUE(box->m_pVeil_Picture->m_bVisible);
    // The frame is finished before the veil's rectangle is measured against the desktop.
    EndFrame();
    EXPECT_TRUE(NPGUIComposedCheck::IsVeil(*box->m_pVeil_Picture, Desktop().GetRenderRealRTAbs()));
    // Telling the waiting page apart makes none: no page covers the box's.
    EXPECT_EQ(PanelCenter::self->GetPanel(PT_WAITING, false), nullptr);
    box->Close();
    EndFrame();

    NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, true);
    ASSERT_NE(waiting, nullptr);
    MessageBoxUI::ShowMessageBox(waiting, nullptr, "", "Text", nullptr, &Record, -1.0f, false, 2, nullptr, nullptr,
                                 false);
    box = BoxOn(waiting);
    ASSERT_NE(box, nullptr);
    // The box shown here was dimming the page a moment ago, so the veil has to be switched off at
    // each opening as well as on.
    EXPECT_FALSE(box->m_pVeil_Picture->m_bVisible);
    PanelCenter::self->DelPanel(PT_WAITING);
    EndFrame();
    // Back on a page, the box dims it again.
    box = Show(2, false, -1.0f);
    ASSERT_NE(box, nullptr);
    // The last box had its veil hidden. Opening on an ordinary page must bring the veil back, not
    // keep the state left in the pooled box.
    EXPECT_TRUE(box->m_pVeil_Picture->m_bVisible);
    EXPECT_EQ(PanelCenter::self->GetPanel(PT_WAITING, false), nullptr);
}

// Deleting through the page centre first closes the boxes on the page. They leave it before it is
// destroyed, and the pool can hand them out again.
TEST_F(MessageBoxTest, DeletingAPageClosesItsBoxesSoThePoolKeepsThem)
{
    NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, true);
    ASSERT_NE(waiting, nullptr);
    MessageBoxUI::ShowMessageBox(waiting, nullptr, "", "Text", nullptr, &Record, -1.0f, false, 2, nullptr, nullptr,
                                 false);
    MessageBoxUI* box = BoxOn(waiting);
    ASSERT_NE(box, nullptr);
    PanelCenter::self->DelPanel(PT_WAITING);
    // Checked before the frame ends: the box must already be free and without a parent when the
    // page is really removed, or it would be deleted along with it.
    EXPECT_TRUE(box->IsFree());
    EXPECT_EQ(box->GetParent(), nullptr);
    EndFrame();
    EXPECT_FALSE(OnDesktop(waiting));
    // The pooled box survived its page and opens again.
    EXPECT_EQ(Show(2, false, -1.0f), box);
    // The box was closed because its page went away, not by a user's choice, so no result is
    // reported.
    EXPECT_TRUE(gCalls.empty());
}

// The counterpart of deleting through the page centre: here the desktop deletes the window
// directly, so the open box is destroyed with it and must take itself out of the pool.
TEST_F(MessageBoxTest, BoxDeletedWithItsParentLeavesThePool)
{
    NPOwned<NPGUIWindow> other = NPMakeOwned<NPGUIWindow>();
    NPGUIWindow* raw = other.get();
    Desktop().AddChild(NPGUIControlOwned(other.release()), false);
    // The callback is null here; no button is pressed, so nothing would call it.
    MessageBoxUI::ShowMessageBox(raw, nullptr, "", "Text", nullptr, nullptr, -1.0f, false, 2, nullptr, nullptr, false);
    MessageBoxUI* box = BoxOn(raw);
    ASSERT_NE(box, nullptr);
    Desktop().DelChild(raw, true);
    for (MessageBoxUI* pooled : MessageBoxUI::GetPool())
        EXPECT_NE(pooled, box);
    // Of the two boxes made at the start, the one for language 0 was destroyed, which leaves the
    // one for language 1.
    EXPECT_EQ(MessageBoxUI::GetPool().size(), 1u);
}

// Releasing also covers a box that is open at that moment: it disappears from the page at once,
// and the pool can then be filled again from the start.
TEST_F(MessageBoxTest, ReleaseEmptiesThePoolAndDeletesOpenBoxesThroughTheDesktop)
{
    MessageBoxUI* open = Show(2, false, -1.0f);
    ASSERT_NE(open, nullptr);
    MessageBoxUI::ReleaseMessageBox();
    EXPECT_TRUE(MessageBoxUI::GetPool().empty());
    EXPECT_EQ(BoxOn(page), nullptr);
    // Lets the frame finish the removal of the old box before new ones are made.
    EndFrame();
    MessageBoxUI::InitMessageBox();
    EXPECT_EQ(MessageBoxUI::GetPool().size(), 2u);
}

// A format is applied only if %s is its single argument; %% beside it is allowed and becomes one
// percent sign. Other formats come back unchanged, so a faulty translation cannot read arguments
// that were not passed.
TEST(MessageBoxText, MedalTextIsBoundedAndFormatsOnlyOneStringArgument)
{
    // Longer than the limit on purpose: 600 letters go in and 511 come out.
    const std::string longName(600, 'm');
    const struct
    {
        const char* format;
        std::string name;
        std::string expected;
    } cases[] = {
        {"I earned %s!", "Gold", "I earned Gold!"}, {"100%% %s", "Gold", "100% Gold"},
        {"%d medals %s", "Gold", "%d medals %s"},   {"%s and %s", "Gold", "%s and %s"},
        {"no argument", "Gold", "no argument"},     {"trailing %", "Gold", "trailing %"},
        {"%s", longName, std::string(511, 'm')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageBoxUI::FormatMedalText(c.format, c.name), c.expected) << c.format;
    // Cut before a sequence, never inside it.
    const std::string wide = MessageBoxUI::FormatMedalText("%s", std::string(510, 'a') + "\xC3\xA9");
    // The last letter takes two bytes, so the input has 512 bytes and the limit of 511 falls
    // between them. Keeping half of the letter would give invalid UTF-8, so it is dropped whole
    // and 510 bytes remain.
    EXPECT_EQ(wide, std::string(510, 'a'));
}

TEST(MessageBoxText, RewardAmountsReadXAndTheNumber)
{
    // The result is returned through this string, which the caller provides.
    std::string out;
    MessageBoxUI::GetRewardNumString(25, out);
    EXPECT_EQ(out, "X25");
}

// Both templates carry every control the box binds, in both forms, and the
// texts the box shows exist in both languages.
using MessageBoxBundle = UIFormFixture;

TEST_P(MessageBoxBundle, TemplatesHoldEveryControlAndTextsExistInBothLanguages)
{
    // The names are those in the templates. They are looked up at any depth below the box, so a
    // control may move to another panel without breaking this check.
    const char* const names[] = {"Buy_Button",
                                 "Confirm21_Button",
                                 "Cancel21_Button",
                                 "Cancel22_Button",
                                 "Confirm_Button",
                                 "Confirm2_Button",
                                 "Share_Button",
                                 "Cancel_Button",
                                 "Close_Button",
                                 "MsgBoxClick_Btn",
                                 "Send_Button",
                                 "NoSend_Button",
                                 "Panel1",
                                 "Panel2",
                                 "Panel3",
                                 "Panel4",
                                 "Panel5",
                                 "Panel6",
                                 "Panel11",
                                 "BG_Picture",
                                 "Panel7",
                                 "Remind7_CheckBox",
                                 "Ask71_Label",
                                 "Ask72_Label",
                                 "Remind71_Label",
                                 "Remind72_Label",
                                 "Mivo_Picture",
                                 "Tessel_Picture",
                                 "MivoTesselPictureCondition",
                                 "Icon7_RemotePicture",
                                 "Panel10",
                                 "Score10_Label",
                                 "EnContent10_Label",
                                 "Icon10_RemotePicture",
                                 "MoShi10_Label",
                                 "Panel8",
                                 "Score8_Label",
                                 "Content84_Label",
                                 "Content83_Label",
                                 "Icon8_RemotePicture",
                                 "MoShi8_Label",
                                 "EnWeek_Label",
                                 "EnHistory_Label",
                                 "Invite2_Button",
                                 "Invite1_Button",
                                 "Panel13",
                                 "Panel9",
                                 "Icon9_RemotePicture",
                                 "MoShi9_Label",
                                 "EnContent9_Label",
                                 "Btn_Panel",
                                 "Btn2_Panel",
                                 "Title1_Label",
                                 "Content1_Label",
                                 "Title21_Label",
                                 "Title22_Label",
                                 "Content21_Label",
                                 "Content22_Label",
                                 "PicCondition21",
                                 "PicCondition22",
                                 "Content3_Label",
                                 "PicCondition31",
                                 "Content41_Label",
                                 "Content42_Label",
                                 "PicCondition41",
                                 "PicCondition42",
                                 "Panel14",
                                 "Congratulations_Label",
                                 "Content12_Label",
                                 "X_Label_1",
                                 "X_Label_2",
                                 "X_Label_3",
                                 "PictureCondition_1",
                                 "PictureCondition_2",
                                 "PictureCondition_3"};
    for (uint16_t language : {uint16_t(0), uint16_t(1)}) {
        // Made directly for one language and not taken from the pool, so the test owns the box and
        // it is gone at the end of each round.
        NPOwned<MessageBoxUI> box = NPMakeOwned<MessageBoxUI>(language);
        for (const char* name : names)
            EXPECT_NE(box->RecChildByName(name), nullptr) << name << " in language " << language;
        // The name lookup above proves only that the controls exist. These samples check that the
        // box has also bound them to its members, including the last of the three amount labels.
        EXPECT_NE(box->m_pRemind7_CheckBox, nullptr);
        EXPECT_NE(box->m_pX_Label[2], nullptr);
        EXPECT_NE(box->m_pPanel[6], nullptr);
        // Set before the texts are read, because GetTranslation follows this global and not the
        // language of the box built above.
        NPConfig::mGlobalLang = language;
        for (unsigned long id : {142, 143, 144, 145, 146, 147, 148, 152, 153, 163, 167, 214, 227, 471})
            EXPECT_FALSE(GetTranslation(id).empty()) << "text " << id << " in language " << language;
    }
    NPConfig::mGlobalLang = 0;
}

// The boxes are light: every text on them is drawn dark, so that a title
// or a message is readable (white text on the cream panel is not).
TEST_P(MessageBoxBundle, TextsAreDarkOnTheLightBox)
{
    for (uint16_t language : {uint16_t(0), uint16_t(1)}) {
        NPOwned<MessageBoxUI> box = NPMakeOwned<MessageBoxUI>(language);
        // The controls still to be visited, starting with the box itself. Children are pushed as
        // their parent is taken off, so labels at any depth are reached without recursion.
        std::vector<NPGUIControl*> open{&*box};
        int labels = 0;
        while (!open.empty()) {
            NPGUIControl* control = open.back();
            open.pop_back();
            for (size_t i = 0; i < control->GetChildCount(); ++i)
                open.push_back(control->GetChild(i));
            const auto* label = dynamic_cast<const NPGUILabel*>(control);
            // Buttons are left out, even where a button is itself a kind of label. Their children
            // were already queued above, so a plain label inside a button is still checked.
            if (label == nullptr || dynamic_cast<const NPGUIButton*>(control) != nullptr)
                continue;
            ++labels;
            const NPColor& colour = label->GetTextBackDraw().normalColor;
            // A sum below 1.5 over three channels means an average below 0.5, the darker half of
            // the range from 0 to 1. White would give 3.0.
            EXPECT_LT(colour.r + colour.g + colour.b, 1.5f) << control->GetName() << " in language " << language;
        }
        // Without this count a template that lost its labels would pass, because the loop would
        // have nothing to compare.
        EXPECT_GT(labels, 20) << language;
    }
}

// The location failure box keeps its buttons' meanings (OK looks for the
// location again, No thanks opens the help over the nearby page): the text
// of a failed search names both captions and so says what each does, in
// every language; after the last search, when OK looks no more, it names
// No thanks only.
TEST_P(MessageBoxBundle, LocationFailureSaysWhatEachButtonDoes)
{
    for (uint16_t language : {uint16_t(0), uint16_t(1)}) {
        NPConfig::mGlobalLang = language;
        const struct
        {
            const char* key;
            // The ids of the button captions the text has to mention. The first text needs two of
            // them, the second only 146.
            std::vector<unsigned long> captions;
        } texts[] = {{"location_fail_search", {142ul, 146ul}}, {"location_fail_last", {146ul}}};
        for (const auto& t : texts) {
            SCOPED_TRACE(t.key);
            const std::string text = GetTranslation(t.key);
            ASSERT_FALSE(text.empty()) << language;
            for (unsigned long caption : t.captions) {
                const std::string name = GetTranslation(caption);
                // An empty caption is found in any text, so it has to be ruled out before the
                // search.
                ASSERT_FALSE(name.empty()) << "text " << caption;
                // The caption is fetched in the same language as the text and must occur in it
                // letter for letter, so renaming a button means rewording these texts too.
                EXPECT_NE(text.find(name), std::string::npos) << '"' << text << "\" does not name " << name;
            }
        }
    }
    NPConfig::mGlobalLang = 0;
}

// Each test of this suite runs twice, once per form of the template. The parameter false is listed
// as Xml and true as Binary in the test names.
INSTANTIATE_TEST_SUITE_P(Forms, MessageBoxBundle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
