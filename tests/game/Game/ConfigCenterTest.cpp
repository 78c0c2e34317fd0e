/*
 * Checks how result tips and share rows are read from enciphered CSV tables and how the centre
 * holding both answers from them. The table tests write small files into a temporary directory
 * through one helper and load them straight into a config object; the centre tests load the tables
 * that come with the game. The centre is a singleton that each of its tests creates, initialises,
 * loads and destroys in that order, because a load before Init reads nothing. The language path,
 * language number and translation table are shared by the whole process, so a test that sets them
 * puts them back at its end.
 */
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConfigCenter.h"
#include "EncryptFile.h"
#include "GameHelper.h"
#include "LumoraPlatformObserver.h"
#include "ResultTipsConfig.h"
#include "ShareConfig.h"
#include "TempDir.h"
#include "NPConfig.h"
#include "NPGUILanguage.h"

using Lumora::ConfigCenter;
using Lumora::ResultTipsConfig;
using Lumora::ShareConfig;

namespace {

// The enciphered table under the name the reader maps path to; the path.
std::string WriteTable(const TempDir& dir, const std::string& name, const std::string& plain)
{
    // The file lands under the mapped name, but the plain name is returned, so a test's table is
    // found only when the loader does the same mapping and deciphering itself.
    dir.WriteFile(Lumora::GetEncryptFileName(name), Lumora::EncodeEncryptedFile(plain));
    return dir.File(name);
}

// p1 belongs to reference 1 and p2 to reference 2. k1 is the tip for a score above reference 1 and
// k2 for one near it; k3 and k4 are the same for reference 2.
const char* const kTipHeader = "label,bound,p1,p2,k1,k2,k3,k4\n";

} // namespace

// Two choices follow each other: the first row whose bound is greater than the score is taken,
// then its four keys are tried in order. With 719, row a applies (719 < 1000), reference 1 is
// neither beaten nor within 80 % (720 is needed), and 719 is above 500, so the third key wins.
TEST(ResultTips, FirstRowAboveTheScoreDecidesByTheReferences)
{
    TempDir dir;
    ResultTipsConfig tips;
    tips.LoadCfg(WriteTable(dir, "tips.csv",
                            std::string(kTipHeader) + "a,1000,80,50,ONE,TWO,THREE,FOUR\n"
                                                      "b,MAX,NONE,NONE,BIG1,BIG2,BIG3,BIG4\n"));
    ASSERT_EQ(tips.GetTips().size(), 2u);
    struct Case
    {
        int score;
        const char* key; // null: no tip
    };
    // Reference 1 = 900, reference 2 = 500; 80 % of 900 is 720, 50 % of 500 is 250.
    const Case cases[] = {
        {950, "ONE"},  {720, "TWO"},   {719, "THREE"}, {600, "THREE"},
        {250, "FOUR"}, {249, nullptr}, {1000, "BIG1"}, // the first row's bound is not above 1000
    };
    for (const Case& c : cases) {
        // Reference 2 is passed before reference 1, so 500 goes with p2 and 900 with p1.
        const std::string* key = tips.GetTipKeyByScore(c.score, 500, 900);
        if (c.key == nullptr)
            EXPECT_EQ(key, nullptr) << c.score;
        else
            EXPECT_TRUE(key != nullptr && *key == c.key) << c.score;
    }
    // A tip is true of the game: nothing is near a record or a ranking score
    // it equals, and a game of no points, or against no record, is near
    // nothing.
    struct Against
    {
        int score;
        int reference2;
        int reference1;
        const char* key;
    };
    // In the row with 900 against 500 and 900, the score equals reference 1 and so is neither
    // above nor near it; the search goes on to reference 2, which 900 beats, giving THREE. Where
    // both references are 900, nothing is left to match. Ten points against two zero records beat
    // the first one, so any score above zero counts as a record there.
    const Against truths[] = {
        {0, 0, 0, nullptr},       {0, 500, 900, nullptr}, {900, 500, 900, "THREE"}, {900, 900, 900, nullptr},
        {500, 500, 900, nullptr}, {10, 0, 0, "ONE"},      {899, 900, 900, "TWO"},
        // Against a one-point record its share is 0 points: still no tip.
        {0, 0, 1, nullptr},       {0, 1, 0, nullptr},
    };
    for (const Against& c : truths) {
        const std::string* key = tips.GetTipKeyByScore(c.score, c.reference2, c.reference1);
        // A null key becomes the word "none", so both sides compare as strings and a failure
        // prints what was found.
        const std::string got = key != nullptr ? *key : "none";
        EXPECT_EQ(got, c.key != nullptr ? c.key : "none")
            << c.score << " against " << c.reference2 << ", " << c.reference1;
    }
    // "NONE" is 100 % and "MAX" has no bound.
    EXPECT_EQ(tips.GetTips()[1].percent1, 100);
    EXPECT_EQ(tips.GetTips()[1].bound, 2147483647);
}

