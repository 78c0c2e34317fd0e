/*
 * Checks the gameplay configuration both on the bundle's real files and on small tables written
 * for a single case. The bundle tests share a fixture that installs a fake sprite registry and
 * then loads everything into the PairlinkConfig singleton; from the loaded map tables they go on
 * to build boards and play them out. The other tests work on mode objects of their own and leave
 * the singleton alone. Tests whose boards or maps are drawn at random seed the generator first, so
 * that a failure can be repeated.
 */
#include "EncryptFile.h"
#include "EncryptFileStream.h"
#include "FakeQueries.h"
#include "HintRules.h"
#include "LinuxPaths.h"
#include "PairlinkArtRegistry.h"
#include "PairlinkConfig.h"
#include "PairlinkMap.h"
#include "RandomGenerator.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace Lumora;

namespace {

// Stands in for the sprite system: every file exists, each frame file has
// five frames.
struct FakeArtRegistry : PairlinkArtRegistry
{
    // Full paths in the order they were asked for, which lets a test see what the loader
    // registered.
    std::vector<std::string> frameFiles;
    // Gives -1 for an empty name and 7 for any other, so an actor id of 7 in the configuration
    // shows that a file name was read and passed on.
    int GetActorFileID(const std::string&, const std::string& file) override { return file.empty() ? -1 : 7; }
    // The id is the length of the record after the call: 1 for the first file, and a new id even
    // for a path seen before.
    int GetFrameFileID(const std::string& path, const std::string& file) override
    {
        frameFiles.push_back(path + file);
        return static_cast<int>(frameFiles.size());
    }
    int GetFrameCount(int) override { return 5; }
    int CloneActorFile(int) override { return -1; }
    bool SetCloneLayerFrame(int, int, int, int) override { return false; }
};

// The whole gameplay configuration of the bundle, loaded once per test.
class BundleConfig : public ::testing::Test
{
protected:
    // The registry must be installed before the load, because loading registers the sprite files
    // and takes their ids from it.
    void SetUp() override
    {
        PairlinkArtRegistry::Install(&registry);
        PairlinkConfig::Create();
        // The result is not looked at here; EveryBundledTableIsAccepted loads the same file again
        // and checks it.
        PairlinkConfig::self->CreateGameConfig(PairlinkConfig::GAME_CONFIG_PATH);
    }
    // Undoes the setup in reverse. The registry is a member of the fixture and dies with it, so
    // the installed pointer has to be cleared before the next test.
    void TearDown() override
    {
        PairlinkConfig::Destroy();
        PairlinkArtRegistry::Install(nullptr);
    }
    FakeArtRegistry registry;
};

// Enciphers the text under the encrypted name and returns the plain path, which is what the
// loaders take. It serves the XML mode files as well as the tables.
std::string WriteTable(const TempDir& dir, const std::string& name, const std::string& text)
{
    dir.WriteFile(GetEncryptFileName(name), EncodeEncryptedFile(text));
    return dir.File(name);
}

} // namespace

TEST(BundleFiles, EveryConfigurationFileLoadsAndMatchesItsSource)
{
    const std::filesystem::path bundle = LinuxPaths::BundleDir();
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle / "Config")) {
        if (entry.path().extension() != ".ocry")
            continue;
        ++files;
        // The plain source stays in the repository's bundle, at the same
        // place under the source's extension; the built bundle holds only
        // the enciphered form.
        const std::filesystem::path relative = entry.path().lexically_relative(bundle);
        // Stays empty when no source exists under any of the three extensions, which fails the
        // assertion after the loop.
        std::string plainPath;
        // The enciphered file's path with the source's extension, because the stream is opened by
        // the plain name.
        std::filesystem::path builtName;
        for (const char* ext : {".csv", ".xml", ".txt"}) {
            std::filesystem::path candidate = std::filesystem::path(LUMORA_SOURCE_BUNDLE) / relative;
            candidate.replace_extension(ext);
            if (std::filesystem::exists(candidate)) {
                plainPath = candidate.string();
                builtName = entry.path();
                builtName.replace_extension(ext);
            }
            // Tested for all three extensions, whichever one the source has, so a leftover plain
            // copy of another type is found too.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(entry.path()).replace_extension(ext)))
                << "plain source shipped beside " << entry.path();
        }
        ASSERT_FALSE(plainPath.empty()) << entry.path();
        EncryptFileStream in;
        ASSERT_TRUE(in.Open(builtName.string(), "r")) << builtName;
        // Binary mode keeps line ends as they are, since the comparison is byte for byte.
        std::ifstream plain(plainPath, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
        // Sized by the stream, so comparing whole strings catches a wrong length as well as wrong
        // bytes.
        std::string body(in.GetSize(), '\0');
        ASSERT_TRUE(in.Read(&body[0], body.size()));
        EXPECT_EQ(body, text) << plainPath;
        // Our tables have no blank lines and at least two columns a line.
        // "agreement.csv" is no table: its one line is the agreement's address.
        if (entry.path().string().find("/Map/") != std::string::npos || plainPath.size() < 4 ||
            plainPath.substr(plainPath.size() - 4) != ".csv" || entry.path().filename() == "agreement.ocry")
            continue;
        EXPECT_EQ(text.find("\n\n"), std::string::npos) << plainPath;
        std::istringstream lines(text);
        // A line without a comma yields no columns and would load as a row of zeros, so it is
        // caught here in the source.
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.find(','), std::string::npos) << plainPath << ": " << line;
    }
    // A nearly empty directory would give the loop little to check and let the test pass.
    EXPECT_GT(files, 40);
}

