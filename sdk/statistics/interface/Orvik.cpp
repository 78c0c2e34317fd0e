/*
 * Turns tracking calls and application state changes into events and decides whether each one is
 * sent, stored or dropped. A tracking call checks statEnable, takes the shared instance, stamps
 * its event with a session id and hands it to reportEvent(), which applies the session cap and
 * queues reportTask(). That task reads the configuration again and passes the event to OrvikStore
 * or OrvikDispatcher. Sessions and timings are kept without a lock, so queued tasks must not touch
 * them. The configuration has to be in place before the instance is made, because the constructor
 * copies parts of it into the store and the dispatcher.
 */
#include "Orvik.h"

#include "AtomicFile.h"
#include "DeploySettings.h"
#include "LinuxPaths.h"
#include "NetworkState.h"
#include "OrvikCrashReporter.h"
#include "OrvikDispatcher.h"
#include "OrvikHelper.h"
#include "OrvikLog.h"
#include "OrvikRuntimeSource.h"
#include "OrvikStore.h"
#include "PrivateFile.h"
#include "SdkClock.h"

#include <ctime>
#include <cxxabi.h>
#include <execinfo.h>
#include <typeinfo>
#include <nlohmann/json.hpp>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

std::unique_ptr<Orvik> g_orvik;
std::mutex g_orvikLock;

// The user-defaults stand-in: one small JSON object in the user folder.
std::string DefaultsPath()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Preferences/orvik.defaults.json");
}

// Gives 0 for a missing file, broken JSON or a value of another type; periodicCheck() takes 0 to
// mean that no period has begun.
uint32_t ReadSentTime()
{
    std::string text;
    if (!AtomicFile::Read(DefaultsPath(), text, 1u << 16))
        return 0;
    // With exceptions switched off, broken text parses to a discarded value, which is_object()
    // then turns down.
    nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object() || !object.contains(Orvik::kSentTimeKey) ||
        !object[Orvik::kSentTimeKey].is_number_unsigned())
        return 0;
    return object[Orvik::kSentTimeKey].get<uint32_t>();
}

void WriteSentTime(uint32_t when)
{
    LinuxPaths::MakeDirs(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Preferences"));
    // The object written holds this one key only, so any other key put into the file would be lost
    // at the next write.
    nlohmann::json object = {{Orvik::kSentTimeKey, when}};
    AtomicFile::Write(DefaultsPath(), object.dump(), 0600);
}

// A function-local static is built on first use, so the host can set the facts before anything
// else here has run. No lock guards them: setHostFacts() must not run while another thread is
// making the instance.
OrvikHostFacts& HostFacts()
{
    static OrvikHostFacts facts;
    return facts;
}

// The system's time zone name: $TZ (without the leading ':' of a file
// form), else the zone the system's /etc/localtime link names, else
// /etc/timezone; empty when none tells.
std::string SystemTimeZone()
{
    if (const char* zone = getenv("TZ"); zone && *zone)
        return zone[0] == ':' ? std::string(zone + 1) : std::string(zone);
    char target[512];
    const ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
    if (length > 0) {
        // readlink() adds no terminating zero, so the string is built from the returned length.
        const std::string link(target, size_t(length));
        const std::string marker = "zoneinfo/";
        const size_t at = link.rfind(marker);
        // For a link to /usr/share/zoneinfo/Europe/Paris the marker is at 11, and the text from 11
        // + 9 = 20 on is "Europe/Paris". A path that ends with the marker names no zone and falls
        // through to /etc/timezone.
        if (at != std::string::npos && at + marker.size() < link.size())
            return link.substr(at + marker.size());
    }
    std::string text;
    if (AtomicFile::Read("/etc/timezone", text, 256)) {
        // Only the first line counts; without a newline find() gives npos and substr() keeps the
        // whole text.
        text = text.substr(0, text.find('\n'));
        if (!text.empty())
            return text;
    }
    return std::string();
}

} // namespace

void Orvik::setHostFacts(const OrvikHostFacts& facts)
{
    HostFacts() = facts;
}

