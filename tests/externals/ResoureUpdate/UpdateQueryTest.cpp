/*
 * Scripts the update server's replies and checks what the service makes of them: the versions it
 * asks from, the offer or failure it reports, and the files it keeps or removes. A test scripts a
 * reply, runs a query and reads the one result from the callback, while the server's record of
 * requests shows what was asked. No package is installed here, so the listed ones need no archive
 * behind them. What a round leaves on disk, such as a skipped version, carries over to the next
 * round of the same test.
 */
#include "UpdateServiceFixture.h"
#include "v3oMd5.h"

namespace {

using Fault = CusReplyWriter::Fault;

// Makes a list entry that no test downloads. File name and address are derived from the version,
// so a result can be traced back to its entry. Update mode 1 leaves an offer skippable, and 0
// forces it.
UpdateScriptPackage Listed(const std::string& version, uint16_t kind = 3, uint16_t mode = 1, uint32_t size = 100)
{
    UpdateScriptPackage package;
    package.version = version;
    package.fileName = "file-" + version;
    package.size = size;
    package.md5 = std::string(32, '0');
    package.kind = kind;
    package.updateMode = mode;
    package.url = "http://127.0.0.1:9/" + version;
    return package;
}

// A nonzero more tells the service that the list goes on and that it should ask again.
UpdateScriptAnswer Reply(std::vector<UpdateScriptPackage> packages, uint16_t more = 0)
{
    UpdateScriptAnswer answer;
    answer.packages = std::move(packages);
    answer.moreFollow = more;
    return answer;
}

class UpdateQueryTest : public UpdateServiceFixture
{
protected:
    // Returns the result of a single round: more than one answer, or any failure, is an error.
    // Tests with several rounds therefore clear callback.answers first. Without an answer a
    // default UpdateInfo comes back, since back() on an empty vector is undefined.
    UpdateInfo Answer()
    {
        EXPECT_TRUE(callback.queryFailures.empty());
        EXPECT_EQ(callback.answers.size(), 1u);
        return callback.answers.empty() ? UpdateInfo() : callback.answers.back();
    }
};

TEST_F(UpdateQueryTest, MoreFollowAsksAgainFromTheLastPackageAndMergesTheLists)
{
    server.Script(Reply({Listed("1.0.0.2"), Listed("1.0.0.3", CUS_KIND_SECOND_LIST)}, 1));
    server.Script(Reply({Listed("1.0.0.4"), Listed("1.0.0.5")}));
    Query();
    const std::vector<FakeUpdateServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].version, kBuiltIn);
    EXPECT_EQ(requests[1].version, "1.0.0.2") << "the last package of the list, not of the second list";
    EXPECT_EQ(requests[1].connection, 2) << "each query on a connection of its own";
    const UpdateInfo info = Answer();
    EXPECT_EQ(info.type, UpdateInfo::TYPE_PACKAGES);
    EXPECT_EQ(info.totalSize, 300);
    ASSERT_EQ(info.secondList.size(), 1u);
    EXPECT_STREQ(info.secondList[0].szFileName, "file-1.0.0.3");
    ASSERT_EQ(Service().GetPackageList().size(), 3u);
    // The numbers are positions in the merged package list, over both replies.
    EXPECT_EQ(Service().GetStrategy().toDownload, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_NE(Service().GetCurPkgMd5Str(), "");
}

TEST_F(UpdateQueryTest, MoreFollowWithNothingToGoOnFromDecidesWithWhatIsHeld)
{
    // An empty list gives no version to ask from; a list that does not move
    // past the version asked would ask for ever.
    struct Case
    {
        std::vector<UpdateScriptAnswer> replies;
        size_t requests;
        int type;
    };
    const Case cases[] = {
        {{Reply({}, 1)}, 1, UpdateInfo::TYPE_NONE},
        {{Reply({Listed("1.0.0.3")}, 1), Reply({Listed("1.0.0.3")}, 1)}, 2, UpdateInfo::TYPE_PACKAGES},
        {{Reply({Listed("1.0.0.1")}, 1)}, 1, UpdateInfo::TYPE_PACKAGES},
    };
    for (const Case& c : cases) {
        for (const UpdateScriptAnswer& reply : c.replies)
            server.Script(reply);
        // The server keeps the requests of all rounds, so each round is measured by the
        // difference.
        const size_t before = server.Requests().size();
        callback.answers.clear();
        Query();
        EXPECT_EQ(server.Requests().size() - before, c.requests);
        EXPECT_EQ(Answer().type, c.type);
    }
}

TEST_F(UpdateQueryTest, NewerFullPackageIsOfferedAndNothingIsDownloaded)
{
    // The full package stands in the middle of the list, so neither the first nor the last place
    // decides. It raises the third number of the version, which makes it an offer of its own.
    server.Script(Reply({Listed("1.0.0.2"), Listed("1.0.1.0", CUS_KIND_FULL), Listed("1.0.0.3")}));
    Query();
    const UpdateInfo info = Answer();
    EXPECT_EQ(info.type, UpdateInfo::TYPE_FULL);
    EXPECT_EQ(info.fileName, "file-1.0.1.0");
    EXPECT_EQ(info.skippable, 1);
    // The two ordinary packages are dropped, not queued behind the full one, so there is nothing
    // to add up or to start.
    EXPECT_EQ(info.totalSize, 0);
    EXPECT_TRUE(Service().GetStrategy().toDownload.empty());
    EXPECT_FALSE(Service().StartUpdateResource());
    EXPECT_EQ(http.Requests().size(), 0u);
}

