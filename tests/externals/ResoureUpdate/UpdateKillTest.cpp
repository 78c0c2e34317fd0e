/*
 * Runs installs and the update server as separate programs and checks what they leave or serve. In
 * the kill test a child installs until it reports a given step and is then killed; the test plays
 * the next start in its own process, with a fresh service and file layer over the same folders,
 * and looks at which files open. The later tests start the server program, read its port from its
 * output, and talk to it through the service or with plain HTTP requests.
 */
#include "UpdateServiceFixture.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "TempDir.h"

namespace {

// One GET on 127.0.0.1 as HTTP/1.0: the whole answer, head and body, as the
// server wrote it before closing; empty when nothing answered.
std::string LoopbackGet(int port, const std::string& path)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return std::string();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    // The request counts as sent only if one send takes all of it; otherwise the answer stays
    // empty. MSG_NOSIGNAL turns a connection closed by the server into an error return, where
    // SIGPIPE would end the whole test program.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[4096];
        // recv gives 0 once the server closes and -1 on an error, and both end the loop. Reading
        // to the close replaces any parsing of a content length.
        for (ssize_t n; (n = recv(fd, buffer, sizeof(buffer), 0)) > 0;)
            answer.append(buffer, size_t(n));
    }
    close(fd);
    return answer;
}

// An install killed at each of its steps, in a process of its own: at the
// next start the old files are in use until the swap; after the swap the
// new files are, and the package is offered again until its version is
// recorded.
class UpdateKillTest : public UpdateServiceFixture
{
protected:
    // The state of an earlier update, as a next start finds it.
    void InstallFirst()
    {
        server.SetCatalogue({Package("1.0.0.2", {{"Art/a.txt", "v2"}, {"Art/keep.txt", "kept"}})});
        // The kill test calls this once for each step, so the count starts again from zero every
        // time.
        callback.installed = 0;
        Query();
        Install();
        ASSERT_EQ(callback.installed, 1);
    }
    // A new process of the game: a fresh service and file layer, and its
    // query before login.
    void NextStart()
    {
        // Dropping the service and the file layer clears what they held in memory. What the new
        // ones know comes from the disk, as in a real start.
        ResourceUpdateService::DestroyInstance();
        v3oFileShutDown();
        v3oFileInit();
        // The new service knows neither the server nor the callback, so both are set before the
        // query that needs them.
        Service().Init(NPHostInfo("127.0.0.1", server.Port(), 5), kBuiltIn);
        Service().SetCallback(&callback);
        callback.answers.clear();
        Query();
    }
};