TEST(ResultTips, TipsAreTranslatedAndMissingOnesAreEmpty)
{
    TempDir dir;
    TempDir languageDir;
    languageDir.WriteFile("Language.csv", "key,number,en\nONE,0,First tip\n");
    // Drops the table an earlier test may have loaded, so that Init reads the one from the new
    // path. The path must be set before Init.
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath = languageDir.Path() + "/";
    NPGUILanguage::Init();
    ResultTipsConfig tips;
    EXPECT_EQ(tips.GetTipByScore(5, 1, 2), "") << "an empty table has no tip";
    // Only ONE has a row in the language table, so the check on 950 (above 900) shows the key
    // being turned into its text. The single row is bounded by 1000, which leaves a score of 5000
    // without a row.
    tips.LoadCfg(WriteTable(dir, "tips.csv", std::string(kTipHeader) + "a,1000,80,50,ONE,TWO,THREE,FOUR\n"));
    EXPECT_EQ(tips.GetTipByScore(950, 500, 900), "First tip");
    EXPECT_EQ(tips.GetTipByScore(5000, 500, 900), "") << "no row's bound exceeds the score";
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath.clear();
}

TEST(ResultTips, ShortRowsReadAsEmptyColumnsAndAMissingFileAddsNothing)
{
    TempDir dir;
    ResultTipsConfig tips;
    // Row a stops after p1, so its p2 reads as 0 and its four keys as empty. A score of 5 still
    // selects it (5 < 10): 5 is far from 80 % of 100 but above the other reference of 0, so the
    // third key is chosen, and that one is empty.
    tips.LoadCfg(WriteTable(dir, "tips.csv", std::string(kTipHeader) + "a,10,80\nb,MAX,NONE,NONE,X,X,X,X\n"));
    ASSERT_EQ(tips.GetTips().size(), 2u);
    EXPECT_EQ(tips.GetTips()[0].percent2, 0);
    EXPECT_EQ(tips.GetTips()[0].keys[2], "");
    EXPECT_EQ(tips.GetTipByScore(5, 0, 100), "") << "a tip without a key is no tip";
    // A load that finds no file must leave the rows already held as they are.
    tips.LoadCfg(dir.File("missing.csv"));
    EXPECT_EQ(tips.GetTips().size(), 2u);
}

TEST(ShareConfig, RowsByNumberWithThePlatformsLink)
{
    TempDir dir;
    const std::string path = WriteTable(dir, "share.csv",
                                        "label,picture,text,chat,other\n"
                                        "invite,Art/a.png,Come,chat://i,other://i\n"
                                        "top,Art/b.png,Top,chat://t,other://t\n");
    ShareConfig chat;
    chat.LoadCfg(path, ShareConfig::PLATFORM_CHAT_APP);
    EXPECT_EQ(chat.GetShareMsg(0).link, "chat://i");
    EXPECT_EQ(chat.GetShareMsg(1).picture, "Art/b.png");
    ShareConfig messaging;
    // The platform is given at load time and decides which of the last two columns becomes the
    // link; picture and text are the same for both.
    messaging.LoadCfg(path, 2);
    EXPECT_EQ(messaging.GetShareMsg(1).link, "other://t");
    EXPECT_EQ(messaging.GetShareMsg(0).text, "Come");
    // Row 7 lies past the two rows of the table and yields a message with empty fields. Joining
    // the three strings checks them together.
    const Lumora::ShareMsg none = messaging.GetShareMsg(7);
    EXPECT_EQ(none.picture + none.text + none.link, "");
    messaging.LoadCfg(path, 2);
    EXPECT_EQ(messaging.GetCount(), 2u) << "a second load replaces the rows";
}

