/*
 * Installs resource packages through the update service, from the offer to the unpacked files, and
 * checks what the file layer opens afterwards. The fixture's server answers the query with a
 * package list, its http serves the archives, and its callback collects the outcomes the tests
 * pump for. The failure cases first install a good package, then run a damaged or refused one and
 * check that the first is still in use. The limits in DeploySettings are set through static calls,
 * outside the fixture, so they have to be reset between cases.
 */
#include "UpdateServiceFixture.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "DeploySettings.h"
#include "RUZipUtility.h"

namespace {

// Splits text into a set, so a comparison does not depend on the order of the lines, and a
// repeated line counts once. A last line without a newline is taken too; empty text gives an empty
// set.
std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.insert(line);
    return lines;
}

// Adds a known first install, the check that it is still in use, and a driver that runs one
// package to its failure.
class UpdateInstallTest : public UpdateServiceFixture
{
protected:
    void TearDown() override
    {
        // The limits do not belong to the fixture object: a test that ends early would otherwise
        // leave its limit to the tests after it in the same process.
        for (const char* key : {ResourceUpdateService::SETTING_MAX_ENTRIES, ResourceUpdateService::SETTING_MAX_PACKAGE_BYTES,
                                ResourceUpdateService::SETTING_MAX_UNPACKED_BYTES})
            DeploySettings::Set(key, nullptr);
        UpdateServiceFixture::TearDown();
    }

    // Installs version 1.0.0.2 with Art/a.txt "v2" and Art/keep.txt, the
    // state the failure cases start from.
    void InstallFirst()
    {
        server.SetCatalogue({Package("1.0.0.2", {{"Art/a.txt", "v2"}, {"Art/keep.txt", "kept"}})});
        Query();
        Install();
        // ASSERT works here because the helper returns void. On failure it leaves the helper only;
        // the calling test goes on.
        ASSERT_EQ(callback.installed, 1);
        // With the catalogue empty the first package is not offered again: what a later query
        // finds is what the test scripts, or nothing.
        server.SetCatalogue({});
    }
    // Looks at the install from four sides: the opened texts, the list on disk, the recorded
    // version and the staging folder. A second package that got through in part would show in one
    // of them, for instance as "v3" in Art/a.txt.
    void ExpectFirstInstallInUse()
    {
        EXPECT_EQ(OpenedText("Art/a.txt"), "v2");
        EXPECT_EQ(OpenedText("Art/keep.txt"), "kept");
        EXPECT_EQ(Lines(ReadFile(UpdateDir() + "/Upgrade.list")), (std::set<std::string>{"Art/a.txt", "Art/keep.txt"}));
        EXPECT_EQ(ReadFile(LibraryFile("resourceVersion")), "1.0.0.2\n");
        EXPECT_FALSE(RUFileUtility::DirExisted(UpdateDir() + ".staging"));
    }
    // Offers one package and runs its install to the failure: the first
    // failure's error, or -1 (an int: -1 is none of the enum's values) for
    // none.
    int FailingInstall(const UpdateScriptPackage& package)
    {
        UpdateScriptAnswer answer;
        answer.packages = {package};
        server.Script(answer);
        // Results of earlier rounds are dropped, so that the sizes checked below, and the failure
        // at index 0, belong to this package.
        callback.answers.clear();
        callback.installFailures.clear();
        Query();
        EXPECT_EQ(callback.answers.size(), 1u);
        // Counted before the start, so an install that ends at once is still seen as a new end by
        // the pump below.
        const size_t before = callback.InstallsEnded();
        Service().StartUpdateResource();
        EXPECT_TRUE(Pump([&] { return callback.InstallsEnded() > before; }, 20000));
        EXPECT_EQ(callback.installFailures.size(), 1u);
        return callback.installFailures.empty() ? -1 : int(callback.installFailures[0]);
    }
};