TEST_F(UpdateKillTest, KillAtAnyStepLeavesOneWholeUpdateFolderInUse)
{
    struct Case
    {
        ResourceUpdateService::InstallStep step;
        bool newFiles;
    };
    // The expected files change at STEP_SWAPPED alone: a kill at any of the five steps before it
    // must leave the old folder in use.
    const Case cases[] = {
        {ResourceUpdateService::STEP_CHECKED, false}, {ResourceUpdateService::STEP_SAVED, false},
        {ResourceUpdateService::STEP_STAGED, false},  {ResourceUpdateService::STEP_UNPACKED, false},
        {ResourceUpdateService::STEP_LISTED, false},  {ResourceUpdateService::STEP_SWAPPED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.step));
        // Each round starts from nothing. The folder goes first and the service is renewed after
        // it, so that nothing remembered from the last round meets the emptied disk.
        RUFileUtility::DeleteDirectoryRecusively(LinuxPaths::Join(LinuxPaths::UserDir(), "Library"));
        NextStart();
        InstallFirst();
        // Art/keep.txt is not in this package. It is still expected after the swap, so the new
        // folder has to carry over the files of the earlier install.
        std::vector<TestZipEntry> files = {{"Art/a.txt", "v3"}, {"Art/Deep/new.txt", "new"}};
        for (int i = 0; i < 50; ++i)
            files.push_back({"Art/Many/f" + std::to_string(i) + ".txt", std::string(300, 'x')});
        server.SetCatalogue({Package("1.0.0.2", {{"Art/a.txt", "v2"}, {"Art/keep.txt", "kept"}}),
                             Package("1.0.0.3", files)});

        ChildProcess child;
        ChildProcess::Options options;
        options.captureOutput = true;
        // The child gets the server's port and the number of the step to report, and works on the
        // same folders as this test.
        ASSERT_TRUE(child.Start(UPDATE_INSTALL_CHILD, {std::to_string(server.Port()), std::to_string(int(c.step))}, options));
        std::string output;
        for (int i = 0; i < 200 && output.find("STEP") == std::string::npos; ++i) {
            // With nothing to read and the child gone there is no point in waiting on: a child
            // that fails early ends the loop, and its output is shown by the ASSERT below.
            if (!child.Read(output, 100) && !child.Running())
                break;
        }
        ASSERT_NE(output.find("STEP " + std::to_string(int(c.step))), std::string::npos) << output;
        // SIGKILL cannot be caught, so the child gets no chance to clean up. The result 128 + 9 =
        // 137 also proves that it was still running and had not ended by itself.
        EXPECT_EQ(child.Kill(SIGKILL), 128 + SIGKILL);

        NextStart();
        ASSERT_EQ(callback.answers.size(), 1u);
        EXPECT_EQ(callback.answers[0].type, UpdateInfo::TYPE_PACKAGES) << "the package is offered again";
        // Holds for the swapped case too: the version is written after the swap, which is why a
        // kill in between leaves new files under the old version and the package is offered once
        // more.
        EXPECT_EQ(ReadFile(LibraryFile("resourceVersion")), "1.0.0.2\n");
        EXPECT_EQ(OpenedText("Art/a.txt"), c.newFiles ? "v3" : "v2");
        EXPECT_EQ(OpenedText("Art/keep.txt"), "kept");
        // "(none)" is what the fixture gives for a file that does not open.
        EXPECT_EQ(OpenedText("Art/Deep/new.txt"), c.newFiles ? "new" : "(none)");
        EXPECT_FALSE(RUFileUtility::DirExisted(UpdateDir() + ".staging"));
        EXPECT_EQ(ReadFile(LibraryFile("update.pkg")), "");

        // And the offered package installs over what the kill left.
        callback.installed = 0;
        Install();
        EXPECT_EQ(callback.installed, 1);
        EXPECT_EQ(OpenedText("Art/a.txt"), "v3");
        // The last of the fifty small files, so the unpacking went through to the end.
        EXPECT_EQ(OpenedText("Art/Many/f49.txt"), std::string(300, 'x'));
        EXPECT_EQ(ReadFile(LibraryFile("resourceVersion")), "1.0.0.3\n");
    }
}

TEST_F(UpdateKillTest, CutDownloadLeavesTheOldFilesInUseAtTheNextStart)
{
    InstallFirst();
    const std::string zip = MakeTestZip({{"Art/a.txt", "v3"}, {"Art/b.txt", std::string(20000, 'b')}});
    TestHttpReply cut = TestHttpReply::Ok(zip, "application/zip");
    cut.closeAfterBytes = zip.size() / 3;
    http.Route("/cut.zip", cut);
    // Digest and package data come from the whole archive while the address leads to the cut
    // reply, so the missing two thirds are the only difference.
    UpdateScriptPackage package = MakeUpdatePackage("1.0.0.3", zip, http.Url("/cut.zip"));
    server.SetCatalogue({Package("1.0.0.2", {{"Art/a.txt", "v2"}, {"Art/keep.txt", "kept"}}), package});
    callback.answers.clear();
    Query();
    callback.installFailures.clear();
    const size_t before = callback.InstallsEnded();
    ASSERT_TRUE(Service().StartUpdateResource());
    ASSERT_TRUE(Pump([&] { return callback.InstallsEnded() > before; }, 20000));
    ASSERT_EQ(callback.installFailures.size(), 1u);
    // The failure is reported while the game runs; the rest of the test checks that the next start
    // finds no trace of it either.
    EXPECT_EQ(callback.installFailures[0], RU_ERROR_DOWNLOAD);

    NextStart();
    EXPECT_EQ(OpenedText("Art/a.txt"), "v2");
    EXPECT_EQ(OpenedText("Art/b.txt"), "(none)");
    EXPECT_EQ(ReadFile(LibraryFile("resourceVersion")), "1.0.0.2\n");
    ASSERT_EQ(callback.answers.size(), 1u);
    EXPECT_EQ(callback.answers[0].type, UpdateInfo::TYPE_PACKAGES) << "offered again";
}

