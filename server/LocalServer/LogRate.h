#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// Log lines of one kind at most once a period: a line of a kind that comes
// within the period after the last one written is counted instead, and
// the count is told with the next line written of that kind, or at Flush.
// A client that makes the server refuse or close thousands of connections
// costs the log a line a second per kind, not a line each. Safe from any
// thread; the log is written outside the object's lock.
class LogRate
{
public:
    using Clock = std::chrono::steady_clock;
    using Log = std::function<void(const std::string& line)>;

    explicit LogRate(Clock::duration period = std::chrono::seconds(1)) : m_period(period) {}

    // kind: what the line is counted under (its reason); line: what is
    // written when one is.
    void Write(const Log& log, const std::string& kind, const std::string& line, Clock::time_point now = Clock::now());
    // Tells the lines of each kind counted since the last written.
    void Flush(const Log& log);

private:
    struct Kind
    {
        Clock::time_point last;
        uint64_t held = 0;
    };

    const Clock::duration m_period;
    std::mutex m_mutex;
    std::map<std::string, Kind> m_kinds;
};
