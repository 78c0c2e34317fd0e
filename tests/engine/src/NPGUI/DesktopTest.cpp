/*
 * Checks how the desktop hands out its shared roles (capture, focus, event control and modal top),
 * how it works through its message queue, and how a window resolves its own button roles.
 * Recording panels and windows write the events they see into the log; tests cause changes by
 * touch, by direct calls or by posted messages, then compare the log or the roles. Posted messages
 * take effect only when ProcGUIMsg runs, so their control may be gone by then.
 */
#include <gtest/gtest.h>

#include "GUITestSupport.h"

namespace {
using RecPanel = Recording<NPGUIPanel>;
using RecWindow = Recording<NPGUIWindow>;

// Window roles resolve by class name; this stands in for the button class.
class FakeButton : public NPGUIControl
{
public:
    static const NPRTTI sRTTI;
    const NPRTTI* GetRTTI() const override { return &sRTTI; }
};
// Role lookup goes by this string, not by the C++ type.
const NPRTTI FakeButton::sRTTI("NPGUIButton", &NPGUIControl::sRTTI);

class DesktopTest : public GUITest
{
protected:
    // `who` labels the log entries. An event passes Focus only if its control also bears that
    // name, so tests that expect events there call SetName with the same text.
    RecPanel* AddPanel(NPGUIControl& parent, const char* who, float x, float y, float w, float h)
    {
        auto* p = static_cast<RecPanel*>(parent.AddChild(NPGUIControlOwned(new RecPanel(&log, who)), true));
        Place(*p, x, y, w, h);
        return p;
    }
    RecWindow* AddRecWindow(const char* who, float x, float y, float w, float h, bool modal = false)
    {
        NPOwned<RecWindow> win(new RecWindow(&log, who));
        // Set before the window is added, because adding it is what gives a modal window the modal
        // top and the focus.
        win->m_bModal = modal;
        return AddWindow(std::move(win), x, y, w, h);
    }
    // Keeps the capture and focus events that a control logged about itself, and drops entries in
    // which one control saw another's event. It reads each sender's name, so no sender in the log
    // may have been deleted.
    static std::vector<SeenEvent> Focus(const EventLog& log)
    {
        std::vector<SeenEvent> out;
        for (const SeenEvent& e : log)
            if (e.who == e.sender->GetName() && (e.id == NPGUIEvent::GainCatch || e.id == NPGUIEvent::LostCatch ||
                                                 e.id == NPGUIEvent::GainFocus || e.id == NPGUIEvent::LostFocus))
                out.push_back(e);
        return out;
    }
};

TEST_F(DesktopTest, TouchMovesCaptureThenFocusAndReleaseKeepsTheFocus)
{
    RecWindow* w = AddRecWindow("w", 0, 0, 600, 400);
    RecPanel* a = AddPanel(*w, "a", 10, 10, 100, 100);
    RecPanel* b = AddPanel(*w, "b", 200, 10, 100, 100);
    a->SetName("a");
    b->SetName("b");
    Desktop().SetFocusCtrl(b);
    log.clear();
    NPGUITouchProc::sInstance->OnTouchDown(1, 50, 50, 0, 0);
    // The capture moves first, then b loses the focus, then a gains it. The last field is the
    // other party: b's loss names a, a's gain names b.
    const EventLog down = {{"a", NPGUIEvent::GainCatch, a, nullptr},
                           {"b", NPGUIEvent::LostFocus, b, a},
                           {"a", NPGUIEvent::GainFocus, a, b}};
    EXPECT_EQ(Focus(log), down);
    EXPECT_EQ(Desktop().GetCatchCtrl(), a);
    log.clear();
    NPGUITouchProc::sInstance->OnTouchRise(1, 50, 50, 0, 0);
    const EventLog rise = {{"a", NPGUIEvent::LostCatch, a, nullptr}};
    EXPECT_EQ(Focus(log), rise);
    EXPECT_EQ(Desktop().GetCatchCtrl(), nullptr);
    EXPECT_EQ(Desktop().GetFocusCtrl(), a);
}

TEST_F(DesktopTest, ModalWindowTakesFocusFromTheCaptureAndGoesOnTop)
{
    RecWindow* below = AddRecWindow("below", 0, 0, 600, 400);
    RecPanel* button = AddPanel(*below, "button", 10, 10, 100, 100);
    button->SetName("button");
    NPGUITouchProc::sInstance->OnTouchDown(1, 50, 50, 0, 0);
    ASSERT_EQ(Desktop().GetCatchCtrl(), button);
    RecWindow* modal = AddRecWindow("modal", 100, 200, 300, 200, true);
    modal->SetName("modal");
    EXPECT_EQ(Desktop().GetModalTop(), modal);
    EXPECT_EQ(Desktop().GetFocusCtrl(), modal);
    EXPECT_EQ(Desktop().GetCatchCtrl(), nullptr);
    EXPECT_EQ(Desktop().GetChild(0), modal);
    const EventLog expected = {{"button", NPGUIEvent::LostCatch, button, nullptr},
                               {"button", NPGUIEvent::LostFocus, button, modal},
                               {"modal", NPGUIEvent::GainFocus, modal, button}};
    // The log still holds the events of the touch, so only the last three are compared; the size
    // check keeps the subtraction within the vector.
    const std::vector<SeenEvent> seen = Focus(log);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(std::vector<SeenEvent>(seen.end() - 3, seen.end()), expected);
}

TEST_F(DesktopTest, HidingTheModalTopUncoversTheOneBelowWithoutMovingTheFocus)
{
    RecWindow* first = AddRecWindow("first", 0, 0, 100, 100, true);
    RecWindow* second = AddRecWindow("second", 0, 0, 100, 100, true);
    EXPECT_EQ(Desktop().GetModalTop(), second);
    second->Hide(false);
    EXPECT_EQ(Desktop().GetModalTop(), first);
    // The hidden window keeps the focus: only the modal top falls back.
    EXPECT_EQ(Desktop().GetFocusCtrl(), second);
    second->Show(false);
    EXPECT_EQ(Desktop().GetModalTop(), second);
    first->Hide(false);
    second->Hide(false);
    EXPECT_EQ(Desktop().GetModalTop(), nullptr);
}

// Only a modal window takes the modal top and the focus when shown; a
// plain one shown again leaves both where they were.
TEST_F(DesktopTest, ShowingAPlainWindowLeavesTheModalTopAndTheFocus)
{
    RecWindow* modal = AddRecWindow("modal", 0, 0, 100, 100, true);
    RecWindow* plain = AddRecWindow("plain", 0, 0, 600, 400);
    plain->Hide(false);
    plain->Show(false);
    EXPECT_EQ(Desktop().GetModalTop(), modal);
    EXPECT_EQ(Desktop().GetFocusCtrl(), modal);
}

TEST_F(DesktopTest, MessagesRunInOrderIncludingThosePostedMeanwhile)
{
    RecWindow* w = AddRecWindow("w", 0, 0, 600, 400);
    RecPanel* p = AddPanel(*w, "p", 10, 10, 100, 100);
    RecPanel* q = AddPanel(*w, "q", 200, 10, 100, 100);
    q->Hide(false);
    // The pass shows q, gives p the focus, skips the unknown message, and on the last posts a
    // delete of p, which joins the queue and runs in the same pass. That leaves q as the only
    // child and clears the focus p had.
    Desktop().PostGUIMsg(NPGUIMsg(q, NPGUIMsg::kShow));
    Desktop().PostGUIMsg(NPGUIMsg(p, NPGUIMsg::kFocus));
    Desktop().PostGUIMsg(NPGUIMsg(p, 77));                  // unknown: ignored
    Desktop().PostGUIMsg(NPGUIMsg(p, NPGUIMsg::kDeadAnim)); // posts its delete
    Desktop().ProcGUIMsg();
    EXPECT_TRUE(q->m_bVisible);
    EXPECT_EQ(w->GetChildCount(), 1u) << "the delete posted during the pass ran in it";
    EXPECT_EQ(Desktop().GetFocusCtrl(), nullptr) << "the focused control was deleted";
    EXPECT_EQ(Desktop().GetMsgCount(), 0u);
}

TEST_F(DesktopTest, MessagesOfDeletedControlsAreDropped)
{
    const struct
    {
        const char* name;
        // True puts the delete of outer at the head of the queue, so it takes inner with it before
        // inner's three messages come up; false deletes outer directly with those three already
        // queued.
        bool deleteFirstByMessage;
    } cases[] = {{"deleted with its ancestor by an earlier message", true},
                 {"deleted with its ancestor before the pass", false}};
    for (const auto& c : cases) {
        RecWindow* w = AddRecWindow("w", 0, 0, 600, 400);
        RecPanel* outer = AddPanel(*w, "outer", 10, 10, 300, 300);
        RecPanel* inner = AddPanel(*outer, "inner", 10, 10, 100, 100);
        if (c.deleteFirstByMessage)
            Desktop().PostGUIMsg(NPGUIMsg(outer, NPGUIMsg::kDelete));
        Desktop().PostGUIMsg(NPGUIMsg(inner, NPGUIMsg::kHide));
        Desktop().PostGUIMsg(NPGUIMsg(inner, NPGUIMsg::kFocus));
        Desktop().PostGUIMsg(NPGUIMsg(inner, NPGUIMsg::kDelete));
        if (!c.deleteFirstByMessage)
            w->DelChild(outer, true);
        Desktop().ProcGUIMsg(); // the sanitizers see any use of the deleted controls
        EXPECT_EQ(w->GetChildCount(), 0u) << c.name;
        EXPECT_EQ(Desktop().GetFocusCtrl(), nullptr) << c.name;
        Desktop().DelChild(w, true);
    }
}

TEST_F(DesktopTest, FocusRequestForNoControlClearsTheFocusButOneForADeletedControlDoesNot)
{
    RecWindow* w = AddRecWindow("w", 0, 0, 600, 400);
    RecPanel* keeper = AddPanel(*w, "keeper", 10, 10, 100, 100);
    RecPanel* doomed = AddPanel(*w, "doomed", 200, 10, 100, 100);
    Desktop().SetFocusCtrl(keeper);
    // The control dies while its request is queued. The request must be dropped, not treated as
    // one for no control, which does clear the focus, as the second half shows.
    Desktop().PostGUIMsg(NPGUIMsg(doomed, NPGUIMsg::kFocus));
    w->DelChild(doomed, true);
    Desktop().ProcGUIMsg();
    EXPECT_EQ(Desktop().GetFocusCtrl(), keeper);
    Desktop().PostGUIMsg(NPGUIMsg(nullptr, NPGUIMsg::kFocus));
    Desktop().ProcGUIMsg();
    EXPECT_EQ(Desktop().GetFocusCtrl(), nullptr);
}

TEST_F(DesktopTest, RemovingASubtreeClearsEveryRoleInside)
{
    RecWindow* w = AddRecWindow("w", 0, 0, 600, 400);
    RecPanel* box = AddPanel(*w, "box", 0, 0, 100, 100);
    NPGUIControl* ok = box->AddChild(NPGUIControlOwned(new FakeButton()), true);
    ok->SetName("ok");
    NPGUIControl* plain = box->AddChild(NPGUIPanel::NewControl(), true);
    plain->SetName("plain");
    w->m_strOkayCtrl = "ok";
    w->m_strDenyCtrl = "plain"; // not a button: stays empty
    w->m_strHideCtrl = "nowhere";
    NPGUIEventArgs args(w);
    // Turns the three names into controls: ok is found and is a button, plain is found but is a
    // panel, and nowhere matches nothing.
    w->OnLoadChildren(args);
    EXPECT_EQ(w->GetOkayCtrl(), ok);
    EXPECT_EQ(w->GetDenyCtrl(), nullptr);
    EXPECT_EQ(w->GetHideCtrl(), nullptr);
    Desktop().SetFocusCtrl(ok);
    Desktop().SetEventCtrl(ok);
    // Removes box, not ok itself, so roles held deeper in the subtree have to be found too.
    w->DelChild(box, true);
    EXPECT_EQ(w->GetOkayCtrl(), nullptr);
    EXPECT_EQ(Desktop().GetFocusCtrl(), nullptr);
    EXPECT_EQ(Desktop().GetEventCtrl(), nullptr);
}

// A list deleting one of its items while it holds the finger (or the focus,
// or a taken gesture) keeps them: only a role inside the removed subtree goes.
TEST_F(DesktopTest, RemovingAChildOfARoleHolderKeepsTheRole)
{
    RecWindow* w = AddRecWindow("w", 0, 0, 600, 400);
    RecPanel* list = AddPanel(*w, "list", 0, 0, 300, 300);
    RecPanel* item = AddPanel(*list, "item", 0, 0, 100, 100);
    // Capturing also gives list the focus, which is why no SetFocusCtrl call is needed for the
    // check below.
    Desktop().SetCatchCtrl(list);
    Desktop().SetEventCtrl(list);
    log.clear();
    list->DelChild(item, true);
    EXPECT_EQ(Desktop().GetCatchCtrl(), list);
    EXPECT_EQ(Desktop().GetFocusCtrl(), list);
    EXPECT_EQ(Desktop().GetEventCtrl(), list);
    EXPECT_TRUE(Focus(log).empty());
}

// A window added and another removed before the next update: the update
// still lays the added one out.
TEST_F(DesktopTest, AddedWindowIsLaidOutThoughAnotherLeftInTheSameFrame)
{
    RecWindow* gone = AddRecWindow("gone", 0, 0, 100, 100);
    Desktop().Update(0.0f);
    NPOwned<RecWindow> centred(new RecWindow(&log, "centred"));
    centred->m_uAlignHorz = 2;
    RecWindow* added = AddWindow(std::move(centred), 0, 0, 200, 100);
    // One window added and one removed leaves the desktop with as many children as before, so the
    // count alone would not show that a layout is due.
    Desktop().DelChild(gone, true);
    Desktop().Update(0.0f);
    // The desktop is 1136 wide, so the centred window starts at (1136 - 200) / 2 = 468.
    EXPECT_EQ(added->GetRenderRealPTAbs().x, (1136.0f - 200.0f) / 2.0f);
}

// A delete message for a control without a parent deletes only what the
// desktop holds for deletion: a control kept by other code, or the desktop
// itself, stays.
TEST_F(DesktopTest, DeleteMessageLeavesARootTheDesktopDoesNotHold)
{
    // Lives on the stack, so a delete by the message would be fatal; reading its name afterwards
    // shows that it is still there.
    NPGUIPanel kept;
    kept.SetName("kept");
    Desktop().PostGUIMsg(NPGUIMsg(&kept, NPGUIMsg::kDelete));
    Desktop().PostGUIMsg(NPGUIMsg(&Desktop(), NPGUIMsg::kDelete));
    Desktop().ProcGUIMsg();
    EXPECT_EQ(kept.GetName(), "kept");
    EXPECT_EQ(Desktop().GetMsgCount(), 0u);
}

TEST_F(DesktopTest, RoleSettersAcceptOnlyTheirOwnWindowsControls)
{
    RecWindow* w = AddRecWindow("w", 0, 0, 600, 400);
    RecWindow* other = AddRecWindow("other", 0, 0, 600, 400);
    NPGUIControl* mine = w->AddChild(NPGUIControlOwned(new FakeButton()), true);
    mine->SetName("mine");
    NPGUIControl* theirs = other->AddChild(NPGUIControlOwned(new FakeButton()), true);
    w->SetOkayCtrl(theirs);
    EXPECT_EQ(w->GetOkayCtrl(), nullptr);
    w->SetOkayCtrl(mine);
    EXPECT_EQ(w->GetOkayCtrl(), mine);
    // The setter keeps the name in step with the control, and null clears both.
    EXPECT_EQ(w->m_strOkayCtrl, "mine");
    w->SetOkayCtrl(nullptr);
    EXPECT_EQ(w->GetOkayCtrl(), nullptr);
    EXPECT_EQ(w->m_strOkayCtrl, "");
}

TEST_F(DesktopTest, CloseControlClickHidesTheWindow)
{
    RecWindow* w = AddRecWindow("w", 0, 0, 600, 400, true);
    NPGUIControl* close = w->AddChild(NPGUIControlOwned(new FakeButton()), true);
    w->SetHideCtrl(close);
    NPGUIEventArgs click(close);
    // The click is raised on the close control, and the window hides because that control holds
    // its hide role.
    close->HandleEvent(NPGUIEvent::ButtonClick, click);
    EXPECT_FALSE(w->m_bVisible);
    EXPECT_EQ(Desktop().GetModalTop(), nullptr);
}
} // namespace
