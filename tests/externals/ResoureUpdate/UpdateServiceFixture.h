/*
 * Drives the process-wide update service against a local update server and a local HTTP server,
 * and keeps what it reports. A test publishes packages with Package, calls Query to get an answer
 * about them, then Install to download and install, and looks at the results through callback,
 * ReadFile and OpenedText. Query and Install work by counting: each notes how many outcomes the
 * callback has, starts the work, and pumps until that number grows. The service, the socket layer
 * and the file layer are shared by the process, so SetUp and TearDown have to run as a pair around
 * each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "FakeUpdateServer.h"
#include "LinuxPaths.h"
#include "NPSocketManager.h"
#include "RUFileUtility.h"
#include "RUSocketService.h"
#include "SocketPump.h"
#include "ResourceUpdateService.h"
#include "TempDir.h"
#include "TestHttpServer.h"
#include "TestZip.h"
#include "v3oFile.h"

// Records what the update service tells its page; the install answers
// arrive on a download's thread.
class RecordingUpdateCallback : public ResourceUpdateServiceCallback
{
public:
    void ResourceUpdateSuccess() override
    {
        // Each callback method takes this lock because an install outcome can be written on a
        // download's thread while the test thread is polling the counts below.
        std::lock_guard<std::mutex> guard(lock);
        ++installed;
    }
    void ResourceUpdateFailure(ResourceUpdateError error) override
    {
        std::lock_guard<std::mutex> guard(lock);
        installFailures.push_back(error);
    }
    void RequestUpdateInfoSuccess(const UpdateInfo& info) override
    {
        std::lock_guard<std::mutex> guard(lock);
        answers.push_back(info);
    }
    void RequestUpdateInfoFailure(RequestUpdateInfoError error) override
    {
        std::lock_guard<std::mutex> guard(lock);
        queryFailures.push_back(error);
    }

    // Successes and failures are summed, so a waiting test also wakes up when the query fails and
    // can then look at which of the two lists grew.
    size_t Answered()
    {
        std::lock_guard<std::mutex> guard(lock);
        return answers.size() + queryFailures.size();
    }
    size_t InstallsEnded()
    {
        std::lock_guard<std::mutex> guard(lock);
        return size_t(installed) + installFailures.size();
    }

    std::mutex lock;
    std::vector<UpdateInfo> answers;
    std::vector<RequestUpdateInfoError> queryFailures;
    int installed = 0;
    std::vector<ResourceUpdateError> installFailures;
};

// The update service of the process against the tests' update server and
// HTTP server, in a user folder emptied of update files, with the request
// layer's clock in the test's hands.
class UpdateServiceFixture : public ::testing::Test
{
protected:
    static constexpr const char* kBuiltIn = "1.0.0.1";

    void SetUp() override
    {
        // Emptied before v3oFileInit and Init, so neither the file layer nor the service starts
        // with update files left by an earlier run.
        RUFileUtility::DeleteDirectoryRecusively(LinuxPaths::Join(LinuxPaths::UserDir(), "Library"));
        v3oFileInit();
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(http.IsListening());
        Service().Init(NPHostInfo("127.0.0.1", server.Port(), 5), kBuiltIn);
        Service().SetCallback(&callback);
        // The lambda holds this fixture's address, so RUSocketService has to be destroyed in
        // TearDown, before the member now goes away.
        RUSocketService::GetInstance()->SetClock([this] { return now.load(); });
    }
    void TearDown() override
    {
        // The update service goes first, while the socket service, the socket manager and the file
        // layer below it still exist. The folder is deleted last, once none of them is left to use
        // it.
        ResourceUpdateService::DestroyInstance();
        RUSocketService::DestroyInstance();
        NPSocketManager::ShutDown();
        v3oFileShutDown();
        RUFileUtility::DeleteDirectoryRecusively(LinuxPaths::Join(LinuxPaths::UserDir(), "Library"));
    }

    static ResourceUpdateService& Service() { return *ResourceUpdateService::GetInstance(); }

    static bool Pump(const std::function<bool()>& done, int timeoutMs = 5000) { return PumpUntil(done, timeoutMs); }

    // One query to its answer.
    void Query()
    {
        // Taken before the request goes out, so an answer given from inside RequestUpdateInfo
        // itself is counted as new too.
        const size_t before = callback.Answered();
        Service().RequestUpdateInfo();
        ASSERT_TRUE(Pump([&] { return callback.Answered() > before; })) << "no answer to the query";
    }
    // Starts the downloads and waits until the install ends one way or the
    // other.
    void Install()
    {
        const size_t before = callback.InstallsEnded();
        ASSERT_TRUE(Service().StartUpdateResource());
        // An install needs downloads to finish, so it gets 20000 ms in place of Pump's default of
        // 5000.
        ASSERT_TRUE(Pump([&] { return callback.InstallsEnded() > before; }, 20000)) << "the install never ended";
    }

    // A package of these files at version, served by the HTTP server.
    UpdateScriptPackage Package(const std::string& version, const std::vector<TestZipEntry>& files,
                                const TestHttpReply* reply = nullptr)
    {
        const std::string zip = MakeTestZip(files);
        const std::string path = "/packages/" + version + ".zip";
        if (reply != nullptr) {
            TestHttpReply shaped = *reply;
            // A reply without a body gets the real zip, so a test can shape the rest of the reply
            // alone. A body given by the test is served as it is, while the package below is still
            // described from the real zip, which lets the two disagree.
            if (shaped.body.empty())
                shaped.body = zip;
            http.Route(path, shaped);
        } else {
            http.Route(path, TestHttpReply::Ok(zip, "application/zip"));
        }
        return MakeUpdatePackage(version, zip, http.Url(path));
    }

    static std::string UpdateDir() { return LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/Upgrade"); }
    static std::string LibraryFile(const std::string& name)
    {
        return LinuxPaths::Join(LinuxPaths::UserDir(), "Library/" + name);
    }
    static std::string ReadFile(const std::string& path)
    {
        std::string bytes;
        // The result of Read is not looked at, so a caller can't tell a failed read that leaves
        // bytes empty from a file that is empty.
        AtomicFile::Read(path, bytes);
        return bytes;
    }
    // What the file layer opens for a resource path.
    static std::string OpenedText(const std::string& path)
    {
        v3oFileHandle file(v3oFileOpen(path.c_str(), "rb", V3O_UPGRADE_DIR));
        if (!file)
            return "(none)";
        std::string text(size_t(v3oFileGetSize(file.get())), '\0');
        // Cut to the count that was really read, so a short read gives a shorter text and no
        // trailing NULs.
        text.resize(v3oFileRead(text.data(), 1, text.size(), file.get()));
        return text;
    }

    std::atomic<double> now{1000.0};
    FakeUpdateServer server;
    TestHttpServer http;
    RecordingUpdateCallback callback;
};