TEST_F(BundleConfig, MainFileAndBothModesLoad)
{
    PairlinkConfig& config = *PairlinkConfig::self;
    EXPECT_EQ(config.GetBombActorId(), 7);
    EXPECT_EQ(config.GetNormalBlockLayer(2), 3);
    // Layers run from 0 to LAYER_COUNT - 1; one step outside at either end gives -1.
    EXPECT_EQ(config.GetNormalBlockLayer(-1), -1);
    EXPECT_EQ(config.GetNormalBlockLayer(PairlinkConfig::LAYER_COUNT), -1);
    ASSERT_EQ(config.GetBlockSprites(0).size(), 3u);
    EXPECT_EQ(config.GetBlockSprites(2)[1].spriteIndex, 1);
    // Each sprite set is registered once per layer with the layer's suffix.
    ASSERT_GE(registry.frameFiles.size(), 3u);
    EXPECT_EQ(registry.frameFiles[0], "Art/Game/Pairlink/fruit_1.xml");
    EXPECT_EQ(registry.frameFiles[2], "Art/Game/Pairlink/fruit_3.xml");
    EXPECT_EQ(config.GetTesselPangIndexes(), (std::vector<int>{-1, -2, -3, -4, -5}));
    ASSERT_EQ(config.GetLinkEffects().size(), 3u);
    EXPECT_EQ(config.GetLinkEffects()[1].start.action, "start_combo");
    ASSERT_NE(config.GetBackGround(2), nullptr);
    EXPECT_EQ(config.GetBackGround(2)->action, "night");
    // An index outside the list gives null and is not moved to the nearest background, so callers
    // have to test the pointer.
    EXPECT_EQ(config.GetBackGround(3), nullptr);
    EXPECT_EQ(config.GetBackGround(-1), nullptr);
    EXPECT_NE(config.GetNormalTeamBg(1), nullptr);
    EXPECT_EQ(config.GetNormalTeamBg(2), nullptr);
    EXPECT_GT(config.GetGameplay().hintDelay, 0.0f);
    EXPECT_LE(config.GetBombIdleMin(), config.GetBombIdleMax());

    const PairlinkConfigQuickMode& quick = config.GetQuickMode();
    ASSERT_EQ(quick.GetStageInfos().size(), 10u);
    // The stage table holds the grid with its ring already.
    EXPECT_EQ(quick.GetStageInfos()[0].rows, PairlinkMap::MAP_ROWS);
    EXPECT_EQ(quick.GetStageInfos()[0].columns, PairlinkMap::MAP_COLUMNS);
    EXPECT_EQ(quick.GetMapInfos().size(), 10u);
    EXPECT_EQ(quick.GetDifficulty().size(), 5u);
    EXPECT_FALSE(quick.GetComboScores().empty());
    EXPECT_EQ(quick.GetTutorialBlockCounts().size(), 5u);
    // The map number is padded to two digits, so 7 becomes "07" and 12 stays as it is. Tutorial
    // maps differ in the prefix, "ladder01" instead of "ladder00".
    EXPECT_EQ(quick.GetMapFilePath(7), "Config/Game/Pairlink/Map/ladder00_07.csv");
    EXPECT_EQ(quick.GetMapFilePath(12), "Config/Game/Pairlink/Map/ladder00_12.csv");
    EXPECT_EQ(quick.GetTutorialMapFilePath(3), "Config/Game/Pairlink/Map/ladder01_03.csv");

    const PairlinkConfigEndlessMode& endless = config.GetEndlessMode();
    ASSERT_EQ(endless.GetStageInfos().size(), 1u);
    EXPECT_FALSE(endless.GetBlockTypeInfos().empty());
    EXPECT_FALSE(endless.GetBlockCountInfos().empty());
    EXPECT_FALSE(endless.GetBlockGenerateInfos().empty());
    EXPECT_FALSE(endless.GetFeverBonusInfos().empty());
    EXPECT_GT(endless.GetLogic().value4, 0.0f);
    EXPECT_GT(endless.GetTimeInfo().second1, 0.0f);

    config.SetMode(PAIRLINK_MODE_ENDLESS);
    EXPECT_EQ(config.GetCurrentModeConfig(), &config.GetEndlessMode());
    // 7 is no known mode, and setting it keeps the mode chosen before.
    config.SetMode(7);
    EXPECT_EQ(config.GetCurrentModeConfig(), &config.GetEndlessMode());
}

