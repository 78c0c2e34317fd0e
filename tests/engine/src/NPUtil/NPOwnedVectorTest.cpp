/*
 * Checks that NPOwnedVector owns its objects while handing out plain pointers to them. Tracked
 * objects report their id to a list when they are destroyed, which shows what was deleted and
 * when.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "NPObjectRef.h"
#include "NPOwnedVector.h"

namespace {
// Records the order in which objects go away.
struct Tracked : public NPObjectRef
{
    // Keeps a reference to the caller's vector, which therefore has to be declared before the
    // container and outlive it.
    Tracked(int id, std::vector<int>& gone) : id(id), gone(gone) {}
    ~Tracked() override { gone.push_back(id); }
    int id;
    std::vector<int>& gone;
};
} // namespace

TEST(NPOwnedVector, HandsOutPlainPointersInOrder)
{
    std::vector<int> gone;
    NPOwnedVector<Tracked> list;
    // Ownership moves into the list, and the returned pointer is the only handle the caller keeps.
    Tracked* first = list.push_back(NPMakeOwned<Tracked>(1, gone));
    list.push_back(NPMakeOwned<Tracked>(2, gone));
    list.push_back(NPMakeOwned<Tracked>(3, gone));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], first);
    EXPECT_EQ(list.front(), first);
    EXPECT_EQ(list.back()->id, 3);
    std::vector<int> forward, backward;
    for (Tracked* item : list)
        forward.push_back(item->id);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        backward.push_back((*it)->id);
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(backward, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(std::vector<Tracked*>(list.begin(), list.end()).size(), 3u);
    // Iterating and copying the pointers out must not delete anything.
    EXPECT_TRUE(gone.empty());
}

// Every way out of the list deletes exactly the objects that leave.
TEST(NPOwnedVector, ObjectsLeavingAreDeleted)
{
    struct Case
    {
        const char* name;
        void (*remove)(NPOwnedVector<Tracked>&);
        std::vector<int> gone;
        // Serves twice: as the ids still in the list after the removal, and as those deleted when
        // the list itself goes.
        std::vector<int> left;
    };
    const Case cases[] = {
        {"pop_back", [](NPOwnedVector<Tracked>& l) { l.pop_back(); }, {3}, {1, 2}},
        {"erase front", [](NPOwnedVector<Tracked>& l) { l.erase(0); }, {1}, {2, 3}},
        {"erase middle", [](NPOwnedVector<Tracked>& l) { l.erase(1); }, {2}, {1, 3}},
        {"clear", [](NPOwnedVector<Tracked>& l) { l.clear(); }, {1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> gone;
        {
            NPOwnedVector<Tracked> list;
            for (int id = 1; id <= 3; ++id)
                list.push_back(NPMakeOwned<Tracked>(id, gone));
            c.remove(list);
            EXPECT_EQ(gone, c.gone);
            std::vector<int> left;
            for (Tracked* item : list)
                left.push_back(item->id);
            EXPECT_EQ(left, c.left);
            // Forgets the ids removed so far, so that only deletions by the list's destructor are
            // counted below.
            gone.clear();
        }
        // The order in which the destructor deletes is left open, so the ids are sorted before
        // comparing. The removals above are compared in their exact order.
        std::sort(gone.begin(), gone.end());
        EXPECT_EQ(gone, c.left); // the rest go with the list
    }
}
