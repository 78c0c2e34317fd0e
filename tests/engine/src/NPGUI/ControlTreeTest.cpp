/*
 * Builds small trees of panels and windows and checks z-order, moves between parents, name search,
 * window ids, and walks during which the tree changes. Index 0 is the front child, and a true
 * second argument of AddChild asks for the back. Parents own their children; DelChild destroys the
 * child or hands it back. The walk tests use Walked panels, which append their name to one shared
 * vector and then run a one-time action that changes the tree, so the vector shows what the walk
 * visited.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "NPGUIPanel.h"
#include "NPGUIWindow.h"

namespace {
NPGUIControlOwned Named(const std::string& name, bool alwaysTop = false)
{
    NPGUIControlOwned c = NPGUIPanel::NewControl();
    c->SetName(name);
    c->m_bAlwaysTop = alwaysTop;
    return c;
}

std::string Order(const NPGUIControl& parent)
{
    std::string s;
    for (size_t i = 0; i < parent.GetChildCount(); ++i)
        s += (i ? "," : "") + parent.GetChild(i)->GetName();
    return s;
}

TEST(ControlTree, ZOrderKeepsAlwaysTopGroupInFront)
{
    const struct
    {
        const char* name;
        bool alwaysTop;
        bool back;
        // Back and front count within a group: T2 goes to the back of the always-top ones, behind
        // T1 but still before c, and d goes to the front of the plain ones, right after T2.
        const char* order;
    } steps[] = {
        {"a", false, true, "a"},
        {"b", false, true, "a,b"},
        {"c", false, false, "c,a,b"},
        {"T1", true, true, "T1,c,a,b"},
        {"T2", true, true, "T1,T2,c,a,b"},
        {"T3", true, false, "T3,T1,T2,c,a,b"},
        {"d", false, false, "T3,T1,T2,d,c,a,b"},
    };
    NPGUIPanel root;
    for (const auto& s : steps) {
        root.AddChild(Named(s.name, s.alwaysTop), s.back);
        EXPECT_EQ(Order(root), s.order) << "after adding " << s.name;
    }
    root.RecChildByName("b")->BringToFront();
    EXPECT_EQ(Order(root), "T3,T1,T2,b,d,c,a");
    root.RecChildByName("T3")->BringToBack();
    EXPECT_EQ(Order(root), "T1,T2,T3,b,d,c,a");
    root.RecChildByName("T1")->BringToFront();
    EXPECT_EQ(Order(root), "T1,T2,T3,b,d,c,a");
}

TEST(ControlTree, AddingElsewhereMovesTheControlAndDelChildHandsItBack)
{
    NPGUIPanel a;
    NPGUIPanel b;
    NPGUIControl* x = a.AddChild(Named("x"), true);
    // Adding by plain pointer moves the control: it leaves a, and b becomes its owner.
    b.AddChild(x, true);
    EXPECT_EQ(a.GetChildCount(), 0u);
    EXPECT_EQ(x->GetParent(), &b);
    // Already a child: nothing.
    b.AddChild(x, true);
    EXPECT_EQ(b.GetChildCount(), 1u);
    // With false the control is not destroyed but passed to the caller; kept now owns it, so x
    // stays usable for the checks that follow.
    NPGUIControlOwned kept = b.DelChild(x, false);
    EXPECT_EQ(kept.get(), x);
    EXPECT_EQ(x->GetParent(), nullptr);
    EXPECT_EQ(b.DelChild(x, false), nullptr) << "not a child any more";
    EXPECT_EQ(b.DelChild(nullptr, true), nullptr);
}

TEST(ControlTree, ChildIndexPastTheLastIsNull)
{
    NPGUIPanel lone;
    EXPECT_EQ(lone.GetChild(0), nullptr) << "no children";
    NPGUIPanel root;
    root.AddChild(Named("a"), true);
    NPGUIControl* b = root.AddChild(Named("b"), true);
    EXPECT_EQ(root.GetChild(1), b);
    EXPECT_EQ(root.GetChild(2), nullptr);
}

TEST(ControlTree, AControlCannotBecomeItsOwnDescendant)
{
    NPGUIPanel root;
    NPGUIControl* p = root.AddChild(Named("p"), true);
    NPGUIControl* q = p->AddChild(Named("q"), true);
    // This would close a ring, p under q under p, so the call is refused and both keep their
    // parents.
    q->AddChild(p, true);
    EXPECT_EQ(p->GetParent(), &root);
    EXPECT_EQ(q->GetParent(), p);
}

TEST(ControlTree, NameSearchIsDepthFirstAndAncestryExcludesSelf)
{
    NPGUIPanel root;
    NPGUIControl* a = root.AddChild(Named("a"), true);
    // Two controls share the name x. Depth-first search goes down into a before it looks at b, so
    // it finds this one; a search level by level would return the other.
    NPGUIControl* deep = a->AddChild(Named("x"), true);
    NPGUIControl* b = root.AddChild(Named("x"), true);
    EXPECT_EQ(root.RecChildByName("x"), deep);
    EXPECT_EQ(root.RecChildByName("missing"), nullptr);
    EXPECT_TRUE(deep->WasAncestor(&root));
    EXPECT_TRUE(root.WasDescendant(deep));
    EXPECT_FALSE(root.WasDescendant(&root));
    EXPECT_FALSE(root.WasAncestor(&root));
    EXPECT_FALSE(a->WasDescendant(b));
    EXPECT_FALSE(a->WasAncestor(nullptr));
}

TEST(ControlTree, WindowHandsOutIdsAndTakesThemBack)
{
    NPGUIWindow w;
    NPGUIControl* p = w.AddChild(Named("p"), true);
    NPGUIControlOwned sub = Named("s");
    sub->AddChild(Named("s1"), true);
    // The whole subtree is numbered as it joins the window, parent before child: s gets 1 and s1
    // gets 2, after p's 0.
    NPGUIControl* s = p->AddChild(std::move(sub), true);
    EXPECT_EQ(p->GetID(), 0u);
    EXPECT_EQ(s->GetID(), 1u);
    EXPECT_EQ(s->GetChild(0)->GetID(), 2u);
    NPGUIControlOwned detached = p->DelChild(s, false);
    EXPECT_EQ(detached->GetID(), NPGUIControl::kNoID);
    EXPECT_EQ(detached->GetChild(0)->GetID(), NPGUIControl::kNoID);
    EXPECT_FALSE(w.GetIDAllocator().IsUsed(1));
    // Detaching s freed 1 and 2 while p keeps 0, so 1 is next.
    EXPECT_EQ(w.AddChild(Named("n"), true)->GetID(), 1u) << "lowest free id";
}

TEST(ControlTree, FullAllocatorLeavesTheIdUnset)
{
    NPGUIWindow w;
    // Takes every id; the control added after that still joins the window, but without one.
    for (unsigned i = 0; i < NPGUIControl::kWindowIDs; ++i)
        w.GetIDAllocator().MarkUsed(i);
    EXPECT_EQ(w.AddChild(Named("late"), true)->GetID(), NPGUIControl::kNoID);
}
} // namespace

namespace {
// A panel that notes its name when updated or rendered, then runs its
// action (once) and walks its own children.
class Walked : public NPGUIPanel
{
public:
    // The vector is borrowed and must outlive the panel, so the tests declare it before the root.
    Walked(std::vector<std::string>* seen, const std::string& name) : m_seen(seen) { SetName(name); }
    void Update(float dt) override
    {
        Note();
        NPGUIPanel::Update(dt);
    }
    // Draws nothing itself: it notes the visit and goes straight on to the children.
    void Render() override
    {
        Note();
        RenderList();
    }
    std::function<void()> action;

private:
    void Note()
    {
        m_seen->push_back(GetName());
        if (action) {
            // The action is moved out and cleared before it runs, so a visit it causes cannot
            // start it again, and the local copy stays alive even if the call destroys this panel.
            const std::function<void()> run = std::move(action);
            action = nullptr;
            run();
        }
    }
    std::vector<std::string>* m_seen;
};

std::string Joined(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : ",") + n;
    return s;
}
} // namespace

TEST(ControlTree, UpdateAndRenderVisitTheChildrenTheWalkBeganWith)
{
    // Children a, b, c of the root, 8 x 8 pixels each so that they render;
    // one child's visit changes the list. Updates go front to back, renders
    // back to front; a removed child is skipped, an added one waits for the
    // next walk, a moved one is visited once.
    enum Change
    {
        kNone,
        kRemove,     // destroys `other`
        kAddBack,    // adds a new child "n" at the back
        kAddFront,   // adds a new child "n" at the front
        kToFront,    // brings `other` to the front
        kRemoveSelf, // hands `other` (itself) to another parent
    };
    const struct
    {
        const char* name;
        bool render;
        const char* actor;
        Change change;
        const char* other;
        // `walk` is the walk in which the change happens, `next` the one after. Where b,
        // rendering, brings c to the front, the list becomes c,a,b; the running walk still gives
        // c,b,a, as c was already visited, and the next one reads the new list from the back,
        // b,a,c.
        const char* walk;
        const char* next;
    } cases[] = {
        {"update, unchanged", false, "a", kNone, "", "a,b,c", "a,b,c"},
        {"update, a removes c", false, "a", kRemove, "c", "a,b", "a,b"},
        {"update, b removes a", false, "b", kRemove, "a", "a,b,c", "b,c"},
        {"update, a adds at the back", false, "a", kAddBack, "", "a,b,c", "a,b,c,n"},
        {"update, a adds at the front", false, "a", kAddFront, "", "a,b,c", "n,a,b,c"},
        {"update, a brings c to the front", false, "a", kToFront, "c", "a,b,c", "c,a,b"},
        {"update, b moves itself away", false, "b", kRemoveSelf, "b", "a,b,c", "a,c"},
        {"render, unchanged", true, "c", kNone, "", "c,b,a", "c,b,a"},
        {"render, c removes a", true, "c", kRemove, "a", "c,b", "c,b"},
        {"render, c adds at the back", true, "c", kAddBack, "", "c,b,a", "n,c,b,a"},
        {"render, b brings c to the front", true, "b", kToFront, "c", "c,b,a", "b,a,c"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> seen;
        NPGUIPanel root;
        NPGUIPanel elsewhere;
        PlaceControl(root, 0, 0, 100, 100);
        for (const char* name : {"a", "b", "c"})
            PlaceControl(*root.AddChild(NPMakeOwned<Walked>(&seen, name), true), 0, 0, 8, 8);
        auto* actor = static_cast<Walked*>(root.RecChildByName(c.actor));
        NPGUIControl* other = root.RecChildByName(c.other);
        actor->action = [&, other] {
            switch (c.change) {
            case kNone: break;
            case kRemove: root.DelChild(other, true); break;
            case kAddBack:
            case kAddFront:
                PlaceControl(*root.AddChild(NPMakeOwned<Walked>(&seen, "n"), c.change == kAddBack), 0, 0, 8, 8);
                break;
            case kToFront: other->BringToFront(); break;
            // Moving itself away does not destroy the control, so its own update can finish.
            case kRemoveSelf: elsewhere.AddChild(other, true); break;
            }
        };
        auto walk = [&] {
            seen.clear();
            if (c.render)
                root.RenderList();
            else
                root.Update(0.0f);
            return Joined(seen);
        };
        EXPECT_EQ(walk(), c.walk) << c.name;
        EXPECT_EQ(walk(), c.next) << c.name << ", next walk";
    }
}

TEST(ControlTree, NestedWalksKeepEveryLevelsChildren)
{
    // Each child walks 40 children of its own in its turn, so the walks in
    // progress need more room than the first one took. A grandchild's visit
    // removes one of its own siblings (b5 removes b6), another a later
    // sibling of its parent (a3 removes c).
    std::vector<std::string> seen;
    NPGUIPanel root;
    PlaceControl(root, 0, 0, 100, 100);
    for (const char* name : {"a", "b", "c"}) {
        NPGUIControl* child = root.AddChild(NPMakeOwned<Walked>(&seen, name), true);
        PlaceControl(*child, 0, 0, 50, 50);
        for (int k = 0; k < 40; ++k)
            PlaceControl(*child->AddChild(NPMakeOwned<Walked>(&seen, name + std::to_string(k)), true), 0, 0, 8, 8);
    }
    // Expected are a with its 40 children and b with 39, 81 names in all; c is gone before its
    // turn, so neither it nor its children appear.
    std::string expected;
    for (const std::string name : {"a", "b"}) {
        expected += (expected.empty() ? "" : ",") + name;
        for (int k = 0; k < 40; ++k)
            if (name + std::to_string(k) != "b6")
                expected += "," + name + std::to_string(k);
    }
    NPGUIControl* b = root.RecChildByName("b");
    // b6 is the very next child in the walk under way, so a walk that held on to it would touch a
    // destroyed control.
    static_cast<Walked*>(b->RecChildByName("b5"))->action = [b] { b->DelChild(b->RecChildByName("b6"), true); };
    // Removes a child of the root from two levels down, while the root's own walk is still waiting
    // for a to finish.
    static_cast<Walked*>(root.RecChildByName("a")->RecChildByName("a3"))->action = [&root] {
        root.DelChild(root.RecChildByName("c"), true);
    };
    root.Update(0.0f);
    EXPECT_EQ(Joined(seen), expected);
}
