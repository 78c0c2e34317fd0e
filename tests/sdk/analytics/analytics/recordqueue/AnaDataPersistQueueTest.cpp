/*
 * Checks which records the queue admits and in what order it returns them, with no host, timer or
 * store behind it. Records go in through Add as a text and a priority, and Texts joins what comes
 * back into one line, so an expectation such as "h1 h0 t2 t3" covers content and order together.
 */
#include "AnaDataPersistQueue.h"
#include "AnaTestRecord.h"

#include <gtest/gtest.h>

namespace {

std::string Texts(const std::vector<AnaPersistObjectPtr>& records)
{
    std::string texts;
    for (const auto& record : records)
        texts += (texts.empty() ? "" : " ") + TextOf(record);
    return texts;
}

void Add(AnaDataPersistQueue& queue, const std::string& text, int priority)
{
    queue.addObject(AnaTestRecord::Make(text, kAnaPersistTypeEventRecord, priority));
}

} // namespace

TEST(AnaDataPersistQueue, HeadPrioritiesComeFirstAndOthersAreRefused)
{
    AnaDataPersistQueue queue;
    Add(queue, "t2", 2);
    Add(queue, "h1", 1);
    Add(queue, "t3", 3);
    Add(queue, "h0", 0);
    Add(queue, "p4", 4);
    Add(queue, "pm", -1);
    // A null record is refused like priorities 4 and -1, so four of the seven calls count.
    queue.addObject(nullptr);
    EXPECT_EQ(queue.getCurrSize(), 4);
    // Priorities 0 and 1 share the head list in order of arrival, so h1 stays ahead of h0.
    EXPECT_EQ(Texts(queue.getAllObjects()), "h1 h0 t2 t3");
    EXPECT_EQ(Texts(queue.fetchAllObjectsAndClean()), "h1 h0 t2 t3");
    EXPECT_EQ(queue.getCurrSize(), 0);
    EXPECT_EQ(Texts(queue.getAllObjects()), "");
}

// With the queue full of priority-2 records (a persist running, so nobody
// empties it), another priority-2 record is dropped while a priority-1
// record takes the place of the newest priority-2 record.
TEST(AnaDataPersistQueue, FullQueueDropsTailRecordsAndLetsHeadRecordsDisplaceThem)
{
    AnaDataPersistQueue queue(4);
    for (const char* text : {"t1", "t2", "t3", "t4"})
        Add(queue, text, 2);
    Add(queue, "t5", 2);
    EXPECT_EQ(Texts(queue.getAllObjects()), "t1 t2 t3 t4");
    Add(queue, "h1", 1);
    Add(queue, "h2", 0);
    EXPECT_EQ(Texts(queue.getAllObjects()), "h1 h2 t1 t2");
    EXPECT_EQ(queue.getCurrSize(), 4);
    // All four places are taken, but t1 and t2 can still give way to head records, so this does
    // not yet count as full.
    EXPECT_FALSE(queue.isFUll());
    Add(queue, "h3", 1);
    Add(queue, "h4", 1);
    EXPECT_TRUE(queue.isFUll());
    // No tail record is left to displace, so h5 itself is dropped.
    Add(queue, "h5", 1);
    EXPECT_EQ(Texts(queue.getAllObjects()), "h1 h2 h3 h4");
}

TEST(AnaDataPersistQueue, NewMaxSizeKeepsTheRecordsInOrder)
{
    AnaDataPersistQueue queue(3);
    Add(queue, "t1", 2);
    Add(queue, "h1", 1);
    queue.setMaxSize(5);
    EXPECT_EQ(queue.getMaxSize(), 5);
    Add(queue, "t2", 2);
    Add(queue, "t3", 3);
    EXPECT_EQ(Texts(queue.getAllObjects()), "h1 t1 t2 t3");
}

TEST(AnaDataPersistQueue, FindsTheFirstRecordWhoseGetterAnswersTheValue)
{
    AnaDataPersistQueue queue;
    Add(queue, "same", 2);
    Add(queue, "same", 1);
    Add(queue, "other", 2);
    auto text = [](const AnalyticsPersistObject& o) { return static_cast<const AnaTestRecord&>(o).text; };
    AnaPersistObjectPtr found = queue.findObjBySelector(text, "same");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->priority, 1) << "the head list is searched first";
    EXPECT_EQ(queue.findObjBySelector(text, "absent"), nullptr);
}
