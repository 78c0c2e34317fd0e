/*
 * Runs LocalServerSettings::Load against the bundle's settings file and altered copies of it, then
 * checks which values come out, which files are refused, and what stays in the object after a
 * refusal. The usual path is to parse the bundle into JSON, change or erase a few top-level keys,
 * write the result to settings.json in a temporary directory and load that into a fresh object.
 * Since the starting document is one that loads, a refusal or a changed value can be put down to
 * the altered keys. The last test leaves files out and checks the picture address built from a
 * base and an id.
 */
#include "LinuxPaths.h"
#include "LocalServerSettings.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

namespace {

// Gives a new, editable copy of the bundle's document on each call, so a change made for one case
// cannot leak into the next. It holds the raw JSON without the checks or defaults of Load, which
// lets a test write out values that Load must refuse.
nlohmann::json BundleSettings()
{
    std::ifstream in(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE));
    // A file that could not be opened reads as empty input, on which parse throws; the test then
    // fails here rather than going on with an empty document, whose missing keys would fall back
    // to the built-in values.
    return nlohmann::json::parse(in);
}

} // namespace

// The bundle's bounds are the built-in ones, so a file without them keeps
// the same server.
TEST(LocalServerSettings, BundleBoundsAreTheBuiltInOnes)
{
    // This object goes through Load, while builtIn below is only default-constructed. Comparing
    // the two field by field catches a default changed in the code but not in the bundle, or the
    // other way round.
    LocalServerSettings loaded;
    std::string error;
    ASSERT_TRUE(loaded.Load(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE), &error))
        << error;
    const LocalServerSettings builtIn;
    EXPECT_EQ(builtIn.maxConnections, loaded.maxConnections);
    EXPECT_EQ(builtIn.maxConnectionsPerSystemAccount, loaded.maxConnectionsPerSystemAccount);
    // Strictly less: with equal limits a single system account could use up the whole server limit
    // and leave no connection for the others.
    EXPECT_LT(loaded.maxConnectionsPerSystemAccount, loaded.maxConnections)
        << "one system account cannot take every connection";
    EXPECT_EQ(builtIn.maxStrangerPapers, loaded.maxStrangerPapers);
    EXPECT_EQ(builtIn.maxNoResponseSend, loaded.maxNoResponseSend);
    // mailKeep is the size of a box, so staying under it leaves room for at least one mail that is
    // not from a stranger. Load holds files to the same rule: 50 papers in a box of 50 are
    // refused, 49 are taken.
    EXPECT_LT(loaded.maxStrangerPapers, loaded.mailKeep) << "strangers cannot fill a box";
    EXPECT_EQ(builtIn.maxUncutBytes, loaded.maxUncutBytes);
    EXPECT_EQ(builtIn.maxUnsentBytes, loaded.maxUnsentBytes);
    EXPECT_EQ(builtIn.loginTimeoutMs, loaded.loginTimeoutMs);
    EXPECT_EQ(builtIn.idleTimeoutMs, loaded.idleTimeoutMs);
    EXPECT_EQ(builtIn.newAccountsPerMinute, loaded.newAccountsPerMinute);
    EXPECT_EQ(builtIn.newAccountsPerSystemAccount, loaded.newAccountsPerSystemAccount);
    EXPECT_LT(loaded.newAccountsPerSystemAccount, loaded.newAccountsPerMinute)
        << "one system account cannot take the server's allowance";
    EXPECT_EQ(builtIn.scoreCap, loaded.scoreCap);
    EXPECT_EQ(builtIn.maxCoins, loaded.maxCoins);
    EXPECT_EQ(builtIn.achieveThresholds, loaded.achieveThresholds);
    EXPECT_EQ(builtIn.allowedShares, loaded.allowedShares);
    EXPECT_EQ(builtIn.arborShares, loaded.arborShares);
    // The time-out is in milliseconds and the heartbeat in seconds, so the factor 2000 asks for at
    // least two heartbeats: with a heartbeat of 30 seconds the time-out must be 60000 or more. One
    // late heartbeat then does not close a live client.
    EXPECT_GE(loaded.idleTimeoutMs, 2000u * loaded.heartBeatSeconds) << "several heartbeats";
    EXPECT_FALSE(loaded.gmCommands) << "game-master commands stay off in the bundle";
    // ASSERT rather than EXPECT, since the next lines index the list and would read past its end
    // if it were shorter.
    ASSERT_EQ(2u, loaded.npcs.size());
    EXPECT_EQ("NPC001", loaded.npcs[0].id);
    EXPECT_EQ("NPC002", loaded.npcs[1].id);
    // Each character's card has games, a combo and stages beside its scores.
    for (const LocalServerSettings::Npc& npc : loaded.npcs)
        for (int mode : {0, 1}) {
            SCOPED_TRACE(npc.id + " mode " + std::to_string(mode));
            EXPECT_GT(npc.Score(mode), 0u);
            // More than 1, not just more than 0: Plays and Combo answer 1 by themselves for a mode
            // that has a score but no figure in the file. A value above 1 in the raw field shows
            // that the bundle really sets it. Index 0 is the quick mode and 1 the endless one.
            EXPECT_GT(npc.plays[size_t(mode)], 1u);
            EXPECT_GT(npc.combo[size_t(mode)], 1u);
            EXPECT_GT(npc.stage, 1u);
        }
    // The ceiling bounds hearts from any source, maxHearts only those recovered with time, so a
    // ceiling below it would cut into the recovery. Load refuses such a pair, for instance 10
    // recovered hearts under a ceiling of 9.
    EXPECT_GE(loaded.heartCeiling, loaded.maxHearts);
    EXPECT_FALSE(loaded.shopCoins.empty()) << "the shop sells coins";
    EXPECT_FALSE(loaded.shopHearts.empty()) << "and hearts";
    EXPECT_FALSE(loaded.storeProducts.empty()) << "and the store diamonds";
    EXPECT_LE(loaded.startDiamonds, loaded.maxDiamonds);
    // A game of either mode may stand paused a while before it ends.
    EXPECT_GE(loaded.timeLimitWithPauses, loaded.quickTimeLimit + 20u);
    // The two limits are compared separately because either mode may be the longer one. The 20 is
    // this test's own margin for the bundle; the table of refused files below covers limits with
    // no room for a pause, such as 90 against 90.
    EXPECT_GE(loaded.timeLimitWithPauses, loaded.endlessTimeLimit + 20u);
}

