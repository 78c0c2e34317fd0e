#include "BridgeFixture.h"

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
    record.open_id = "OID&1";
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(record));

    LumoraPlatform::GetInstance().LumoraFeedback("quarl", "why & how=?");
    LumoraFeedbackPost::WaitIdle();
    ASSERT_EQ(1, server.Hits("/feedback"));
    EXPECT_EQ("platID=2&gameID=quarl&openID=OID%261&question=why+%26+how%3D%3F", server.Bodies("/feedback")[0]);
}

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
    const std::string fits(LumoraFeedbackPost::kMaxBodyBytes - 64, 'a');
    EXPECT_FALSE(LumoraFeedbackPost::BuildBody(1, "g", "o", fits).empty());
    const std::string tooLong(LumoraFeedbackPost::kMaxBodyBytes, 'a');
    EXPECT_TRUE(LumoraFeedbackPost::BuildBody(1, "g", "o", tooLong).empty());
    EXPECT_FALSE(LumoraFeedbackPost::Post(""));
}
