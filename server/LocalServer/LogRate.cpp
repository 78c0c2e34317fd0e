/*
 * Keeps one time and one count per kind: Write either passes a line on and restarts the period or
 * raises the count, and Flush turns leftover counts into lines of their own.
 */
#include "LogRate.h"

#include <vector>

void LogRate::Write(const Log& log, const std::string& kind, const std::string& line, Clock::time_point now)
{
    std::string written;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_kinds.find(kind);
        if (found != m_kinds.end() && now - found->second.last < m_period) {
            // The time stays put, so a steady stream still gets through: with a one-second period,
            // lines at 0, 0.4 and 1.1 s write the first and third.
            ++found->second.held;
            return;
        }
        Kind& entry = m_kinds[kind];
        written = line;
        if (entry.held > 0)
            written += " (and " + std::to_string(entry.held) + " more since the last line)";
        entry.last = now;
        entry.held = 0;
    }
    log(written);
}

void LogRate::Flush(const Log& log)
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [kind, entry] : m_kinds) {
            if (entry.held > 0)
                lines.push_back(std::to_string(entry.held) + " more not logged one by one: " + kind);
            entry.held = 0;
        }
    }
    for (const std::string& line : lines)
        log(line);
}