// The game's clock and rules that the client plays by are the bundle's
// also in a file that leaves one of them out: each built-in value is the
// bundle's.
TEST(LocalServerSettings, AGameRuleLeftOutIsTheBundlesValue)
{
    using S = LocalServerSettings;
    // Each row pairs a key in the file with a reader for the field it fills, so one loop can serve
    // fields of different widths. The lambdas capture nothing and spell out uint32_t as their
    // return type; both are needed for them to convert to the plain function pointer. A new rule
    // needs only a new row.
    const struct
    {
        const char* key;
        uint32_t (*value)(const S&);
    } rules[] = {
        {"heartBeatSeconds", [](const S& s) -> uint32_t { return s.heartBeatSeconds; }},
        {"quickTimeLimit", [](const S& s) -> uint32_t { return s.quickTimeLimit; }},
        {"endlessTimeLimit", [](const S& s) -> uint32_t { return s.endlessTimeLimit; }},
        {"timeLimitWithPauses", [](const S& s) -> uint32_t { return s.timeLimitWithPauses; }},
        {"bombKillCount", [](const S& s) -> uint32_t { return s.bombKillCount; }},
        {"magnetComboStep", [](const S& s) -> uint32_t { return s.magnetComboStep; }},
        {"feverKills", [](const S& s) -> uint32_t { return s.feverKills; }},
        {"feverSeconds", [](const S& s) -> uint32_t { return s.feverSeconds; }},
        {"vipAdd", [](const S& s) -> uint32_t { return s.vipAdd; }},
        {"customerMode", [](const S& s) -> uint32_t { return s.customerMode; }},
    };
    S bundle;
    std::string error;
    ASSERT_TRUE(bundle.Load(LinuxPaths::Join(LinuxPaths::BundleDir(), S::BUNDLE_FILE), &error)) << error;
    TempDir dir;
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.key);
        nlohmann::json doc = BundleSettings();
        // erase returns how many keys it removed. Without this check a misspelt key would leave
        // the document whole, and the comparison below would pass while testing nothing.
        ASSERT_EQ(1u, doc.erase(rule.key)) << "the bundle sets it";
        dir.WriteFile("settings.json", doc.dump());
        // A new object for each rule, so the value compared comes from this load and the built-in
        // defaults, not from the file of the rule before.
        S loaded;
        ASSERT_TRUE(loaded.Load(dir.File("settings.json"), &error)) << error;
        EXPECT_EQ(rule.value(bundle), rule.value(loaded));
    }
}

