#include "VarnholtLog.h"

#include <cstdio>

namespace VarnholtLog {

namespace {

constexpr size_t kKeptLines = 256;

std::vector<std::string>& Kept()
{
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

void Write(const std::string& line)
{
    std::fprintf(stderr, "[VarnholtOpenApi] %s\n", line.c_str());
    auto& lines = Kept();
    if (lines.size() >= kKeptLines)
        lines.erase(lines.begin());
    lines.push_back(line);
}

const std::vector<std::string>& Lines()
{
    return Kept();
}

void Reset()
{
    Kept().clear();
}

} // namespace VarnholtLog
