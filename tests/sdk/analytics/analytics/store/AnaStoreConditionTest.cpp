/*
 * Checks which rows the store returns for a condition, which pairs column names with values, and
 * what SQL text and bind list the handler builds for it. The fixture saves six rows with
 * one-letter texts, so a result reads as a short string such as "ce". Whole queries go through
 * Query, while the static builders are called directly where the statement itself matters. Handler
 * and type register are shared by the whole process, so the fixture resets them before and after a
 * test.
 */
#include "AnaSqlitePersistHandler.h"
#include "AnaTestRecord.h"

#include <gtest/gtest.h>

namespace {

class AnaStoreConditionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetAnaStore();
        // ResetAnaStore empties the register, so this extra type has to be added after it.
        AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<AnaTestRecord>(
            kAnaPersistTypeExpUpload);
        // time 10, 20, ... 60; "c" rows are crash rows with count 7.
        const struct
        {
            const char* text;
            int type;
            int count;
        } rows[] = {{"a", 2, 0}, {"b", 2, 0}, {"c", 3, 7}, {"d", 2, 0}, {"e", 3, 7}, {"f", 2, 1}};
        AnaObjectList records;
        int64_t time = 10;
        for (const auto& row : rows) {
            auto record = AnaTestRecord::Make(row.text, row.type, 2, time);
            record->count = row.count;
            records.push_back(record);
            time += 10;
        }
        // A fatal failure here makes gtest skip the test body, so no test runs against missing
        // rows.
        ASSERT_TRUE(Store().saveObjects(records, nullptr));
    }

    void TearDown() override
    {
        AnaSqlitePersistHandler::destroyDefaultHandler();
        AnalyticsPersistObjectRegister::sharedInstance().reset();
    }

    static AnaSqlitePersistHandler& Store() { return AnaSqlitePersistHandler::getDefaultHandler(); }

    static std::string Query(const AnaPersistCondition& condition, AnaError* error)
    {
        std::optional<AnaObjectList> rows = Store().getObjectsByCondition(condition, error);
        if (!rows)
            return "<none>";
        std::string texts;
        for (const auto& row : *rows)
            texts += TextOf(row);
        return texts;
    }
};

using Scalars = std::vector<AnaPersistScalar>;

} // namespace

TEST_F(AnaStoreConditionTest, ConditionsSelectTheirRows)
{
    const struct
    {
        const char* what;
        AnaPersistCondition condition;
        const char* rows;
    } cases[] = {
        {"nothing", {}, "abcdef"},
        {"number", {{"type", int64_t(3)}}, "ce"},
        {"text compared with an integer column", {{"count", std::string("7")}}, "ce"},
        {"list of numbers and texts", {{"time", Scalars{int64_t(10), std::string("40"), int64_t(60)}}}, "adf"},
        {"range with both bounds", {{"time", ANAPersistPropRange{20, 40}}}, "bcd"},
        {"range below", {{"time", ANAPersistPropRange{std::nullopt, 20}}}, "ab"},
        {"range above", {{"time", ANAPersistPropRange{50, std::nullopt}}}, "ef"},
        {"two columns", {{"type", int64_t(2)}, {"time", ANAPersistPropRange{20, std::nullopt}}}, "bdf"},
        {"limit", {{"type", int64_t(2)}, {"limit", int64_t(2)}}, "ab"},
        {"limit that is not a number is ignored", {{"limit", std::string("1")}}, "abcdef"},
        {"limit 0 is no limit", {{"limit", int64_t(0)}}, "abcdef"},
    };
    // Bounds are inclusive: 20 to 40 gives b, c and d. Two columns must both hold: type 2 gives a,
    // b, d and f, and time from 20 up then drops a.
    for (const auto& c : cases) {
        AnaError error;
        EXPECT_EQ(Query(c.condition, &error), c.rows) << c.what << ": " << error.description;
    }
}