// The platform the player signed in on, as the platform layer numbers it,
// picks the link: the chat product's its own, every other the other one.
TEST(ShareConfig, TheSignInPlatformPicksTheLink)
{
    TempDir dir;
    const std::string path = WriteTable(dir, "share.csv",
                                        "label,picture,text,chat,other\n"
                                        "invite,Art/a.png,Come,chat://i,other://i\n");
    const struct
    {
        int platform;
        const char* link;
    } cases[] = {{kPlatformTessel, "chat://i"}, {kPlatformMivo, "other://i"}, {kPlatformNone, "other://i"}};
    for (const auto& c : cases) {
        // A fresh config for each platform, so no link can be left over from the case before.
        ShareConfig config;
        config.LoadCfg(path, c.platform);
        EXPECT_EQ(config.GetShareMsg(0).link, c.link) << c.platform;
    }
}

TEST(ConfigCenter, BundleTablesLoadAfterInitAndTheirPicturesFitTheBuffer)
{
    ConfigCenter::Create();
    ConfigCenter& centre = *ConfigCenter::self;
    centre.LoadShareConfig(1);
    EXPECT_EQ(centre.GetShareMsg(0).link, "") << "nothing is read before Init";
    centre.Init();
    centre.LoadShareConfig(1);
    ASSERT_EQ(centre.GetShareConfig()->GetCount(), 4u);
    for (int row = ShareConfig::ROW_INVITE; row <= ShareConfig::ROW_BEST_SCORE; ++row) {
        const Lumora::ShareMsg message = centre.GetShareMsg(row);
        EXPECT_FALSE(message.link.empty()) << row;
        // The picture is read into a buffer of 32768 bytes, so a new picture in the bundle must
        // stay within that size.
        std::vector<char> buffer(32768);
        int size = 0;
        EXPECT_TRUE(Lumora::LoadImgSrcData(message.picture, buffer.data(), int(buffer.size()), size))
            << message.picture << " is missing or does not fit the share buffer";
    }
    // The tips were loaded along with the share table, so their count is taken here, before the
    // second load adds to it.
    const size_t tips = centre.GetResultTipsConfig()->GetTips().size();
    ASSERT_GE(tips, 1u);
    const std::string before = centre.GetTipByScore(50, 10, 40);
    // The share rows are replaced but the tip rows are added a second time. Answers stay the same
    // because the first row above the score decides, and each copy stands behind its original.
    centre.LoadShareConfig(2);
    EXPECT_EQ(centre.GetResultTipsConfig()->GetTips().size(), 2 * tips) << "the tips are appended again";
    EXPECT_EQ(centre.GetTipByScore(50, 10, 40), before) << "which changes no answer";
    EXPECT_NE(centre.GetShareMsg(0).link.find("messaging"), std::string::npos) << "the other platform's links";
    ConfigCenter::Destroy();
}

// The bundle's tip for a score above the player's own best speaks of his
// own best only: it claims nothing of how others did (a medal page may just
// have told him that someone beat him), in either language.
TEST(ConfigCenter, NewRecordTipSpeaksOfTheOwnBestOnly)
{
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    ASSERT_NE(bundle, nullptr);
    NPConfig::mGUILanguagePath = std::string(bundle) + "/Language/";
    NPGUILanguage::Init();
    // Without this check, a missing translation would show up later only as an empty tip.
    ASSERT_FALSE(Lumora::GetTranslation("TIP_NEW_RECORD").empty()) << "the bundle's language table";
    ConfigCenter::Create();
    ConfigCenter::self->Init();
    ConfigCenter::self->LoadShareConfig(1); // the tips come with the share table
    ASSERT_FALSE(ConfigCenter::self->GetResultTipsConfig()->GetTips().empty()) << "the bundle's tips";
    const struct
    {
        int language;
        const char* others;
    } cases[] = {{0, "nobody"}, {1, "niemand"}};
    for (const auto& c : cases) {
        // The language changes without a new load. Number 0 is paired with the English word and 1
        // with the German one.
        NPConfig::mGlobalLang = c.language;
        // 5000 is above both references, so the first key of the row decides, the one for beating
        // the own best of 4000.
        const std::string tip = ConfigCenter::self->GetTipByScore(5000, 1000, 4000);
        ASSERT_FALSE(tip.empty()) << c.language;
        EXPECT_EQ(tip, Lumora::GetTranslation("TIP_NEW_RECORD")) << "above the own best";
        std::string lower = tip;
        // The cast matters because the German text can hold UTF-8 bytes above 127; as a negative
        // char they would be outside the range that tolower accepts.
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(lower.find(c.others), std::string::npos) << tip;
    }
    // Later tests in the same process expect language 0.
    NPConfig::mGlobalLang = 0;
    ConfigCenter::Destroy();
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath.clear();
}
