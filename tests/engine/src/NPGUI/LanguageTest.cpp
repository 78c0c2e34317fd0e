/*
 * Tests the table that turns a key, or a row index with its number, into text for the current
 * language. Rows come from CSV or from the table's own binary form, and NPConfig::mGlobalLang
 * picks the text column at each lookup, so the tests switch language without loading again. Failed
 * lookups answer with one shared empty text. The last test goes through Init and the global
 * instance, where a switch in NPConfig decides which file is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "GUITestSupport.h"
#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPGUILanguage.h"

namespace {

class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override { NPConfig::mGlobalLang = 0; }
    void TearDown() override
    {
        // These settings are global, so they are put back here, where it also happens after an
        // ASSERT has ended a test early.
        NPConfig::mGlobalLang = 0;
        NPConfig::mBinaryLoad = false;
        NPConfig::mGUILanguagePath.clear();
        NPGUILanguage::ShutDown();
    }

    // Puts a header line in front, which LoadCSV skips, so the first row of the body has index 0.
    // EXPECT is used because ASSERT cannot return from a function with a result.
    static NPOwned<NPGUILanguage> FromCsv(const std::string& body)
    {
        NPOwned<NPGUILanguage> table = NPMakeOwned<NPGUILanguage>();
        StringStream stream("key,number,lang0,lang1\n" + body);
        EXPECT_TRUE(table->LoadCSV(stream));
        return table;
    }
};

TEST_F(LanguageTest, RowFoundByKeyAndByRowIndexAndNumberInGlobalColumn)
{
    auto table = FromCsv("hello,7,Hi,Hallo\n");
    EXPECT_EQ(table->GetText("hello"), L"Hi");
    EXPECT_EQ(table->GetText(0, 7), L"Hi");
    NPConfig::mGlobalLang = 1;
    EXPECT_EQ(table->GetText("hello"), L"Hallo");
    EXPECT_EQ(table->GetText(0, 7), L"Hallo");
}

TEST_F(LanguageTest, EscapesInTexts)
{
    struct Case
    {
        const char* text;
        const wchar_t* expected;
    };
    // A comma would end the field, so texts write it as \d. An unknown escape loses only its
    // backslash, and a backslash at the very end stays. The last case checks that two UTF-8 bytes
    // become one wide character ahead of an escape.
    const Case cases[] = {
        {"a\\db", L"a,b"}, {"a\\nb", L"a\nb"}, {"a\\\\b", L"a\\b"},         {"a\\xb", L"axb"},
        {"ab\\", L"ab\\"}, {"\\", L"\\"},      {"\xC3\xA4\\d", L"\u00E4,"},
    };
    for (const Case& c : cases) {
        auto table = FromCsv(std::string("k,1,") + c.text + "\n");
        EXPECT_EQ(table->GetText("k"), c.expected) << c.text;
    }
}

TEST_F(LanguageTest, RowsWithoutTextTakeNoRowIndex)
{
    // Neither the empty text nor the line with a single field is stored, so the third line gets
    // row index 0.
    auto table = FromCsv("k,3,\nshort\nm,4,Next\n");
    EXPECT_EQ(table->GetText("k"), NPGUILanguage::Empty);
    EXPECT_EQ(table->GetText(0, 3), NPGUILanguage::Empty);
    EXPECT_EQ(table->GetText(0, 4), L"Next");
    EXPECT_EQ(table->GetLines().size(), 1u);
}

TEST_F(LanguageTest, FailedLookupsAnswerEmpty)
{
    auto table = FromCsv("only,2,One\nboth,5,A,B,\n");
    NPConfig::mGlobalLang = 1;
    // Comparing addresses shows that the shared Empty object itself is returned, not merely some
    // text that is also empty.
    EXPECT_EQ(&table->GetText("missing"), &NPGUILanguage::Empty);
    // Row 0 exists but carries number 2, and a lookup by index must match the number too.
    EXPECT_EQ(&table->GetText(0, 3), &NPGUILanguage::Empty);
    // A column beyond the row's texts, also after a dropped empty last text.
    EXPECT_EQ(&table->GetText("only"), &NPGUILanguage::Empty);
    EXPECT_EQ(table->GetText("both"), L"B");
    NPConfig::mGlobalLang = 2;
    EXPECT_EQ(&table->GetText(1, 5), &NPGUILanguage::Empty);
}

TEST_F(LanguageTest, LaterKeyWinsWhileEachRowKeepsItsNumber)
{
    // Lines end at \n only, so the \r stays in the text, and a last line without \n still counts.
    auto table = FromCsv("k,1,First\nk,1,Second\r");
    EXPECT_EQ(table->GetText("k"), L"Second\r");
    EXPECT_EQ(table->GetText(0, 1), L"First");
    EXPECT_EQ(table->GetText(1, 1), L"Second\r");
}

TEST_F(LanguageTest, BinaryFormRoundTripsAndCutFilesStopCleanly)
{
    auto table = FromCsv("hello,7,Hi,Hallo\na,2,x\\dy\n");
    StringStream bin;
    table->SaveBin(bin);

    NPGUILanguage back;
    StringStream whole(bin.Bytes());
    ASSERT_TRUE(back.LoadBin(whole));
    EXPECT_EQ(back.GetText("a"), L"x,y");
    EXPECT_EQ(back.GetText(1, 2), L"x,y");
    NPConfig::mGlobalLang = 1;
    EXPECT_EQ(back.GetText(0, 7), L"Hallo");

    // Tries every length short of the whole. At most the first of the two rows can be complete, so
    // no more than one may remain.
    for (size_t cut = 0; cut < bin.Bytes().size(); ++cut) {
        NPGUILanguage partial;
        StringStream stream(bin.Bytes().substr(0, cut));
        EXPECT_FALSE(partial.LoadBin(stream)) << cut;
        EXPECT_LE(partial.GetLines().size(), 1u);
    }
    // A row count far beyond the bytes costs nothing but the bytes.
    StringStream huge;
    NPBinHelper::ExportValue(huge, 0xFFFFFFFFu);
    NPGUILanguage none;
    EXPECT_FALSE(none.LoadBin(huge));
    EXPECT_TRUE(none.GetLines().empty());
}

TEST_F(LanguageTest, InitLoadsOnlyTheFormTheBinarySwitchNames)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumora-language-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Language.csv") << "header\nk,0,Text\n";
    // The same key has a different text in each file, so the answer tells which one Init read.
    auto fromBin = FromCsv("k,0,Binary\n");
    StringStream bin;
    fromBin->SaveBin(bin);
    std::ofstream(dir / "Language.csv.bin", std::ios::binary) << bin.Bytes();

    struct Case
    {
        bool binary;
        const wchar_t* expected;
    };
    for (const Case& c : {Case{false, L"Text"}, Case{true, L"Binary"}}) {
        NPConfig::mGUILanguagePath = dir.string() + "/";
        NPConfig::mBinaryLoad = c.binary;
        NPGUILanguage::Init();
        ASSERT_NE(NPGUILanguage::GetInstance(), nullptr);
        EXPECT_EQ(NPGUILanguage::GetInstance()->GetText("k"), c.expected);
        NPGUILanguage::ShutDown();
        EXPECT_EQ(NPGUILanguage::GetInstance(), nullptr);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
