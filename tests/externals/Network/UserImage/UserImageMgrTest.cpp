/*
 * Runs UserImageMgr against a local HTTP server and the real cache folder, one frame at a time.
 * SetContent or SetHDContent queues a task, each Update call stands for a game frame that moves
 * downloads and decoding on, and Settle repeats frames until no task is left. The outcome is then
 * read from the recorded callbacks, the textures in memory, the files on disk and the hit counts
 * of the server. Calling Start inside a test replaces the manager but keeps the files, which
 * separates what was held in memory from what the cache folder can restore.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AtomicFile.h"
#include "DeploySettings.h"
#include "HttpClientMgr.h"
#include "LinuxPaths.h"
#include "NPImageLoader.h"
#include "NPNetWorkUtils.h"
#include "NetworkState.h"
#include "TestHttpServer.h"
#include "TestPng.h"
#include "UserImageMgr.h"

namespace {


// Callbacks of the manager: a plain function, so the record is global.
std::mutex g_lock;
// One entry per callback, in order of arrival: the id and the result, where 0 means a decoded
// picture.
std::vector<std::pair<std::string, int>> g_calls;

void Record(const char* uin, int result)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_calls.emplace_back(uin, result);
}

size_t Calls()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_calls.size();
}

class UserImageMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mobile is the default because an expired picture is fetched again on Wi-Fi; tests that
        // count hits must not depend on the network of the machine.
        NetworkState::ForceType(NETWORK_MOBILE);
        std::filesystem::remove_all(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/UserImage"));
        NPImageLoader::Init();
        Start();
        {
            // Cleared after Start, so a callback made while an earlier manager goes away cannot
            // count for this test.
            std::lock_guard<std::mutex> guard(g_lock);
            g_calls.clear();
        }
        ASSERT_TRUE(http.IsListening());
    }
    void TearDown() override
    {
        // The manager goes before the image loader, the reverse of SetUp, and the files are
        // removed last, when no manager is left to write them.
        UserImageMgr::Destroy();
        NPImageLoader::ShutDown();
        // Takes back the limit that the oversized download test sets, which would otherwise reach
        // the tests after it.
        DeploySettings::Set(HttpClientMgr::SETTING_MAX_BODY_BYTES, nullptr);
        NetworkState::Reset();
        std::filesystem::remove_all(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/UserImage"));
    }
    // A game start: a new manager over the files of the cache folder.
    static void Start()
    {
        // SetUp comes through here too, so Destroy must also cope with there being no manager yet.
        UserImageMgr::Destroy();
        UserImageMgr::Create();
        UserImageMgr::self->Init("unused");
    }
    static UserImageMgr& Mgr() { return *UserImageMgr::self; }

    // Frames until done() holds.
    static bool Frames(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        // done() is asked once before each Update, so a condition that already holds costs no
        // frame, and a condition that keeps state, like the texture count in the first test, sees
        // exactly one frame between two calls.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Mgr().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Every task ended.
    static bool Settle() { return Frames([] { return Mgr().GetTaskCount() == 0; }); }

    // A file that is not there reads as an empty string, which is how the tests check that nothing
    // was stored.
    static std::string Read(const std::string& path)
    {
        std::string bytes;
        AtomicFile::Read(path, bytes);
        return bytes;
    }
    int TotalHits(const std::vector<std::string>& paths) const
    {
        int hits = 0;
        for (const std::string& path : paths)
            hits += http.Hits(path);
        return hits;
    }

    // As a member it outlives TearDown, so the server is still there while the manager is
    // destroyed.
    TestHttpServer http;
};

TEST_F(UserImageMgrTest, TenRequestsStartOneDownloadAFrameThreeAtMostAndDecodeOneAFrame)
{
    // The server holds every answer until the gate opens.
    std::mutex gateLock;
    std::condition_variable gateOpened;
    bool open = false;
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
    const std::string png = TestPng(8, 8);
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) {
        paths.push_back("/avatar/u" + std::to_string(i));
        http.Route(paths.back(), [&](const std::string&) {
            // Raises the maximum without a lock. If another thread stored a new value first, the
            // exchange fails and reloads most: with now at 2 and a stored 3, the loop ends and the
            // 3 stays.
            const int now = ++inFlight;
            for (int most = mostInFlight; now > most && !mostInFlight.compare_exchange_weak(most, now);) {
            }
            std::unique_lock<std::mutex> guard(gateLock);
            // A held answer keeps its client busy, so later frames show whether the manager goes
            // beyond its pool. The predicate also covers wakeups without a notification.
            gateOpened.wait(guard, [&] { return open; });
            --inFlight;
            return TestHttpReply::Ok(png, "image/png");
        });
        // Only queued here: nothing reaches the server before the first Update.
        EXPECT_EQ(Mgr().SetContent(&Record, "u" + std::to_string(i), http.Url(paths.back())),
                  UserImageMgr::SET_QUEUED);
    }
    for (int frame = 1; frame <= 5; ++frame) {
        Mgr().Update();
        // One more download starts each frame until every client is busy: with three clients the
        // totals are 1, 2, 3, 3, 3.
        const int expected = std::min(frame, HttpClientMgr::kClients);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (TotalHits(paths) < expected && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Leaves time for a request too many to arrive. The wait is longer once the pool is used
        // up, because from then on the check is that nothing new starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(frame > HttpClientMgr::kClients ? 100 : 10));
        EXPECT_EQ(TotalHits(paths), expected) << "frame " << frame;
    }
    {
        // The flag changes under the lock, so a handler that has just found the gate closed cannot
        // miss the notification that follows.
        std::lock_guard<std::mutex> guard(gateLock);
        open = true;
    }
    gateOpened.notify_all();
    size_t textures = 0;
    ASSERT_TRUE(Frames([&] {
        const size_t now = Mgr().GetTextureCount();
        // Several finished downloads may be waiting, yet the count may grow by one at most between
        // two frames, so decoding is spread out.
        EXPECT_LE(now, textures + 1) << "one picture decoded a frame";
        textures = now;
        return now == 10;
    }));
    EXPECT_LE(mostInFlight.load(), HttpClientMgr::kClients);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Calls(), 10u);
    for (const auto& call : g_calls)
        EXPECT_EQ(call.second, 0) << call.first;
    EXPECT_EQ(TotalHits(paths), 10);
    EXPECT_EQ(HttpClientMgr::self->IdleCount(), HttpClientMgr::kClients) << "every client back in the pool";
}

TEST_F(UserImageMgrTest, BodyDecidesTheExtensionAndUnknownBodiesEndLaterRequestsAtOnce)
{
    struct Case
    {
        const char* uin;
        std::string body;
        const char* ext;
        bool texture;
    };
    // Only the leading bytes choose the extension; decoding is a separate step. The jpg body
    // therefore gets .jpg but no texture. Its length of 22 is 4 signature bytes, 17 characters and
    // the NUL of the literal. The single byte of the last case is too short for a signature and
    // ends as .un.
    const Case cases[] = {
        {"png", TestPng(4, 4), ".png", true},
        {"jpg", std::string("\xFF\xD8\xFF\xE0 not a whole jpeg", 22), ".jpg", false},
        {"gif", "GIF89a...", ".gif", false},
        {"bmp", "BM......", ".bmp", false},
        {"text", "<html>hello</html>", ".un", false},
        {"one", "x", ".un", false},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("/pic/") + c.uin;
        http.Route(path, TestHttpReply::Ok(c.body));
        EXPECT_EQ(Mgr().SetContent(&Record, c.uin, http.Url(path)), UserImageMgr::SET_QUEUED) << c.uin;
    }
    ASSERT_TRUE(Settle());
    for (const Case& c : cases) {
        EXPECT_EQ(Read(Mgr().ImagePath(c.uin, -1, c.ext)), c.body) << c.uin;
        const std::string info = Read(Mgr().InfoPath(c.uin, -1));
        // The first line of the information file is the store time, which cannot be predicted, so
        // only the end is compared. For the one-byte body that is a newline, .un, a newline, 1 and
        // a newline.
        const std::string tail = std::string("\n") + c.ext + "\n" + std::to_string(c.body.size()) + "\n";
        // Must stop the test here: with a shorter file the subtraction below would wrap around and
        // substr would throw.
        ASSERT_GE(info.size(), tail.size()) << c.uin;
        EXPECT_EQ(info.substr(info.size() - tail.size()), tail) << c.uin;
        EXPECT_EQ(Mgr().GetTextureByUin(c.uin) != nullptr, c.texture) << c.uin;
    }
    EXPECT_EQ(Calls(), 1u) << "only the decoded picture calls back";

    // A body that is no picture is known: a later request ends at once.
    Start();
    const int hits = http.Hits("/pic/text");
    // The stored .un information is enough to answer after a restart: no download, and no texture
    // either.
    EXPECT_EQ(Mgr().SetContent(&Record, "text", http.Url("/pic/text")), UserImageMgr::SET_AT_HAND);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(http.Hits("/pic/text"), hits);
    EXPECT_EQ(Mgr().GetTextureByUin("text"), nullptr);
}

TEST_F(UserImageMgrTest, KnownPictureCallsBackAtOnceAndFromFilesAfterARestart)
{
    // Width and height differ so that swapped dimensions would show.
    http.Route("/me", TestHttpReply::Ok(TestPng(6, 3), "image/png"));
    ASSERT_EQ(Mgr().SetContent(&Record, "me", http.Url("/me")), UserImageMgr::SET_QUEUED);
    ASSERT_TRUE(Settle());
    ASSERT_NE(Mgr().GetTextureByUin("me"), nullptr);
    EXPECT_EQ(Mgr().GetTextureByUin("me")->GetWidth(), 6u);
    EXPECT_EQ(Mgr().GetTextureByUin("me")->GetHeight(), 3u);

    EXPECT_EQ(Mgr().SetContent(&Record, "me", http.Url("/me")), UserImageMgr::SET_AT_HAND);
    // No frame ran since the second request, so this call can only have come from SetContent
    // itself.
    ASSERT_EQ(Calls(), 2u) << "at once, inside SetContent";
    EXPECT_EQ(g_calls[1], std::make_pair(std::string("me"), 0));
    EXPECT_EQ(Mgr().SetContent(nullptr, "me", http.Url("/me")), UserImageMgr::SET_AT_HAND) << "no callback is fine";

    Start();
    EXPECT_EQ(Mgr().SetContent(&Record, "me", http.Url("/me")), UserImageMgr::SET_AT_HAND) << "from the cache folder";
    // Still the single hit of the first download, although the new manager started without
    // textures.
    EXPECT_EQ(http.Hits("/me"), 1);
    ASSERT_TRUE(Settle());
}

TEST_F(UserImageMgrTest, UnusableIdsAndUrlsMakeNoTask)
{
    struct Case
    {
        std::string uin;
        std::string url;
    };
    // The last id is refused for its length: each dot is encoded as three characters, which would
    // make a name of 300.
    const Case cases[] = {{"", "http://127.0.0.1:9/x"}, {"u", ""}, {std::string(100, '.'), "http://127.0.0.1:9/x"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mgr().SetContent(&Record, c.uin, c.url), 0) << c.uin << " " << c.url;
        EXPECT_EQ(Mgr().SetHDContent(&Record, c.uin, 0, c.url), 0);
    }
    // The paths of normal pictures use -1 as their variant, so an HD request with it would share
    // their files.
    EXPECT_EQ(Mgr().SetHDContent(&Record, "u", -1, "http://127.0.0.1:9/x"), 0) << "no negative variant";
    EXPECT_EQ(Mgr().GetTaskCount(), 0u);
    // A few frames, in case a refused request still reports something later.
    for (int i = 0; i < 5; ++i)
        Mgr().Update();
    EXPECT_EQ(Calls(), 0u);
}

TEST_F(UserImageMgrTest, IdsAreEncodedIntoNamesThatStayInTheCacheFolder)
{
    struct Case
    {
        std::string uin;
        std::string name;
    };
    // Letters, digits, underscore and hyphen stay; other bytes become a percent sign and two
    // upper-case hex digits, so the three-byte character gives three groups. The percent sign is
    // encoded as well, or the ids a/b and a%2Fb would share one name. The 67 slashes would need
    // 201 characters, and a name that long comes back empty.
    const Case cases[] = {
        {"P1", "P1"},
        {"a_b-C9", "a_b-C9"},
        {"../../evil", "%2E%2E%2F%2E%2E%2Fevil"},
        {"..", "%2E%2E"},
        {"a/b", "a%2Fb"},
        {"%41", "%2541"},
        {std::string("\xE4\xB8\x80", 3), "%E4%B8%80"},
        {std::string(67, '/'), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserImageMgr::EncodeUin(c.uin), c.name) << c.uin;

    http.Route("/evil", TestHttpReply::Ok(TestPng(2, 2), "image/png"));
    ASSERT_EQ(Mgr().SetContent(&Record, "../../evil", http.Url("/evil")), UserImageMgr::SET_QUEUED);
    ASSERT_TRUE(Settle());
    EXPECT_NE(Mgr().GetTextureByUin("../../evil"), nullptr);
    EXPECT_EQ(Read(Mgr().GetCacheDir() + "%2E%2E%2F%2E%2E%2Fevil.png"), TestPng(2, 2));
    // Where the raw id would have led: two folders up from Library/Caches/UserImage is Library.
    EXPECT_EQ(Read(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/evil.png")), "");
}

TEST_F(UserImageMgrTest, ThirdHDPictureTakesThePlaceOfTheTwoBefore)
{
    for (const char* uin : {"h1", "h2", "h3"}) {
        const std::string path = std::string("/hd/") + uin;
        http.Route(path, TestHttpReply::Ok(TestPng(16, 16), "image/png"));
        ASSERT_EQ(Mgr().SetHDContent(&Record, uin, 0, http.Url(path)), UserImageMgr::SET_QUEUED);
        // Settling inside the loop fixes the order in which the pictures arrive, which decides
        // which ones are dropped.
        ASSERT_TRUE(Settle());
    }
    // The count goes 1, 2 and then back to 1: the third picture empties the HD store before it
    // enters.
    EXPECT_EQ(Mgr().GetHDTextureCount(), 1u);
    EXPECT_EQ(Mgr().GetHDTextureByUinFlag("h1", 0), nullptr);
    EXPECT_EQ(Mgr().GetHDTextureByUinFlag("h2", 0), nullptr);
    EXPECT_NE(Mgr().GetHDTextureByUinFlag("h3", 0), nullptr);
    EXPECT_EQ(Mgr().GetTextureByUin("h3"), nullptr) << "the normal picture is another one";
    // Only the textures were dropped. The files stay, with the variant 0 as the _0 suffix of their
    // names.
    EXPECT_FALSE(Read(Mgr().GetCacheDir() + "h1_0.png").empty());
    EXPECT_FALSE(Read(Mgr().GetCacheDir() + "h1_0.cfg").empty());
    EXPECT_EQ(Calls(), 3u);
    Mgr().ClearUserImageHDTexture();
    EXPECT_EQ(Mgr().GetHDTextureCount(), 0u);
}

TEST_F(UserImageMgrTest, PictureShorterThanItsInformationIsDownloadedAgainKeepingItsFirstTime)
{
    const std::string png = TestPng(5, 5);
    http.Route("/p", TestHttpReply::Ok(png, "image/png"));
    ASSERT_EQ(Mgr().SetContent(&Record, "p", http.Url("/p")), UserImageMgr::SET_QUEUED);
    ASSERT_TRUE(Settle());
    // A time 1000 seconds back can be told from the time of the second download. Age is not the
    // reason for that download, as the network is mobile here.
    const std::string oldTime = std::to_string(std::time(nullptr) - 1000);
    ASSERT_TRUE(AtomicFile::Write(Mgr().InfoPath("p", -1), oldTime + "\n.png\n" + std::to_string(png.size()) + "\n"));
    // Half the bytes remain while the information still gives the full size; that mismatch is what
    // the next manager has to notice.
    ASSERT_TRUE(AtomicFile::Write(Mgr().ImagePath("p", -1, ".png"), png.substr(0, png.size() / 2)));

    Start();
    EXPECT_EQ(Mgr().SetContent(&Record, "p", http.Url("/p")), UserImageMgr::SET_QUEUED) << "cut: fetched again";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(http.Hits("/p"), 2);
    EXPECT_EQ(Read(Mgr().ImagePath("p", -1, ".png")), png);
    EXPECT_NE(Mgr().GetTextureByUin("p"), nullptr);
    // Comparing the newline too makes sure the whole first line matches, not just its beginning.
    EXPECT_EQ(Read(Mgr().InfoPath("p", -1)).substr(0, oldTime.size() + 1), oldTime + "\n")
        << "the first store time stays";
}

TEST_F(UserImageMgrTest, DayOldPicturesAreFetchedAgainOnWifiOnly)
{
    const std::string png = TestPng(3, 3);
    http.Route("/old", TestHttpReply::Ok(png, "image/png"));
    ASSERT_TRUE(AtomicFile::Write(Mgr().ImagePath("old", -1, ".png"), png));
    // Five seconds past the limit, so the picture has expired however quickly the test runs.
    const std::string dayOld = std::to_string(std::time(nullptr) - UserImageMgr::kExpirySeconds - 5);
    ASSERT_TRUE(AtomicFile::Write(Mgr().InfoPath("old", -1), dayOld + "\n.png\n" + std::to_string(png.size()) + "\n"));
    struct Case
    {
        int network;
        int answer;
    };
    // Mobile comes first, so the Wi-Fi case still meets the handmade old files rather than a fresh
    // download.
    const Case cases[] = {{NETWORK_MOBILE, UserImageMgr::SET_AT_HAND}, {NETWORK_WIFI, UserImageMgr::SET_QUEUED}};
    for (const Case& c : cases) {
        NetworkState::ForceType(c.network);
        Start();
        EXPECT_EQ(Mgr().SetContent(&Record, "old", http.Url("/old")), c.answer) << c.network;
        ASSERT_TRUE(Settle());
    }
    EXPECT_EQ(http.Hits("/old"), 1);
    // Strictly more than the picture itself, so the count has to take in more than the body.
    EXPECT_GT(Mgr().GetResponseBytes(NETWORK_WIFI), png.size()) << "the download counts as Wi-Fi traffic";
    EXPECT_GT(Mgr().GetRequestBytes(NETWORK_WIFI), 0u);
    EXPECT_EQ(Mgr().GetResponseBytes(NETWORK_MOBILE), 0u);
}

TEST_F(UserImageMgrTest, FailedOrOversizedDownloadsStoreNothing)
{
    // Set before Start, so the new manager works with the limit from its first request. The body
    // of 5000 bytes below is well over it.
    DeploySettings::Set(HttpClientMgr::SETTING_MAX_BODY_BYTES, 1000);
    Start();
    http.Route("/big", TestHttpReply::Ok(std::string(5000, 'b')));
    // The error page begins like a PNG, so the status has to be judged before the content.
    http.Route("/gone", TestHttpReply::Status(404, "Not Found", "\x89PNG-looking error page"));
    for (const char* uin : {"big", "gone"})
        ASSERT_EQ(Mgr().SetContent(&Record, uin, http.Url(std::string("/") + uin)), UserImageMgr::SET_QUEUED);
    // Nothing is expected to listen on this port. The request is queued all the same, because a
    // failed connection only shows once the download runs.
    ASSERT_EQ(Mgr().SetContent(&Record, "nobody", "http://127.0.0.1:1/none"), UserImageMgr::SET_QUEUED);
    ASSERT_TRUE(Settle());
    // Failures are silent: a caller waiting for its callback gets none.
    EXPECT_EQ(Calls(), 0u);
    for (const char* uin : {"big", "gone", "nobody"}) {
        EXPECT_EQ(Read(Mgr().InfoPath(uin, -1)), "") << uin;
        // Neither a picture nor the .un form may exist, since a stored .un would end later
        // requests without another try.
        for (const char* ext : {".png", ".un"})
            EXPECT_EQ(Read(Mgr().ImagePath(uin, -1, ext)), "") << uin;
    }
    // The failing paths must hand back their clients too, or the pool would shrink with each
    // failure.
    EXPECT_EQ(HttpClientMgr::self->IdleCount(), HttpClientMgr::kClients);
}

} // namespace
