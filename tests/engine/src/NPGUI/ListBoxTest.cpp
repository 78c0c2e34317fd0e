/*
 * Drives column and row list boxes through a desktop, a window and the touch processor, and checks
 * their layout, control reuse, scrolling, selection and saved properties. The order of a list's
 * life matters: templates are registered by name, the list's template names are set, loading is
 * finished to resolve them, and then records are added. Records outnumber controls, since a pool
 * of item controls covers just the part in view. Show, selection, head and tail events reach the
 * window, which stores them for the checks. Free-size layout is compared with a plain walk over
 * the records, and the closing tests cover the file forms and the bundled templates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <set>

#include "GUITestSupport.h"
#include "NPGUIListBoxCol.h"
#include "NPGUILib.h"
#include "NPGUIListBoxRow.h"
#include "NPGUITemplateList.h"
#include "NPXmlHelper.h"

namespace {
constexpr float kListBoxFrame = 0.033f; // one key frame of the scroll controllers
constexpr float kItemW = 100.0f;
constexpr float kItemH = 20.0f;
constexpr float kHeadH = 30.0f;
constexpr float kTailH = 25.0f;

// One item-show event: the record's index and the control that shows it. The pointer is not owned
// and may go stale once the list deletes the control, so the tests compare it and do not follow
// it.
struct Shown
{
    uint32_t index;
    NPGUIControl* item;
};

// Collects the list events that bubble up to the window.
class ListWindow : public NPGUIWindow
{
public:
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override { shown.push_back({args.param1, args.other}); }
    void OnEventListBoxSelection(NPGUIEventArgs& args) override { selections.push_back(args.param1); }
    // The scroll value travels in screenPoint.x for a column list too, although that list scrolls
    // vertically: a pull to -40 is stored here as -40.0.
    void OnEventListBoxHeadShow(NPGUIEventArgs& args) override { heads.push_back(args.screenPoint.x); }
    void OnEventListBoxTailShow(NPGUIEventArgs& args) override { tails.push_back(args.screenPoint.x); }

    std::vector<Shown> shown;
    std::vector<uint32_t> selections;
    std::vector<float> heads; // the scroll value each event carried
    std::vector<float> tails;
};

// Adds nothing to its base. Its dynamic type alone tells whether a control came from the factory
// given to the list.
class TestItem : public NPGUIListBoxAdvItem
{
public:
    static NPOwned<NPGUIListBoxAdvItem> Create() { return NPOwned<NPGUIListBoxAdvItem>(new TestItem()); }
};

// Registers a control as a named item template. The static template list takes ownership, so t is
// empty afterwards, and the template outlives the test unless the fixture's tear-down deletes it.
void AddItemTemplate(const char* name, float w, float h)
{
    NPGUIControlOwned t(new NPGUIListBoxAdvItem());
    t->SetName(name);
    t->m_bTemplate = true;
    PlaceControl(*t, 0, 0, w, h);
    NPGUIListBoxAdvItem::sTemplates().Add(std::move(t));
}

// Loads a list the way a window file does: properties resolve the
// templates, children bring the head and tail.
template <class List>
void FinishLoading(List& list)
{
    // There are no child nodes to read, hence the null. The call is made for its other effect,
    // resolving the template names, so a name changed later has no effect until this runs again.
    list.LoadXmlChildren(nullptr);
}

// Item templates "Row" (100 x 20), "Head" (100 x 30) and "Tail" (100 x 25);
// a column list of 200 x 100 at (100, 100) in a window, showing five rows.
class ListBox : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        AddItemTemplate("Row", kItemW, kItemH);
        AddItemTemplate("Head", kItemW, kHeadH);
        AddItemTemplate("Tail", kItemW, kTailH);
        window = AddWindow(NPMakeOwned<ListWindow>(), 0, 0, 1136, 640);
    }
    void TearDown() override
    {
        // The base tear-down goes first, so that the lists are gone before the templates they
        // resolved. The template list is static: left filled, it would carry "Row", "Head" and
        // "Tail" into the next test.
        GUITest::TearDown();
        NPGUIListBoxAdvItem::sDelTemplateList();
    }
    // A row list of `records` records, 200 x 60 at (x, 300).
    NPGUIListBoxRow* AddRowList(float x, uint32_t records)
    {
        // The window owns the list and the pointer returned is just a view of it. With one row by
        // default and items 100 wide, the 200 px view spans two whole items, so ten records give
        // an extent of 1000 and leave 800 to scroll.
        auto* row = static_cast<NPGUIListBoxRow*>(window->AddChild(NPGUIControlOwned(new NPGUIListBoxRow()), true));
        Place(*row, x, 300, 200, 60);
        row->m_strItemTemplate = "Row";
        FinishLoading(*row);
        row->AddItem(0, records);
        Desktop().Update(0.0f);
        return row;
    }

    // Pass 0 records to get a resolved but empty list, so that a test can set columns, gaps,
    // padding or an item factory before the first AddItem lays anything out.
    NPGUIListBoxCol* AddList(bool withEnds, uint32_t records)
    {
        auto* list = static_cast<NPGUIListBoxCol*>(window->AddChild(NPGUIControlOwned(new NPGUIListBoxCol()), true));
        Place(*list, 100, 100, 200, 100);
        list->m_strItemTemplate = "Row";
        if (withEnds) {
            list->m_strHeadTemplate = "Head";
            list->m_strTailTemplate = "Tail";
        }
        FinishLoading(*list);
        if (records != 0)
            list->AddItem(0, records);
        Desktop().Update(0.0f);
        return list;
    }
    // The pool may also hold controls that show no record at the moment, and their m_uIndex must
    // not count. The set is sorted, so its first and last elements are the lowest and highest
    // record on show.
    std::set<uint32_t> LiveIndices(const NPGUIListBoxBase& list)
    {
        std::set<uint32_t> out;
        for (const NPGUIListBoxAdvItem* item : list.GetItemPool())
            if (item->IsLive())
                out.insert(item->m_uIndex);
        return out;
    }
    NPGUITouchProc& Touch() { return *NPGUITouchProc::sInstance; }

    ListWindow* window = nullptr;
};

// Lines are the records divided by the lanes, rounded up, and each line brings its gap, the last
// one included. Seven records in 3 columns make 3 lines, so 3 * (20 + 4) = 72 pixels. Zero lanes
// must act as one, or the division would have no result.
TEST_F(ListBox, GridExtentIsLinesTimesStepAndACountOfZeroCountsAsOne)
{
    const struct
    {
        const char* name;
        uint32_t lanes;
        uint32_t records;
        int32_t gap;
        int32_t pixel;
    } cases[] = {
        {"3 columns, 7 records: 3 lines", 3, 7, 4, 3 * (20 + 4)},
        {"3 columns, 6 records: 2 lines", 3, 6, 0, 2 * 20},
        {"one column", 1, 7, 4, 7 * 24},
        {"0 columns count as 1", 0, 7, 4, 7 * 24},
        {"no records", 3, 0, 4, 0},
    };
    for (const auto& c : cases) {
        NPGUIListBoxCol col;
        col.m_strItemTemplate = "Row";
        col.m_uColCount = c.lanes;
        col.m_iVertGrap = c.gap;
        FinishLoading(col);
        col.AddItem(0, c.records);
        EXPECT_EQ(col.GetItemPixel(), c.pixel) << c.name;

        NPGUIListBoxRow row;
        row.m_strItemTemplate = "Row";
        row.m_uRowCount = c.lanes;
        row.m_iHorzGrap = c.gap;
        FinishLoading(row);
        row.AddItem(0, c.records);
        // The number of lines is the same for both kinds of list, so it is won back from the
        // column extent: 72 / 24 = 3. The row list then steps by item width instead of height,
        // giving 3 * (100 + 4) = 312.
        const int32_t lines = c.pixel / (static_cast<int32_t>(kItemH) + c.gap);
        EXPECT_EQ(row.GetItemPixel(), lines * (static_cast<int32_t>(kItemW) + c.gap)) << "row list: " << c.name;
    }
}

TEST_F(ListBox, WithoutItemTemplateNothingIsAllocatedAndTheExtentIsZero)
{
    NPGUIListBoxCol* list = AddList(false, 0);
    // The list had resolved "Row" when it was made. Loading again with an unknown name must drop
    // that template, and adding ten records after it must neither create controls nor leave
    // anything to scroll.
    list->m_strItemTemplate = "Missing";
    FinishLoading(*list);
    list->AddItem(0, 10);
    EXPECT_EQ(list->GetItemPixel(), 0);
    EXPECT_TRUE(list->GetItemPool().empty());
    EXPECT_EQ(list->GetVScrollMax(), 0);
}

TEST_F(ListBox, GridPlacesItemsByColumnAndLineAndRowListMirrorsIt)
{
    NPGUIListBoxCol* col = AddList(false, 0);
    col->m_uColCount = 3;
    col->m_iVertGrap = 4;
    col->m_ClientPD = NPRect(2, 3, 0, 0);
    col->AddItem(0, 7);
    ASSERT_NE(col->GetItem(4), nullptr);
    EXPECT_EQ(col->GetItem(4)->m_RenderPT.ToReal(true), NPVector2(2 + 100, 3 + 24)) << "column 1 of line 1";

    auto* row = static_cast<NPGUIListBoxRow*>(window->AddChild(NPGUIControlOwned(new NPGUIListBoxRow()), true));
    Place(*row, 0, 300, 200, 60);
    row->m_strItemTemplate = "Row";
    row->m_uRowCount = 2;
    row->m_iHorzGrap = 10;
    FinishLoading(*row);
    row->AddItem(0, 5);
    ASSERT_NE(row->GetItem(3), nullptr);
    EXPECT_EQ(row->GetItem(3)->m_RenderPT.ToReal(true), NPVector2(110, 20)) << "line 1 of row 1";
    EXPECT_EQ(row->GetHScrollMax(), 3 * 110 - 200);
    EXPECT_EQ(row->GetVScrollMax(), 0);
}

TEST_F(ListBox, ScrollingToTheEndReusesTheViewsControlsAndShowsEveryIndex)
{
    NPGUIListBoxCol* list = AddList(false, 100);
    EXPECT_EQ(list->GetViewStart(), 0u);
    // The bottom edge of the view is inclusive: 100 / 20 = 5, so record 5 is live although it
    // starts exactly where the view ends.
    EXPECT_EQ(list->GetViewFinal(), 5u) << "the row touching the bottom edge counts";
    EXPECT_EQ(LiveIndices(*list), (std::set<uint32_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(list->GetVScrollMax(), 100 * 20 - 100);

    // A step of 7 does not divide the row height of 20, so the loop meets rows cut at the top and
    // at the bottom. At 7 the view runs from 7 / 20 = 0 to 107 / 20 = 5, which is six records and
    // the most there can be.
    for (long v = 0; v <= list->GetVScrollMax(); v += 7) {
        list->SetVScrollValue(v);
        const std::set<uint32_t> live = LiveIndices(*list);
        ASSERT_FALSE(live.empty());
        EXPECT_EQ(*live.begin(), list->GetViewStart()) << v;
        EXPECT_EQ(*live.rbegin(), list->GetViewFinal()) << v;
        EXPECT_LE(live.size(), 6u) << v;
    }
    // The loop ends at 271 * 7 = 1897, so the maximum of 1900 is set on its own. Hundred records
    // have passed by then, and a pool of more than six would mean that controls leaving the view
    // were not reused.
    list->SetVScrollValue(list->GetVScrollMax());
    EXPECT_LE(list->GetItemPool().size(), 6u) << "controls are bounded by the view";
    std::set<uint32_t> seen;
    for (const Shown& s : window->shown)
        seen.insert(s.index);
    EXPECT_EQ(seen.size(), 100u);
    ASSERT_NE(list->GetItem(99), nullptr);
    // 100 + 1980 - 1900 = 180, and with its height of 20 the row ends at 200, the bottom edge of
    // the list.
    EXPECT_EQ(list->GetItem(99)->GetRenderRealPTAbs().y, 100 + 99 * 20 - 1900) << "the last row sits at the bottom";
    EXPECT_EQ(list->GetItem(0), nullptr);
}

// With six records after the insertion, 0 to 5 are still all in view, so no control has a reason
// to leave. The five existing ones must keep their identity and take the next index, and a single
// show event must come, for the inserted record.
TEST_F(ListBox, AddItemAtZeroRenumbersLiveItemsAndShowsAControlForTheNewIndex)
{
    NPGUIListBoxCol* list = AddList(false, 5);
    std::vector<NPGUIListBoxAdvItem*> before;
    for (uint32_t i = 0; i < 5; ++i) {
        before.push_back(list->GetItem(i));
        ASSERT_NE(before.back(), nullptr) << i;
    }
    // Drops the events of the first five records, so that what is counted below comes from the
    // insertion alone.
    window->shown.clear();

    list->AddItem(0);

    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(list->GetItem(i + 1), before[i]) << "item " << i << " now shows " << i + 1;
    NPGUIListBoxAdvItem* fresh = list->GetItem(0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(std::count(before.begin(), before.end(), fresh), 0);
    ASSERT_EQ(window->shown.size(), 1u);
    EXPECT_EQ(window->shown[0].index, 0u);
    EXPECT_EQ(window->shown[0].item, fresh);
    EXPECT_EQ(fresh->m_RenderPT.ToReal(true).y, 0.0f);
    EXPECT_EQ(before[0]->m_RenderPT.ToReal(true).y, 20.0f) << "laid out at its new place";
}

TEST_F(ListBox, ItemsComeFromThePagesFactory)
{
    NPGUIListBoxCol* list = AddList(false, 0);
    // Set while the list is still empty, so that each of the three controls in the pool has to
    // come from this factory.
    list->SetItemFactory(&TestItem::Create);
    list->AddItem(0, 3);
    ASSERT_EQ(list->GetItemPool().size(), 3u);
    for (NPGUIListBoxAdvItem* item : list->GetItemPool()) {
        EXPECT_NE(dynamic_cast<TestItem*>(item), nullptr);
        EXPECT_EQ(item->GetName(), "Row") << "cloned from the item template";
    }
}

TEST_F(ListBox, PullingPastTheHeadRaisesHeadShowOnceAndTheListRestsWithTheHeadInView)
{
    NPGUIListBoxCol* list = AddList(true, 20);
    ASSERT_NE(list->GetHeadItem(), nullptr);
    EXPECT_EQ(list->GetHeadItem()->m_RenderPT.ToReal(true).y, -kHeadH);
    // The finger goes down inside the first row and then makes five moves of 20. The value runs
    // -10, -20, -30, -40, -50: at -30 the head is just fully in view and raises nothing, -40 is
    // the first value past it, and -50 must not raise the event again.
    Touch().OnTouchDown(1, 150, 120, 0, 0);
    // Past the top the list follows at half the finger speed: 10 px a move.
    for (int y = 140; y <= 220; y += 20)
        Touch().OnTouchMove(1, 150, y, 0, 0);
    EXPECT_EQ(list->GetVScrollValue(), -50);
    ASSERT_EQ(window->heads.size(), 1u) << "raised once, when the value passed -30";
    EXPECT_EQ(window->heads[0], -40.0f);
    EXPECT_TRUE(list->m_bHeadShow);

    Touch().OnTouchRise(1, 150, 220, 0, 0);
    // Twenty frames are about 0.66 seconds, enough for the glide from -50. It stops at -30, the
    // height of the head, rather than at 0 because m_bHeadShow is still set.
    for (int i = 0; i < 20; ++i)
        Desktop().Update(kListBoxFrame);
    EXPECT_EQ(list->GetVScrollValue(), -30) << "rests with the head in view";

    // The list never clears this flag by itself here; the page does so when it is done with the
    // head. Only then does the list glide on to 0, and that return must not count as another pull.
    list->m_bHeadShow = false;
    // The bar's fade (15 frames) runs before the glide back (15 frames).
    for (int i = 0; i < 40; ++i)
        Desktop().Update(kListBoxFrame);
    EXPECT_EQ(list->GetVScrollValue(), 0) << "the page released the head";
    EXPECT_EQ(window->heads.size(), 1u);
}

TEST_F(ListBox, ScrollingPastTheEndByMoreThanTheTailRaisesTailShowOnce)
{
    NPGUIListBoxCol* list = AddList(true, 20);
    const long max = list->GetVScrollMax();
    ASSERT_EQ(max, 300);
    // Twenty rows of 20 end at 400, and the tail is placed right behind them.
    EXPECT_EQ(list->GetTailItem()->m_RenderPT.ToReal(true).y, 400.0f);
    const struct
    {
        // The limit is strict and the event comes once for the whole stay beyond it. With a tail
        // of 25 and a maximum of 300, 325 raises nothing, 326 raises the event, and 340 adds no
        // second one. Setting the value directly shows that no finger is needed and that it may go
        // past the maximum.
        long value;
        size_t tails;
    } steps[] = {{max + 25, 0}, {max + 26, 1}, {max + 40, 1}};
    for (const auto& s : steps) {
        list->SetVScrollValue(s.value);
        EXPECT_EQ(window->tails.size(), s.tails) << s.value;
    }
    EXPECT_EQ(window->heads.size(), 0u);
}

// The list starts at y = 100, so a click at 125 is in record 25 / 20 = 1 and one at 165 in record
// 65 / 20 = 3. Selection is single: choosing 3 clears 1. The repeated click changes no selection
// but still sends its event, hence three events for three clicks.
TEST_F(ListBox, ClickSelectsAnItemAndAClickOnTheSelectedOneReportsItAgain)
{
    NPGUIListBoxCol* list = AddList(false, 10);
    const struct
    {
        int y;
        uint32_t selected;
    } clicks[] = {{125, 1}, {125, 1}, {165, 3}};
    for (const auto& c : clicks) {
        Touch().OnTouchDown(2, 150, c.y, 0, 0);
        Touch().OnTouchRise(2, 150, c.y, 0, 0);
        ASSERT_FALSE(window->selections.empty());
        EXPECT_EQ(window->selections.back(), c.selected);
        for (uint32_t i = 0; i < 10; ++i)
            EXPECT_EQ(list->GetItemInfo(i)->m_bSelected, i == c.selected) << i;
    }
    EXPECT_EQ(window->selections.size(), 3u);
}

TEST_F(ListBox, DelItemAllKeepsTheHeadAndTail)
{
    NPGUIListBoxCol* list = AddList(true, 10);
    // Head and tail are children of the list but not part of the pool. The other six children are
    // the controls for records 0 to 5, the ones in view out of ten.
    ASSERT_EQ(list->GetChildCount(), 2u + 6u);
    list->DelItemAll();
    EXPECT_EQ(list->GetItemCount(), 0u);
    EXPECT_TRUE(list->GetItemPool().empty());
    EXPECT_EQ(list->GetChildCount(), 2u);
    EXPECT_NE(list->GetHeadItem(), nullptr);
    EXPECT_NE(list->GetTailItem(), nullptr);
    EXPECT_EQ(list->GetItem(0), nullptr);
    // Head, tail and the resolved template have to survive the deletion, because nothing is loaded
    // again before these records are added.
    list->AddItem(0, 2);
    EXPECT_NE(list->GetItem(1), nullptr) << "the list works again";
}

// A small scroll must shift the controls on show instead of handing them out anew. Record 1 of the
// column goes from 120 to 113 and that of the row list from 100 to 70, both still inside their
// views, so the pointers stay the same.
TEST_F(ListBox, ScrollingMovesTheItemsAlreadyShownAlongEitherAxis)
{
    NPGUIListBoxCol* col = AddList(false, 10);
    NPGUIListBoxRow* row = AddRowList(0, 10);
    NPGUIListBoxAdvItem* colItem = col->GetItem(1);
    NPGUIListBoxAdvItem* rowItem = row->GetItem(1);
    ASSERT_NE(colItem, nullptr);
    ASSERT_NE(rowItem, nullptr);

    col->SetVScrollValue(7);
    row->SetHScrollValue(30);

    EXPECT_EQ(col->GetItem(1), colItem) << "still in view: the same control";
    EXPECT_EQ(colItem->GetRenderRealPTAbs().y, 100 + 20 - 7);
    EXPECT_EQ(row->GetItem(1), rowItem) << "still in view: the same control";
    EXPECT_EQ(rowItem->GetRenderRealPTAbs().x, 0 + 100 - 30);
}

TEST_F(ListBox, DeletingOneItemControlLeavesTheOthersInThePool)
{
    NPGUIListBoxCol* list = AddList(false, 3);
    NPGUIListBoxAdvItem* first = list->GetItem(0);
    NPGUIListBoxAdvItem* last = list->GetItem(2);
    ASSERT_NE(list->GetItem(1), nullptr);
    // This goes through the general child deletion and not through a call of the list's own. The
    // pool must drop its entry all the same, or GetItem(1) would return a deleted control.
    list->DelChild(list->GetItem(1), true);
    EXPECT_EQ(list->GetItemPool().size(), 2u);
    EXPECT_EQ(list->GetItem(0), first);
    EXPECT_EQ(list->GetItem(2), last);
    EXPECT_EQ(list->GetItem(1), nullptr);
}

TEST_F(ListBox, AHeldListWaitsForTheFingerBeforeSnappingBack)
{
    NPGUIListBoxCol* list = AddList(true, 20);
    Touch().OnTouchDown(1, 150, 120, 0, 0);
    for (int y = 140; y <= 220; y += 20)
        Touch().OnTouchMove(1, 150, y, 0, 0);
    ASSERT_EQ(list->GetVScrollValue(), -50);
    // The same 20 frames that bring a released list back to rest. While the finger is down they
    // must change nothing, or the list would slide away under it.
    for (int i = 0; i < 20; ++i)
        Desktop().Update(kListBoxFrame);
    EXPECT_EQ(list->GetVScrollValue(), -50) << "held past the head";

    Touch().OnTouchRise(1, 150, 220, 0, 0);
    for (int i = 0; i < 20; ++i)
        Desktop().Update(kListBoxFrame);
    EXPECT_EQ(list->GetVScrollValue(), -30) << "let go, it rests with the head in view";
}

// Each list is dragged 100 pixels along the axis it does not scroll. The scroll value alone could
// stay 0 while the items were shifted, so the absolute place of record 0 is checked as well.
TEST_F(ListBox, ADragAcrossTheListsAxisMovesNothing)
{
    NPGUIListBoxCol* col = AddList(false, 20);
    NPGUIListBoxRow* row = AddRowList(400, 20);

    Touch().OnTouchDown(1, 150, 120, 0, 0);
    for (int x = 170; x <= 250; x += 20)
        Touch().OnTouchMove(1, x, 120, 0, 0);
    Touch().OnTouchRise(1, 250, 120, 0, 0);
    EXPECT_EQ(col->GetHScrollValue(), 0) << "a column list scrolls up and down only";
    ASSERT_NE(col->GetItem(0), nullptr);
    EXPECT_EQ(col->GetItem(0)->GetRenderRealPTAbs().x, 100.0f);

    Touch().OnTouchDown(2, 450, 310, 0, 0);
    for (int y = 290; y >= 210; y -= 20)
        Touch().OnTouchMove(2, 450, y, 0, 0);
    Touch().OnTouchRise(2, 450, 210, 0, 0);
    EXPECT_EQ(row->GetVScrollValue(), 0) << "a row list scrolls sideways only";
    ASSERT_NE(row->GetItem(0), nullptr);
    EXPECT_EQ(row->GetItem(0)->GetRenderRealPTAbs().y, 300.0f);
}

// Past its end a row list follows a finger going on at half speed, and
// one coming back at the finger's speed.
TEST_F(ListBox, PastTheEndARowListFollowsAFingerGoingOnAtHalfSpeed)
{
    NPGUIListBoxRow* row = AddRowList(400, 20);
    const long max = row->GetHScrollMax();
    ASSERT_GT(max, 0);
    // Starting exactly at the end, 20 * 100 - 200 = 1800, puts the whole drag in the slowed range.
    // From 550 to 510 the finger covers 40 and the value reaches 1820; the 20 back count in full
    // and return it to 1800.
    row->SetHScrollValue(max);
    Touch().OnTouchDown(1, 550, 330, 0, 0);
    Touch().OnTouchMove(1, 530, 330, 0, 0);
    Touch().OnTouchMove(1, 510, 330, 0, 0);
    EXPECT_EQ(row->GetHScrollValue(), max + 20) << "40 pixels on past the end move 20";
    Touch().OnTouchMove(1, 530, 330, 0, 0);
    EXPECT_EQ(row->GetHScrollValue(), max) << "20 pixels back move 20";
    Touch().OnTouchRise(1, 530, 330, 0, 0);
}

TEST_F(ListBox, FreeSizeItemsTakeTheirOwnExtent)
{
    NPGUIListBoxCol* list = AddList(false, 6);
    // Both fields are set before SetItemPixel, so that the layout checked below takes them in.
    // Records then start at 0, 22, 74, 96 and 118. Record 4 lies beyond the view's 100 pixels and
    // gets no control.
    list->m_bItemFreeSize = true;
    list->m_iVertGrap = 2;
    list->SetItemPixel(1, 50);
    EXPECT_EQ(list->GetItemPixel(), 5 * (20 + 2) + (50 + 2));
    ASSERT_NE(list->GetItem(2), nullptr);
    EXPECT_EQ(list->GetItem(1)->m_RenderSZ.ToReal(true), NPVector2(kItemW, 50));
    EXPECT_EQ(list->GetItem(2)->m_RenderPT.ToReal(true).y, 22.0f + 52.0f);
    EXPECT_EQ(list->GetViewFinal(), 3u) << "y = 100 falls in record 3 (96..118)";
    EXPECT_EQ(list->GetItem(4), nullptr);
}

namespace {

// The free-size rules record by record: a record's extent is its own or
// the item template's when 0; the index at pos is the first record
// whose far edge, counted from the top pad less the scroll value, reaches
// pos (the last record when none does, the first below it); record i
// starts after the gap and extent of every record before it.
int64_t WalkExtent(const NPGUIListBoxBase& list, uint32_t i)
{
    // Just 0 means the template's height; a negative extent is the record's own and is used as it
    // stands. The index must name a record and the list must have a resolved template, as both are
    // followed without a check.
    const int32_t pixel = list.GetItemInfo(i)->m_iPixel;
    const NPGUIControl& item = *list.GetItemTemplate();
    return pixel != 0 ? pixel : static_cast<int64_t>(item.m_RenderSZ.ToReal(item.m_bAcceptSZLS).y);
}

// The edge includes the gap after the record, so a position in a gap belongs to the record before
// it. With a top pad of 3, scroll 17, no gap and extents of 20, the edges are 6, 26, 46 and
// position 20 gives record 1. The walk goes in order because with negative steps a later edge can
// lie before an earlier one. The list must have at least one record.
uint32_t WalkIndex(const NPGUIListBoxCol& list, long pos)
{
    int64_t edge = static_cast<int64_t>(list.m_ClientPD.top) - list.GetVScrollValue();
    for (uint32_t i = 0; i < list.GetItemCount(); ++i) {
        edge += list.m_iVertGrap + WalkExtent(list, i);
        if (edge >= pos)
            return i;
    }
    return list.GetItemCount() - 1;
}

// The scroll value is left out, because the result is compared with an item's place in the content
// and not on the screen. With a pad of 3, a gap of 4 and extents of 20, record 2 starts at 3 + 2 *
// 24 = 51.
int64_t WalkStart(const NPGUIListBoxCol& list, uint32_t index)
{
    int64_t start = list.m_ClientPD.top;
    for (uint32_t i = 0; i < index; ++i)
        start += list.m_iVertGrap + WalkExtent(list, i);
    return start;
}

} // namespace

TEST_F(ListBox, FreeSizeGeometryFollowsEveryChangeOfTheRecords)
{
    // Each change is followed by the scroll values of the table; at each
    // the index of every position down the view, the whole extent and the
    // place of every live item must be the rules'. Negative extents and
    // gaps make edges that do not only grow.
    NPGUIListBoxCol* list = AddList(false, 40);
    list->m_bItemFreeSize = true;
    list->m_ClientPD = NPRect(0, 3, 0, 2);
    // The changes build on each other, so their order is part of the test: the insertion makes 47
    // records, and the next change hits record 12, one of the seven new ones at 10 to 16. The
    // first entry changes nothing and checks the starting state.
    const struct
    {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"template extents", [] {}},
        {"own extents",
         [&] {
             // Every third record gets its own extent, from 5 for record 0 to 44 for record 39,
             // while those between keep the template's 20.
             for (uint32_t i = 0; i < 40; i += 3)
                 list->SetItemPixel(i, static_cast<int32_t>(5 + i));
         }},
        {"records inserted in the middle", [&] { list->AddItem(10, 7); }},
        {"an extent changed", [&] { list->SetItemPixel(12, 90); }},
        {"a gap", [&] { list->m_iVertGrap = 4; }},
        {"a larger template", [&] { NPGUIListBoxAdvItem::sGetTemplate("Row")->SetRenderRealH(kItemH + 6); }},
        {"a negative extent", [&] { list->SetItemPixel(20, -30); }},
        {"a negative gap",
         [&] {
             // Extent 0 gives record 20 back to the template, now 26 high. With a gap of -25 such
             // a record steps forward by 1, while record 0 with its own 5 steps back by 20.
             list->SetItemPixel(20, 0);
             list->m_iVertGrap = -25;
         }},
        {"every record a step before the last",
         [&] {
             // Each step is 10 - 12 = -2, so the records run upwards and the total for 47 of them
             // is -94. The first record's edge is then the farthest one of all.
             for (uint32_t i = 0; i < list->GetItemCount(); ++i)
                 list->SetItemPixel(i, 10);
             list->m_iVertGrap = -12;
         }},
        {"all records anew",
         [&] {
             list->m_iVertGrap = 1;
             list->DelItemAll();
             list->AddItem(0, 25);
         }},
    };
    for (const auto& c : changes) {
        c.apply();
        for (long scroll : {0L, 17L, 150L, 400L}) {
            list->SetVScrollValue(scroll);
            list->Refresh(); // lays out what a change without an event of its own left
            // The trace reads the scroll value back from the list, as WalkIndex does, so the two
            // agree whatever the list made of the value asked for.
            SCOPED_TRACE(std::string(c.change) + ", scroll " + std::to_string(list->GetVScrollValue()));
            // The positions reach beyond the 100 pixel view on both sides, to cover the answers
            // before the first record and after the last.
            for (long pos = -40; pos <= 140; pos += 7)
                ASSERT_EQ(list->GetItemIndex(pos), WalkIndex(*list, pos)) << "at " << pos;
            int64_t total = 0;
            for (uint32_t i = 0; i < list->GetItemCount(); ++i)
                total += list->m_iVertGrap + WalkExtent(*list, i);
            EXPECT_EQ(list->GetItemPixel(), total);
            int live = 0;
            for (const NPGUIListBoxAdvItem* item : list->GetItemPool()) {
                if (!item->IsLive())
                    continue;
                ++live;
                EXPECT_EQ(item->m_RenderPT.ToReal(true).y, static_cast<float>(WalkStart(*list, item->m_uIndex)))
                    << "item of record " << item->m_uIndex;
            }
            // Without a live item the loop above would check nothing and still pass.
            EXPECT_GT(live, 0);
        }
    }
}

// No fixture is needed, because the template names travel as plain text and are not resolved here.
// A load is all or nothing: each shorter stream, the empty one included, must fail and leave the
// list with its starting values.
TEST(ListBoxFile, BinaryPropertiesRoundTripAndEveryTruncationFails)
{
    NPGUIListBoxCol source;
    source.m_iHorzGrap = -3;
    source.m_iVertGrap = 7;
    source.m_bLightFrameShow = false;
    source.m_bItemFreeSize = true;
    source.m_strItemTemplate = "Row";
    source.m_strHeadTemplate = "Head";
    source.m_strTailTemplate = "Tail";
    source.m_uColCount = 4;
    source.m_uItemCount = 9;
    StringStream out;
    source.SaveBinProperty(out);

    StringStream in(out.Bytes());
    NPGUIListBoxCol copy;
    ASSERT_TRUE(copy.LoadBinProperty(in));
    EXPECT_EQ(copy.m_iHorzGrap, -3);
    EXPECT_EQ(copy.m_iVertGrap, 7);
    EXPECT_FALSE(copy.m_bLightFrameShow);
    EXPECT_TRUE(copy.m_bItemFreeSize);
    EXPECT_EQ(copy.m_strItemTemplate, "Row");
    EXPECT_EQ(copy.m_strHeadTemplate, "Head");
    EXPECT_EQ(copy.m_strTailTemplate, "Tail");
    EXPECT_EQ(copy.m_uColCount, 4u);
    EXPECT_EQ(copy.m_uItemCount, 0u) << "DebugCount lives in XML only";

    for (size_t n = 0; n < out.Bytes().size(); ++n) {
        StringStream cut(out.Bytes().substr(0, n));
        // A new list for each length, so that values kept by one failed load cannot hide behind
        // those of another.
        NPGUIListBoxCol damaged;
        EXPECT_FALSE(damaged.LoadBinProperty(cut)) << n << " bytes";
        EXPECT_EQ(damaged.m_strItemTemplate, "") << n << " bytes";
        EXPECT_EQ(damaged.m_uColCount, 1u) << n << " bytes";
    }
}

TEST(ListBoxFile, XmlRoundTripAndCloneKeepEverythingButTheDebugCount)
{
    NPGUIListBoxRow source;
    source.m_iHorzGrap = 5;
    source.m_strItemTemplate = "Row";
    // Zero has to come back as zero. That it counts as one row is a matter for the layout, not for
    // loading or cloning.
    source.m_uRowCount = 0;
    source.m_uItemCount = 12;
    TiXmlElement node("NPGUIListBoxRow");
    source.SaveXmlProperty(&node);
    NPGUIListBoxRow loaded;
    loaded.LoadXmlProperty(&node);
    EXPECT_EQ(loaded.m_iHorzGrap, 5);
    EXPECT_EQ(loaded.m_strItemTemplate, "Row");
    EXPECT_EQ(loaded.m_uRowCount, 0u);
    EXPECT_EQ(loaded.m_uItemCount, 12u);
    EXPECT_FALSE(loaded.m_bVScroll) << "the row list scrolls horizontally only";

    NPGUIListBoxRow clone;
    clone.CloningProperty(&source);
    EXPECT_EQ(clone.m_iHorzGrap, 5);
    EXPECT_EQ(clone.m_uRowCount, 0u);
    // XML carries the count of 12 but a clone starts with none, so lists made from a template do
    // not inherit its trial records.
    EXPECT_EQ(clone.m_uItemCount, 0u);
}
} // namespace

namespace {
TEST(ListBoxBundle, BundleTemplatesGiveAWorkingListInEitherForm)
{
    for (bool binary : {false, true}) {
        NPConfig::Reset();
        // Set after Reset, which would undo it, and before Init, which loads the templates in the
        // form chosen here.
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        const char* form = binary ? "binary" : "XML";
        ASSERT_NE(NPGUIListBoxAdvItem::sGetTemplate("ListItem"), nullptr) << form;
        EXPECT_NE(NPGUIListBoxRow::sGetTemplate("ListBoxRow"), nullptr) << form;
        NPGUIControl* tmpl = NPGUIListBoxCol::sGetTemplate("ListBoxCol");
        ASSERT_NE(tmpl, nullptr) << form;
        // The clone must arrive with its head, tail and item template ready, as no loading step
        // follows before records are added.
        NPGUIControlOwned made = tmpl->Clone();
        auto* list = dynamic_cast<NPGUIListBoxCol*>(made.get());
        ASSERT_NE(list, nullptr) << form;
        EXPECT_NE(list->GetHeadItem(), nullptr) << form;
        EXPECT_NE(list->GetTailItem(), nullptr) << form;
        list->AddItem(0, 10);
        // 240 px of view over rows of 40 + 4.
        EXPECT_EQ(list->GetViewFinal(), 5u) << form;
        EXPECT_NE(list->GetItem(5), nullptr) << form;
        // The list has to go before the library that holds its templates shuts down. Clearing the
        // factories afterwards lets the second pass start Init from the same state as the first.
        made.reset();
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
    }
    NPConfig::Reset();
}
} // namespace
