#include <gtest/gtest.h>

#include "Event.h"
#include "EventLedger.h"

using Vezaz::Event;
using Vezaz::EventLedger;

namespace {

class EventLedgerTest : public ::testing::Test
{
protected:
    void SetUp() override { EventLedger::Reset(); }
    void TearDown() override { EventLedger::Reset(); }
};

} // namespace

// Before any event is made (and before any reset) every count is zero: the
// walk is told of no event nothing made. First in this file, so that it
// reads the counts as the process starts in the usual order.
TEST(EventLedgerStart, NothingIsCountedBeforeAnEventIsMade)
{
    for (int category = 0; category < EventLedger::CATEGORIES; ++category)
        for (int type = 0; type < EventLedger::TYPES; ++type) {
            const EventLedger::Count count = EventLedger::Of(category, type);
            ASSERT_EQ(count.posted, 0u) << category << " " << type;
            ASSERT_EQ(count.heard, 0u) << category << " " << type;
        }
}

// Each event made counts as posted, and each receiver that acts on it as
// heard; other kinds stay at zero.
TEST_F(EventLedgerTest, CountsEventsMadeAndHeardByKind)
{
    {
        Event full(6, 17);
        Event again(6, 17);
        full.Heard();
        full.Heard(); // a second receiver
        Event page(9, 8);
    }
    const EventLedger::Count full = EventLedger::Of(6, 17);
    EXPECT_EQ(full.posted, 2u);
    EXPECT_EQ(full.heard, 2u);
    const EventLedger::Count page = EventLedger::Of(9, 8);
    EXPECT_EQ(page.posted, 1u);
    EXPECT_EQ(page.heard, 0u) << "made, but nothing acted on it";
    EXPECT_EQ(EventLedger::Of(6, 51).posted, 0u);

    EventLedger::Reset();
    EXPECT_EQ(EventLedger::Of(6, 17).posted, 0u);
    EXPECT_EQ(EventLedger::Of(6, 17).heard, 0u);
}

// Kinds outside the ledger's table are neither counted nor read; its first
// and last kinds are.
TEST_F(EventLedgerTest, KindsOutsideTheTableAreNotCounted)
{
    const struct
    {
        int category;
        int type;
    } cases[] = {{-1, 3},
                 {EventLedger::CATEGORIES, 3},
                 {6, -1},
                 {6, EventLedger::TYPES},
                 {EventLedger::CATEGORIES - 1, EventLedger::TYPES - 1},
                 {0, 0}};
    for (const auto& c : cases) {
        Event event(c.category, c.type);
        event.Heard();
    }
    const EventLedger::Count last = EventLedger::Of(EventLedger::CATEGORIES - 1, EventLedger::TYPES - 1);
    EXPECT_EQ(last.posted, 1u) << "the last kind of the table is counted";
    EXPECT_EQ(last.heard, 1u);
    const EventLedger::Count first = EventLedger::Of(0, 0);
    EXPECT_EQ(first.posted, 1u) << "the first kind of the table is counted";
    EXPECT_EQ(first.heard, 1u);
    for (const auto& c : cases) {
        if (c.category == EventLedger::CATEGORIES - 1 || (c.category == 0 && c.type == 0))
            continue;
        const EventLedger::Count outside = EventLedger::Of(c.category, c.type);
        EXPECT_EQ(outside.posted, 0u) << c.category << " " << c.type;
        EXPECT_EQ(outside.heard, 0u) << c.category << " " << c.type << ": heard though heard by no one";
    }
    EXPECT_EQ(EventLedger::Of(6, EventLedger::TYPES - 1).posted, 0u);
    EXPECT_EQ(EventLedger::Of(0, 3).posted, 0u);
}