// A bound that would close every client, or let one hold what it likes, is
// refused with the whole file.
TEST(LocalServerSettings, BoundsOutOfRangeAreRefused)
{
    // Each row makes one thing wrong, often by the smallest step past a limit: 256 for a one-byte
    // field, 0x100000000 for a 32-bit count, 51 where a reply holds 50. The 3000000000 for coins
    // and diamonds still fits an unsigned 32-bit number but not a signed one, so it shows that the
    // limit is lower than the storage type. Rows with two keys test a relation between fields, and
    // set both so that the outcome does not hang on the bundle's figures.
    struct Case
    {
        const char* name;
        // An object of top-level keys to lay over the bundle's document. The brace depth matters:
        // a list of pairs that each start with a string becomes an object, anything else an array.
        // So {3, 4, 5} is a list of three numbers, while {{"quick", 1}, {"endless", 2}} is an
        // object, which is refused although it also holds two values.
        nlohmann::json changes;
    } cases[] = {
        {"idle time-out of one heartbeat", {{"heartBeatSeconds", 30}, {"idleTimeoutMs", 30000}}},
        {"a long heartbeat past the idle time-out", {{"heartBeatSeconds", 100}}},
        {"no connection allowed", {{"maxConnections", 0}}},
        {"no heart to recover", {{"maxHearts", 0}}},
        {"a write bound below one reply", {{"maxUnsentBytes", 1000}}},
        {"an uncut bound below a request", {{"maxUncutBytes", 16}}},
        {"no login time", {{"loginTimeoutMs", 0}}},
        {"no new account", {{"newAccountsPerMinute", 0}}},
        {"no new account of a system account", {{"newAccountsPerSystemAccount", 0}}},
        {"no connection of a system account", {{"maxConnectionsPerSystemAccount", 0}}},
        {"a system account's connections past a million", {{"maxConnectionsPerSystemAccount", 1000001}}},
        {"strangers' papers filling a box", {{"maxStrangerPapers", 50}, {"mailKeep", 50}}},
        {"no stranger's paper", {{"maxStrangerPapers", 0}}},
        {"more coins than the client can show", {{"maxCoins", 3000000000ll}}},
        {"start coins above the most", {{"startCoins", 5000}, {"maxCoins", 100}}},
        {"no score at all", {{"scoreCap", 0}}},
        {"no pause left to the endless game", {{"endlessTimeLimit", 90}, {"timeLimitWithPauses", 90}}},
        {"no pause left to the quick game", {{"quickTimeLimit", 120}, {"timeLimitWithPauses", 110}}},
        {"a magnet on no combo step", {{"magnetComboStep", 0}}},
        {"a fever of no kills", {{"feverKills", 0}}},
        {"a customer mode past its byte", {{"customerMode", 256}}},
        {"a VIP bonus past its byte", {{"vipAdd", 256}}},
        {"no score per experience point", {{"scorePerExp", 0}}},
        {"a bound that is no number", {{"idleTimeoutMs", "long"}}},
        {"a followed group whose least is above its most", {{"focusMinNum", 5}, {"focusMaxNum", 4}}},
        {"a followed group past the request's 50", {{"focusMaxNum", 51}}},
        {"a paper longer than its field", {{"paperMaxSize", 280}}},
        {"a box past the list reply's 50", {{"mailKeep", 51}}},
        {"a heart ceiling below the recovered most", {{"maxHearts", 10}, {"heartCeiling", 9}}},
        {"a character without an id", {{"npcs", {{{"name", "X"}, {"quick", 1}, {"endless", 1}}}}}},
        {"a character with a negative score", {{"npcs", {{{"id", "N"}, {"name", "X"}, {"quick", -1}, {"endless", 1}}}}}},
        {"a character's plays of one mode only",
         {{"npcs", {{{"id", "N"}, {"name", "X"}, {"quick", 1}, {"endless", 1}, {"plays", {3}}}}}}},
        {"a character's plays of three modes",
         {{"npcs", {{{"id", "N"}, {"name", "X"}, {"quick", 1}, {"endless", 1}, {"plays", {3, 4, 5}}}}}}},
        {"a character's combo past its field",
         {{"npcs", {{{"id", "N"}, {"name", "X"}, {"quick", 1}, {"endless", 1}, {"combo", {70000, 1}}}}}}},
        {"a character's plays past their field",
         {{"npcs", {{{"id", "N"}, {"name", "X"}, {"quick", 1}, {"endless", 1}, {"plays", {1, 0x100000000ll}}}}}}},
        {"a character's plays that are no list",
         {{"npcs", {{{"id", "N"}, {"name", "X"}, {"quick", 1}, {"endless", 1}, {"plays", 3}}}}}},
        {"a character's plays as two named values",
         {{"npcs", {{{"id", "N"}, {"name", "X"}, {"quick", 1}, {"endless", 1}, {"plays", {{"quick", 1}, {"endless", 2}}}}}}}},
        {"a character's combo below zero",
         {{"npcs", {{{"id", "N"}, {"name", "X"}, {"quick", 1}, {"endless", 1}, {"combo", {-1, 1}}}}}}},
        {"a character's stages past their field",
         {{"npcs", {{{"id", "N"}, {"name", "X"}, {"quick", 1}, {"endless", 1}, {"stage", 256}}}}}},
        {"a notice without content", {{"notices", {{{"id", 1}, {"type", 0}}}}}},
        {"eleven notices", {{"notices", nlohmann::json::array()}}},
        {"a notice title longer than its field",
         {{"notices", {{{"id", 1}, {"type", 1}, {"content", "c"}, {"title", std::string(64, 't')}}}}}},
        {"a notice title that is no text", {{"notices", {{{"id", 1}, {"type", 1}, {"content", "c"}, {"title", 5}}}}}},
        {"a notice language that is no number",
         {{"notices", {{{"id", 1}, {"type", 0}, {"content", "c"}, {"language", "de"}}}}}},
        {"a notice language below 0", {{"notices", {{{"id", 1}, {"type", 0}, {"content", "c"}, {"language", -1}}}}}},
        {"thresholds that fall", {{"achieveThresholds", {5, 4}}}},
        {"game-master commands as a number", {{"gmCommands", 1}}},
        {"start diamonds above the most", {{"startDiamonds", 500}, {"maxDiamonds", 100}}},
        {"more diamonds than the client can show", {{"maxDiamonds", 3000000000ll}}},
        {"a shop item under the client's none", {{"shopCoins", {{{"id", 65535}, {"price", 1}, {"count", 1}}}}}},
        {"a shop item of no goods", {{"shopHearts", {{{"id", 1}, {"price", 1}, {"count", 0}}}}}},
        {"a shop item sold twice",
         {{"shopCoins", {{{"id", 1}, {"price", 1}, {"count", 1}}, {{"id", 1}, {"price", 2}, {"count", 1}}}}}},
        {"seventeen shop items", {{"shopHearts", nlohmann::json::array()}}},
        {"a store product without an id", {{"storeProducts", {{{"diamonds", 60}}}}}},
        {"a store product id past the client's field",
         {{"storeProducts", {{{"id", std::string(96, 'p')}, {"diamonds", 60}}}}}},
        {"a store product of no diamonds", {{"storeProducts", {{{"id", "p"}, {"diamonds", 0}}}}}},
        {"a store product sold twice",
         {{"storeProducts", {{{"id", "p"}, {"diamonds", 1}}, {{"id", "p"}, {"diamonds", 2}}}}}},
        {"a login reward past its field", {{"loginReward", {100, 70000}}}},
        {"a rating award of a negative item", {{"ratingAwards", {{{"item", -1}, {"count", 1}}}}}},
    };
    for (Case& c : cases) {
        // The two rows for overlong lists start with an empty array and are filled here, found by
        // their name; renaming a row in the table without renaming it here would leave its list
        // empty, and the row would no longer test a length.
        if (std::string(c.name) == "eleven notices") {
            for (int i = 0; i < 11; ++i)
                c.changes["notices"].push_back({{"id", i}, {"type", 0}, {"content", "n"}});
        }
        if (std::string(c.name) == "seventeen shop items") {
            // The ids run from 0 to 16 without a repeat, so the list cannot be refused as an item
            // sold twice, which is another row's case.
            for (int i = 0; i < 17; ++i)
                c.changes["shopHearts"].push_back({{"id", i}, {"price", 1}, {"count", 1}});
        }
    }
    TempDir dir;
    for (const Case& c : cases) {
        nlohmann::json doc = BundleSettings();
        // update replaces whole top-level values and does not merge inside them: a row that gives
        // npcs drops the bundle's two characters and leaves just its own. Keys the row does not
        // name keep the bundle's values, which is why a heartbeat of 100 seconds alone is enough
        // to clash with the bundle's idle time-out.
        doc.update(c.changes);
        dir.WriteFile("settings.json", doc.dump());
        LocalServerSettings settings;
        settings.maxConnections = 7; // untouched by a refused file
        std::string error;
        EXPECT_FALSE(settings.Load(dir.File("settings.json"), &error)) << c.name;
        // A refusal must also fill in the error text, since that is what tells the operator which
        // setting to mend. The text itself is not compared, so its wording may change freely.
        EXPECT_FALSE(error.empty()) << c.name;
        // The bundle's document sets its own maxConnections or leaves it to the default, so a 7
        // that survives shows that Load did not write this field before it found the fault
        // elsewhere in the file.
        EXPECT_EQ(7u, settings.maxConnections) << c.name;
    }
}

