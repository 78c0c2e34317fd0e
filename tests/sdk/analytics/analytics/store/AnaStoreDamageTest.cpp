/*
 * Puts broken bytes where the store expects its database and checks that it reports failure
 * through return values and AnaError. One test uses plain text, the other builds a real database,
 * closes it and damages copies of its bytes. Since the handler is a singleton that keeps its file
 * open, it has to be destroyed before the file is replaced and fetched again afterwards.
 */
#include "AnaSqlitePersistHandler.h"
#include "AnaTestRecord.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation matters: without it a shorter case would keep the tail of the previous file. The
// stream closes on return, so the bytes are written out before the store opens them.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class AnaStoreDamageTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetAnaStore(); }

    void TearDown() override
    {
        AnaSqlitePersistHandler::destroyDefaultHandler();
        AnalyticsPersistObjectRegister::sharedInstance().reset();
    }

    // A database of `rows` rows, closed; its file's bytes.
    static std::string MakeDatabase(int rows)
    {
        AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
        AnaObjectList records;
        // Each text is 100 bytes long, the length by which the damage test recognises a row that
        // decoded whole.
        for (int i = 0; i < rows; ++i)
            records.push_back(AnaTestRecord::Make(std::string(100, char('a' + i % 26))));
        EXPECT_TRUE(store.saveObjects(records, nullptr));
        // The path is copied first because the reference must not be used once the handler is
        // destroyed. Reading waits until then so that the file is complete.
        std::string file = store.dbFilePath();
        AnaSqlitePersistHandler::destroyDefaultHandler();
        return ReadFile(file);
    }

    static std::string File() { return AnaSqlitePersistHandler::getDefaultHandlerWithOutInitDB().dbFilePath(); }
};

} // namespace

// A file that is not a database at all: the store does not open, says why,
// answers every operation with "database is nil" and leaves the file alone.
TEST_F(AnaStoreDamageTest, FileThatIsNotADatabaseLeavesTheStoreClosedWithAClearError)
{
    const std::string junk = "this is no database, only text that fills more than one header's hundred bytes "
                             "............................................................";
    WriteFile(File(), junk);
    AnaError error;
    AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler(&error);
    EXPECT_FALSE(store.isInited());
    EXPECT_EQ(error.domain, "AnalyticsErrorDomain");
    // This is SQLite's own wording, which has to reach the caller.
    EXPECT_NE(error.description.find("file is not a database"), std::string::npos) << error.description;

    auto record = AnaTestRecord::Make("x");
    error = {};
    EXPECT_FALSE(store.saveObject(record.get(), &error));
    EXPECT_EQ(error.code, 3);
    // -1 keeps a failed count apart from 0, the count of an empty store.
    EXPECT_EQ(store.getObjectCount(nullptr), -1);
    EXPECT_FALSE(store.getObjectsWithCount(10, nullptr));
    EXPECT_EQ(ReadFile(File()), junk);
}

// Damage inside a real database: whatever the store can still answer, it
// answers with its failure values or with rows that decode, never a crash.
TEST_F(AnaStoreDamageTest, DamagedPagesGiveFailureValuesNotCrashes)
{
    const std::string good = MakeDatabase(300);
    // The cases below split the file at 4096, so it must reach well past the first page.
    ASSERT_GT(good.size(), 8192u);
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in half", good.substr(0, good.size() / 2)},
        {"cut inside the header", good.substr(0, 60)},
        {"pages past the first overwritten", good.substr(0, 4096) + std::string(good.size() - 4096, '\x5a')},
        {"first page's tree overwritten", good.substr(0, 100) + std::string(3996, '\xff') + good.substr(4096)},
    };
    for (const auto& c : cases) {
        AnaSqlitePersistHandler::destroyDefaultHandler();
        WriteFile(File(), c.bytes);
        AnaError error;
        AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler(&error);
        // Drops the error from opening, so the checks below judge the query alone.
        error = {};
        // 1000 is above the 300 rows saved, so the limit cannot hide surplus rows.
        std::optional<AnaObjectList> rows = store.getObjectsWithCount(1000, &error);
        if (rows) {
            EXPECT_LE(rows->size(), 300u) << c.what;
            for (const auto& row : *rows)
                EXPECT_EQ(TextOf(row).size(), 100u) << c.what;
        } else {
            EXPECT_NE(error.code, 0) << c.what;
            EXPECT_FALSE(error.description.empty()) << c.what;
        }
        // Results are ignored here: these calls may fail, but they have to return.
        auto record = AnaTestRecord::Make("new");
        store.saveObject(record.get(), nullptr);
        store.getObjectCount(nullptr);
        store.deleteObjectsByType(kAnaPersistTypeEventRecord, nullptr);
    }
}
