/*
 * Sets up a signed-in session against the loopback server and records what the session hands back.
 * The session calls the host, the reply callbacks append to one list, and a test waits on the
 * length of that list with WaitForReplies before it reads the entries. A recording controller
 * takes the place of the picking screen through the kit's maker. That maker and the statistics
 * probe are static state, so SetUp prepares them and TearDown puts them back for the next test.
 */
#pragma once

#include "OAuthFixture.h"
#include "StatisticsProbe.h"
#include "SetHeadImageViewController.h"
#include "VarnholtUiKit.h"

#include <string>
#include <utility>
#include <vector>

// The host of a signed-in session: the REST replies in arrival order, by
// the name of the callback that brought them.
class ApiHost : public OAuthHost
{
public:
    void getUserInfoResponse(const APIResponse& r) override { record("getUserInfoResponse", r); }
    void getListAlbumResponse(const APIResponse& r) override { record("getListAlbumResponse", r); }
    void getListPhotoResponse(const APIResponse& r) override { record("getListPhotoResponse", r); }
    void checkPageFansResponse(const APIResponse& r) override { record("checkPageFansResponse", r); }
    void addShareResponse(const APIResponse& r) override { record("addShareResponse", r); }
    void addAlbumResponse(const APIResponse& r) override { record("addAlbumResponse", r); }
    void uploadPicResponse(const APIResponse& r) override { record("uploadPicResponse", r); }
    void addOneBlogResponse(const APIResponse& r) override { record("addOneBlogResponse", r); }
    void addTopicResponse(const APIResponse& r) override { record("addTopicResponse", r); }
    void setUserHeadpicResponse(const APIResponse& r) override { record("setUserHeadpicResponse", r); }
    void getVipInfoResponse(const APIResponse& r) override { record("getVipInfoResponse", r); }
    void getVipRichInfoResponse(const APIResponse& r) override { record("getVipRichInfoResponse", r); }
    void matchNickTipsResponse(const APIResponse& r) override { record("matchNickTipsResponse", r); }
    void getIntimateFriendsResponse(const APIResponse& r) override { record("getIntimateFriendsResponse", r); }
    void sendStoryResponse(const APIResponse& r) override { record("sendStoryResponse", r); }
    void varnholtOAuthDidSendBodyData(VarnholtOAuth&, int, int totalBytesWritten, int, const std::any&) override
    {
        // Only the latest figure is kept, so a test can tell that progress was reported but not
        // how often.
        lastBytesWritten = totalBytesWritten;
    }
    void varnholtOAuthDoCloseViewController(VarnholtOAuth&, VarnholtViewController*) override
    {
        // Goes to the events and not to the replies, so a closing screen does not satisfy
        // WaitForReplies.
        events.push_back("doClose");
    }
    std::optional<bool> varnholtNeedPerformIncrAuth(VarnholtOAuth& s, const std::vector<std::string>& p) override
    {
        // Notes the question and leaves the answer to the base host, so it is recorded even when
        // that answer is empty.
        askedPermissions.push_back(p);
        return OAuthHost::varnholtNeedPerformIncrAuth(s, p);
    }

    void record(const char* name, const APIResponse& response) { replies.emplace_back(name, response); }

    std::vector<std::pair<std::string, APIResponse>> replies;
    std::vector<std::vector<std::string>> askedPermissions;
    int lastBytesWritten = 0;
};

// Stands in for the picking screen: remembers what the kit feeds it.
class RecordingHeadImageController : public SetHeadImageViewController
{
public:
    void setImage(const VarnholtImage& image) override { imageWidth = image.width(); }
    bool setViewControllerData(const nlohmann::json& data) override
    {
        // The parameter hides the member of the same name, hence "this->".
        this->data.push_back(data);
        return true;
    }
    bool setViewControllerResponse(const APIResponse& response) override
    {
        responses.push_back(response);
        return true;
    }
    int imageWidth = 0;
    std::vector<nlohmann::json> data;
    std::vector<APIResponse> responses;
};

// A session for app id 42 signed in with token "T" and open id "O" against
// the loopback service, whose REST paths answer a user-information reply.
class VarnholtApiTest : public VarnholtOAuthTest
{
protected:
    // The nickname is escaped on purpose: a test can tell the resolved name, Ann <3 "B", from the
    // raw text.
    static constexpr const char* kUserInfoReply = R"({"ret":0,"msg":"","nickname":"Ann &lt;3 &quot;B&quot;"})";

    void SetUp() override
    {
        VarnholtOAuthTest::SetUp();
        StatisticsProbe::Reset();
        VarnholtUiKit::setHeadImageControllerMaker([] { return std::make_unique<RecordingHeadImageController>(); });
        session = std::make_unique<VarnholtOAuth>("42", &api);
        // Session and host point at each other. The host gets a plain pointer that does not own
        // the session.
        api.session = session.get();
        session->setAccessToken("T");
        // An hour ahead on the SDK's shared clock, the same clock the expiry test reads to make a
        // session that has just run out.
        session->setExpirationDate(SdkClock::SharedNow() + 3600);
        session->setOpenId("O");
        server.ScriptRestApi(kUserInfoReply);
    }
    void TearDown() override
    {
        VarnholtOAuthTest::TearDown();
        VarnholtUiKit::setHeadImageControllerMaker(nullptr);
        StatisticsProbe::Reset();
    }

    bool WaitForReplies(size_t count)
    {
        // Extra replies also satisfy this, so a test that wants exactly one must check the size
        // too.
        return PumpWithClock([&] { return api.replies.size() >= count; });
    }

    // The API names the usage report counted.
    static std::vector<std::string> ReportedApis() { return StatisticsProbe::ReportedApis(); }

    static VarnholtImage Picture(int width, int height, bool noisy = false)
    {
        // Four bytes a pixel, multiplied as size_t. The largest picture the tests accept, 3264 x
        // 2448, takes 31,961,088 bytes.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 200);
        if (noisy) {
            // The fixed seed gives the same noise in every run. Unsigned overflow wraps by
            // definition, and the top byte is used because the low bits of such a generator repeat
            // quickly.
            uint32_t state = 12345;
            for (uint8_t& byte : rgba) {
                state = state * 1103515245u + 12345u;
                byte = static_cast<uint8_t>(state >> 24);
            }
        }
        VarnholtImage image;
        image.Assign(width, height, std::move(rgba));
        return image;
    }

    ApiHost api;
};