// A character's games, combos and stages are read as the file gives them,
// the largest each field holds included; left out, they are 0, and the
// card's figures follow its scores (one of each in a mode with a score).
TEST(LocalServerSettings, ACharactersRecordsAreReadOrLeftToItsScores)
{
    nlohmann::json doc = BundleSettings();
    // Assigning the key replaces the bundle's characters. The first takes the top value of its
    // fields: 0xFFFFFFFF plays, a combo of 65535 and stage 255, each one step or a little below
    // what the refused rows use. The second gives only id, name and scores, so the rest shows the
    // defaults.
    doc["npcs"] = {{{"id", "A"}, {"name", "Ann"}, {"quick", 10}, {"endless", 20}, {"level", 4},
                    {"plays", {7, 0xFFFFFFFFll}}, {"combo", {65535, 3}}, {"stage", 255}},
                   {{"id", "B"}, {"name", "Ben"}, {"quick", 0}, {"endless", 5}}};
    TempDir dir;
    dir.WriteFile("settings.json", doc.dump());
    LocalServerSettings settings;
    std::string error;
    ASSERT_TRUE(settings.Load(dir.File("settings.json"), &error)) << error;
    ASSERT_EQ(2u, settings.npcs.size());
    const LocalServerSettings::Npc& a = settings.npcs[0];
    EXPECT_EQ(4, a.level);
    // The extra parentheses keep the commas of the template arguments and braces from being read
    // as separators between macro arguments.
    EXPECT_EQ((std::array<uint32_t, 2>{7, 0xFFFFFFFFu}), a.plays);
    EXPECT_EQ((std::array<uint32_t, 2>{65535, 3}), a.combo);
    EXPECT_EQ(255u, a.stage);
    const LocalServerSettings::Npc& b = settings.npcs[1];
    EXPECT_EQ(1, b.level) << "a level left out is 1";
    EXPECT_EQ((std::array<uint32_t, 2>{0, 0}), b.plays);
    EXPECT_EQ((std::array<uint32_t, 2>{0, 0}), b.combo);
    EXPECT_EQ(0u, b.stage);
    // What B's card shows: nothing in the quick mode he has no score in,
    // one game and a combo of one beside his endless score.
    EXPECT_EQ(0u, b.Plays(0));
    // The quick score is 0, so there is no game to stand for and the answer stays 0. With the
    // endless score of 5, the same missing figure becomes 1 below.
    EXPECT_EQ(0u, b.Combo(0));
    EXPECT_EQ(0u, b.Stage());
    EXPECT_EQ(1u, b.Plays(1));
    EXPECT_EQ(1u, b.Combo(1));
}

