/*
 * Checks the object basics that other engine classes build on: type records and casts, deletion
 * and ownership, id allocation, colours, palettes and rectangles. The type tests climb from an
 * object's own record through parent records until one matches or the root ends the chain.
 * Deletion is observed through a counter that the test hierarchy's leaf raises in its destructor.
 * The value types are checked with small tables whose rows are independent of one another.
 */
#include <gtest/gtest.h>

#include "NPColor.h"
#include "NPColorPalette.h"
#include "NPIDAllocator.h"
#include "NPObjectNEK.h"
#include "NPObjectRef.h"
#include "NPOwned.h"
#include "NPRect.h"

namespace {

// A small hierarchy beside the engine's own: Leaf -> Middle -> NPObjectNEK.
class Middle : public NPObjectNEK
{
    NP_DECLARE_RTTI
};
NP_IMPLEMENT_RTTI(Middle, NPObjectNEK)

class Leaf : public Middle
{
    NP_DECLARE_RTTI

public:
    explicit Leaf(int* deletions) : m_deletions(deletions) {}
    // Runs only if deletion reaches the most derived class, so the count tells a full destruction
    // from a partial one, and 2 would reveal a double delete.
    ~Leaf() override { ++*m_deletions; }

private:
    // Borrowed from the test, which must keep the int alive longer than the object.
    int* m_deletions;
};
NP_IMPLEMENT_RTTI(Leaf, Middle)

// A class that does not override GetRTTI answers with its parent's record.
class Silent : public Middle
{
};

} // namespace

TEST(NPRTTI, RecordsChainToTheirParents)
{
    EXPECT_STREQ(NPObjectRef::sRTTI.GetName(), "NPObjectRef");
    EXPECT_EQ(NPObjectRef::sRTTI.GetParent(), nullptr);
    struct
    {
        const NPRTTI* record;
        const char* name;
        // Compared by address, not by name: a record's identity is the static object itself.
        const NPRTTI* parent;
    } rows[] = {
        {&NPObjectNEK::sRTTI, "NPObjectNEK", &NPObjectRef::sRTTI},
        {&NPIDAllocator::sRTTI, "NPIDAllocator", &NPObjectRef::sRTTI},
        {&NPColorPalette::sRTTI, "NPColorPalette", &NPObjectRef::sRTTI},
        {&Leaf::sRTTI, "Leaf", &Middle::sRTTI},
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(row.record->GetName(), row.name);
        EXPECT_EQ(row.record->GetParent(), row.parent) << row.name;
    }
}

TEST(NPObjectRef, DynamicCastFollowsTheChainAndRefusesUnrelatedTypes)
{
    int deletions = 0;
    Leaf* leaf = new Leaf(&deletions);
    // The static type now says nothing about Leaf, so the casts below must find it through the
    // object's virtual GetRTTI.
    NPObjectRef* object = leaf;

    EXPECT_EQ(NPObjectRef::DynamicCast(&Leaf::sRTTI, object), object);
    EXPECT_EQ(NPObjectRef::DynamicCast(&Middle::sRTTI, object), object);
    EXPECT_EQ(NPObjectRef::DynamicCast(&NPObjectNEK::sRTTI, object), object);
    EXPECT_EQ(NPObjectRef::DynamicCast(&NPObjectRef::sRTTI, object), object);
    // NPIDAllocator also descends from NPObjectRef, but a shared root is not enough: its record is
    // not on the path from Leaf upward.
    EXPECT_EQ(NPObjectRef::DynamicCast(&NPIDAllocator::sRTTI, object), nullptr);
    EXPECT_EQ(NPObjectRef::DynamicCast<Leaf>(object), leaf);
    EXPECT_EQ(NPObjectRef::DynamicCast<NPIDAllocator>(object), nullptr);

    // A parent is not a kind of its child.
    NPObjectNEK plain;
    EXPECT_FALSE(NPObjectRef::IsSubKindOf(&Middle::sRTTI, &plain));

    // Without its own GetRTTI a class is seen as its nearest ancestor.
    Silent silent;
    // Consequently a cast to Middle would succeed for this object, while a cast to Silent could
    // not be told apart from one to Middle.
    EXPECT_EQ(silent.GetRTTI(), &Middle::sRTTI);
    EXPECT_EQ(NPObjectRef::DynamicCast<Leaf>(&silent), nullptr);

    // Deletes through the root pointer; the count of 1 proves that ~Leaf still ran.
    NPObjectRef::DeleteThis(object);
    EXPECT_EQ(deletions, 1);
}