// Condition values never become SQL text: a value made to break out of its
// quotes only fails to match.
TEST_F(AnaStoreConditionTest, ValuesAreBoundAndNeverWrittenIntoTheStatement)
{
    // Two of these values begin with 2, the type of four rows, so a comparison that took just
    // their leading digit would bring rows back.
    const std::string hostile[] = {"x' or '1'='1", "2 or 1=1", "0; drop table ana_persist; --", "'", "2'--"};
    for (const std::string& value : hostile) {
        AnaError error;
        for (const AnaPersistCondition& condition :
             {AnaPersistCondition{{"type", value}}, AnaPersistCondition{{"type", Scalars{value}}}}) {
            std::optional<AnaPersistQuery> query =
                AnaSqlitePersistHandler::createQuerySqlByCondition(condition, &error);
            ASSERT_TRUE(query);
            // For the value that is a lone quote this demands a statement without any quote.
            EXPECT_EQ(query->sql.find(value), std::string::npos) << query->sql;
            EXPECT_EQ(Query(condition, &error), "") << value;
        }
    }
    EXPECT_EQ(Store().getObjectCount(nullptr), 6);
}

TEST_F(AnaStoreConditionTest, StatementTextKeepsItsShape)
{
    // The builders append to this list, so after the three calls it holds 9, then 3 and 9, then 1
    // and "2", in the order of their placeholders.
    std::vector<AnaPersistScalar> binds;
    EXPECT_EQ(AnaSqlitePersistHandler::createSqlByAnaRangey({std::nullopt, 9}, "time", binds, nullptr),
              "(  time <= ?  )");
    EXPECT_EQ(AnaSqlitePersistHandler::createSqlByAnaRangey({3, 9}, "time", binds, nullptr),
              "( time >= ?  and time <= ?  )");
    EXPECT_EQ(AnaSqlitePersistHandler::createSqlByArray({int64_t(1), std::string("2")}, "type", "or", binds, nullptr),
              " ( type = ?  or type = ?  )");
    EXPECT_EQ(binds, (Scalars{int64_t(9), int64_t(3), int64_t(9), int64_t(1), std::string("2")}));

    // Ids are integers and go into the text directly; a single id gets no parentheses.
    EXPECT_EQ(AnaSqlitePersistHandler::deleteSqlForIds({5, 6, 7}),
              "delete from ana_persist where 1=1 and   ( id = 5 or  id =  6 or  id = 7 )");
    EXPECT_EQ(AnaSqlitePersistHandler::deleteSqlForIds({5}), "delete from ana_persist where 1=1 and   id = 5 ");
    EXPECT_EQ(AnaSqlitePersistHandler::typeListSql({2, 3}), " type = 2  or type = 3 ");
}

TEST_F(AnaStoreConditionTest, BadConditionsFailWithCodeFive)
{
    const struct
    {
        const char* what;
        AnaPersistCondition condition;
    } cases[] = {
        {"column that does not exist", {{"nosuch", int64_t(1)}}},
        {"key that is SQL", {{"1=1 or type", int64_t(1)}}},
        {"empty list", {{"type", Scalars{}}}},
        {"range without bounds", {{"time", ANAPersistPropRange{}}}},
    };
    for (const auto& c : cases) {
        // A fresh error per case keeps an earlier code 5 from passing for this one.
        AnaError error;
        EXPECT_EQ(Query(c.condition, &error), "<none>") << c.what;
        EXPECT_EQ(error.code, 5) << c.what;
    }
    std::vector<AnaPersistScalar> binds;
    AnaError error;
    // An operator other than "and" or "or" yields no text, even with a valid array.
    EXPECT_FALSE(AnaSqlitePersistHandler::createSqlByArray({int64_t(1)}, "type", "xor", binds, &error));
    EXPECT_EQ(error.description, "createSqlByArray meet error arr,arr object op error,must be and or or");
}