// A file's name of the unnamed is taken; a file that leaves the hearts'
// ceiling out gets the built-in one, or the recovered most where that is
// higher: never more.
TEST(LocalServerSettings, TheUnnamedsNameIsTakenAndALeftOutHeartCeilingHoldsTheRecoveredMost)
{
    // The expected ceiling is the larger of the built-in 99 and maxHearts: 5 gives 99, and 120
    // gives 120. Were 99 kept in the second case, the ceiling would lie below the recovered most,
    // a pair that Load refuses when a file states it. The first element names the pair type, from
    // which the type of the whole list is deduced.
    for (auto [maxHearts, ceiling] : {std::pair<uint32_t, uint32_t>{5, 99}, {120, 120}}) {
        SCOPED_TRACE(maxHearts);
        nlohmann::json doc = BundleSettings();
        // Needed so that the fallback is what gets tested; a ceiling stated in the document would
        // be used or checked as it stands.
        doc.erase("heartCeiling");
        doc["maxHearts"] = maxHearts;
        doc["playerName"] = "Someone";
        TempDir dir;
        dir.WriteFile("settings.json", doc.dump());
        LocalServerSettings settings;
        std::string error;
        ASSERT_TRUE(settings.Load(dir.File("settings.json"), &error)) << error;
        EXPECT_EQ(ceiling, settings.heartCeiling);
        EXPECT_EQ("Someone", settings.playerName);
    }
}