TEST(NPObjectRef, NullObjectsAreNeitherKindsNorCastsNorDeleted)
{
    // Even the root kind, which matches any real object here, is refused for null, since there is
    // no object to ask for a record.
    EXPECT_FALSE(NPObjectRef::IsSubKindOf(&NPObjectRef::sRTTI, nullptr));
    EXPECT_EQ(NPObjectRef::DynamicCast(&NPObjectRef::sRTTI, static_cast<NPObjectRef*>(nullptr)), nullptr);
    EXPECT_EQ(NPObjectRef::DynamicCast<NPObjectNEK>(nullptr), nullptr);
    NPObjectRef::DeleteThis(nullptr); // must not crash
}

TEST(NPObjectRef, CountStartsAtOneAndDeleteThisDestroysThroughTheVirtualDestructor)
{
    int deletions = 0;
    Leaf* leaf = new Leaf(&deletions);
    // Creation itself counts as the first reference, so a single DeleteThis is enough to end the
    // object.
    EXPECT_EQ(leaf->GetRefCount(), 1);
    leaf->DeleteThis();
    EXPECT_EQ(deletions, 1);
}

TEST(NPOwned, EndsTheObjectThroughDeleteThisOnceAndNotAfterRelease)
{
    int deletions = 0;
    {
        NPOwned<Leaf> owned = NPMakeOwned<Leaf>(&deletions);
        // Ownership moves to an owner of the base type. Both owners die at the end of the block,
        // so a count of exactly 1 shows that the emptied one did nothing.
        NPOwned<NPObjectRef> moved = std::move(owned);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);

    NPOwned<Leaf> handed = NPMakeOwned<Leaf>(&deletions);
    // After release the raw pointer is the sole handle: reset() has nothing left to end, and the
    // object must be deleted by hand below.
    Leaf* raw = handed.release();
    handed.reset();
    EXPECT_EQ(deletions, 1);
    NPObjectRef::DeleteThis(raw);
    EXPECT_EQ(deletions, 2);
}

