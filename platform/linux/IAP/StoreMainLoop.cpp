#include "StoreMainLoop.h"

#include "Log.h"

namespace {

// Stands in while no host loop is installed.
class NoMainLoop : public StoreMainLoop
{
public:
    void Post(std::function<void()>) override { Log::Error("store: no main loop installed, an answer is dropped"); }
    TimerId AddTimer(double, std::function<void()>) override
    {
        Log::Error("store: no main loop installed, a timer is dropped");
        // The id that stands for no timer, so the caller has nothing to cancel.
        return 0;
    }
    void CancelTimer(TimerId) override {}
};

NoMainLoop s_none;
StoreMainLoop* s_installed = nullptr;

} // namespace

void StoreMainLoop::Install(StoreMainLoop* loop)
{
    s_installed = loop;
}

StoreMainLoop& StoreMainLoop::Get()
{
    return s_installed != nullptr ? *s_installed : s_none;
}