Env Orvik::MakeEnv(const OrvikHostFacts& facts)
{
    Env env;
    struct utsname name = {};
    // If uname() fails, platform stays empty, which the constructor reads as "no environment set
    // yet".
    if (uname(&name) == 0) {
        env.platform = name.sysname;
        env.os_version = name.release;
        env.devicename = name.machine;
        env.modulename = name.machine;
    }
    env.timezone = SystemTimeZone();
    env.deviceid = facts.deviceId;
    env.app_version = facts.appVersion;
    env.language = facts.language;
    // Both sides must be known: 1920 and 1080 give "1920x1080", while 1920 and 0 give "0x0".
    if (facts.screenWidth > 0 && facts.screenHeight > 0)
        env.resolution = std::to_string(facts.screenWidth) + "x" + std::to_string(facts.screenHeight);
    else
        env.resolution = "0x0";
    return env;
}

uint32_t Orvik::Now()
{
    return uint32_t(int64_t(SdkClock::SharedNow()));
}

uint32_t Orvik::storedSentTime()
{
    return ReadSentTime();
}

// The constructor runs with this lock held and the mutex is not recursive, so code the constructor
// calls on its own thread must not come back to getInstance() or isStarted(). Queued tasks may:
// they wait until construction is over.
Orvik& Orvik::getInstance()
{
    std::lock_guard<std::mutex> lock(g_orvikLock);
    if (!g_orvik)
        g_orvik.reset(new Orvik());
    return *g_orvik;
}

bool Orvik::isStarted()
{
    std::lock_guard<std::mutex> lock(g_orvikLock);
    return g_orvik != nullptr;
}

void Orvik::destroyInstance()
{
    std::unique_ptr<Orvik> orvik;
    {
        // The instance is moved out and the lock released before the wait. Work still running can
        // reach getInstance() through the holder's error hook, and would block on the lock while
        // this thread waits for that work.
        std::lock_guard<std::mutex> lock(g_orvikLock);
        orvik = std::move(g_orvik);
    }
    if (orvik)
        orvik->waitUntilIdle();
    OrvikCrashReporter::disable();
}

Orvik::Orvik() : m_ids(std::random_device()())
{
    OrvikConfigValues config = OrvikConfig::getInstance().get();
    OrvikStore& store = OrvikStore::getInstance();
    OrvikStoreSettings storeSettings;
    storeSettings.maxLoadEventCount = config.maxLoadEventCount;
    storeSettings.maxSendRetryCount = config.maxSendRetryCount;
    storeSettings.maxStoreEventCount = config.maxStoreEventCount;
    storeSettings.statEnable = config.statEnable;
    storeSettings.debugEnable = config.debugEnable;
    store.setSettings(storeSettings);
    store.setSender([](std::vector<std::string> contents, std::function<void(bool)> done) {
        OrvikDispatcher::getInstance().send(std::move(contents), std::move(done));
    });

    OrvikHelper& helper = OrvikHelper::getInstance();
    // An environment given to the helper beforehand is kept, and its address is then left alone as
    // well.
    if (helper.getEnv().platform.empty()) {
        helper.setEnv(MakeEnv(HostFacts()));
        helper.setMacAddress(HostFacts().deviceId);
    }
    // Has to follow the block above, because the device id and the version are taken from the
    // helper's environment at this point.
    store.setEnv({helper.getEnv().deviceid, helper.getEnv().app_version, [] { return Now(); }});

    m_holder = std::make_shared<OrvikDataConfigHolder>(
        OrvikConfigHooks{[](int32_t strategy) { OrvikConfig::getInstance().setReportStrategy(strategy); },
                         [] {
                             // The switch exists twice, in OrvikConfig and in the store's own
                             // settings, so both are turned off. The store's settings are read
                             // back first, which keeps its limits as they are.
                             OrvikConfig::getInstance().setStatEnable(false);
                             OrvikStoreSettings settings = OrvikStore::getInstance().settings();
                             settings.statEnable = false;
                             OrvikStore::getInstance().setSettings(settings);
                         },
                         [](const std::string& text) { Orvik::trackError(text); }});
    m_source = std::make_shared<OrvikRuntimeSource>(m_holder);

    OrvikDispatcher& dispatcher = OrvikDispatcher::getInstance();
    OrvikDispatcherSettings dispatcherSettings;
    {
        // Built from the deployment settings on creation; the SDK's own
        // settings may only replace the URL and the debug switch.
        dispatcherSettings.reportUrl = DeploySettings::GetString("statistics.reportUrl");
        dispatcherSettings.rc4Key = DeploySettings::GetString("statistics.rc4Key");
    }
    if (config.statReportURL)
        dispatcherSettings.reportUrl = *config.statReportURL;
    dispatcherSettings.debugEnable = config.debugEnable;
    dispatcher.setSettings(dispatcherSettings);
    dispatcher.setConfigHolder(m_holder);

    // The strategy is read inside the task and after loadStored(), so a strategy set through the
    // holder's hook meanwhile already counts. Strategy 3 keeps its events for the next start, and
    // this is where they are sent.
    m_queue.AddOperation([holder = m_holder] {
        holder->loadStored();
        if (OrvikConfig::getInstance().get().reportStrategy == 3)
            OrvikStore::getInstance().sendCachedEvents(-1);
    });

    if (config.autoExceptionCaught) {
        // Read here rather than on the event queue: the error event takes a
        // new session id, and the session state belongs to this thread.
        if (OrvikCrashReporter::hasPendingCrashReport())
            handleCrashReport();
        std::string error;
        // Turned on only after an earlier run's report has been handled and purged. A failure is
        // logged and the SDK carries on without the reporter.
        if (!OrvikCrashReporter::enable(helper.getEnv().app_version, &error))
            OrvikLog::Write("Warning: Could not enable crash reporter: %s", error.c_str());
    }
}

