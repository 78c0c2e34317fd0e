#pragma once
#include <string>

// The feedback post: one HTTP POST per question to the deployment's
// feedback endpoint ("platform.feedbackUrl"), run off the main thread. A
// post that fails is logged as a warning (status or reason, never the body,
// which holds the open id), and its outcome is kept for the game to ask
// for by the post's ticket.
namespace LumoraFeedbackPost {
// Room of the body; a longer question is refused, not cut mid-character.
constexpr size_t kMaxBodyBytes = 102400;
constexpr long kTimeoutSeconds = 30;

enum class Outcome
{
    Unknown, // no such post, or its end was already told
    Sending,
    Sent,   // the endpoint answered 200
    Failed, // no answer, or another status
};

// "platID=..&gameID=..&openID=..&question=..", each value form-encoded;
// empty when it does not fit.
std::string BuildBody(int platform, const std::string& gameWord, const std::string& openId,
                      const std::string& question);
// True when the deployment names a feedback endpoint.
bool HasEndpoint();
// Starts the post and returns its ticket (never 0); 0, with a warning in
// the log, when there is no endpoint or the body is empty.
unsigned Post(const std::string& body);
// How the ticket's post stands. Sent and Failed are told once: the ticket
// is Unknown after that. Any thread.
Outcome Poll(unsigned ticket);
// Waits for the posts under way (tests, shutdown).
void WaitIdle();
} // namespace LumoraFeedbackPost