// The least of the bounds are bounds still: one new account a minute, one
// per system account, one connection per system account; one paper from the
// strangers in all, one unanswered paper per sender, a paper of one byte.
TEST(LocalServerSettings, TheLeastBoundsAreAccepted)
{
    // All six keys are set to 1 in the same file, so the values must be acceptable together as
    // well. That covers equality too: one new account per system account beside one for the whole
    // server loads, although the bundle keeps the first strictly lower.
    nlohmann::json doc = BundleSettings();
    for (const char* key : {"newAccountsPerMinute", "newAccountsPerSystemAccount", "maxConnectionsPerSystemAccount",
                            "maxStrangerPapers", "maxNoResponseSend", "paperMaxSize"})
        doc[key] = 1;
    TempDir dir;
    dir.WriteFile("settings.json", doc.dump());
    LocalServerSettings settings;
    std::string error;
    ASSERT_TRUE(settings.Load(dir.File("settings.json"), &error)) << error;
    EXPECT_EQ(1u, settings.newAccountsPerMinute);
    EXPECT_EQ(1u, settings.newAccountsPerSystemAccount);
    EXPECT_EQ(1u, settings.maxConnectionsPerSystemAccount);
    EXPECT_EQ(1u, settings.maxStrangerPapers);
    EXPECT_EQ(1u, settings.maxNoResponseSend);
    EXPECT_EQ(1u, settings.paperMaxSize);
}

