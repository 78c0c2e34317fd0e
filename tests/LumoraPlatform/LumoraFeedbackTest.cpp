/*
 * Exercises sending a player's question to the feedback service, played by a local HTTP server
 * whose address goes into the platform.feedbackUrl setting. The game's call takes the account from
 * the stored login, builds a form body and returns a ticket, while the post itself runs in the
 * background. The tests therefore call WaitIdle before they count the server's hits, and ask Poll
 * for the outcome by ticket. A final outcome is handed out once; after that the ticket is unknown.
 */
#include "BridgeFixture.h"

#include <future>
#include <memory>
#include <string>

#include "Debug.h"
#include "DeploySettings.h"
#include "LumoraFeedbackPost.h"
#include "TestHttpServer.h"

using LumoraFeedbackTest = BridgeFixture;

TEST_F(LumoraFeedbackTest, QuestionIsPostedFormEncodedWithStoredLogin)
{
    TestHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.Route("/feedback", TestHttpReply::Ok(""));
    DeploySettings::Set("platform.feedbackUrl", server.Url("/feedback"));
    LoginRet record;
    record.platform = kPlatformMivo;
    // Sent raw, this & and the & and = in the question would split the form's fields, so they must
    // arrive as %26 and %3D, with spaces as +.
    record.open_id = "OID&1";
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(record));

    LumoraPlatform::GetInstance().LumoraFeedback("quarl", "why & how=?");
    LumoraFeedbackPost::WaitIdle();
    ASSERT_EQ(1, server.Hits("/feedback"));
    EXPECT_EQ("platID=2&gameID=quarl&openID=OID%261&question=why+%26+how%3D%3F", server.Bodies("/feedback")[0]);
}

// SetUp deleted the login record and the server is ready to answer 200, so the missing login is
// what has to stop the post.
TEST_F(LumoraFeedbackTest, NothingIsSentWithoutStoredLogin)
{
    TestHttpServer server;
    server.Route("/feedback", TestHttpReply::Ok(""));
    DeploySettings::Set("platform.feedbackUrl", server.Url("/feedback"));
    LumoraPlatform::GetInstance().LumoraFeedback("quarl", "hello");
    LumoraFeedbackPost::WaitIdle();
    EXPECT_EQ(0, server.Hits("/feedback"));
}

TEST_F(LumoraFeedbackTest, BodyOverTheRoomIsRefused)
{
    // The field names, separators and one-character values add 36 bytes
    // (platID=1&gameID=g&openID=o&question=), within the 64 left free, and 'a' needs no escaping.
    // At the full kMaxBodyBytes the question alone fills the room, and those 36 bytes take it
    // over.
    const std::string fits(LumoraFeedbackPost::kMaxBodyBytes - 64, 'a');
    EXPECT_FALSE(LumoraFeedbackPost::BuildBody(1, "g", "o", fits).empty());
    const std::string tooLong(LumoraFeedbackPost::kMaxBodyBytes, 'a');
    EXPECT_TRUE(LumoraFeedbackPost::BuildBody(1, "g", "o", tooLong).empty());
    // An empty body, which is what BuildBody returns for an oversized question, gets no ticket, so
    // its result can go straight to Post.
    EXPECT_FALSE(LumoraFeedbackPost::Post(""));
}