// Runs inside the constructor, so it reports through this object; the static tracking functions
// would wait in getInstance() for the lock already held. The new id is not kept in m_sessionId,
// which stays 0, so the first getSessionID() still opens a regular session.
void Orvik::handleCrashReport()
{
    CrashReportData report;
    std::string error;
    if (!OrvikCrashReporter::loadPendingCrashReport(report, &error)) {
        OrvikLog::Write("Could not load crash report: %s", error.c_str());
    } else if (report.text.empty()) {
        OrvikLog::Write("Could not parse crash report");
    } else {
        auto event = std::make_shared<OrvikErrorEvent>(Now(), m_source);
        event->error = report.text;
        event->attr = kErrorAttrException;
        event->setSid(generateSessionID());
        reportEvent(event);
    }
    // Purged whether or not the report could be read, so that a broken one does not come back at
    // every start.
    OrvikCrashReporter::purgePendingCrashReport();
}

Orvik::~Orvik()
{
    // Queued report tasks hold a plain pointer to this object, so they must finish before its
    // members go away.
    m_queue.WaitUntilAllOperationsAreFinished();
}

void Orvik::waitUntilIdle()
{
    // Store tasks may queue sends and sends may queue store tasks: wait until
    // all three queues are quiet together.
    for (int round = 0; round < 4; ++round) {
        m_queue.WaitUntilAllOperationsAreFinished();
        OrvikStore::getInstance().waitUntilIdle();
        OrvikDispatcher::getInstance().waitUntilIdle();
    }
}

void Orvik::startWithAppkey(const std::string& appkey)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    if (appkey.empty()) {
        OrvikLog::Write("[ERROR]Failed to star orvik sdk with nil/empty appkey.");
        return;
    }
    OrvikConfigValues config = OrvikConfig::getInstance().get();
    // Keys of repeated starts are joined: "a" and then "b" gives "a|b". Equal keys are not merged.
    config.appkey = config.appkey ? *config.appkey + "|" + appkey : appkey;
    OrvikConfig::getInstance().set(config);
    // Makes the instance if there is none yet. This comes after the configuration is stored,
    // because the constructor reads it.
    getInstance();
}

// The result speaks only for the version check: an empty app key is logged by the call below, yet
// true is returned. An expected version equal to kSdkVersion passes; a higher one switches the
// statistics off.
bool Orvik::startWithAppkey(const std::string& appkey, const std::string& checkedSdkVersion)
{
    if (OrvikDataConfigHolder::CompareVersions(checkedSdkVersion, kSdkVersion) > 0) {
        OrvikLog::Write("[ERROR]Current SDK's version %s is lower than expected %s, use latest Orvik SDK instead.",
                        kSdkVersion, checkedSdkVersion.c_str());
        OrvikConfig::getInstance().setStatEnable(false);
        return false;
    }
    startWithAppkey(appkey);
    return true;
}

