#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "EventDefs.h"
#include "EventLedger.h"
#include "GameEvents.h"
#include "WalkProbe.h"

namespace {

// What a probe says at its first frame.
std::string FirstLook()
{
    std::FILE* out = std::tmpfile();
    if (out == nullptr)
        return {};
    WalkProbe probe(out);
    probe.Frame(0);
    std::string said;
    std::rewind(out);
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
        said += char(c);
    std::fclose(out);
    return said;
}

} // namespace

// The ledger's counts as the walk reads them: each event by its category,
// number and name, once made and once acted on; an event made and never
// acted on has no "heard" line.
TEST(WalkProbeEvents, EachEventIsToldByCategoryNumberAndNameOnceMadeAndOnceHeard)
{
    Vezaz::EventLedger::Reset();
    Vezaz::EventLedger::Posted(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SCORE_CHANGED);
    Vezaz::EventLedger::Heard(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SCORE_CHANGED);
    Vezaz::EventLedger::Posted(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_PAGE_FAILED);
    const std::string said = FirstLook();
    Vezaz::EventLedger::Reset();
    EXPECT_NE(said.find("probe: event posted 6 51 SCORE_CHANGED\n"), std::string::npos) << said;
    EXPECT_NE(said.find("probe: event heard 6 51 SCORE_CHANGED\n"), std::string::npos) << said;
    EXPECT_NE(said.find("probe: event posted 9 8 PAGE_FAILED\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("probe: event heard 9 8"), std::string::npos) << said;
    EXPECT_EQ(said.find("probe: event posted 6 8 "), std::string::npos) << said;
}