// Every link scores, a pair linked on its own too (combo 0), and a longer
// chain never earns less per link than a shorter one.
TEST_F(BundleConfig, EveryLinkScoresAndLongerChainsNoLess)
{
    PairlinkConfig& config = *PairlinkConfig::self;
    // The two modes are different classes, so the casts give the list one common pointer type.
    for (const PairlinkModeConfig* mode : {static_cast<const PairlinkModeConfig*>(&config.GetQuickMode()),
                                           static_cast<const PairlinkModeConfig*>(&config.GetEndlessMode())}) {
        const std::vector<int>& scores = mode->GetComboScores();
        ASSERT_FALSE(scores.empty());
        EXPECT_GT(mode->GetComboScoreByComboNum(0), 0);
        // Starts at 1 because each score is compared with the one before it. Equal neighbours are
        // allowed.
        for (size_t combo = 1; combo < scores.size(); ++combo)
            EXPECT_GE(scores[combo], scores[combo - 1]) << "combo " << combo;
    }
}

TEST_F(BundleConfig, EveryReachableMapBuildsAPlayableBoard)
{
    PairlinkConfigQuickMode& quick = PairlinkConfig::self->GetQuickMode();
    // A set, because the ranges of different stages may share maps and each map needs building
    // only once.
    std::set<int> maps;
    for (const MapInfo& info : quick.GetMapInfos()) {
        // Both ends of a range belong to it, so a range with equal ends holds one map.
        for (int m = info.firstMap; m <= info.lastMap; ++m)
            maps.insert(m);
        for (int m = info.secondFirstMap; m <= info.secondLastMap; ++m)
            maps.insert(m);
    }
    // With no maps collected, the loop below would pass without checking anything.
    ASSERT_FALSE(maps.empty());
    for (int map : maps) {
        const std::vector<int> pairs = PairlinkModeConfig::GetTypeInfo(quick.GetConfigFileStr(), map);
        PairlinkMap board;
        // Seeding with the map number gives each map the same board on every run, whatever maps
        // came before it.
        RandomGenerator::Init(static_cast<uint32_t>(map));
        EXPECT_TRUE(board.GenerateMapByIndex(quick.GetMapFilePath(map), 7, 2, pairs,
                                             PairlinkConfig::self->GetTesselPangIndexes()))
            << "map " << map;
        // Each pair puts two tiles on the board, so a map whose counts are 5, 5 and 5 has 15 pairs
        // and must hold 30 tiles.
        EXPECT_EQ(static_cast<int>(board.GetBlockList().size()), 2 * quick.GetBlockPairNum(map)) << "map " << map;
    }
    for (int map = 1; map <= 5; ++map) {
        const std::vector<int> pairs = PairlinkModeConfig::GetTypeInfo(quick.GetTutorialConfigFileStr(), map);
        PairlinkMap board;
        EXPECT_TRUE(board.GenerateMapByIndex(quick.GetTutorialMapFilePath(map), 7, 0, pairs, {})) << "tutorial " << map;
    }

    // Every stage draws maps, and stages past the table keep the last one.
    RandomGenerator::Init(1u);
    // Draws the maps for all stages at once; the lookups below read this one draw, so their
    // answers can be compared with each other.
    quick.GenerateMapIndexes();
    const int stages = static_cast<int>(quick.GetMapInfos().size());
    for (int stage = 1; stage <= stages; ++stage) {
        EXPECT_TRUE(maps.count(quick.GetMapIndex(stage, false))) << stage;
        EXPECT_TRUE(maps.count(quick.GetMapIndex(stage, true))) << stage;
    }
    // With 10 stages in the table, stages 11 and 15 get the maps of stage 10. Stage 0 is not moved
    // into range in the same way and gives -1.
    EXPECT_EQ(quick.GetMapIndex(stages + 1, false), quick.GetMapIndex(stages, false));
    EXPECT_EQ(quick.GetMapIndex(stages + 5, true), quick.GetMapIndex(stages, true));
    EXPECT_EQ(quick.GetMapIndex(0, false), -1);
}