// Goes straight to the store and does not make the instance.
void Orvik::commitCachedStats(int32_t count)
{
    if (OrvikConfig::getInstance().get().statEnable)
        OrvikStore::getInstance().sendCachedEvents(count);
}

// Besides drawing an id, this restarts the report count and moves the day limit, so each call
// opens a new allowance under the session cap. The id is only returned: getSessionID() makes it
// the current session, while error events for exceptions and crashes use it for themselves alone.
uint32_t Orvik::generateSessionID()
{
    m_sessionReportCount = 0;
    const time_t t = time_t(int32_t(Now()));
    struct tm local = {};
    localtime_r(&t, &local);
    // Goes back to local midnight and adds one day. At 14:30:05 that takes off 50400 + 1800 + 5 =
    // 52205 seconds and adds 86400, which puts the limit 34195 seconds ahead.
    m_nextDayStart = uint32_t(t - 3600 * local.tm_hour - 60 * local.tm_min - local.tm_sec + 86400);
    uint32_t id;
    do
        id = m_ids();
    while (id == 0); // 0 means "no session yet"
    return id;
}

// Returns the current session id, opening a new session when there is none, when the local day is
// over or, with checkIdle, when the last activity is too long ago. Every call counts as activity,
// with or without checkIdle.
uint32_t Orvik::getSessionID(bool checkIdle)
{
    const uint32_t now = Now();
    const OrvikConfigValues config = OrvikConfig::getInstance().get();
    bool fresh = false;
    // The difference is unsigned, so a clock set back also ends the session: from 1000 to 990 it
    // wraps to 4294967286, far above an ordinary timeout.
    if (checkIdle && uint32_t(now - m_lastActiveTime) >= config.sessionTimeoutSecs)
        fresh = true;
    if (now >= m_nextDayStart)
        fresh = true;
    m_lastActiveTime = now;
    if (m_sessionId == 0)
        fresh = true;
    if (fresh) {
        // The id must be stored before tryReportAdditionInfo(), which stamps its event with
        // m_sessionId. The session event is queued first, so it comes ahead of the event this id
        // was asked for.
        m_sessionId = generateSessionID();
        auto event = std::make_shared<OrvikSessionEnv>(now, m_source);
        event->setSid(m_sessionId);
        reportEvent(event);
        tryReportAdditionInfo(true);
    }
    return m_sessionId;
}

// Without force this works once for the instance; a new session and reportMivoAs() force it.
void Orvik::tryReportAdditionInfo(bool force, const std::optional<std::string>& appkey)
{
    const OrvikConfigValues config = OrvikConfig::getInstance().get();
    if (!config.statEnable || (!force && m_additionSent))
        return;
    if (config.mivo) {
        auto event = std::make_shared<OrvikAdditionEvent>(Now(), m_source);
        event->setSid(m_sessionId);
        event->setAppkey(appkey);
        reportEvent(event);
    }
    // Set even when there was no mivo to report, so later unforced calls return early until
    // something forces a report.
    m_additionSent = true;
}

void Orvik::reportEvent(std::shared_ptr<OrvikEvent> event)
{
    const OrvikConfigValues config = OrvikConfig::getInstance().get();
    if (!event) {
        if (config.debugEnable)
            OrvikLog::Write("[WARN]NULL event to report.");
        return;
    }
    // A cap below 1 means no cap. With a cap of 3, counts 0, 1 and 2 pass and the fourth event is
    // dropped.
    if (config.maxSessionStatReportCount >= 1 && m_sessionReportCount >= uint32_t(config.maxSessionStatReportCount))
        return;
    // Counted on the caller's thread before the task decides, so an event the task later discards
    // has used up its place. Session and addition events count too.
    ++m_sessionReportCount;
    m_queue.AddOperation([this, event = std::move(event)] { reportTask(event); });
}

