/*
 * Holds one process-wide record of the environment, the device address and the user, made on first
 * request under a file-level lock. Reading the user loads it from OrvikStore if it is not yet in
 * memory, compares its time stamp with the clock and its version with the environment, and writes
 * it back only when its type changed. The environment has to be set before the user is read, since
 * the version check uses it.
 */
#include "OrvikHelper.h"

#include "NetworkState.h"
#include "OrvikStore.h"
#include "SdkClock.h"

namespace {

std::unique_ptr<OrvikHelper> g_helper;
std::mutex g_helperLock;

int LocalDayOfYear(time_t when)
{
    struct tm local = {};
    localtime_r(&when, &local);
    return local.tm_yday;
}

} // namespace

OrvikHelper& OrvikHelper::getInstance()
{
    std::lock_guard<std::mutex> lock(g_helperLock);
    if (!g_helper)
        g_helper.reset(new OrvikHelper());
    return *g_helper;
}

void OrvikHelper::destroyInstance()
{
    std::lock_guard<std::mutex> lock(g_helperLock);
    g_helper.reset();
}

void OrvikHelper::setEnv(const Env& env)
{
    m_env = env;
}

void OrvikHelper::setClock(std::function<time_t()> now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_now = std::move(now);
}

void OrvikHelper::setMacAddress(const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_macAddress = address;
}

std::string OrvikHelper::getMacAddress() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_macAddress;
}

bool OrvikHelper::isWiFiAvailable()
{
    return NetworkState::CurrentType() == NetworkState::kWifi && !NetworkState::LocalAddress().empty();
}

std::optional<User> OrvikHelper::getUser()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_user) {
        m_user = OrvikStore::getInstance().loadUser();
        // A failed load is not remembered, so the next call asks the store again.
        if (!m_user)
            return std::nullopt;
    }
    const time_t now = m_now ? m_now() : time_t(SdkClock::SharedNow());
    const int32_t before = m_user->userType;
    if (now > time_t(m_user->tagTime) && LocalDayOfYear(now) != LocalDayOfYear(time_t(m_user->tagTime)))
        m_user->userType = kUserNewDay;
    // The bit is added to the day's result rather than replacing it: a new day and an update
    // together give 1 | 2 = 3.
    if (m_user->appVer != m_env.app_version) {
        m_user->userType |= kUserUpdated;
        m_user->appVer = m_env.app_version;
    }
    if (m_user->userType != before) {
        m_user->tagTime = uint32_t(now);
        OrvikStore::getInstance().storeUser(*m_user);
    }
    return m_user;
}