TEST_F(BundleConfig, EveryReachableMapAndTutorialCanBeCleared)
{
    PairlinkConfigQuickMode& quick = PairlinkConfig::self->GetQuickMode();
    std::set<int> maps;
    for (const MapInfo& info : quick.GetMapInfos())
        for (const auto& range :
             {std::make_pair(info.firstMap, info.lastMap), std::make_pair(info.secondFirstMap, info.secondLastMap)})
            for (int m = range.first; m <= range.second; ++m)
                maps.insert(m);
    for (int map : maps) {
        // Whether a board can be cleared depends on how its tiles were dealt, so each map is tried
        // with five deals.
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            PairlinkMap board;
            // Keeps the seeds of one map 100 apart: map 7 is dealt with 107, 207 and so on up to
            // 507.
            RandomGenerator::Init(seed * 100u + static_cast<uint32_t>(map));
            // Asserted, since a board that was not built cannot be played out.
            ASSERT_TRUE(board.GenerateMapByIndex(quick.GetMapFilePath(map), 7, 2,
                                                 PairlinkModeConfig::GetTypeInfo(quick.GetConfigFileStr(), map),
                                                 PairlinkConfig::self->GetTesselPangIndexes()));
            EXPECT_TRUE(PlaysOut(board)) << "map " << map << " seed " << seed;
        }
    }
    for (int map = 1; map <= 5; ++map) {
        PairlinkMap board;
        // A tutorial map is dealt once, seeded with its own number.
        RandomGenerator::Init(static_cast<uint32_t>(map));
        ASSERT_TRUE(board.GenerateMapByIndex(quick.GetTutorialMapFilePath(map), 7, 0,
                                             PairlinkModeConfig::GetTypeInfo(quick.GetTutorialConfigFileStr(), map),
                                             {}));
        EXPECT_TRUE(PlaysOut(board)) << "tutorial " << map;
    }
}

TEST(PairlinkConfigQuickMode, MapDrawAvoidsThePreviousStagesMaps)
{
    TempDir dir;
    PairlinkConfigQuickMode quick;
    // Stage 1 can only draw maps 3 and 4. Stage 2 may draw from 3 to 5, and without those two only
    // 5 is left, for its first and its second map alike. Stage 4's second range is 5 to 6, and
    // stage 3 has used 6, so 5 remains.
    quick.CreateMapInfoConfig(
        WriteTable(dir, "Map.csv", "Stage,A,B,C,D\n1,3,3,4,4\n2,3,5,3,5\n3,6,6,6,6\n4,7,7,5,6\n"));
    // The ranges leave a single answer for each check, so the result must be the same for every
    // seed.
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        RandomGenerator::Init(seed);
        quick.GenerateMapIndexes();
        EXPECT_EQ(quick.GetMapIndex(2, false), 5);
        EXPECT_EQ(quick.GetMapIndex(2, true), 5);
        // No candidate left: the range's first map.
        EXPECT_EQ(quick.GetMapIndex(3, false), 6);
        // The second map's range less the previous stage's maps.
        EXPECT_EQ(quick.GetMapIndex(4, true), 5);
    }
}