TEST(NPObjectNEK, FreshObjectHasNoIdAndAnEmptyName)
{
    NPObjectNEK fresh;
    // The same value that AllocID returns when it has no id to give, so a failed allocation reads
    // as "no id".
    EXPECT_EQ(fresh.GetID(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.GetName(), "");
    NPObjectNEK named(7, "button");
    EXPECT_EQ(named.GetID(), 7u);
    EXPECT_EQ(named.GetName(), "button");
}

TEST(NPIDAllocator, HandsOutLowestFreeIdAndRefusesWhenFull)
{
    NPIDAllocator ids(3);
    EXPECT_EQ(ids.AllocID(), 0u);
    EXPECT_EQ(ids.AllocID(), 1u);
    EXPECT_EQ(ids.AllocID(), 2u);
    EXPECT_EQ(ids.AllocID(), 0xFFFFFFFFu);
    // 0 and 2 stay taken, so the next id must come from the gap and not from a counter that has
    // passed it.
    ids.FreeID(1);
    EXPECT_EQ(ids.AllocID(), 1u);
    // Releasing "no id" or an id out of range changes nothing.
    ids.FreeID(0xFFFFFFFFu);
    ids.FreeID(3);
    // Still full: had either call freed something, an id would come back here.
    EXPECT_EQ(ids.AllocID(), 0xFFFFFFFFu);

    NPIDAllocator none(0);
    EXPECT_EQ(none.AllocID(), 0xFFFFFFFFu);
}

TEST(NPIDAllocator, MarkedIdsAreSkippedAndOutOfRangeMarksAreIgnored)
{
    NPIDAllocator ids(3);
    ids.MarkUsed(0);
    ids.MarkUsed(2);
    // Capacity 3 means ids 0 to 2, so 3 is the first value out of range; asking about it below
    // answers false and does not fail.
    ids.MarkUsed(3);
    ids.MarkUsed(0xFFFFFFFFu);
    EXPECT_TRUE(ids.IsUsed(2));
    EXPECT_FALSE(ids.IsUsed(3));
    EXPECT_EQ(ids.AllocID(), 1u);
    EXPECT_EQ(ids.AllocID(), 0xFFFFFFFFu);
    // An id taken by MarkUsed is freed and handed out again just like one from AllocID.
    ids.FreeID(2);
    EXPECT_EQ(ids.AllocID(), 2u);
}

TEST(NPColor, DefaultIsWhiteAndPurpleIsAGrey)
{
    EXPECT_EQ(NPColor(), NPColor::White);
    EXPECT_EQ(NPColor::Purple, NPColor(0.63f, 0.63f, 0.63f, 1.0f));
    EXPECT_EQ(NPColor::Black, NPColor(0, 0, 0, 1));
    EXPECT_EQ(NPColor::Transparent.a, 0.0f);
}

TEST(NPColorPalette, CopiesTheCallersEntries)
{
    NPColorPalette::Entry table[2] = {{{1, 2, 3, 4}}, {{5, 6, 7, 8}}};
    NPColorPalette palette(false, 2, table);
    // Changed after construction: a palette that kept the caller's pointer would now read 99 where
    // 1 is expected.
    table[0].c[0] = 99;
    ASSERT_EQ(palette.GetCount(), 2u);
    EXPECT_EQ(palette.GetEntries()[0].c[0], 1);
    EXPECT_EQ(palette.GetEntries()[1].c[3], 8);
}

// Two rectangles meet when they share a pixel; their union holds both, and
// an empty one adds nothing to it. One holds the other when every pixel of
// the other is its own.
TEST(NPRect, MeetAndUnion)
{
    struct
    {
        // Corners are left, top, right, bottom, with right and bottom exclusive: {0, 0, 10, 10}
        // covers pixels 0 to 9, so a neighbour starting at 10 shares none.
        NPRect a, b;
        bool meet;
        NPRect together;
        // An empty rectangle is held by where its edges lie, not merely for being empty: {3, 3, 3,
        // 8} is held by the box around it, but {0, 0, 0, 0} is not held by {4, 5, 6, 7}.
        bool aHoldsB, bHoldsA;
    } rows[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {0, 0, 20, 20}, false, false},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 20, 10}, false, false}, // edge only
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false, {0, 0, 10, 20}, false, false},
        {{0, 0, 10, 10}, {9, 9, 30, 12}, true, {0, 0, 30, 12}, false, false},
        {{0, 0, 10, 10}, {-5, 3, 1, 4}, true, {-5, 0, 10, 10}, false, false},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, false, {0, 0, 10, 10}, true, false}, // empty
        {{0, 0, 0, 0}, {4, 5, 6, 7}, false, {4, 5, 6, 7}, false, false},
        {{2, 2, 8, 8}, {0, 0, 10, 10}, true, {0, 0, 10, 10}, false, true},   // inside
        {{0, 0, 10, 10}, {0, 0, 10, 10}, true, {0, 0, 10, 10}, true, true},  // the same
        {{0, 0, 10, 10}, {0, 0, 10, 11}, true, {0, 0, 10, 11}, false, true}, // one row more
        {{0, 0, 10, 10}, {-1, 0, 10, 10}, true, {-1, 0, 10, 10}, false, true},
    };
    for (const auto& row : rows) {
        // Meets and Union must not depend on the order of the two; Holds does, hence its two
        // columns.
        EXPECT_EQ(row.a.Meets(row.b), row.meet);
        EXPECT_EQ(row.b.Meets(row.a), row.meet);
        EXPECT_EQ(row.a.Union(row.b), row.together);
        EXPECT_EQ(row.b.Union(row.a), row.together);
        EXPECT_EQ(row.a.Holds(row.b), row.aHoldsB);
        EXPECT_EQ(row.b.Holds(row.a), row.bHoldsA);
    }
    EXPECT_TRUE(NPRect(3, 3, 3, 8).IsEmpty());
    EXPECT_TRUE(NPRect(3, 8, 9, 8).IsEmpty());
    // One pixel, the smallest rectangle that is not empty.
    EXPECT_FALSE(NPRect(3, 7, 4, 8).IsEmpty());
    EXPECT_EQ(NPRect(3, 7, 10, 20).Width(), 7);
    EXPECT_EQ(NPRect(3, 7, 10, 20).Height(), 13);
}

TEST(NPRect, IntersectionOfTouchingRectanglesIsNotEmpty)
{
    struct
    {
        // The intersection takes the larger left and top and the smaller right and bottom. For the
        // edge-only pair that is left 10, right 10: no pixels, yet not equal to NPRect::Empty,
        // which appears once a gap makes left 11 exceed right 10. A caller that needs shared
        // pixels should use Meets, which is false for the same pair.
        NPRect a, b, expected;
    } rows[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}}, // edge only
        {{0, 0, 10, 10}, {11, 0, 20, 10}, NPRect::Empty},
        {{0, 0, 10, 10}, {0, 11, 10, 20}, NPRect::Empty},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.a.GetIntersection(row.b), row.expected);
        EXPECT_EQ(row.b.GetIntersection(row.a), row.expected);
    }
}