// Each end of a game rule's range is a value the server takes as it is.
TEST(LocalServerSettings, EachEndOfAGameRulesRangeIsAccepted)
{
    using S = LocalServerSettings;
    // The ends are long long because 0xFFFFFFFF does not fit a signed 32-bit number. The values
    // one step outside several of these ranges, such as 256 for vipAdd or 0 for scorePerExp, are
    // in the table of refused files; a range changed in Load needs both tables changed.
    const struct
    {
        const char* key;
        long long least;
        long long most;
        uint32_t (*value)(const S&);
    } rules[] = {
        {"vipAdd", 0, 0xFF, [](const S& s) -> uint32_t { return s.vipAdd; }},
        {"customerMode", 0, 0xFF, [](const S& s) -> uint32_t { return s.customerMode; }},
        {"scorePerExp", 1, 0xFFFFFFFFll, [](const S& s) -> uint32_t { return s.scorePerExp; }},
        {"expPerGame", 0, 0xFFFF, [](const S& s) -> uint32_t { return s.expPerGame; }},
        // Up to one below the bundle's box of 50 mails.
        {"maxStrangerPapers", 1, 49, [](const S& s) -> uint32_t { return s.maxStrangerPapers; }},
        {"maxConnectionsPerSystemAccount", 1, 1000000,
         [](const S& s) -> uint32_t { return s.maxConnectionsPerSystemAccount; }},
    };
    TempDir dir;
    for (const auto& rule : rules) {
        for (const long long end : {rule.least, rule.most}) {
            SCOPED_TRACE(std::string(rule.key) + " " + std::to_string(end));
            // Started anew for each end, so that only one rule is away from the bundle's value and
            // two extremes are never tried together.
            nlohmann::json doc = BundleSettings();
            doc[rule.key] = end;
            dir.WriteFile("settings.json", doc.dump());
            S loaded;
            std::string error;
            ASSERT_TRUE(loaded.Load(dir.File("settings.json"), &error)) << error;
            // The cast loses nothing, as the largest end in the table is 4294967295. The
            // comparison shows that the value was neither clamped nor cut to a narrower type on
            // the way in.
            EXPECT_EQ(uint32_t(end), rule.value(loaded));
        }
    }
}

// The picture base is an http or https address or nothing: any other
// scheme, a base without a host, a base holding what a URL may not hold,
// or one too long for the client's field with an id after it is refused.
// A pop-up notice may carry a heading, up to the board's field; one without
// keeps none. A notice may name the language of its words; one without goes
// to every player.
TEST(LocalServerSettings, NoticeTitleAndLanguageAreOptional)
{
    nlohmann::json doc = BundleSettings();
    // 63 bytes is the longest title taken; the table of refused files has one of 64.
    doc["notices"] = {{{"id", 1}, {"type", 1}, {"content", "body"}, {"title", std::string(63, 't')}},
                      {{"id", 2}, {"type", 0}, {"content", "rolling"}, {"language", 1}}};
    TempDir dir;
    dir.WriteFile("settings.json", doc.dump());
    LocalServerSettings settings;
    std::string error;
    ASSERT_TRUE(settings.Load(dir.File("settings.json"), &error)) << error;
    ASSERT_EQ(2u, settings.notices.size());
    EXPECT_EQ(std::string(63, 't'), settings.notices[0].title);
    EXPECT_EQ("body", settings.notices[0].content);
    EXPECT_EQ("", settings.notices[1].title);
    // -1 cannot be confused with a language from a file, since a negative one is refused on
    // loading.
    EXPECT_EQ(-1, settings.notices[0].language) << "a notice with no language goes to every player";
    EXPECT_EQ(1, settings.notices[1].language);
}

