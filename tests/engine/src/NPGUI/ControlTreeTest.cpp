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
    b.AddChild(x, true);
    EXPECT_EQ(a.GetChildCount(), 0u);
    EXPECT_EQ(x->GetParent(), &b);
    // Already a child: nothing.
    b.AddChild(x, true);
    EXPECT_EQ(b.GetChildCount(), 1u);
    NPGUIControlOwned kept = b.DelChild(x, false);
    EXPECT_EQ(kept.get(), x);
    EXPECT_EQ(x->GetParent(), nullptr);
    EXPECT_EQ(b.DelChild(x, false), nullptr) << "not a child any more";
    EXPECT_EQ(b.DelChild(nullptr, true), nullptr);
}

TEST(ControlTree, AControlCannotBecomeItsOwnDescendant)
{
    NPGUIPanel root;
    NPGUIControl* p = root.AddChild(Named("p"), true);
    NPGUIControl* q = p->AddChild(Named("q"), true);
    q->AddChild(p, true);
    EXPECT_EQ(p->GetParent(), &root);
    EXPECT_EQ(q->GetParent(), p);
}

TEST(ControlTree, NameSearchIsDepthFirstAndAncestryExcludesSelf)
{
    NPGUIPanel root;
    NPGUIControl* a = root.AddChild(Named("a"), true);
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
    NPGUIControl* s = p->AddChild(std::move(sub), true);
    EXPECT_EQ(p->GetID(), 0u);
    EXPECT_EQ(s->GetID(), 1u);
    EXPECT_EQ(s->GetChild(0)->GetID(), 2u);
    NPGUIControlOwned detached = p->DelChild(s, false);
    EXPECT_EQ(detached->GetID(), NPGUIControl::kNoID);
    EXPECT_EQ(detached->GetChild(0)->GetID(), NPGUIControl::kNoID);
    EXPECT_FALSE(w.GetIDAllocator().IsUsed(1));
    EXPECT_EQ(w.AddChild(Named("n"), true)->GetID(), 1u) << "lowest free id";
}

TEST(ControlTree, FullAllocatorLeavesTheIdUnset)
{
    NPGUIWindow w;
    for (unsigned i = 0; i < NPGUIControl::kWindowIDs; ++i)
        w.GetIDAllocator().MarkUsed(i);
    EXPECT_EQ(w.AddChild(Named("late"), true)->GetID(), NPGUIControl::kNoID);
}
} // namespace