TEST_F(UpdateQueryTest, FullKindAtTheSameMajorMinorPatchIsDownloadedLikeAnyPackage)
{
    // Only the fourth number is above the built-in version, so the full kind is not enough for a
    // full offer, and fullIndex stays at -1 for none.
    server.Script(Reply({Listed("1.0.0.7", CUS_KIND_FULL)}));
    Query();
    EXPECT_EQ(Answer().type, UpdateInfo::TYPE_PACKAGES);
    EXPECT_EQ(Service().GetStrategy().fullIndex, -1);
}

TEST_F(UpdateQueryTest, AnyForcedPackageMakesTheOfferUnskippable)
{
    struct Case
    {
        std::vector<UpdateScriptPackage> packages;
        int type;
    };
    // In the second case the forced entry is an ordinary package and the full one offered is not
    // forced itself. The offer still cannot be skipped: one forced entry anywhere in the list is
    // enough.
    const Case cases[] = {
        {{Listed("1.0.0.2"), Listed("1.0.0.3", 3, 0)}, UpdateInfo::TYPE_PACKAGES},
        {{Listed("1.0.0.2", 3, 0), Listed("1.1.0.0", CUS_KIND_FULL)}, UpdateInfo::TYPE_FULL},
    };
    for (const Case& c : cases) {
        server.Script(Reply(c.packages));
        callback.answers.clear();
        Query();
        const UpdateInfo info = Answer();
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.skippable, 0);
        EXPECT_FALSE(Service().IgnoreCurrentUpdate());
        const UpdateStrategyInfoEx& strategy = Service().GetStrategy();
        // Unequal means that exactly one of the two flags is set.
        EXPECT_NE(strategy.bFullForced, strategy.bPackagesForced) << "only the flag of the offered kind";
    }
    EXPECT_EQ(ReadFile(LibraryFile("ignoreVersion")), "");
}

TEST_F(UpdateQueryTest, SkippedOfferIsReportedAsSkippedUntilANewerOneComes)
{
    server.Script(Reply({Listed("1.0.0.2"), Listed("1.0.0.3")}));
    Query();
    ASSERT_EQ(Answer().type, UpdateInfo::TYPE_PACKAGES);
    ASSERT_TRUE(Service().IgnoreCurrentUpdate());
    // The newest version of the offer is stored, so one skip covers the whole list up to it.
    EXPECT_EQ(ReadFile(LibraryFile("ignoreVersion")), "1.0.0.3\n");

    server.Script(Reply({Listed("1.0.0.2"), Listed("1.0.0.3")}));
    callback.answers.clear();
    Query();
    EXPECT_EQ(Answer().type, UpdateInfo::TYPE_SKIPPED);

    server.Script(Reply({Listed("1.0.0.2"), Listed("1.0.0.4")}));
    callback.answers.clear();
    Query();
    EXPECT_EQ(Answer().type, UpdateInfo::TYPE_PACKAGES);
}

TEST_F(UpdateQueryTest, RefusalsAndBrokenRepliesFailTheQuery)
{
    struct Case
    {
        UpdateScriptAnswer answer;
        RequestUpdateInfoError error;
    };
    auto result = [](uint16_t code) {
        UpdateScriptAnswer answer;
        answer.kind = UpdateScriptAnswer::Kind::Result;
        answer.result = code;
        return answer;
    };
    auto broken = [](Fault fault) {
        // The reply holds a good package, so without the fault it would be an offer; the failure
        // can only come from the damaged part.
        UpdateScriptAnswer answer = Reply({Listed("1.0.0.2")});
        answer.fault = fault;
        return answer;
    };
    UpdateScriptAnswer closed;
    closed.kind = UpdateScriptAnswer::Kind::Close;
    // Result codes 104 and 105 have errors of their own. Another code, here 7, a damaged reply and
    // a closed connection all end in the general one.
    const Case cases[] = {
        {result(104), RU_QUERY_104},
        {result(105), RU_QUERY_105},
        {result(7), RU_QUERY_FAILED},
        {broken(Fault::LengthBelowHead), RU_QUERY_FAILED},
        {broken(Fault::OversizedText), RU_QUERY_FAILED},
        {broken(Fault::CountAboveCapacity), RU_QUERY_FAILED},
        {broken(Fault::NegativeCount), RU_QUERY_FAILED},
        {broken(Fault::CutShort), RU_QUERY_FAILED},
        {closed, RU_QUERY_FAILED},
    };
    for (const Case& c : cases) {
        server.Script(c.answer);
        callback.queryFailures.clear();
        const size_t before = callback.Answered();
        Service().RequestUpdateInfo();
        ASSERT_TRUE(Pump([&] { return callback.Answered() > before; })) << int(c.answer.fault);
        ASSERT_EQ(callback.queryFailures.size(), 1u) << int(c.answer.fault);
        EXPECT_EQ(callback.queryFailures[0], c.error) << int(c.answer.fault) << " result " << c.answer.result;
    }
    // Checked after all the rounds: none of the damaged replies may have produced an offer beside
    // its failure.
    EXPECT_TRUE(callback.answers.empty());
    EXPECT_FALSE(RUFileUtility::DirExisted(UpdateDir() + ".staging"));
}