TEST_F(UpdateKillTest, UninterruptedChildInstallsEverything)
{
    server.SetCatalogue({Package("1.0.0.2", {{"Art/a.txt", "v2"}})});
    ChildProcess child;
    ChildProcess::Options options;
    options.captureOutput = true;
    // Without a step number the child has nowhere to stop and installs to its end.
    ASSERT_TRUE(child.Start(UPDATE_INSTALL_CHILD, {std::to_string(server.Port())}, options));
    EXPECT_EQ(child.Wait(), 0);
    std::string output;
    child.Read(output, 1000);
    EXPECT_NE(output.find("DONE 1 0"), std::string::npos) << output;
    // The child changed the update folder from another process, so the file layer here must read
    // the list again to know of it.
    v3oFileReloadUpdateList();
    EXPECT_EQ(OpenedText("Art/a.txt"), "v2");
}

// The update server program that scripted runs of the game start.
TEST_F(UpdateKillTest, UpdateServerProgramServesAFolderAsOnePackage)
{
    // Whole at once, then paced: twenty parts over two seconds, so that a
    // download's progress passes values between nothing and all.
    const struct
    {
        const char* version;
        std::vector<std::string> pace;
    } cases[] = {{"1.0.0.5", {}}, {"1.0.0.6", {"--pace", "2"}}};
    // Both rounds share one set of folders, so the second installs over the first and needs the
    // higher version to be offered at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TempDir files;
        // The version is part of the text, so a file left by the first round cannot satisfy the
        // second.
        files.WriteFile("Art/Login/a.txt", std::string("from the program ") + c.version);
        files.WriteFile("Language/b.txt", "b");
        ChildProcess program;
        ChildProcess::Options options;
        options.captureOutput = true;
        std::vector<std::string> args{"--files", files.Path(), "--version", c.version};
        args.insert(args.end(), c.pace.begin(), c.pace.end());
        ASSERT_TRUE(program.Start(UPDATE_SERVER_PROGRAM, args, options));
        std::string output;
        const std::string marker = "update server listening on 127.0.0.1:";
        for (int i = 0; i < 100 && output.find("packages on") == std::string::npos; ++i)
            program.Read(output, 100);
        const size_t at = output.find(marker);
        ASSERT_NE(at, std::string::npos) << output;
        const int port = std::atoi(output.c_str() + at + marker.size());
        ASSERT_GT(port, 0);

        // Turns the fixture's service from the scripted server to the program just started.
        Service().Init(NPHostInfo("127.0.0.1", port, 5), kBuiltIn);
        Query();
        ASSERT_EQ(callback.answers.size(), 1u);
        EXPECT_EQ(callback.answers[0].type, UpdateInfo::TYPE_PACKAGES);
        // Emptied for the next round, which again expects exactly one answer.
        callback.answers.clear();
        const size_t before = callback.InstallsEnded();
        // The paced round waits twice: first for a value strictly between 0 and 1, then for the
        // end. The first wait is only an EXPECT, so even without such a value the install is
        // followed to its end before the program is stopped.
        if (!c.pace.empty()) {
            ASSERT_TRUE(Service().StartUpdateResource());
            EXPECT_TRUE(Pump(
                [&] {
                    const float progress = Service().GetUpdateProgress();
                    return progress > 0.0f && progress < 1.0f;
                },
                20000))
                << "a paced package shows part of its bytes received";
            ASSERT_TRUE(Pump([&] { return callback.InstallsEnded() > before; }, 20000)) << "the install never ended";
        } else {
            Install();
        }
        EXPECT_EQ(callback.InstallsEnded(), before + 1);
        EXPECT_TRUE(callback.installFailures.empty());
        EXPECT_EQ(OpenedText("Art/Login/a.txt"), std::string("from the program ") + c.version);
        EXPECT_EQ(ReadFile(LibraryFile("resourceVersion")), std::string(c.version) + "\n");
        // 0 is the program's own exit code. Had the signal ended it, the result would be 128 + 15
        // = 143.
        EXPECT_EQ(program.Kill(SIGTERM), 0) << "SIGTERM ends it cleanly";
    }
}

