// Runs one resource update in a process of its own, for the tests that kill
// an install: it queries the update server at 127.0.0.1:PORT from the
// built-in version 1.0.0.1, downloads and installs what is offered in the
// user folder ($LUMORA_HOME), and when the install reaches step STOP it
// prints "STEP <n>" and waits to be killed. Without STOP (or past it) it
// prints "DONE <installed> <failures>" at the end.
//
//   update_install_child PORT [STOP]
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

#include "NPSocketManager.h"
#include "RUSocketService.h"
#include "SocketPump.h"
#include "ResourceUpdateService.h"
#include "v3oFile.h"

namespace {

class Outcome : public ResourceUpdateServiceCallback
{
public:
    void ResourceUpdateSuccess() override { ++installed, ++ended; }
    void ResourceUpdateFailure(ResourceUpdateError) override { ++failures, ++ended; }
    void RequestUpdateInfoSuccess(const UpdateInfo&) override { answered = true; }
    void RequestUpdateInfoFailure(RequestUpdateInfoError) override { answered = failed = true; }

    bool answered = false;
    bool failed = false;
    std::atomic<int> installed{0};
    std::atomic<int> failures{0};
    std::atomic<int> ended{0};
};

bool Pump(const std::function<bool()>& done)
{
    return PumpUntil(done, 20000);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const int port = std::atoi(argv[1]);
    const int stop = argc > 2 ? std::atoi(argv[2]) : -1;
    v3oFileInit();
    Outcome outcome;
    ResourceUpdateService* service = ResourceUpdateService::GetInstance();
    service->Init(NPHostInfo("127.0.0.1", port, 5), "1.0.0.1");
    service->SetCallback(&outcome);
    service->SetInstallObserver([stop](ResourceUpdateService::InstallStep step) {
        if (int(step) != stop)
            return;
        std::printf("STEP %d\n", stop);
        std::fflush(stdout);
        for (;;)
            pause();
    });
    service->RequestUpdateInfo();
    int result = 0;
    if (!Pump([&] { return outcome.answered; }) || outcome.failed || !service->StartUpdateResource())
        result = 3;
    else if (!Pump([&] { return outcome.ended > 0; }))
        result = 4;
    else
        std::printf("DONE %d %d\n", outcome.installed.load(), outcome.failures.load());
    ResourceUpdateService::DestroyInstance();
    RUSocketService::DestroyInstance();
    NPSocketManager::ShutDown();
    return result;
}
