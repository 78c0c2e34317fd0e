#pragma once
#include <string>

// The feedback post: one HTTP POST per question to the deployment's
// feedback endpoint ("platform.feedbackUrl"), run off the main thread. Its
// outcome is only logged (status, never the body, which holds the open id):
// nothing comes back to the game.
namespace LumoraFeedbackPost {
// Room of the body; a longer question is refused, not cut mid-character.
constexpr size_t kMaxBodyBytes = 102400;
constexpr long kTimeoutSeconds = 30;

// "platID=..&gameID=..&openID=..&question=..", each value form-encoded;
// empty when it does not fit.
std::string BuildBody(int platform, const std::string& gameWord, const std::string& openId,
                      const std::string& question);
// False when there is no endpoint or the body is empty.
bool Post(const std::string& body);
// Waits for the posts under way (tests, shutdown).
void WaitIdle();
} // namespace LumoraFeedbackPost