// Runs on the report queue. The configuration is read anew for each event, so switching the
// statistics off also stops events that were queued before.
void Orvik::reportTask(const std::shared_ptr<OrvikEvent>& event)
{
    const OrvikConfigValues config = OrvikConfig::getInstance().get();
    if (!config.statEnable)
        return;
    if (config.debugEnable)
        OrvikLog::Write("Report event :%s", event->toJsonString().c_str());
    int32_t strategy = config.reportStrategy;
    const int network = NetworkState::CurrentType();
    const bool wifi = OrvikHelper::isWiFiAvailable();
    OrvikStore& store = OrvikStore::getInstance();
    // Handled before the network check below, because this strategy never stores: without Wi-Fi
    // the event is dropped, and the send has no callback that could save it after a failure.
    if (strategy == 7) {
        if (!wifi) {
            if (config.debugEnable)
                OrvikLog::Write("Disard event since no active wifi network.");
            return;
        }
        OrvikDispatcher::getInstance().sendEvent(*event, nullptr);
        return;
    }
    if (network == NetworkState::kNone) {
        OrvikLog::Write("Store event since no active network.");
        store.storeEvent(event, nullptr);
        return;
    }
    // Smart reporting on Wi-Fi overrides every strategy that gets this far, including 3 and 6,
    // which otherwise only store.
    if (config.smartReporting && wifi)
        strategy = 1;
    switch (strategy) {
    case 1: sendAtOnce(event); break;
    case 2: {
        const uint32_t batch = config.minBatchReportCount;
        // The count is checked in the callback rather than right after the call, since the store
        // works on a queue of its own. With a batch of 10, nine stored events send nothing and the
        // tenth asks for 10 to be sent.
        store.storeEvent(event, [batch] {
            OrvikStore& store = OrvikStore::getInstance();
            if (store.storedEventCount() >= batch)
                store.sendCachedEvents(int32_t(batch));
        });
        break;
    }
    case 3:
    case 6: store.storeEvent(event, nullptr); break;
    case 4:
        if (wifi)
            sendAtOnce(event);
        else
            store.storeEvent(event, nullptr);
        break;
    case 5:
        store.storeEvent(event, nullptr);
        periodicCheck();
        break;
    default: OrvikLog::Write("Not supported report strategy:%d", strategy); break;
    }
}

void Orvik::sendAtOnce(const std::shared_ptr<OrvikEvent>& event)
{
    OrvikStore& store = OrvikStore::getInstance();
    // With events already waiting, the new one joins them in the store and they are sent from
    // there, instead of this one overtaking them.
    if (store.storedEventCount() != 0) {
        store.storeEvent(event, [] { OrvikStore::getInstance().sendCachedEvents(-1); });
        return;
    }
    // The event is captured so that a failed send can still store it. After a success the store is
    // asked to send whatever has come in since the count was taken.
    OrvikDispatcher::getInstance().sendEvent(*event, [event](bool ok) {
        if (ok)
            OrvikStore::getInstance().sendCachedEvents(-1);
        else
            OrvikStore::getInstance().storeEvent(event, nullptr);
    });
}

// The first call finds no stamp and only writes one, which starts the period without sending.
void Orvik::periodicCheck()
{
    const uint32_t now = Now();
    const uint32_t last = ReadSentTime();
    if (last != 0) {
        // With a period of 30 minutes and a stamp of 1000, 2799 is too early (1799 < 1800) and
        // 2800 sends. A clock set back wraps the unsigned difference to a large number and sends
        // as well.
        if (uint32_t(now - last) < 60u * OrvikConfig::getInstance().get().sendPeriodMinutes)
            return;
        OrvikStore::getInstance().sendCachedEvents(-1);
    }
    WriteSentTime(now);
}

void Orvik::trackPageViewBegin(const std::string& page)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    if (page.empty()) {
        OrvikLog::Write("[ERROR]Failed to trace nil/empty page.");
        return;
    }
    Orvik& orvik = getInstance();
    orvik.trackDirectPageViewBegin(page);
    // Remembered so that the page can be closed when the application becomes inactive and opened
    // again when it returns.
    orvik.m_currentPage = page;
}

void Orvik::trackPageViewEnd(const std::string& page)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    if (page.empty()) {
        OrvikLog::Write("[ERROR]Failed to trace nil/empty page.");
        return;
    }
    Orvik& orvik = getInstance();
    orvik.trackDirectPageViewEnd(page);
    orvik.m_currentPage.reset();
}