TEST(LocalServerSettings, PictureBaseIsHttpOrHttpsOrNothing)
{
    struct Case
    {
        const char* name;
        nlohmann::json value; // null: the key left out
        bool accepted;
    } cases[] = {
        {"unset", nullptr, true},
        {"empty", "", true},
        {"http", "http://127.0.0.1:17122/avatars", true},
        {"https", "https://pictures.example/a", true},
        {"scheme in capitals", "HTTP://127.0.0.1/a", true},
        {"file", "file:///etc/passwd", false},
        {"ftp", "ftp://127.0.0.1/a", false},
        {"no scheme", "127.0.0.1/a", false},
        {"no host", "http://", false},
        {"a path for a host", "http:///a", false},
        {"a space", "http://127.0.0.1/a b", false},
        {"a line feed", "http://127.0.0.1/a\nb", false},
        {"not a text", 7, false},
        {"too long", "http://127.0.0.1/" + std::string(LocalServerSettings::kMostAvatarBaseBytes, 'a'), false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        nlohmann::json doc = BundleSettings();
        // The bundle's own value, if it has one, goes first, so the unset row really has no key.
        // Erasing a key that is not there does nothing.
        doc.erase("avatarBaseUrl");
        // A null stands for no key in this table and must not be written out, as a JSON null in
        // the file is a value of its own and a different case.
        if (!c.value.is_null())
            doc["avatarBaseUrl"] = c.value;
        dir.WriteFile("settings.json", doc.dump());
        LocalServerSettings settings;
        // A mark that tells three outcomes apart: a refused file leaves it, an accepted address
        // replaces it, and an accepted file without the key resets it to empty. So a left-out key
        // does not keep what the object held before.
        settings.avatarBaseUrl = "kept";
        std::string error;
        EXPECT_EQ(c.accepted, settings.Load(dir.File("settings.json"), &error)) << c.name << ": " << error;
        // The branch also guards the conversion: get<std::string>() throws on the row whose value
        // is the number 7, and that row is one of the refused.
        if (c.accepted)
            EXPECT_EQ(c.value.is_null() ? std::string() : c.value.get<std::string>(), settings.avatarBaseUrl) << c.name;
        else
            EXPECT_EQ("kept", settings.avatarBaseUrl) << c.name;
    }
}

// An id becomes one path segment under the base whatever it holds.
TEST(LocalServerSettings, PictureUrlEscapesAllButUnreservedBytes)
{
    // Default-constructed, with no file loaded, so the base is empty. The base is then set by hand
    // below, which bypasses the checks made by Load.
    LocalServerSettings settings;
    EXPECT_EQ("", settings.AvatarUrl("P1")) << "no base, no picture";
    settings.avatarBaseUrl = "http://127.0.0.1:1/avatars";
    EXPECT_EQ("", settings.AvatarUrl("")) << "no id, no picture";
    EXPECT_EQ("http://127.0.0.1:1/avatars/Az09-._~", settings.AvatarUrl("Az09-._~"));
    // The slashes become %2F, so the dots cannot climb out of the base, and ? and # cannot start a
    // query or a fragment. The percent sign is escaped as well, to %25; otherwise an id holding
    // "%2F" and one holding "/" would give the same address.
    EXPECT_EQ("http://127.0.0.1:1/avatars/..%2F..%2Fetc%3Fa%3D1%23%25", settings.AvatarUrl("../../etc?a=1#%"));
    // The length of 4 is given because the id ends in a zero byte, at which a string built from
    // the literal alone would stop. Bytes are escaped one at a time, so the two-byte letter gives
    // %C3%A9.
    EXPECT_EQ("http://127.0.0.1:1/avatars/%C3%A9%20%00", settings.AvatarUrl(std::string("\xC3\xA9 \0", 4)));
    // The worst case for length: a slash grows to three bytes, so 63 of them take 189. With the
    // joining slash that is 190 beside the base, which leaves the base at most 321 bytes. The
    // comparison is strict so that a terminating zero still fits in the 512. Raising
    // kMostAvatarBaseBytes past that fails here.
    const std::string longest(63, '/');
    EXPECT_LT(LocalServerSettings::kMostAvatarBaseBytes + 1 + 3 * longest.size(), 512u)
        << "the longest base and id fit the client's field";
}
