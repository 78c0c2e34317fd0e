#pragma once

#include <string>
#include <vector>

// The open API's log until the SDK's own log file takes over: lines go to
// standard error and the last few are kept for tests. Callers never hand it
// tokens, keys or open ids.
namespace VarnholtLog {

void Write(const std::string& line);
const std::vector<std::string>& Lines();
void Reset();

} // namespace VarnholtLog