void Orvik::trackDirectPageViewBegin(const std::string& page)
{
    const OrvikConfigValues config = OrvikConfig::getInstance().get();
    if (config.debugEnable)
        OrvikLog::Write("Trace begin page:%s", page.c_str());
    tryReportAdditionInfo(false);
    // A second begin leaves the first start time in place.
    if (m_pageTimings.count(page)) {
        OrvikLog::Write("[ERROR]Duplicate entry page %s", page.c_str());
        return;
    }
    if (m_pageTimings.size() >= config.maxParallelTimingEvents) {
        OrvikLog::Write("[ERROR]Too many parallel page events in memory.");
        return;
    }
    // The start time is noted before the session check, which may queue a session event of its
    // own.
    m_pageTimings[page] = Now();
    getSessionID(true);
}

void Orvik::trackDirectPageViewEnd(const std::string& page)
{
    auto it = m_pageTimings.find(page);
    if (it == m_pageTimings.end()) {
        OrvikLog::Write("[ERROR]NULL entry for page:%s", page.c_str());
        return;
    }
    const int64_t elapsed = int64_t(Now()) - int64_t(it->second);
    auto view = std::make_shared<OrvikPageView>(Now(), m_source);
    view->page = page;
    // The page that ended before this one. m_lastPage is replaced only at the end of this method,
    // so a view does not name itself, and the first view has no such page.
    view->refer = m_lastPage;
    // Passes false because a long stay on one page is not idleness; a change of day still opens a
    // new session.
    view->setSid(getSessionID(false));
    // Begun at 100 and ended at 160 gives 60; ended at 95, after the clock went back, gives 1.
    view->duration = elapsed > 0 ? uint32_t(elapsed) : 1;
    m_pageTimings.erase(it);
    reportEvent(view);
    m_lastPage = page;
}

void Orvik::trackError(const std::string& error)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    if (error.empty()) {
        OrvikLog::Write("[ERROR]Failed to trace nil/empty error.");
        return;
    }
    Orvik& orvik = getInstance();
    auto event = std::make_shared<OrvikErrorEvent>(Now(), orvik.m_source);
    event->error = error;
    event->attr = kErrorAttrText;
    event->setSid(orvik.getSessionID(false));
    orvik.reportEvent(event);
}

// The pointer must not be null, which trackException() checks. Rethrowing is the way to reach the
// type and text: a std::runtime_error with "disk full" begins "std::runtime_error: disk full", and
// something not derived from std::exception stays "unknown exception".
std::string Orvik::describeException(const std::exception_ptr& exception)
{
    std::string description = "unknown exception";
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        int status = -1;
        // __cxa_demangle() allocates its result with malloc(), hence std::free. If it fails, the
        // mangled name is used.
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                    std::free);
        description = std::string(status == 0 && name ? name.get() : typeid(e).name()) + ": " + e.what();
    } catch (...) {}
    // The stack where the exception was caught: a C++ exception does not
    // carry the stack it was thrown from.
    void* frames[64];
    const int count = backtrace(frames, 64);
    // backtrace_symbols() returns a single block holding both the array and its strings, so one
    // free releases it all. When it gives null, the loop is skipped and the stack is left empty.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    std::string stack = "(";
    for (int i = 0; symbols && i < count; ++i)
        stack += std::string("\n    ") + symbols.get()[i];
    stack += "\n)";
    return description + "\n" + stack;
}

void Orvik::trackException(const std::exception_ptr& exception)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    if (!exception) {
        OrvikLog::Write("[ERROR]Failed to trace nil exception.");
        return;
    }
    Orvik& orvik = getInstance();
    auto event = std::make_shared<OrvikErrorEvent>(Now(), orvik.m_source);
    event->error = describeException(exception);
    event->attr = kErrorAttrException;
    // The fresh id is not made the current session, so later events keep theirs. Drawing it also
    // resets the report count, so a full cap cannot drop this event.
    event->setSid(orvik.generateSessionID());
    orvik.reportEvent(event);
}

void Orvik::trackCustomEvent(const std::string& eventId, const std::optional<nlohmann::json>& args)
{
    trackCustomEventAs(std::nullopt, eventId, args);
}

void Orvik::trackCustomEventAs(const std::optional<std::string>& appkey, const std::string& eventId,
                               const std::optional<nlohmann::json>& args)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    Orvik& orvik = getInstance();
    orvik.tryReportAdditionInfo(false);
    auto event = std::make_shared<OrvikCustomEvent>(Now(), orvik.m_source);
    event->setAppkey(appkey);
    event->eventID = eventId;
    // Arguments that are not an array are left out; the event itself is still reported.
    if (args && args->is_array())
        event->args = *args;
    event->setSid(orvik.getSessionID(false));
    orvik.reportEvent(event);
}

