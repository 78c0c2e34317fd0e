/*
 * Exercises the combo box and its drop list from touch to result: opening, choosing, closing, lit
 * rows and the file forms. Items, lists and toggles are built from named templates held in static
 * lists, so the fixtures register templates before making controls and delete them after the
 * controls are gone. A choice runs from a touch on an item, through the list, to the combo box,
 * which copies the item's label text and closes. Some effects are checked after an Update, so the
 * tap helper of the combo box fixture ends with one. The list lighting is read from render pools
 * on headless GL.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "DesktopOnGL.h"
#include "GUITestSupport.h"
#include "NP2DSRenderStep.h"
#include "NPGUIButton.h"
#include "NPGUIClassTable.h"
#include "NPGUIComboBox.h"
#include "NPGUIComboBoxDropList.h"
#include "NPGUILabel.h"
#include "NPGUILib.h"
#include "NPGUITemplateList.h"
#include "NPGUIToggle.h"
#include "NPXmlHelper.h"
#include "SpriteFixture.h"

namespace {
// A drop list of 160 x 128 at (100, 100) with five items of 160 x 32.
class DropList : public GUITest
{
protected:
    // The order matters: the item template has to be registered and named before the items are
    // added, and the Update at the end lays them out. Five items of 32 need 160, so the list of
    // 128 shows four at a time.
    void SetUp() override
    {
        GUITest::SetUp();
        NPGUIControlOwned t(new NPGUIListBoxAdvItem());
        t->SetName("Choice");
        PlaceControl(*t, 0, 0, 160, 32);
        NPGUIListBoxAdvItem::sTemplates().Add(std::move(t));
        NPGUIWindow* window = AddWindow(NPMakeOwned<NPGUIWindow>(), 0, 0, 1136, 640);
        list =
            static_cast<NPGUIComboBoxDropList*>(window->AddChild(NPGUIControlOwned(new NPGUIComboBoxDropList()), true));
        Place(*list, 100, 100, 160, 128);
        list->m_strItemTemplate = "Choice";
        list->LoadXmlChildren(nullptr);
        list->AddItem(0, 5);
        Desktop().Update(0.0f);
    }
    void TearDown() override
    {
        // Controls go first with the base teardown, then the static template list, which would
        // otherwise keep "Choice" for the next test.
        GUITest::TearDown();
        NPGUIListBoxAdvItem::sDelTemplateList();
    }

    NPGUIComboBoxDropList* list = nullptr;
};

TEST_F(DropList, ClickSelectsTheItemAndTakesTheFocusAway)
{
    EXPECT_FALSE(list->m_bAcceptClip) << "drawn outside its combo box";
    // The list starts at 100, so a touch at 150 is 50 down, which falls into item 1 (32 to 64).
    NPGUITouchProc::sInstance->OnTouchDown(1, 150, 150, 0, 0);
    ASSERT_NE(Desktop().GetFocusCtrl(), nullptr);
    NPGUITouchProc::sInstance->OnTouchRise(1, 150, 150, 0, 0);
    EXPECT_TRUE(list->GetItemInfo(1)->m_bSelected);
    // The focus is looked at after an Update, in which the list can act on the click that has just
    // ended.
    Desktop().Update(0.0f);
    EXPECT_EQ(Desktop().GetFocusCtrl(), nullptr);
}

// Lit rows on headless GL: frame 0 of the frame file is a 30 x 20 box, the
// light frame of a list of 160 x 128 at (0, 0) with five rows of 160 x 32
// whose right half is a child panel.
class ListLight : public DesktopOnGL
{
protected:
    ListLight() : DesktopOnGL(256, 256) {}
    void SetUp() override
    {
        using namespace AssetTexts;
        // Goes straight to the sprite base's SetUp, since StartDesktop is called here with this
        // fixture's own image and frame files.
        SpriteFixture::SetUp();
        StartDesktop(Image(0, "box", 0, 0, 30, 20), Frame(0, "box", ImageRef(7, 0, 0, 0)));
        NPGUITouchProc::Init();
        // The rows are copies of the template, and their child panel is made through the
        // factories.
        NPGUIClassTable::RegisterFactories();
        NPGUIControlOwned row(new NPGUIListBoxAdvItem());
        row->SetName("Row");
        PlaceControl(*row, 0, 0, 160, 32);
        // The panel covers 80 to 160 across, so a finger at x = 40 lands on the row itself and one
        // at x = 120 on its child.
        PlaceControl(*row->AddChild(NPGUIPanel::NewControl(), true), 80, 0, 80, 32);
        NPGUIListBoxAdvItem::sTemplates().Add(std::move(row));
    }
    void TearDown() override
    {
        // Templates, factories and touch processor are taken down and the shared render step is
        // cleared while the desktop still stands; the desktop goes last.
        NPGUIListBoxAdvItem::sDelTemplateList();
        NPGUIControl::ClearControlFactories();
        NPGUITouchProc::ShutDown();
        NP2DSRenderStep::sInstance->Clear();
        DesktopOnGL::TearDown();
    }
    // The rows the list draws its light frame over, by the frames' tops.
    static std::vector<int> LitRows(NPGUIControl& list)
    {
        std::vector<int> rows;
        // The light frames are drawn into the tail pool, one element for each lit row. The result
        // is valid after a Render.
        for (const NP2DSRenderPool::RenderElem* e : list.GetTailPool().GetElements()) {
            float top = 1e9f;
            for (const NP2DSRenderPool::Vertex& v : e->vertices)
                top = std::min(top, v.y);
            // Holds for a list at y = 0, with rows 32 high and not scrolled: a frame with its top
            // at 96 belongs to row 3.
            rows.push_back(static_cast<int>(top) / 32);
        }
        // Sorted so that the comparison does not depend on the order in which the list draws its
        // lights.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

// A list lights its selected rows and the row under the finger; a drop list
// only the row under the finger, whether the row or a child of it holds it.
TEST_F(ListLight, DropListLightsOnlyTheTouchedRow)
{
    // The finger's y picks the row: 106 lies in 96 to 128, row 3, and 74 in 64 to 96, row 2. The
    // holder is checked first, so that the child case really tests a finger held by the panel and
    // not by the row.
    const struct
    {
        const char* name;
        bool drop;
        int x, y;           // the finger; x < 0: none
        const char* holder; // the class of the control that holds it
        std::vector<int> lit;
    } cases[] = {
        {"list: the selected row and the touched one", false, 40, 106, "NPGUIListBoxAdvItem", {1, 3}},
        {"drop list: the touched row", true, 40, 106, "NPGUIListBoxAdvItem", {3}},
        {"drop list: the row whose child holds the finger", true, 120, 74, "NPGUIPanel", {2}},
        {"drop list: no finger", true, -1, -1, nullptr, {}},
    };
    for (const auto& c : cases) {
        NPGUIControlOwned made(c.drop ? new NPGUIComboBoxDropList() : new NPGUIListBoxCol());
        auto* list = static_cast<NPGUIListBoxBase*>(NPGUIDesktop::sInstance->AddChild(std::move(made), true));
        PlaceControl(*list, 0, 0, 160, 128);
        list->m_strItemTemplate = "Row";
        list->m_LightFrame = NPGUIFrameRef(0, 0);
        list->LoadXmlChildren(nullptr);
        list->AddItem(0, 5);
        // Row 1 is selected in each case, drop lists included. There it must stay dark, which is
        // what separates the two kinds of list.
        list->SetSelectedItem(1, true);
        NPGUIDesktop::sInstance->Update(0.0f);
        if (c.x >= 0) {
            NPGUITouchProc::sInstance->OnTouchDown(1, c.x, c.y, 0, 0);
            const NPGUIControl* holder = NPGUIDesktop::sInstance->GetCatchCtrl();
            ASSERT_NE(holder, nullptr) << c.name;
            EXPECT_STREQ(holder->GetClassName(), c.holder) << c.name;
        }
        NPGUIDesktop::sInstance->Render();
        EXPECT_EQ(LitRows(*list), c.lit) << c.name;
        if (c.x >= 0) {
            // The finger leaves the list before it is lifted, so the release is not a click on a
            // row, and no finger is held when the list is deleted.
            NPGUITouchProc::sInstance->OnTouchMove(1, 250, 250, 0, 0);
            NPGUITouchProc::sInstance->OnTouchRise(1, 250, 250, 0, 0);
        }
        NPGUIDesktop::sInstance->DelChild(list, true);
    }
}

// Covers the three ways a value travels: written and read, cut short, and cloned. The column count
// goes along to show that the base list's values and the drop list's own one do not displace each
// other.
TEST(DropListFile, MaxDropItemRoundTripsAfterTheColumnListsValues)
{
    NPGUIComboBoxDropList source;
    source.m_uMaxDropItem = 3;
    source.m_uColCount = 2;
    StringStream out;
    source.SaveBinProperty(out);
    StringStream in(out.Bytes());
    NPGUIComboBoxDropList copy;
    ASSERT_TRUE(copy.LoadBinProperty(in));
    EXPECT_EQ(copy.m_uMaxDropItem, 3u);
    EXPECT_EQ(copy.m_uColCount, 2u);
    // One byte short is the smallest possible damage. The load has to fail even though nearly all
    // values could still be read.
    StringStream cut(out.Bytes().substr(0, out.Bytes().size() - 1));
    NPGUIComboBoxDropList damaged;
    EXPECT_FALSE(damaged.LoadBinProperty(cut));

    NPGUIComboBoxDropList clone;
    clone.CloningProperty(&source);
    EXPECT_EQ(clone.m_uMaxDropItem, 3u);
}

// A list read from a file that leaves the key out holds 8, and writes 8 in
// its binary form.
TEST(DropListFile, OmittedMaxDropItemReadsAsEight)
{
    TiXmlDocument doc;
    ASSERT_TRUE(NPXmlHelper::ParseText(doc, R"(<NPGUIComboBoxDropList Name="d"/>)"));
    NPGUIComboBoxDropList list;
    list.LoadXmlProperty(doc.FirstChildElement());
    EXPECT_EQ(list.m_uMaxDropItem, 8u);
    StringStream out;
    list.SaveBinProperty(out);
    StringStream in(out.Bytes());
    NPGUIComboBoxDropList read;
    // Starts from a value other than 8, so the 8 found after loading must have come from the
    // stream and not from the default.
    read.m_uMaxDropItem = 3;
    ASSERT_TRUE(read.LoadBinProperty(in));
    EXPECT_EQ(read.m_uMaxDropItem, 8u);
}
} // namespace

namespace {
// Collects the text-control events that reach the window and fills every
// drop-list item shown with "Item <index>".
class ChoiceWindow : public NPGUIWindow
{
public:
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override
    {
        // The event's other control is the item and param1 its index. The loop does not stop at
        // the first match: each direct child that is a label, or of a class derived from it, gets
        // the text. The combo box later copies its choice from there.
        for (size_t i = 0; i < args.other->GetChildCount(); ++i)
            if (auto* label = dynamic_cast<NPGUILabel*>(args.other->GetChild(i)))
                label->SetTextA("Item " + std::to_string(args.param1));
    }
};

// Templates: the push toggle "Push" (32 x 32), the item "Choice" (160 x 32
// holding a plain label) and the hidden drop list "Drop" (160 x 128).
class ComboBox : public GUITest
{
protected:
    // Registers the templates first and the window after them; the combo boxes are added by the
    // tests through AddCombo. The extra panel at (800, 10) lies far from them and gives a touch
    // somewhere else to land.
    void SetUp() override
    {
        GUITest::SetUp();
        // Item clones make their children through the factories.
        NPGUIClassTable::RegisterFactories();
        NPGUIControlOwned push(new NPGUIToggle());
        push->SetName("Push");
        PlaceControl(*push, 0, 0, 32, 32);
        NPGUIToggle::sTemplates().Add(std::move(push));
        NPGUIControlOwned choice(new NPGUIListBoxAdvItem());
        choice->SetName("Choice");
        PlaceControl(*choice, 0, 0, 160, 32);
        NPGUIControl* text = choice->AddChild(NPGUILabel::NewControl(), true);
        PlaceControl(*text, 0, 0, 160, 32);
        NPGUIListBoxAdvItem::sTemplates().Add(std::move(choice));
        auto* drop = new NPGUIComboBoxDropList();
        drop->SetName("Drop");
        // Belongs to the template, so a combo box starts with its list closed.
        drop->m_bVisible = false;
        drop->m_strItemTemplate = "Choice";
        PlaceControl(*drop, 0, 0, 160, 128);
        // Ownership passes to the template list here; until then the plain pointer is kept because
        // the drop list's own members are set through it.
        NPGUIComboBoxDropList::sTemplates().Add(NPGUIControlOwned(drop));
        window = AddWindow(NPMakeOwned<ChoiceWindow>(), 0, 0, 1136, 640);
        other = window->AddChild(NPGUIPanel::NewControl(), true);
        Place(*other, 800, 10, 100, 100);
    }
    void TearDown() override
    {
        // The controls are destroyed before the factories and the three static template lists that
        // they were made from.
        GUITest::TearDown();
        NPGUIControl::ClearControlFactories();
        NPGUIComboBoxDropList::sDelTemplateList();
        NPGUIListBoxAdvItem::sDelTemplateList();
        NPGUIToggle::sDelTemplateList();
    }
    NPGUIComboBox* AddCombo(float y)
    {
        auto* combo = static_cast<NPGUIComboBox*>(window->AddChild(NPGUIComboBox::NewControl(), true));
        Place(*combo, 100, y, 160, 32);
        // Both names have to be set before LoadXmlChildren, where the list and the toggle are set
        // up from their templates. The items can be added after that, and the Update lays
        // everything out before a test touches it.
        combo->m_strDropListBoxTemplate = "Drop";
        combo->m_strDropPushBtnTemplate = "Push";
        combo->SetTextA("Pick");
        combo->LoadXmlChildren(nullptr);
        combo->GetDropList()->AddItem(0, 5);
        Desktop().Update(0.0f);
        return combo;
    }
    // Presses and lifts one finger at one point, then runs an Update, so that what the controls
    // put off until then has happened when the test looks.
    void Tap(int id, float x, float y)
    {
        NPGUITouchProc::sInstance->OnTouchDown(id, static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0);
        NPGUITouchProc::sInstance->OnTouchRise(id, static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0);
        Desktop().Update(0.0f);
    }
    // Taps the toggle at the combo box's right edge.
    void Open(NPGUIComboBox& combo) { Tap(7, 250, combo.GetRenderRealPTAbs().y + 16); }

    ChoiceWindow* window = nullptr;
    NPGUIControl* other = nullptr;
};

// The desktop is 640 high and the list 128. At 100 the list would end at 260 and opens below. At
// 560 it would end at 720, so it opens above at -128. At 480 it ends at exactly 640, which still
// counts as room.
TEST_F(ComboBox, OpensBelowWhenThereIsRoomAndAboveNearTheDesktopsBottom)
{
    const struct
    {
        const char* name;
        float y;
        float listY; // relative to the combo box
    } cases[] = {{"room below", 100, 32}, {"near the bottom", 560, -128}, {"exactly fits", 480, 32}};
    for (const auto& c : cases) {
        NPGUIComboBox* combo = AddCombo(c.y);
        NPGUIComboBoxDropList* list = combo->GetDropList();
        ASSERT_FALSE(list->m_bVisible) << c.name << ": hidden as its template";
        // The box covers 100 to 260 across and its 32 wide toggle starts at 228, so the tap at x =
        // 250 hits the toggle.
        Open(*combo);
        EXPECT_TRUE(combo->GetPushBtn()->WasPushed()) << c.name;
        EXPECT_TRUE(list->m_bVisible) << c.name;
        EXPECT_EQ(list->m_RenderPT.ToReal(list->m_bAcceptPTLS), NPVector2(0, c.listY)) << c.name;
        EXPECT_EQ(Desktop().GetFocusCtrl(), list) << c.name;
        Open(*combo);
        EXPECT_FALSE(list->m_bVisible) << c.name << ": a second push closes it";
        EXPECT_FALSE(combo->GetPushBtn()->WasPushed()) << c.name;
        // Removed so that the box of the next case is the only one in the window.
        window->DelChild(combo, true);
    }
}

// Follows one choice through all its effects: the text is copied, the text key is dropped, the
// list hides and the toggle is released. Repeating the same choice then shows that closing does
// not depend on a changed selection.
TEST_F(ComboBox, ChoosingAnItemCopiesItsTextAndCloses)
{
    NPGUIComboBox* combo = AddCombo(100);
    // With a key left in place, the text would be looked up again when the language changes and
    // the choice would be lost.
    combo->m_strTextKey = "pick";
    Open(*combo);
    NPGUIComboBoxDropList* list = combo->GetDropList();
    // Adds up the box's top at 100, its height of 32, two rows of 32 and 10 more: y = 206, inside
    // item 2.
    Tap(8, 150, 100 + 32 + 2 * 32 + 10);
    EXPECT_EQ(combo->GetTextA(), "Item 2");
    EXPECT_TRUE(combo->m_strTextKey.empty()) << "a chosen text outlives a language change";
    EXPECT_FALSE(list->m_bVisible);
    EXPECT_FALSE(combo->GetPushBtn()->WasPushed()) << "released with the list";

    Open(*combo);
    Tap(9, 150, 100 + 32 + 2 * 32 + 10);
    EXPECT_EQ(combo->GetTextA(), "Item 2") << "the same choice changes nothing";
    EXPECT_FALSE(list->m_bVisible) << "but still closes";
}

// The chosen text is the item's first child of exactly the label class: a
// button before it is decoration, and an item without one changes nothing.
TEST_F(ComboBox, ChosenTextComesFromTheItemsPlainLabelOnly)
{
    // The template itself is changed, not a finished list, so each combo box added afterwards gets
    // items of the new shape.
    NPGUIControl* choice = NPGUIListBoxAdvItem::sGetTemplate("Choice");
    ASSERT_NE(choice, nullptr);
    NPGUIControl* text = choice->GetChild(0);
    // Added with false, unlike the other children, to put the button ahead of the label. It is 32
    // wide, so the tap at x = 150, which is 50 into the row, misses it.
    PlaceControl(*choice->AddChild(NPGUIButton::NewControl(), false), 0, 0, 32, 32);
    const struct
    {
        const char* name;
        bool withLabel;
        const char* chosen;
    } cases[] = {{"a button, then the label", true, "Item 2"}, {"only a button", false, "Pick"}};
    for (const auto& c : cases) {
        // Permanent for the template, so the case without a label has to come last, and the text
        // pointer must not be used after this.
        if (!c.withLabel)
            choice->DelChild(text, true);
        ASSERT_EQ(choice->GetChildCount(), c.withLabel ? 2u : 1u) << c.name;
        NPGUIComboBox* combo = AddCombo(100);
        Open(*combo);
        Tap(8, 150, 100 + 32 + 2 * 32 + 10);
        // Without a plain label there is nothing to copy, so the "Pick" set by AddCombo remains.
        // The list closes in both cases.
        EXPECT_EQ(combo->GetTextA(), c.chosen) << c.name;
        EXPECT_FALSE(combo->GetDropList()->m_bVisible) << c.name;
        window->DelChild(combo, true);
    }
}

// The toggle is laid out again when the box changes size, before any frame.
TEST_F(ComboBox, ResizedBoxKeepsItsToggleAtTheRightEdgeCentred)
{
    NPGUIComboBox* combo = AddCombo(100);
    NPGUIToggle* push = combo->GetPushBtn();
    // The toggle is 32 x 32. In a box of 160 x 32 it sits at 160 - 32 = 128 and (32 - 32) / 2 = 0;
    // in one of 240 x 48 at 240 - 32 = 208 and (48 - 32) / 2 = 8.
    ASSERT_EQ(push->m_RenderPT.ToReal(push->m_bAcceptPTLS), NPVector2(128, 0));
    combo->SetRenderRealW(240);
    combo->SetRenderRealH(48);
    EXPECT_EQ(push->m_RenderPT.ToReal(push->m_bAcceptPTLS), NPVector2(208, 8));
    // The Update must not move the toggle again: the layout done on resizing and the one done per
    // frame have to agree.
    Desktop().Update(0.0f);
    EXPECT_EQ(push->m_RenderPT.ToReal(push->m_bAcceptPTLS), NPVector2(208, 8));
}

TEST_F(ComboBox, FocusMovingOutsideClosesTheList)
{
    NPGUIComboBox* combo = AddCombo(100);
    Open(*combo);
    // A finger on an item keeps the focus inside the combo box.
    NPGUITouchProc::sInstance->OnTouchDown(10, 150, 150, 0, 0);
    ASSERT_TRUE(combo->GetDropList()->m_bVisible);
    // The list spans 132 to 260, so 300 is below it. Lifting the finger there is not a click on an
    // item, and the list stays open.
    NPGUITouchProc::sInstance->OnTouchMove(10, 150, 300, 0, 0); // slides off: no choice
    NPGUITouchProc::sInstance->OnTouchRise(10, 150, 300, 0, 0);
    ASSERT_TRUE(combo->GetDropList()->m_bVisible);
    // Lands on the panel at (800, 10), outside the combo box. The list is expected to close on the
    // touch itself, so no Update comes before the checks.
    NPGUITouchProc::sInstance->OnTouchDown(11, 850, 50, 0, 0);
    EXPECT_FALSE(combo->GetDropList()->m_bVisible);
    EXPECT_FALSE(combo->GetPushBtn()->WasPushed());
    NPGUITouchProc::sInstance->OnTouchRise(11, 850, 50, 0, 0);
}

TEST(ComboBoxFile, TemplateNamesRoundTripAndATruncationFails)
{
    NPGUIComboBox source;
    source.m_strDropListBoxTemplate = "Drop";
    source.m_strDropPushBtnTemplate = "Push";
    StringStream out;
    source.SaveBinProperty(out);
    StringStream in(out.Bytes());
    NPGUIComboBox copy;
    ASSERT_TRUE(copy.LoadBinProperty(in));
    EXPECT_EQ(copy.m_strDropListBoxTemplate, "Drop");
    EXPECT_EQ(copy.m_strDropPushBtnTemplate, "Push");
    // Drops the last byte, so the value written last cannot be read in full and the load has to
    // report it.
    StringStream cut(out.Bytes().substr(0, out.Bytes().size() - 1));
    NPGUIComboBox damaged;
    EXPECT_FALSE(damaged.LoadBinProperty(cut));
    // A failed load must not leave the drop list's template name behind in the control.
    EXPECT_EQ(damaged.m_strDropListBoxTemplate, "");
    EXPECT_EQ(copy.GetChildCount(), 2u) << "the list and the toggle, never from files";
}

TEST(ComboBoxBundle, TemplatesOfTheBundleMakeAComboBoxInEitherForm)
{
    for (bool binary : {false, true}) {
        NPConfig::Reset();
        // Has to follow Reset and come before Init, which loads the bundle's templates in this
        // form.
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        const char* form = binary ? "binary" : "XML";
        NPGUIControl* tmpl = NPGUIComboBox::sGetTemplate("ComboBox");
        ASSERT_NE(tmpl, nullptr) << form;
        // Works on a copy, as a layout would, so the template in the shared list stays as it was
        // loaded.
        NPGUIControlOwned made = tmpl->Clone();
        auto* combo = dynamic_cast<NPGUIComboBox*>(made.get());
        ASSERT_NE(combo, nullptr) << form;
        // Differs from the 8 that a file without the key gives, so the 4 shows that the drop
        // list's template was really applied.
        EXPECT_EQ(combo->GetDropList()->m_uMaxDropItem, 4u) << form << ": from DropListBoxTemplate";
        EXPECT_NE(combo->GetDropList()->GetItemTemplate(), nullptr) << form;
        EXPECT_EQ(combo->GetPushBtn()->GetName(), "DropPushBtnTemplate") << form;
        // The copy is destroyed while the library that supplied its templates is still up; combo
        // points into it and is dead from here on.
        made.reset();
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
    }
    // Puts the static configuration back, so the binary setting does not reach later tests.
    NPConfig::Reset();
}
} // namespace
