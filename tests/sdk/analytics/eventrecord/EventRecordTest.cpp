/*
 * Checks the text made from an event's parameters, the merging of repeated events into one queued
 * record, and the byte form of a record. EventRecordHandler builds the text with values taken from
 * the shared AnaModel, so the fixture sets known ones first. The merging tests add a reset of the
 * shared queue, since a record left there would be added to. The coding test works on single
 * records and needs neither.
 */
#include "AnaLocalDataRecordInterfaceWithEventMerge.h"
#include "AnaModel.h"
#include "BriskDecodeException.h"
#include "EventRecordHandler.h"
#include "NSEventRecord.h"

#include <gtest/gtest.h>

namespace {

class EventValueText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnaModel::destroyDefault();
        AnaModel& model = AnaModel::getDefualtAnaModel();
        // The space is deliberate: it has to come out as %20 in the expected texts.
        model.setQua("Q 1");
        model.setGuid("G");
        model.setAppVersion("1.0");
    }
    void TearDown() override { AnaModel::destroyDefault(); }
};

TEST_F(EventValueText, ParametersThenDeviceIdAndVersionUnlessGiven)
{
    struct Case
    {
        std::optional<AnaEventParams> params;
        const char* text;
    };
    // The quarluid entry comes first, then the parameters, then param_IMEI and prod_ver unless a
    // parameter has that name, in which case its value stands in the parameter's place. Keys and
    // values are both escaped, UTF-8 byte by byte, so "a&prod_ver=9+x" becomes
    // a%26prod_ver%3D9%2Bx and remains one value.
    const Case cases[] = {
        {AnaEventParams{{"a", 1}}, "quarluid=Q%201&a=1&param_IMEI=G&prod_ver=1.0&"},
        {AnaEventParams{{"prod_ver", 2}}, "quarluid=Q%201&prod_ver=2&param_IMEI=G&"},
        {AnaEventParams{{"param_IMEI", "X"}}, "quarluid=Q%201&param_IMEI=X&prod_ver=1.0&"},
        {std::nullopt, "quarluid=Q%201&param_IMEI=G&prod_ver=1.0&"},
        // A value cannot forge entries of its own.
        {AnaEventParams{{"k", "a&prod_ver=9+x"}}, "quarluid=Q%201&k=a%26prod_ver%3D9%2Bx&param_IMEI=G&prod_ver=1.0&"},
        {AnaEventParams{{"a=b", "\xE4\xBD\xA0 z"}}, "quarluid=Q%201&a%3Db=%E4%BD%A0%20z&param_IMEI=G&prod_ver=1.0&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, EventRecordHandler::createEventResultFromParam(c.params));
}

class CountedEvents : public EventValueText
{
protected:
    // Hides the base fixture's SetUp, so that one is called by hand; TearDown undoes the two steps
    // in reverse order.
    void SetUp() override
    {
        EventValueText::SetUp();
        AnaLocalDataRecordInterface::resetShared();
    }
    void TearDown() override
    {
        AnaLocalDataRecordInterface::resetShared();
        EventValueText::TearDown();
    }
    // Searches the queue by event name. The selector gives an empty string for objects that are
    // not events, so they cannot match a real name.
    static std::shared_ptr<NSEventRecord> Queued(const std::string& name)
    {
        return std::dynamic_pointer_cast<NSEventRecord>(AnaLocalDataRecordInterface::sharedInstance().findObjBySelector(
            [](const AnalyticsPersistObject& o) {
                auto* event = dynamic_cast<const NSEventRecord*>(&o);
                return event ? event->eventName : std::string();
            },
            name));
    }
    static double Number(const NSEventRecord& record, const char* key) { return record.params->at(key).asDouble(); }
};

TEST_F(CountedEvents, PayOccurrencesAddUpInOneQueuedRecord)
{
    EventRecordHandler& handler = EventRecordHandler::getDefaultHandler();
    ASSERT_TRUE(handler.recordAndMergeUserEvent("pay", true, 10, 1, std::nullopt));
    ASSERT_TRUE(handler.recordAndMergeUserEvent("pay", true, 20, 2, std::nullopt));
    ASSERT_TRUE(handler.recordAndMergeUserEvent("pay", false, 5, 4, std::nullopt));
    auto pay = Queued("pay");
    ASSERT_TRUE(pay);
    // The sum over all three calls, 10 + 20 + 5. The parameters split it by outcome: 30 for the
    // two successes and 5 for the failure, and likewise 1 + 2 = 3 against 4 for the last number.
    EXPECT_EQ(35, pay->elapse);
    EXPECT_EQ(1, pay->eventType);
    EXPECT_EQ(1, pay->priority);
    EXPECT_EQ(3, Number(*pay, "vireoEC"));
    EXPECT_EQ(30, Number(*pay, "vireoTE"));
    EXPECT_EQ(3, Number(*pay, "vireoTS"));
    EXPECT_EQ(1, Number(*pay, "vireoFC"));
    EXPECT_EQ(5, Number(*pay, "vireoFE"));
    EXPECT_EQ(4, Number(*pay, "vireoFS"));
    // The text is made again from the merged parameters, not kept from the first call.
    EXPECT_NE(std::string::npos, pay->eventValue.find("vireoEC=3&"));
}

TEST_F(CountedEvents, NumbersCarryOverAndTextsDoNot)
{
    EventRecordHandler& handler = EventRecordHandler::getDefaultHandler();
    ASSERT_TRUE(handler.recordAndMergeUserEvent("shop", true, 0, 0, AnaEventParams{{"gold", 5}}));
    ASSERT_TRUE(handler.recordAndMergeUserEvent("shop", true, 0, 0, AnaEventParams{{"gold", 7}, {"tag", "x"}}));
    auto shop = Queued("shop");
    ASSERT_TRUE(shop);
    // 5 + 7. The text "x" is dropped in the merge, even though the later call brought it.
    EXPECT_EQ(12, Number(*shop, "gold"));
    EXPECT_FALSE(shop->params->count("tag"));
}

TEST_F(CountedEvents, EmptyNameIsRefused)
{
    EXPECT_FALSE(EventRecordHandler::getDefaultHandler().recordAndMergeUserEvent("", true, 0, 0, std::nullopt));
    EXPECT_FALSE(EventRecordHandler::getDefaultHandler().recordUserEvent("", true, 0, 0, std::nullopt));
}

TEST(NSEventRecordCoding, RoundTripsAndReadsOptionalTypeOnly)
{
    auto record = NSEventRecord::initWithEName("start", "v", "WiFi", "1.2.3.4", 1700000000123, 7, 9, false);
    record->eventType = 1;
    auto bytes = record->encodeData();
    ASSERT_TRUE(bytes);
    NSEventRecord back;
    ASSERT_TRUE(back.setEncodeData(*bytes));
    EXPECT_EQ("start", back.eventName);
    EXPECT_EQ(1700000000123, back.eventTime);
    EXPECT_FALSE(back.isSuccess);
    EXPECT_EQ(1, back.eventType);

    // Written field by field with the tags 0 to 7, so that the event type alone is left out.
    eventrecord::EventRecord withoutType;
    withoutType.eventName = "x";
    analyticsplover::BriskOutputStream os;
    os.write(withoutType.apn, 0);
    os.write(withoutType.srcIp, 1);
    os.write(withoutType.eventName, 2);
    os.write(withoutType.isSuccess, 3);
    os.write(withoutType.packageSize, 4);
    os.write(withoutType.elapse, 5);
    os.write(withoutType.eventValue, 6);
    os.write(withoutType.eventTime, 7);
    NSEventRecord noType;
    // Set to something other than 0, so the check shows that decoding resets a missing type
    // instead of leaving the old value.
    noType.eventType = 5;
    ASSERT_TRUE(noType.setEncodeData(os.bytes()));
    EXPECT_EQ(0, noType.eventType);

    // Tag 3 is skipped although tag 4 follows, and 5 to 7 are absent. Unlike the type, these
    // fields are required, so decoding throws rather than returning false.
    analyticsplover::BriskOutputStream missing;
    missing.write(withoutType.apn, 0);
    missing.write(withoutType.srcIp, 1);
    missing.write(withoutType.eventName, 2);
    missing.write(withoutType.packageSize, 4);
    NSEventRecord damaged;
    EXPECT_THROW(damaged.setEncodeData(missing.bytes()), analyticsplover::BriskDecodeException);
}

} // namespace
