/*
 * Turns the game's calls into work for the login interfaces, the stored login record and the
 * report sink. Calls that concern the current login ask LumoraInterfaceImpl for its interface and
 * do nothing, or return 0, when there is none. Login answers reach the game through the observer,
 * which has to be set before a stored login or share code can be reported. The object itself keeps
 * just the observer, permission bits, device facts and the mark that statistics have started.
 */
#include "LumoraPlatform.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"
#include "Log.h"
#include "LumoraAuthRecord.h"
#include "LumoraInterface.h"
#include "LumoraInterfaceImpl.h"
#include "LumoraReportSink.h"
#include "MivoApi.h"
#include "TesselApi.h"

#include <nlohmann/json.hpp>

namespace {
constexpr const char* kAppInfoFile = "Settings/app-info.json";
constexpr size_t kMaxAppInfoBytes = 64 * 1024;

// Building a std::string from a null pointer is undefined, so null arguments from the bridge
// become empty strings.
std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// A text value of the app-info file; empty when the file, the key or a
// text value is missing.
std::string AppInfoText(const char* key)
{
    std::string bytes;
    if (!AtomicFile::Read(LinuxPaths::Join(LinuxPaths::BundleDir(), kAppInfoFile), bytes, kMaxAppInfoBytes))
        return std::string();
    // With exceptions switched off, broken JSON yields a discarded value, which fails the
    // is_object test below.
    const nlohmann::json info = nlohmann::json::parse(bytes, nullptr, false);
    if (!info.is_object())
        return std::string();
    auto it = info.find(key);
    // A number counts as missing: "bundleVersion": 12 gives an empty result, "12" gives the text.
    if (it == info.end() || !it->is_string())
        return std::string();
    return it->get<std::string>();
}
} // namespace

LumoraPlatform& LumoraPlatform::GetInstance()
{
    static LumoraPlatform instance;
    return instance;
}

void LumoraPlatform::ResetInstance()
{
    // Assigns over the one instance, so references from GetInstance stay valid. The device facts
    // and the statistics mark are cleared too, so the facts must be set again.
    GetInstance() = LumoraPlatform();
}

void LumoraPlatform::LumoraSetObserver(LumoraPlatformObserver* observer)
{
    // Stored first, because the wakeup below is delivered from inside this call.
    m_observer = observer;
    LumoraInterfaceImpl::createAllInstance();
    LoginRet record;
    // Without a stored Mivo login the share code stays on disk for a later call.
    if (LumoraAuthRecord::LoadLoginRecord(record) != kPlatformMivo)
        return;
    const std::string shareCode = LumoraShareCode::Read();
    if (!shareCode.empty() && m_observer) {
        WakeupRet ret;
        ret.platform = kPlatformMivo;
        // The share code travels in the open_id field; it is not an account's id.
        ret.open_id = shareCode;
        m_observer->OnWakeupNotify(ret);
    }
    // Removed after delivery, so that the next start does not report the same code again.
    LumoraShareCode::Remove();
}

bool LumoraPlatform::LumoraHasInstalled(int platform) const
{
    switch (platform) {
    case kPlatformTessel: return TesselApi::isTesselAppInstalled();
    case kPlatformMivo: return MivoApi::isMivoInstalled();
    default: return false;
    }
}

int LumoraPlatform::LumoraGetLoginRecord(LoginRet& ret) const
{
    return LumoraAuthRecord::LoadLoginRecord(ret);
}

void LumoraPlatform::LumoraLogin(int platform)
{
    LumoraInterfaceImpl::createAllInstance();
    LoginRet record;
    const int stored = LumoraAuthRecord::LoadLoginRecord(record);
    // With a stored Mivo login, asking for Tessel starts a new authorisation, and asking for Mivo
    // goes on to the reuse below.
    if (platform != stored) {
        if (LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance(platform))
            impl->doAuth(m_permissions);
        return;
    }
    // A stored login of the same platform is reused without an app switch.
    if (m_observer)
        m_observer->OnLoginNotify(record);
}

// Keeping the record means that the next login of the same platform is answered from it. The
// result is 1 in both cases, and the observer is not told.
int LumoraPlatform::LumoraLogout(bool deleteRecord)
{
    if (deleteRecord)
        LumoraAuthRecord::DeleteLoginRecord();
    return 1;
}