// A post still under way is told as under way however often the game asks,
// and its outcome once that has come.
TEST_F(LumoraFeedbackTest, SlowPostIsToldAsSendingUntilItsOutcomeComes)
{
    using Outcome = LumoraFeedbackPost::Outcome;
    TestHttpServer server;
    ASSERT_TRUE(server.IsListening());
    // The service answers once the test lets it (and at the latest when the
    // test ends, before the server stops).
    struct Gate
    {
        // Must stay ahead of opened, whose initializer takes the future from it: members are built
        // in declaration order.
        std::promise<void> open;
        std::shared_future<void> opened = open.get_future().share();
        bool done = false;
        void Open()
        {
            // A second set_value on a promise throws, and the destructor calls Open again after
            // the test has done so.
            if (!done)
                open.set_value();
            done = true;
        }
        ~Gate() { Open(); }
    } gate;
    std::shared_future<void> opened = gate.opened;
    server.Route("/feedback", [opened](const std::string&) {
        opened.wait();
        return TestHttpReply::Ok("");
    });
    DeploySettings::Set("platform.feedbackUrl", server.Url("/feedback"));

    const unsigned ticket = LumoraFeedbackPost::Post(LumoraFeedbackPost::BuildBody(2, "quarl", "OID", "slow"));
    ASSERT_NE(ticket, 0u);
    EXPECT_EQ(LumoraFeedbackPost::Poll(ticket), Outcome::Sending);
    EXPECT_EQ(LumoraFeedbackPost::Poll(ticket), Outcome::Sending) << "still under way";
    // Comes before WaitIdle, which would otherwise wait for an answer that the gate itself is
    // holding back.
    gate.Open();
    LumoraFeedbackPost::WaitIdle();
    EXPECT_EQ(server.Hits("/feedback"), 1);
    EXPECT_EQ(LumoraFeedbackPost::Poll(ticket), Outcome::Sent);
    EXPECT_EQ(LumoraFeedbackPost::Poll(ticket), Outcome::Unknown) << "told once";
    DeploySettings::Set("platform.feedbackUrl", nullptr);
}

// Every way a question can end, as the game asks for it by the post's
// ticket: only an answer of 200 counts as sent, and each failure leaves a
// warning (the log file's) that says why.
TEST_F(LumoraFeedbackTest, OutcomeIsToldOnceAndEveryFailureIsLogged)
{
    enum Endpoint
    {
        kNone,
        kAnswering,
        kClosed,
    };
    struct Case
    {
        const char* name;
        Endpoint endpoint;
        int status;    // the endpoint's answer
        bool signedIn; // a stored login
        bool started;  // a ticket came back
        LumoraFeedbackPost::Outcome outcome;
        const char* warning; // in the log; null: none
    };
    using Outcome = LumoraFeedbackPost::Outcome;
    const Case cases[] = {
        {"taken", kAnswering, 200, true, true, Outcome::Sent, nullptr},
        {"refused by the service", kAnswering, 503, true, true, Outcome::Failed, "HTTP status 503"},
        {"nobody listening", kClosed, 0, true, true, Outcome::Failed, "feedback: not sent to"},
        {"no service set", kNone, 0, true, false, Outcome::Unknown, "names no feedback service"},
        {"nobody signed in", kAnswering, 200, false, false, Outcome::Unknown, "no account is signed in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = std::make_unique<TestHttpServer>();
        ASSERT_TRUE(server->IsListening());
        server->Route("/feedback",
                      c.status == 200 ? TestHttpReply::Ok("") : TestHttpReply::Status(c.status, "Unavailable", ""));
        DeploySettings::Set("platform.feedbackUrl", c.endpoint == kNone ? "" : server->Url("/feedback"));
        // The URL was taken while the server still listened; destroying it now leaves that address
        // with no listener.
        if (c.endpoint == kClosed)
            server.reset();
        // SetUp runs once for the whole table, so a login saved by an earlier case has to go
        // before a case that wants none.
        LumoraAuthRecord::DeleteLoginRecord();
        if (c.signedIn) {
            LoginRet record;
            record.platform = kPlatformMivo;
            record.open_id = "OID";
            ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(record));
        }
        EXPECT_EQ(LumoraFeedbackPost::HasEndpoint(), c.endpoint != kNone);

        // Capture lasts until WaitIdle has returned, because a post can fail after the call that
        // started it is over.
        Debug::SetCapture(true);
        const unsigned ticket = LumoraPlatform::GetInstance().LumoraFeedback("quarl", "hello");
        LumoraFeedbackPost::WaitIdle();
        const std::string log = Debug::TakeCaptured();
        Debug::SetCapture(false);

        EXPECT_EQ(ticket != 0, c.started);
        // Where no post was started this polls ticket 0, which must read as Unknown.
        EXPECT_EQ(LumoraFeedbackPost::Poll(ticket), c.outcome);
        EXPECT_EQ(LumoraFeedbackPost::Poll(ticket), Outcome::Unknown) << "told once";
        if (c.warning != nullptr)
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("warning"), std::string::npos) << log;
        EXPECT_EQ(log.find("OID"), std::string::npos) << "the body stays out of the log";
    }
    DeploySettings::Set("platform.feedbackUrl", nullptr);
}
