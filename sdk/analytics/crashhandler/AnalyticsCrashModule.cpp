/*
 * Switches crash capture on and off to match the analytics settings. checkAndEnable compares the
 * wanted state with the current one; turning on imports the reports already in the folder, starts
 * CBugReport with facts about the process, and then hooks the terminate handler. The hook records
 * the uncaught exception's name and text before the process aborts. Turning off undoes both hooks,
 * and history uploads run only while the module is on.
 */
#include "AnalyticsCrashModule.h"

#include "AnaDeviceUtil.h"
#include "AnaModel.h"
#include "AnaSqlitePersistHandler.h"
#include "Analytics.h"
#include "CBugReport.h"
#include "CrashHandler.h"
#include "CrashReporter.h"
#include "LinuxPaths.h"
#include "PrivateFile.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <fstream>
#include <typeinfo>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Guards g_shared; the state inside the module has its own m_lock.
std::mutex g_sharedLock;
std::shared_ptr<AnalyticsCrashModule> g_shared;
// The terminate handler the module replaced; the hook hands over to it.
std::atomic<std::terminate_handler> g_previousTerminate{nullptr};

// Names the uncaught exception for the report, then ends the process as the
// replaced handler would (the abort is what CBugReport catches).
[[noreturn]] void OnUncaughtException()
{
    // This name stays when there is no current exception or when the thrown object does not derive
    // from std::exception.
    std::string name = "unknown exception";
    std::string reason;
    if (std::exception_ptr current = std::current_exception()) {
        // Rethrowing is how the handler gets at the exception's dynamic type and its text.
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            int status = -1;
            char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
            // A status of 0 means that the name was demangled, for example St13runtime_error to
            // std::runtime_error; otherwise the raw type name is used. The text is copied here, so
            // the buffer, which __cxa_demangle allocates with malloc, can be freed next.
            name = status == 0 && demangled ? demangled : typeid(e).name();
            std::free(demangled);
            reason = e.what();
        } catch (...) {}
    }
    // This has to come before the hand-over, because the previous handler is not expected to
    // return.
    CBugReport::SetUncaughtException(name, reason);
    if (std::terminate_handler previous = g_previousTerminate.load())
        previous();
    // Reached when no handler was saved or when the saved one returned.
    std::abort();
}

// The kernel's command name of a process; empty when it cannot be read.
std::string ProcessName(pid_t pid)
{
    // Linux keeps at most 15 characters of a process name here, so a longer name arrives cut
    // short.
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string OsVersion()
{
    struct utsname names;
    if (uname(&names) != 0)
        return "Linux";
    // A release of 6.1.0 with version #1 SMP gives "Linux 6.1.0 (#1 SMP)".
    return std::string(names.sysname) + " " + names.release + " (" + names.version + ")";
}

// The SDK's lines of the report header; times of 0 and absent texts are left
// out.
std::string SdkLines()
{
    // The values are read when install runs, so the lines describe the session as it stood at that
    // moment.
    const Analytics& analytics = Analytics::getDefualtAnalytics();
    const AnaModel& model = AnaModel::getDefualtAnaModel();
    std::string lines;
    const struct
    {
        const char* label;
        int64_t value;
    } times[] = {
        {"SDK start time: ", analytics.startTime()},
        {"SDK enter background time: ", analytics.backGroundTime()},
        {"SDK resume time: ", analytics.resumeTime()},
        {"SDK serverInit time: ", analytics.serverInitTime()},
        {"SDK server time delta: ", model.serverTimeDelta()},
    };
    for (const auto& time : times) {
        if (time.value > 0)
            lines += time.label + std::to_string(time.value) + "\n";
    }
    const struct
    {
        const char* label;
        std::string value;
    } texts[] = {
        {"HardWare OS: ", model.hardwareOs()},
        {"Quarl App Version: ", model.appVersion()},
        {"Quarl Unique Identifier: ", model.appVerbuild()},
        {"Quarl SDK Identifier: ", model.sdkId()},
        {"Quarl SDK Version: ", model.sdkVersion()},
        {"Registed Uin : ", model.qua()},
        {"Network Type: ", model.apn()},
    };
    for (const auto& text : texts) {
        if (!text.value.empty())
            lines += text.label + text.value + "\n";
    }
    return lines;
}

} // namespace

