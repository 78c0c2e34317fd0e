#include "LogRate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// One kind's lines at given times after the first: a line a second at most
// (the period a server's log is kept to), those held told with the next one
// written; another kind keeps its own second.
TEST(LogRate, OneLineOfAKindASecondWithTheHeldOnesCounted)
{
    using std::chrono::milliseconds;
    struct Line
    {
        const char* kind;
        int atMs;
        const char* written; // nullptr: held
    } lines[] = {
        {"cap", 0, "cap 0"},
        {"cap", 1, nullptr},
        {"other", 2, "other 2"},
        {"cap", 999, nullptr},
        {"cap", 1000, "cap 1000 (and 2 more since the last line)"},
        {"cap", 1999, nullptr},
        {"cap", 2000, "cap 2000 (and 1 more since the last line)"},
        {"other", 1001, nullptr},
        {"other", 1002, "other 1002 (and 1 more since the last line)"},
    };
    LogRate rate;
    std::vector<std::string> log;
    const auto start = LogRate::Clock::now();
    for (const Line& line : lines) {
        SCOPED_TRACE(std::string(line.kind) + " at " + std::to_string(line.atMs) + " ms");
        const size_t before = log.size();
        rate.Write([&log](const std::string& text) { log.push_back(text); }, line.kind,
                   std::string(line.kind) + " " + std::to_string(line.atMs), start + milliseconds(line.atMs));
        if (line.written == nullptr) {
            EXPECT_EQ(before, log.size());
        } else {
            ASSERT_EQ(before + 1, log.size());
            EXPECT_EQ(line.written, log.back());
        }
    }
    rate.Write([&log](const std::string& text) { log.push_back(text); }, "cap", "held", start + milliseconds(2001));
    log.clear();
    rate.Flush([&log](const std::string& text) { log.push_back(text); });
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("1 more not logged one by one: cap", log[0]);
    // Told once: neither a second flush nor the next line tells them again.
    rate.Flush([&log](const std::string& text) { log.push_back(text); });
    EXPECT_EQ(1u, log.size());
    rate.Write([&log](const std::string& text) { log.push_back(text); }, "cap", "cap 3001", start + milliseconds(3001));
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("cap 3001", log[1]);
}