// The pictures of --avatars are served at /avatars/ID and under the size
// suffixes the game appends; other ids, paths and names that are no plain
// id are 404.
TEST(UpdateServerProgram, ServesTheAvatarFolderByIdAnd404sTheRest)
{
    TempDir pictures;
    // Only the eight signature bytes belong to a real PNG, the rest is text. The server is
    // expected to hand the bytes on without reading the picture.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "NPC001's picture";
    pictures.WriteFile("NPC001.png", png);
    pictures.WriteFile("a b.png", png);
    pictures.WriteFile("NPC002.txt", "not a picture");
    ChildProcess program;
    ChildProcess::Options options;
    options.captureOutput = true;
    ASSERT_TRUE(program.Start(UPDATE_SERVER_PROGRAM, {"--avatars", pictures.Path()}, options));
    std::string output;
    const std::string marker = "packages on http://127.0.0.1:";
    for (int i = 0; i < 100 && output.find(marker) == std::string::npos; ++i)
        program.Read(output, 100);
    const size_t at = output.find(marker);
    ASSERT_NE(at, std::string::npos) << output;
    const int port = std::atoi(output.c_str() + at + marker.size());
    ASSERT_GT(port, 0);

    // The refused paths differ from good ones in one point each: NPC002 exists only as .txt, 41 is
    // no size suffix, %20 stands for the space in "a b", and NPC001.png is the file's name instead
    // of its id.
    const struct
    {
        const char* path;
        bool served;
    } cases[] = {
        {"/avatars/NPC001", true},   {"/avatars/NPC001/40", true}, {"/avatars/NPC001/HD", true},
        {"/avatars/NPC002", false},  {"/avatars/NPC001/41", false}, {"/avatars/a%20b", false},
        {"/avatars/NPC001.png", false}, {"/avatars/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string answer = LoopbackGet(port, c.path);
        ASSERT_FALSE(answer.empty());
        // Only the first line is searched, so a number in a header or in the body cannot pass for
        // the status.
        const std::string status = answer.substr(0, answer.find("\r\n"));
        if (c.served) {
            EXPECT_NE(status.find(" 200 "), std::string::npos) << status;
            EXPECT_NE(answer.find("Content-Type: image/png"), std::string::npos);
            // Guards the subtraction below: with an answer shorter than the picture the unsigned
            // difference would wrap round and substr would throw.
            ASSERT_GE(answer.size(), png.size());
            EXPECT_EQ(answer.substr(answer.size() - png.size()), png) << "the file's bytes as they are";
        } else {
            EXPECT_NE(status.find(" 404 "), std::string::npos) << status;
        }
    }

    // A picture put in the folder later is served after SIGHUP; the ones
    // served before stay.
    pictures.WriteFile("c0ffee.png", png);
    // The folder is read at the start and not for each request, so the new picture is unknown
    // until the signal.
    EXPECT_NE(LoopbackGet(port, "/avatars/c0ffee/40").find(" 404 "), std::string::npos) << "not before the signal";
    ASSERT_TRUE(program.Signal(SIGHUP));
    // Two are NPC001 and c0ffee; the name with a space and the .txt file do not count. Waiting for
    // this line makes sure that the folder has been read again before the requests below.
    const std::string reread = "pictures served: 2\n";
    for (int i = 0; i < 100 && output.find(reread) == std::string::npos; ++i)
        program.Read(output, 100);
    ASSERT_NE(output.find(reread), std::string::npos) << output;
    for (const char* path : {"/avatars/c0ffee/40", "/avatars/NPC001/40"}) {
        const std::string answer = LoopbackGet(port, path);
        EXPECT_NE(answer.substr(0, answer.find("\r\n")).find(" 200 "), std::string::npos) << path;
    }
    EXPECT_EQ(program.Kill(SIGTERM), 0);
}

} // namespace