TEST_F(UpdateInstallTest, TwoPackagesInstallInOrderAndTheFileLayerOpensTheirFiles)
{
    // Art/a.txt is in both packages, so its text tells which one was installed last. The "Art/"
    // entry is a folder: it must unpack without a line in Upgrade.list.
    server.SetCatalogue({
        Package("1.0.0.2", {{"Art/a.txt", "v2"}, {"Art/", ""}, {"Language/extra.txt", "extra"}}),
        Package("1.0.0.3", {{"Art/a.txt", "v3"}, {"Art/Deep/Deeper/b.txt", "b"}}),
    });
    Query();
    ASSERT_EQ(callback.answers.size(), 1u);
    EXPECT_EQ(callback.answers[0].type, UpdateInfo::TYPE_PACKAGES);
    EXPECT_EQ(Service().GetUpdateProgress(), 0.0f);
    Install();
    EXPECT_EQ(callback.installed, 1);
    EXPECT_TRUE(callback.installFailures.empty());
    EXPECT_FLOAT_EQ(Service().GetUpdateProgress(), 1.0f);

    std::vector<std::string> fetched;
    // Keeps method and path of each request head: "GET /packages/1.0.0.2.zip HTTP/..." becomes
    // "GET /packages/1.0.0.2.zip". The vector keeps the order, so the comparison also proves the
    // older package is fetched first and neither one twice.
    for (const std::string& head : http.Requests())
        fetched.push_back(head.substr(0, head.find(" HTTP/")));
    EXPECT_EQ(fetched, (std::vector<std::string>{"GET /packages/1.0.0.2.zip", "GET /packages/1.0.0.3.zip"}));

    // The list covers both packages together: Language/extra.txt came with the first one only and
    // must survive the second install.
    EXPECT_EQ(Lines(ReadFile(UpdateDir() + "/Upgrade.list")),
              (std::set<std::string>{"Art/a.txt", "Language/extra.txt", "Art/Deep/Deeper/b.txt"}))
        << "files only, as folder/file";
    EXPECT_EQ(ReadFile(LibraryFile("resourceVersion")), "1.0.0.3\n");
    EXPECT_EQ(OpenedText("Art/a.txt"), "v3");
    EXPECT_EQ(OpenedText("Art/Deep/Deeper/b.txt"), "b");
    // Neither package holds this file. The ASSERT below makes sure there is a real text to compare
    // with, not an empty one.
    const std::string bundled = ReadFile(LinuxPaths::Join(LinuxPaths::BundleDir(), "Config/version.ocry"));
    ASSERT_FALSE(bundled.empty());
    EXPECT_EQ(OpenedText("Config/version.ocry"), bundled) << "files no package brings come from the bundle";
    EXPECT_FALSE(RUFileUtility::DirExisted(UpdateDir() + ".staging"));
    EXPECT_EQ(ReadFile(LibraryFile("update.pkg")), "") << "removed once installed";
    EXPECT_FALSE(Service().StartUpdateResource()) << "nothing is left";
}

TEST_F(UpdateInstallTest, WrongDigestWritesNothingAndKeepsThePackageFirst)
{
    InstallFirst();
    UpdateScriptPackage package = Package("1.0.0.3", {{"Art/a.txt", "v3"}});
    const std::string right = package.md5;
    package.md5 = TestMd5Hex("something else");
    // The archive itself is whole and arrives in full; it is the announced digest that differs, so
    // the error is the digest one and not a download error.
    EXPECT_EQ(FailingInstall(package), RU_ERROR_MD5);
    ExpectFirstInstallInUse();
    EXPECT_EQ(ReadFile(LibraryFile("update.pkg")), "");
    EXPECT_EQ(Service().GetCurPkgMd5Str(), package.md5) << "still the first to download";

    // The digest is compared as written: its lower-case digits only.
    package.md5 = right;
    std::transform(package.md5.begin(), package.md5.end(), package.md5.begin(), ::toupper);
    // toupper leaves digits alone. A digest without any letter would come out unchanged and the
    // next install would rightly succeed, so the test insists on a difference first.
    ASSERT_NE(package.md5, right);
    EXPECT_EQ(FailingInstall(package), RU_ERROR_MD5);
    ExpectFirstInstallInUse();

    package.md5 = right;
    // InstallFirst already counted one install; from zero, the 1 expected below can only be the
    // corrected package.
    callback.installed = 0;
    UpdateScriptAnswer answer;
    answer.packages = {package};
    server.Script(answer);
    Query();
    Install();
    EXPECT_EQ(callback.installed, 1);
    EXPECT_EQ(OpenedText("Art/a.txt"), "v3");
}