TEST(PairlinkConfigQuickMode, MapConfigurationLinesAndPairNumbers)
{
    TempDir dir;
    // Runs of spaces and tabs separate the numbers. The line "3" names a map without counts and
    // sums to 0. The line starting with "#" ends the list, so map 4 behind it is not found and
    // adds no sum.
    const std::string spaced =
        WriteTable(dir, "Spaced.txt", "Map Pairs\n1 5 5 5\n2  3\t4\n3\n#DuplicateBlockInfo\n4 9 9\n");
    // Commas do not separate here: "1,5,5,5" is not read as map 1, yet its line still takes a
    // place in the list, with the sum 0.
    const std::string commas = WriteTable(dir, "Commas.txt", "Map,Pairs\n1,5,5,5\n");
    EXPECT_EQ(PairlinkModeConfig::GetTypeInfo(spaced, 1), (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(PairlinkModeConfig::GetTypeInfo(spaced, 2), (std::vector<int>{3, 4}));
    EXPECT_TRUE(PairlinkModeConfig::GetTypeInfo(spaced, 4).empty());
    EXPECT_TRUE(PairlinkModeConfig::GetTypeInfo(spaced, 0).empty());
    EXPECT_EQ(PairlinkConfigQuickMode::GenerateBlockCountInfo(spaced), (std::vector<int>{15, 7, 0}));
    EXPECT_TRUE(PairlinkModeConfig::GetTypeInfo(commas, 1).empty());
    EXPECT_EQ(PairlinkConfigQuickMode::GenerateBlockCountInfo(commas), (std::vector<int>{0}));
    // A sum past an int's range is held at its nearest end.
    const std::string wide =
        WriteTable(dir, "Wide.txt", "Map Pairs\n1 2000000000 2000000000\n2 -2000000000 -2000000000\n");
    // Twice 2000000000 is 4000000000, above INT_MAX at 2147483647, and the negative pair lies as
    // far beyond INT_MIN.
    EXPECT_EQ(PairlinkConfigQuickMode::GenerateBlockCountInfo(wide), (std::vector<int>{INT_MAX, INT_MIN}));
}

TEST(PairlinkConfigEndlessMode, KindsByPlayTime)
{
    TempDir dir;
    PairlinkConfigEndlessMode endless;
    // Without a table there are no kinds to give, whatever the time.
    EXPECT_EQ(endless.GetBlockTypeNum(1.0f), 0);
    endless.CreateBlockTypeConfig(WriteTable(dir, "BlockType.csv", "Seconds,Kinds\n30,3\n60,4\n90,5\n"));
    // A row holds until its seconds are reached: 10 lies before 30 and gives 3, while exactly 30
    // already belongs to the next row and gives 4. From the last row's 90 onward its 5 kinds stay.
    const struct
    {
        float seconds;
        int kinds;
    } cases[] = {{10.0f, 3}, {30.0f, 4}, {59.9f, 4}, {90.0f, 5}, {200.0f, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(endless.GetBlockTypeNum(c.seconds), c.kinds) << c.seconds;
}

TEST(PairlinkModeConfig, TablesStopAtTheFirstEmptyLineAndShortLinesReadAsZero)
{
    TempDir dir;
    PairlinkConfigEndlessMode mode;
    mode.CreateComboScoreConfig(WriteTable(dir, "Combo.csv", "Combo,Score\n0,100\n1,150\n2\n3,300\n"));
    // "2" has no separator and yields no columns; the table does not end there.
    EXPECT_EQ(mode.GetComboScores(), (std::vector<int>{100, 150, 0, 300}));
    EXPECT_EQ(mode.GetComboScoreByComboNum(1), 150);
    // A combo past the table earns the last score and a negative one the first, so a chain of any
    // length has a score once a table is loaded.
    EXPECT_EQ(mode.GetComboScoreByComboNum(40), 300);
    EXPECT_EQ(mode.GetComboScoreByComboNum(-1), 100);

    // The second line stops after its rows, so its columns read as 0 and the stage is still kept.
    mode.CreateStageConfig(WriteTable(dir, "Stage.csv", "S,R,C,K,F,I\n1,8,12,10.9,1.5,3\n2,7\n"));
    ASSERT_EQ(mode.GetStageInfos().size(), 2u);
    EXPECT_EQ(mode.GetStageInfos()[0].totalKinds, 10);
    EXPECT_EQ(mode.GetStageInfos()[1].columns, 0);

    PairlinkConfigEndlessMode empty;
    // With no scores loaded there is no last entry to fall back on, and the answer is 0.
    EXPECT_EQ(empty.GetComboScoreByComboNum(3), 0);
    empty.CreateStageConfig(dir.File("missing.csv"));
    EXPECT_TRUE(empty.GetStageInfos().empty());
}

TEST(PairlinkConfigQuickMode, PairNumberFollowsTheTutorialUntilItIsDone)
{
    TempDir dir;
    PairlinkConfigQuickMode quick;
    EXPECT_EQ(quick.GetBlockPairNum(0), 0); // no map list read yet
    // Built through the mode file so that the three map lists are read.
    const std::string land = WriteTable(dir, "Land.txt", "Map Pairs\n1 5 5\n2 4 4\n");
    // The tutorial sums, 1 and 3, differ from the 10 and 8 of the other list, so each result below
    // shows which list was used.
    const std::string tutorial = WriteTable(dir, "Tutorial.txt", "Map Pairs\n1 1\n2 2 1\n");
    WriteTable(dir, "Quick.xml",
               "<Data><BackGround Path=\"p/\" File=\"b.xml\"/><MapConfigLandscape File=\"" + land +
                   "\"/><MapConfigPortrait File=\"" + land + "\"/><MapConfigTutorial File=\"" + tutorial +
                   "\"/></Data>");
    quick.CreateModeConfig(dir.File("Quick.xml"));
    EXPECT_EQ(quick.GetBlockPairNum(1), 10); // no stores: the tutorial is done
    EXPECT_EQ(quick.GetBlockPairNum(0), 0);
    // Constructing the stores is enough: the configuration asks them from here on without being
    // handed them.
    FakeStoreQueries stores;
    stores.tutorialGameDone = false;
    stores.tutorialMap = 2;
    // While the tutorial runs, its current map counts and the argument does not: map 2 has 2 + 1 =
    // 3 pairs although 1 is passed.
    EXPECT_EQ(quick.GetBlockPairNum(1), 3);
    // Maps are numbered from 1, so tutorial map 0 has no pairs.
    stores.tutorialMap = 0;
    EXPECT_EQ(quick.GetBlockPairNum(1), 0);
    stores.tutorialMap = 2;
    stores.tutorialGameDone = true;
    // With the tutorial done the argument counts again: map 2 of the other list has 4 + 4 = 8
    // pairs, and map 3 is past its end.
    EXPECT_EQ(quick.GetBlockPairNum(2), 8);
    EXPECT_EQ(quick.GetBlockPairNum(3), 0);
}

// A mode file that is missing or has no Data element is refused.
TEST(PairlinkModeConfig, AModeFileWithoutDataIsRefused)
{
    TempDir dir;
    WriteTable(dir, "Other.xml", "<Mode><BackGround Path=\"p/\" File=\"b.xml\"/></Mode>");
    // The first file is well-formed XML with another root element, the second was never written;
    // both must be refused in the same way.
    for (const std::string& path : {dir.File("Other.xml"), dir.File("Missing.xml")}) {
        EXPECT_FALSE(PairlinkConfigEndlessMode().CreateModeConfig(path)) << path;
        EXPECT_FALSE(PairlinkConfigQuickMode().CreateModeConfig(path)) << path;
    }
}

TEST_F(BundleConfig, EveryBundledTableIsAccepted)
{
    // Loads over what the fixture has already loaded, so a repeated load has to be accepted as
    // well.
    EXPECT_TRUE(PairlinkConfig::self->CreateGameConfig(PairlinkConfig::GAME_CONFIG_PATH));
}

// A fractional kind count keeps its whole kinds; a count no int holds is a
// damaged table and refuses it, leaving what was loaded before.
TEST(PairlinkModeConfig, StageKindCountsKeepWholeKindsAndRefuseBeyondInt)
{
    TempDir dir;
    PairlinkConfigEndlessMode mode;
    ASSERT_TRUE(mode.CreateStageConfig(WriteTable(dir, "Stage.csv", "S,R,C,K\n1,8,12,10.9\n")));
    ASSERT_EQ(mode.GetStageInfos().size(), 1u);
    EXPECT_EQ(mode.GetStageInfos()[0].totalKinds, 10);
    // The first two are valid floats beyond an int's range, one on each side, as -3e9 is below
    // -2147483648; "nan" is no number at all.
    for (const char* kinds : {"2E22", "-3e9", "nan"}) {
        // Written over the good table's own file, so the stage checked below can only be the one
        // kept in memory.
        EXPECT_FALSE(mode.CreateStageConfig(
            WriteTable(dir, "Stage.csv", std::string("S,R,C,K\n2,8,12,") + kinds + "\n")))
            << kinds;
        ASSERT_EQ(mode.GetStageInfos().size(), 1u) << kinds;
        EXPECT_EQ(mode.GetStageInfos()[0].totalKinds, 10) << kinds;
    }
}