void Orvik::trackCustomKeyValueEvent(const std::string& eventId, const std::optional<nlohmann::json>& props)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    if (eventId.empty()) {
        OrvikLog::Write("[ERROR]Failed to trace nil/empty event_id.");
        return;
    }
    Orvik& orvik = getInstance();
    orvik.tryReportAdditionInfo(false);
    auto event = std::make_shared<OrvikCustomEvent>(Now(), orvik.m_source);
    event->eventID = eventId;
    if (props && props->is_object())
        event->kvs = *props;
    event->setSid(orvik.getSessionID(false));
    orvik.reportEvent(event);
}

// "play" without arguments gives ["[","play",[]]. Anything but an array counts as no arguments, so
// the begin and the end still match. Invalid UTF-8 is replaced in the output, where dump() would
// throw by default.
std::string Orvik::getCustomeEventKey(const std::string& eventId, const std::optional<nlohmann::json>& args)
{
    const nlohmann::json list = args && args->is_array() ? *args : nlohmann::json::array();
    return nlohmann::json::array({"[", eventId, list}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The properties are written with their names sorted, so {"b":1,"a":2} at the begin and
// {"a":2,"b":1} at the end give the same key.
std::string Orvik::getCustomeKeyValueEventKey(const std::string& eventId, const std::optional<nlohmann::json>& props)
{
    const nlohmann::json map = props && props->is_object() ? *props : nlohmann::json::object();
    return nlohmann::json::array({"{", eventId, map}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A key that is already open keeps its first start time. The limit applies to this table alone;
// open pages are counted separately.
void Orvik::beginTimedEvent(const std::string& key, const std::string& eventId)
{
    tryReportAdditionInfo(false);
    if (m_eventTimings.count(key)) {
        OrvikLog::Write("[ERROR]Duplicate key %s for event_id:%s", key.c_str(), eventId.c_str());
        return;
    }
    if (m_eventTimings.size() >= OrvikConfig::getInstance().get().maxParallelTimingEvents) {
        OrvikLog::Write("[ERROR]Too many parallel events in memory.");
        return;
    }
    m_eventTimings[key] = Now();
}

std::shared_ptr<OrvikCustomEvent> Orvik::endTimedEvent(const std::string& key, const std::string& eventId)
{
    auto it = m_eventTimings.find(key);
    if (it == m_eventTimings.end()) {
        OrvikLog::Write("[ERROR]NULL key %s for event_id:%s", key.c_str(), eventId.c_str());
        return nullptr;
    }
    const int64_t elapsed = int64_t(Now()) - int64_t(it->second);
    // Removed before the event is built, so the same key can be begun again at once and a second
    // end finds nothing.
    m_eventTimings.erase(it);
    auto event = std::make_shared<OrvikCustomEvent>(Now(), m_source);
    event->eventID = eventId;
    event->setSid(getSessionID(false));
    // The page views' rule: an event that ends in the second it began, or
    // after the clock went back, lasted 1 second.
    event->duration = elapsed > 0 ? uint32_t(elapsed) : 1;
    return event;
}

void Orvik::trackCustomEventBegin(const std::string& eventId, const std::optional<nlohmann::json>& args)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    if (eventId.empty()) {
        OrvikLog::Write("[ERROR]Failed to trace nil/empty event_id.");
        return;
    }
    getInstance().beginTimedEvent(getCustomeEventKey(eventId, args), eventId);
}

void Orvik::trackCustomEventEnd(const std::string& eventId, const std::optional<nlohmann::json>& args)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    if (eventId.empty()) {
        OrvikLog::Write("[ERROR]Failed to trace nil/empty event_id.");
        return;
    }
    Orvik& orvik = getInstance();
    auto event = orvik.endTimedEvent(getCustomeEventKey(eventId, args), eventId);
    if (!event)
        return;
    // endTimedEvent() knows only the key, so the arguments are added here, before the event is
    // queued and the report task can read it.
    if (args && args->is_array())
        event->args = *args;
    orvik.reportEvent(event);
}

void Orvik::trackCustomKeyValueEventBegin(const std::string& eventId, const std::optional<nlohmann::json>& props)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    if (eventId.empty()) {
        OrvikLog::Write("[ERROR]Failed to trace nil/empty event_id.");
        return;
    }
    getInstance().beginTimedEvent(getCustomeKeyValueEventKey(eventId, props), eventId);
}

void Orvik::trackCustomKeyValueEventEnd(const std::string& eventId, const std::optional<nlohmann::json>& props)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    if (eventId.empty()) {
        OrvikLog::Write("[ERROR]Failed to trace nil/empty event_id.");
        return;
    }
    Orvik& orvik = getInstance();
    auto event = orvik.endTimedEvent(getCustomeKeyValueEventKey(eventId, props), eventId);
    if (!event)
        return;
    if (props && props->is_object())
        event->kvs = *props;
    orvik.reportEvent(event);
}