// Each case damages the second package one way; the first package's files
// stay in use.
TEST_F(UpdateInstallTest, FailedInstallsLeaveTheOldFilesAndListInUse)
{
    InstallFirst();
    // Sized to pass the limits set below: two entries against 1 allowed, and 2 + 4000 = 4002
    // unpacked bytes against 1000.
    const std::vector<TestZipEntry> files = {{"Art/a.txt", "v3"}, {"Art/new.txt", std::string(4000, 'n')}};
    struct Case
    {
        const char* what;
        // A function and not a finished package, because building one also sets routes and limits.
        // Run all at once, the cases would get in each other's way; this way each takes effect in
        // its own round.
        std::function<UpdateScriptPackage()> package;
        ResourceUpdateError error;
    };
    const Case cases[] = {
        {"not found",
         [&] {
             TestHttpReply missing = TestHttpReply::Status(404, "Not Found", "<html>gone</html>");
             UpdateScriptPackage p = Package("1.0.0.3", files, &missing);
             // The digest fits the error page, so a service that ignored the 404 status would get
             // past the digest check. The expected download error must therefore come from the
             // status.
             p.md5 = TestMd5Hex("<html>gone</html>");
             return p;
         },
         RU_ERROR_DOWNLOAD},
        {"cut short",
         [&] {
             TestHttpReply cut = TestHttpReply::Ok("");
             UpdateScriptPackage p = Package("1.0.0.3", files);
             cut = TestHttpReply::Ok(MakeTestZip(files), "application/zip");
             // The connection closes after half of the body, while the package still describes the
             // whole archive.
             cut.closeAfterBytes = cut.body.size() / 2;
             // Set after Package, so that the cut reply is the one found at the package's path.
             http.Route("/packages/1.0.0.3.zip", cut);
             return p;
         },
         RU_ERROR_DOWNLOAD},
        {"not http",
         [&] {
             UpdateScriptPackage p = Package("1.0.0.3", files);
             // A file: URL names a file on the machine itself. The download error, and not a
             // digest error, is expected: nothing read that way may reach the digest check.
             p.url = "file:///etc/passwd";
             return p;
         },
         RU_ERROR_DOWNLOAD},
        {"larger than allowed",
         [&] {
             // A zip of two entries takes 30 + 46 bytes of headers for each and 22 for its end
             // record. That is 174 bytes before names and data, above 100 however well the data
             // packs.
             DeploySettings::Set(ResourceUpdateService::SETTING_MAX_PACKAGE_BYTES, 100);
             return Package("1.0.0.3", files);
         },
         RU_ERROR_DOWNLOAD},
        {"damaged archive",
         [&] {
             // The first entry's check sum in the central directory no
             // longer matches its bytes.
             std::string zip = MakeTestZip(files);
             const size_t central = zip.find(std::string("PK\x01\x02", 4));
             zip[central + 16] ^= 0x5A;
             http.Route("/broken.zip", TestHttpReply::Ok(zip));
             UpdateScriptPackage p = Package("1.0.0.3", files);
             p.url = http.Url("/broken.zip");
             // The digest is taken from the damaged bytes, so the package passes that check and
             // the fault is left for the unpacking to find.
             p.md5 = TestMd5Hex(zip);
             return p;
         },
         RU_ERROR_UNZIP},
        {"more entries than allowed",
         [&] {
             DeploySettings::Set(ResourceUpdateService::SETTING_MAX_ENTRIES, 1);
             return Package("1.0.0.3", files);
         },
         RU_ERROR_UNZIP},
        {"unpacks larger than allowed",
         [&] {
             DeploySettings::Set(ResourceUpdateService::SETTING_MAX_UNPACKED_BYTES, 1000);
             return Package("1.0.0.3", files);
         },
         RU_ERROR_UNZIP},
        {"leaves its folder",
         [&] { return Package("1.0.0.3", {{"Art/a.txt", "v3"}, {"../escaped.txt", "out"}}); },
         RU_ERROR_UNZIP},
    };
    for (const Case& c : cases) {
        // Building the package comes first: it also puts the round's route or limit in place,
        // which the install below must meet.
        const UpdateScriptPackage package = c.package();
        EXPECT_EQ(FailingInstall(package), c.error) << c.what;
        ExpectFirstInstallInUse();
        EXPECT_EQ(ReadFile(LibraryFile("update.pkg")), "") << c.what;
        // The place watched for the file that the last case tries to put outside its folder.
        EXPECT_EQ(ReadFile(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/escaped.txt")), "") << c.what;
        // A limit left over would decide the next cases: with 100 package bytes still allowed, the
        // damaged archive would end in RU_ERROR_DOWNLOAD before anything was unpacked.
        for (const char* key : {ResourceUpdateService::SETTING_MAX_ENTRIES,
                                ResourceUpdateService::SETTING_MAX_PACKAGE_BYTES,
                                ResourceUpdateService::SETTING_MAX_UNPACKED_BYTES})
            DeploySettings::Set(key, nullptr);
    }
}

// The entry says it holds more bytes than the archive has: reading yields
// nothing before the size is reached, which must end the entry, not repeat.
TEST_F(UpdateInstallTest, EntryShorterThanItsSizeFailsInsteadOfReadingForEver)
{
    InstallFirst();
    std::string zip = MakeTestZip({{"Art/a.txt", "0123456789"}}, 0);
    // Stored entry: raise the uncompressed size of the central directory.
    const size_t central = zip.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    // The text "0123456789" has ten bytes, so a 10 here proves that the offset is the size field
    // before it is changed.
    ASSERT_EQ(zip[central + 24], 10);
    // The entry now claims 40 bytes and holds 10, so reading runs dry 30 bytes early.
    zip[central + 24] = 40;
    http.Route("/short.zip", TestHttpReply::Ok(zip));
    // Built from no files, for its version and remaining fields; the address and digest are then
    // replaced by those of the altered archive.
    UpdateScriptPackage package = Package("1.0.0.3", {});
    package.url = http.Url("/short.zip");
    package.md5 = TestMd5Hex(zip);
    EXPECT_EQ(FailingInstall(package), RU_ERROR_UNZIP);
    ExpectFirstInstallInUse();
}

TEST(UpdateZipNames, OnlyPathsThatStayBelowTheirFolderAreTaken)
{
    struct Case
    {
        std::string name;
        bool safe;
    };
    // Two dots are refused as a whole path part but not inside a name, so "a..b" passes and
    // "a/../../b" does not. A slash at the end marks a folder and is fine, while an empty part in
    // the middle, a backslash or a control character is refused. The last case shows that length
    // has a limit as well.
    const Case cases[] = {
        {"a.txt", true},        {"Art/Login/a.png", true}, {"Art/", true},          {".hidden", true},
        {"a..b", true},         {"../a", false},           {"a/../../b", false},     {"..", false},
        {"/etc/passwd", false}, {"\\a", false},            {"a\\..\\b", false},      {"a//b", false},
        {"./a", false},         {"", false},               {"a/\x01", false},        {std::string(257, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RUZipUtility::IsSafeEntryName(c.name), c.safe) << c.name;
}

// A package whose download failed is fetched again from its start (the
// login page restarts a failed download): the progress counts the bytes of
// installed packages only, so it never passes the whole and ends at it.
TEST_F(UpdateInstallTest, ProgressCountsAFailedPackageOnceItInstalls)
{
    const std::vector<TestZipEntry> files = {{"Art/a.txt", "v2"}, {"Art/big.txt", std::string(6000, 'b')}};
    UpdateScriptPackage package = Package("1.0.0.2", files);
    const std::string zip = MakeTestZip(files);
    std::string damaged = zip;
    damaged[damaged.size() / 2] ^= 0x5A; // same size, another digest
    http.Route("/packages/1.0.0.2.zip", TestHttpReply::Ok(damaged, "application/zip"));
    EXPECT_EQ(FailingInstall(package), RU_ERROR_MD5);
    // A digest error means that the bytes had all arrived, so progress must have dropped back and
    // not stayed at the full size.
    EXPECT_LE(Service().GetUpdateProgress(), 0.0f) << "nothing installed yet";

    http.Route("/packages/1.0.0.2.zip", TestHttpReply::Ok(zip, "application/zip"));
    const size_t before = callback.InstallsEnded();
    // No new query is made: the package list from the failed round is used again, and its digest
    // fits the archive now served.
    ASSERT_TRUE(Service().StartUpdateResource()) << "the failed package is still to download";
    float most = 0.0f;
    ASSERT_TRUE(Pump([&] {
        // The highest value is kept, not the last. If the failed bytes still counted, a package of
        // 6000 bytes would reach 12000 of 6000, a progress of 2, and the check against 1 below
        // would fail.
        most = std::max(most, Service().GetUpdateProgress());
        return callback.InstallsEnded() > before;
    }, 20000));
    EXPECT_EQ(callback.installed, 1);
    EXPECT_LE(most, 1.0f);
    EXPECT_FLOAT_EQ(Service().GetUpdateProgress(), 1.0f);
    EXPECT_EQ(OpenedText("Art/a.txt"), "v2");
}

TEST_F(UpdateInstallTest, SlowDownloadReportsProgressOnTheWay)
{
    std::vector<TestZipEntry> files;
    for (int i = 0; i < 20; ++i)
        files.push_back({"Art/f" + std::to_string(i) + ".bin", std::string(4096, char('a' + i))});
    TestHttpReply slow = TestHttpReply::Ok(MakeTestZip(files), "application/zip");
    // Rounding down and adding one gives at most eight chunks: 4000 bytes would go as seven of 501
    // and one of 493. With 60 ms between them the download lasts long enough for the pump to look
    // in on it.
    slow.chunkBytes = slow.body.size() / 8 + 1;
    slow.chunkDelayMs = 60;
    server.SetCatalogue({Package("1.0.0.2", files, &slow)});
    Query();
    ASSERT_TRUE(Service().StartUpdateResource());
    float seen = 0.0f;
    ASSERT_TRUE(Pump([&] {
        const float progress = Service().GetUpdateProgress();
        // The two ends are left out, since 0 and 1 are also reported without any progress on the
        // way.
        if (progress > 0.0f && progress < 1.0f)
            seen = progress;
        return callback.InstallsEnded() > 0;
    }, 20000));
    EXPECT_GT(seen, 0.0f) << "progress rose while the bytes came";
    EXPECT_EQ(callback.installed, 1);
    EXPECT_FLOAT_EQ(Service().GetUpdateProgress(), 1.0f);
}

TEST_F(UpdateInstallTest, LeftoversOfAnInterruptedInstallGoAtTheNextQuery)
{
    InstallFirst();
    const std::string staging = UpdateDir() + ".staging";
    // Lays out by hand what an install stopped half way leaves: a partly filled staging folder and
    // a partial package file.
    ASSERT_TRUE(LinuxPaths::MakeDirs(staging + "/Art"));
    ASSERT_TRUE(AtomicFile::Write(staging + "/Art/a.txt", "half"));
    ASSERT_TRUE(AtomicFile::Write(LibraryFile("update.pkg"), "partial"));
    // A crash between the two renames of a file system that cannot exchange
    // folders: the update folder is parked and none is in place.
    ASSERT_EQ(std::rename(UpdateDir().c_str(), (UpdateDir() + ".parked").c_str()), 0);
    // A query alone has to clean up; no install is started here. The parked folder must be put
    // back and not deleted, because the first install's files are expected in use below.
    Query();
    EXPECT_FALSE(RUFileUtility::DirExisted(staging));
    EXPECT_FALSE(RUFileUtility::DirExisted(UpdateDir() + ".parked"));
    EXPECT_EQ(ReadFile(LibraryFile("update.pkg")), "");
    // The update folder was moved away and back behind the file layer, so the list is read again
    // before files are opened through it.
    v3oFileReloadUpdateList();
    ExpectFirstInstallInUse();
}

} // namespace
