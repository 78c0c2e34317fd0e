/*
 * Serves location requests from an environment variable. A request stores its callbacks in one
 * mutex-guarded state and posts a task to the main thread queue; when drained, that task stores
 * the fix and calls one of the pair. The request number ties each task to the callbacks it was
 * posted for.
 */
#include "v3oLocation.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "v3oMainThreadQueue.h"

namespace {

constexpr int kLocationDenied = 0;
constexpr int kLocationError = 1;

struct LocationState
{
    std::mutex lock;
    double longitude = 0.0;
    double latitude = 0.0;
    std::function<void()> success;
    std::function<void(int)> failure;
    unsigned int request = 0; // the request whose callbacks are pending
};

LocationState& State()
{
    static LocationState state;
    return state;
}

} // namespace

// Writes the outputs only after every check, so a failed parse leaves the caller's values alone.
// "12.5,41.9" gives 12.5 and 41.9; "12.5 ,41.9" fails because strtod stops at the space.
bool v3oParseLocation(const std::string& text, double& longitude, double& latitude)
{
    const char* start = text.c_str();
    char* end = nullptr;
    double lon = std::strtod(start, &end);
    if (end == start || *end != ',')
        return false;
    const char* second = end + 1;
    double lat = std::strtod(second, &end);
    if (end == second || *end != '\0')
        return false;
    // strtod also accepts "nan" and "inf", and a NaN would pass the range tests because its
    // comparisons are false.
    if (!std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lon) > 180.0 || std::fabs(lat) > 90.0)
        return false;
    longitude = lon;
    latitude = lat;
    return true;
}

void DeviceGetLocation(std::function<void()> success, std::function<void(int)> failure)
{
    LocationState& s = State();
    const char* configured = std::getenv("LUMORA_LOCATION");
    if (!configured || !*configured) {
        {
            std::lock_guard<std::mutex> guard(s.lock);
            s.success = nullptr;
            s.failure = nullptr;
            // A task still queued from an earlier request now finds another number and does
            // nothing.
            ++s.request;
        }
        // Called with the mutex released: it is not recursive, so a callback that asks for a
        // location again would deadlock.
        if (failure)
            failure(kLocationDenied);
        return;
    }

    unsigned int request;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.success = std::move(success);
        s.failure = std::move(failure);
        request = ++s.request;
    }
    double longitude = 0.0, latitude = 0.0;
    bool ok = v3oParseLocation(configured, longitude, latitude);
    // The answer comes later, as the phone's location manager would give it.
    v3oMainThreadQueue::Post([request, ok, longitude, latitude] {
        LocationState& st = State();
        std::function<void()> onSuccess;
        std::function<void(int)> onFailure;
        {
            std::lock_guard<std::mutex> guard(st.lock);
            // With requests 1 and 2 made before a drain, the first task sees 2 and returns; the
            // second one answers.
            if (st.request != request)
                return; // replaced by a newer request
            if (ok) {
                st.longitude = longitude;
                st.latitude = latitude;
            }
            // Taking the callbacks out lets them run after the guard is gone and leaves nothing
            // behind to be called twice.
            onSuccess.swap(st.success);
            onFailure.swap(st.failure);
        }
        if (ok && onSuccess)
            onSuccess();
        else if (!ok && onFailure)
            onFailure(kLocationError);
    });
}

double GetLongitude()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().longitude;
}

double GetLatitude()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().latitude;
}

void v3oLocationReset()
{
    LocationState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.longitude = s.latitude = 0.0;
    s.success = nullptr;
    s.failure = nullptr;
    ++s.request;
}