// Does not force a new session: one starts only if the idle time is over, the day has changed or
// there is none yet.
void Orvik::startNewSession()
{
    if (OrvikConfig::getInstance().get().statEnable)
        getInstance().getSessionID(true);
}

void Orvik::stopSession()
{
    // A last activity of 0 makes the next getSessionID(true) see a very long idle time and open a
    // new session. A call with false in between stores the current time and undoes this.
    getInstance().m_lastActiveTime = 0;
}

void Orvik::reportMivo(const std::string& mivo)
{
    reportMivoAs(std::nullopt, mivo);
}

void Orvik::reportMivoAs(const std::optional<std::string>& appkey, const std::string& mivo)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    // Set before getSessionID(), so that a session opened there already finds the new value.
    OrvikConfig::getInstance().setMivo(mivo);
    Orvik& orvik = getInstance();
    // Called for its effect: it makes sure m_sessionId is set before the addition event is stamped
    // with it.
    orvik.getSessionID(false);
    orvik.tryReportAdditionInfo(true, appkey);
}

void Orvik::reportAppMonitorStat(const std::shared_ptr<OrvikAppMonitorStat>& stat)
{
    if (!OrvikConfig::getInstance().get().statEnable)
        return;
    // The pointer is tested first, so a null stat is never read.
    if (!stat || !stat->interface) {
        OrvikLog::Write("[ERROR]Invalid arguments for reportAppMonitorStat:NULL stat object or null interface name "
                        "in stat object.");
        return;
    }
    Orvik& orvik = getInstance();
    auto event = std::make_shared<OrvikMonitorStatEvent>(Now(), orvik.m_source);
    event->stat = stat;
    event->setSid(orvik.getSessionID(false));
    orvik.reportEvent(event);
}

void Orvik::onWillApplicationResignActive()
{
    const OrvikConfigValues config = OrvikConfig::getInstance().get();
    if (!config.statEnable)
        return;
    if (config.debugEnable)
        OrvikLog::Write("onWillApplicationResignActive");
    // Marks this moment as the last activity, from which the idle time on return is measured.
    getSessionID(false);
    // Closes the timing but leaves m_currentPage set, so onDidApplicationBecomeActive() can reopen
    // the page.
    if (m_currentPage)
        trackDirectPageViewEnd(*m_currentPage);
}

void Orvik::onWillApplicationEnterBackground()
{
    if (OrvikConfig::getInstance().get().statEnable)
        getSessionID(false);
}

void Orvik::onDidApplicationBecomeActive()
{
    const OrvikConfigValues config = OrvikConfig::getInstance().get();
    if (!config.statEnable)
        return;
    if (config.debugEnable)
        OrvikLog::Write("onDidApplicationBecomeActive");
    // Judges the time away: with a timeout of 30 seconds, a return after 45 opens a new session.
    getSessionID(true);
    // The page gets a new start time, so the time away is in neither view's duration.
    if (m_currentPage)
        trackDirectPageViewBegin(*m_currentPage);
}

void Orvik::onWillApplicationEnterForeground()
{
    // Also renews the activity time, so a notice of becoming active right after this one does not
    // open a second session for the same absence.
    if (OrvikConfig::getInstance().get().statEnable)
        getSessionID(true);
}

void Orvik::onWillApplicationWillTerminate()
{
    if (OrvikConfig::getInstance().get().debugEnable)
        OrvikLog::Write("Orvik shutdown.");
    // Done whatever statEnable says, so the store is closed even after the statistics were
    // switched off.
    OrvikStore::getInstance().close();
}