TEST_F(UpdateQueryTest, SilenceAndReplyingToSomethingElseTimeOut)
{
    UpdateScriptAnswer silence;
    silence.kind = UpdateScriptAnswer::Kind::Silence;
    UpdateScriptAnswer notReply = Reply({Listed("1.0.0.2")});
    notReply.fault = Fault::NotAReply;
    for (const UpdateScriptAnswer& answer : {silence, notReply}) {
        server.Script(answer);
        callback.queryFailures.clear();
        const size_t requests = server.Requests().size();
        Service().RequestUpdateInfo();
        // The clock may move only after the request has reached the server, so that the time that
        // runs out is the wait for the reply.
        ASSERT_TRUE(Pump([&] { return server.Requests().size() > requests; }));
        // A reply to something else must be passed over in silence: it neither answers the query
        // nor fails it before the time is up.
        EXPECT_FALSE(Pump([&] { return callback.Answered() > 0; }, 100));
        // The fixture's clock is moved on by hand, so the timeout is tested without waiting for
        // it.
        now = now + 21.0;
        ASSERT_TRUE(Pump([&] { return !callback.queryFailures.empty(); }));
        EXPECT_EQ(callback.queryFailures[0], RU_QUERY_FAILED);
    }
}

TEST_F(UpdateQueryTest, NothingListeningFailsTheQuery)
{
    LoopbackListener closed;
    ASSERT_TRUE(closed.Open(-1));
    // Points the service at a port that nobody serves, in place of the scripted server.
    Service().Init(NPHostInfo("127.0.0.1", closed.Port(), 5), kBuiltIn);
    Query();
    ASSERT_EQ(callback.queryFailures.size(), 1u);
    EXPECT_EQ(callback.queryFailures[0], RU_QUERY_FAILED);
}

TEST_F(UpdateQueryTest, OlderVersionFileGoesWithTheUpdateFolderAndTheBuiltInIsAsked)
{
    struct Case
    {
        std::string stored;
        std::string asked;
        bool folderKept;
    };
    const Case cases[] = {
        {"1.0.0.3\n", "1.0.1.0", false},
        {"1.0.1.2\n", "1.0.1.2", true},
        {"1.0.1.0", "1.0.1.0", true},
        {"not a version\n", "1.0.1.0", false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because the case before may have removed the folder and the
        // version file. Both must be there before Init and the query look at them.
        ASSERT_TRUE(LinuxPaths::MakeDirs(UpdateDir() + "/Art"));
        ASSERT_TRUE(AtomicFile::Write(UpdateDir() + "/Art/a.txt", "downloaded"));
        ASSERT_TRUE(AtomicFile::Write(UpdateDir() + "/Upgrade.list", "Art/a.txt\n"));
        ASSERT_TRUE(AtomicFile::Write(LibraryFile("resourceVersion"), c.stored));
        Service().Init(NPHostInfo("127.0.0.1", server.Port(), 5), "1.0.1.0");
        const size_t before = server.Requests().size();
        Query();
        ASSERT_EQ(server.Requests().size(), before + 1);
        EXPECT_EQ(server.Requests().back().version, c.asked) << c.stored;
        EXPECT_EQ(RUFileUtility::DirExisted(UpdateDir()), c.folderKept) << c.stored;
        // Folder and version file go or stay together: a version without its files would make the
        // server leave out packages that are needed.
        EXPECT_EQ(ReadFile(LibraryFile("resourceVersion")).empty(), !c.folderKept) << c.stored;
    }
}

TEST_F(UpdateQueryTest, Md5HexUsesTheStandardDigits)
{
    // 0x07 and 0x00 show that each byte gives two digits, with a leading zero where needed: ten
    // bytes become twenty lower-case digits.
    const uint8_t digest[] = {0x07, 0x48, 0x88, 0x42, 0x71, 0xfa, 0xbc, 0xcf, 0x00, 0xff};
    EXPECT_EQ(ResourceUpdateService::Md5ToHex(digest, sizeof(digest)), "0748884271fabccf00ff");
    // A sentence with a well-known MD5 digest, which checks the hash and the digits together.
    const std::string bytes = "The quick brown fox jumps over the lazy dog";
    uint8_t md5[v3o::kMd5DigestBytes];
    v3o::Md5HashBuffer(md5, bytes.data(), bytes.size());
    EXPECT_EQ(ResourceUpdateService::Md5ToHex(md5, sizeof(md5)), "9e107d9d372bb6826bd81d3542a419d6");
}

} // namespace