std::shared_ptr<AnalyticsCrashModule> AnalyticsCrashModule::sharedInstance()
{
    // The lock makes concurrent first calls agree on one object. A caller that keeps the returned
    // pointer keeps that object alive even after resetShared.
    std::lock_guard<std::mutex> guard(g_sharedLock);
    if (!g_shared)
        g_shared = std::make_shared<AnalyticsCrashModule>();
    return g_shared;
}

void AnalyticsCrashModule::resetShared()
{
    std::lock_guard<std::mutex> guard(g_sharedLock);
    // isEnabled takes m_lock while g_sharedLock is held. Code that holds m_lock must therefore not
    // call sharedInstance or resetShared, or two threads could block each other.
    if (g_shared && g_shared->isEnabled()) {
        CBugReport::Uninstall();
        // The exchange puts the replaced handler back and clears the saved pointer in one step.
        std::set_terminate(g_previousTerminate.exchange(nullptr));
    }
    g_shared.reset();
}

std::string AnalyticsCrashModule::reportDir()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), "Documents");
}

// Runs with m_lock held by checkAndEnable. The mutex is not recursive, so calling isEnabled or
// importedReports from here would deadlock.
bool AnalyticsCrashModule::install()
{
    const AnaModel& model = AnaModel::getDefualtAnaModel();
    const std::string dir = reportDir();
    // Reports name the device and the player's account.
    PrivateFile::MakeFolder(dir);

    CrashReporter::registerTypes();
    CrashHandler::AppFacts facts;
    facts.appId = model.appId();
    facts.appVersion = model.appVersion();
    facts.guid = model.guid();
    facts.qua = model.qua();
    facts.deviceName = AnaDeviceUtil::getDeviceName();
    CrashHandler handler(AnaSqlitePersistHandler::getDefaultHandler());
    // Import comes before CBugReport::Init is given the same folder, so it deals with reports that
    // were there before capture starts. The count is stored even if Init then fails.
    m_importedReports = handler.importReports(dir, facts);

    BRInitParam_ param;
    param.pid = getpid();
    param.ppid = getppid();
    param.processName = ProcessName(param.pid);
    param.parentName = ProcessName(param.ppid);
    // Without an app id, the process name stands in as the identifier.
    param.identifier = model.appId().empty() ? param.processName : model.appId();
    param.version = model.appVersion();
    param.osVersion = OsVersion();
    param.reportDir = dir;
    param.sdkLines = SdkLines();
    return CBugReport::Init(param);
}

// Returns whether the state changed, not whether the module is on. With capture running and all
// three switches on it returns false; once the user turns crash logs off, the next call uninstalls
// and returns true.
bool AnalyticsCrashModule::checkAndEnable()
{
    std::lock_guard<std::mutex> guard(m_lock);
    Analytics& analytics = Analytics::getDefualtAnalytics();
    const bool wanted =
        analytics.analyticsEnabled() && analytics.userEnableCrashLog() && analytics.strategy().enableCrashReport;
    if (m_crashModuleEnabled == wanted)
        return false;
    if (!wanted) {
        CBugReport::Uninstall();
        std::set_terminate(g_previousTerminate.exchange(nullptr));
        m_crashModuleEnabled = false;
        return true;
    }
    // Without the alternate stack nothing is installed: the module stays off
    // and the next check tries again.
    if (!install())
        return false;
    // Hooked only after install succeeds, so a failed attempt leaves the process's own terminate
    // handler in place. set_terminate returns the handler it replaces, which is kept for the
    // hand-over and for switching off.
    g_previousTerminate = std::set_terminate(OnUncaughtException);
    m_crashModuleEnabled = true;
    return true;
}

bool AnalyticsCrashModule::isEnabled() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_crashModuleEnabled;
}

void AnalyticsCrashModule::uploadModuleHistoryData()
{
    // isEnabled releases m_lock before it returns, so the upload does not run under the lock.
    if (isEnabled())
        CrashReporter::sharedInstance()->uploadCrashes();
}

// Gives the count from the latest install attempt, not a running total.
int AnalyticsCrashModule::importedReports() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_importedReports;
}