// The receiver follows the stored login, else the current platform. With neither, the change is
// dropped silently.
void LumoraPlatform::LumoraSetToken(const char* openId, int type, const char* value, int expiration)
{
    if (LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance())
        impl->setToken(Text(openId), type, Text(value), expiration);
}

void LumoraPlatform::LumoraSetOpenID(const char* openId)
{
    if (LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance())
        impl->setOpenID(Text(openId));
}

void LumoraPlatform::LumoraSendToVellum(int scene, const char* title, const char* desc, const char* url,
                                        const char* mediaTag, const unsigned char* img, int imgLen)
{
    // The separate media tag selects the overload with five text arguments' worth of parameters,
    // scene included; LumoraSendToMivo has no tag and so reaches the other one.
    if (LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance())
        impl->sendAppContent(scene, Text(title), Text(desc), Text(url), Text(mediaTag), img, imgLen);
}

void LumoraPlatform::LumoraSendToVellumWithPhoto(int scene, const char* mediaTag, const unsigned char* img, int imgLen)
{
    if (LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance())
        impl->sendPhotoContent(scene, Text(mediaTag), img, imgLen);
}

void LumoraPlatform::LumoraSendToMivo(const char* title, const char* desc, const char* url, const unsigned char* img,
                                      int imgLen)
{
    // Naming the platform makes Mivo the current one as a side effect, which later calls use while
    // no login is stored. The 0 fills a parameter the interface declares as unused.
    if (LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance(kPlatformMivo))
        impl->sendAppContent(0, Text(title), Text(desc), Text(url), img, imgLen);
}

unsigned LumoraPlatform::LumoraFeedback(const char* gameWord, const char* text)
{
    // An interface can exist without a stored login, once a platform has been asked for; feedBack
    // then makes its own check and also returns 0.
    if (LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance())
        return impl->feedBack(Text(gameWord), Text(text));
    Log::Warning("feedback: not sent: no account is signed in");
    return 0;
}

std::string LumoraPlatform::LumoraGetChannelId() const
{
    return AppInfoText("CHANNEL_QUILLON");
}

std::string LumoraPlatform::LumoraGetBundleVersion() const
{
    return AppInfoText("bundleVersion");
}

std::string LumoraPlatform::StatisticsAppKey(const std::string& mivoAppId, const std::string& tesselAppId)
{
    // Ids "12" and "34" give "Imc12"; an empty first id gives "Itessel34".
    return !mivoAppId.empty() ? "Imc" + mivoAppId : "Itessel" + tesselAppId;
}

void LumoraPlatform::LumoraStartStatistics()
{
    if (m_statisticsStarted)
        return;
    // The facts are handed over once, so facts set after this point do not reach the statistics
    // start.
    m_statisticsStarted = true;
    LumoraReportSink::Current().StartStatistics(StatisticsAppKey(LumoraAppIds::Mivo(), LumoraAppIds::Tessel()),
                                                m_deviceFacts);
}

void LumoraPlatform::LumoraEnableReport(bool on)
{
    LumoraReportSink::Current().EnableAnalytics(on);
}

void LumoraPlatform::LumoraAppEnterBackground()
{
    LumoraReportSink::Current().EnterBackground();
}

void LumoraPlatform::LumoraAppEnterForeground()
{
    LumoraReportSink::Current().EnterForeground();
}

void LumoraPlatform::LumoraAppWillTerminate()
{
    LumoraReportSink::Current().WillTerminate();
}

void LumoraPlatform::LumoraReportEvent(const std::string& name, const std::string& body, bool direct)
{
    LumoraReportSink& sink = LumoraReportSink::Current();
    sink.UserAction(name, AnaEventParams{{"evtBody", body}}, direct);
    nlohmann::json props = {{"evtBody", body}};
    LoginRet record;
    // The record is read again for each event, so the type follows a login or logout at once. A
    // platform id outside the three leaves "loginType" out.
    switch (LumoraAuthRecord::LoadLoginRecord(record)) {
    case kPlatformMivo: props["loginType"] = "Mivo"; break;
    case kPlatformTessel: props["loginType"] = "Vellum"; break;
    case kPlatformNone: props["loginType"] = "None"; break;
    default: break;
    }
    sink.TrackKeyValueEvent(name, props);
}
