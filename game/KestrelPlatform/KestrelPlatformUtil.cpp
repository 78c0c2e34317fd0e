/*
 * Holds the state of the current platform login and hands the game's requests to LumoraPlatform.
 * LoginPlatform notes the awaited platform in the observer and starts the login; the result comes
 * back to the observer, which calls ApplyLogin to fill the platform, pf, open id and token slots.
 * InitPlatform has to run before a login, because it registers the observer that receives the
 * result.
 */
#include "KestrelPlatformUtil.h"

#include "AnaDevicesUtil.h"
#include "DeploySettings.h"
#include "KestrelLocalMivoPeer.h"
#include "LumoraInterface.h"
#include "LumoraPlatform.h"

#include <cstdlib>

namespace Lumora {

namespace {
// A static inside a function is built on first use, so callers do not depend on the order in which
// files initialise their globals.
std::unique_ptr<KestrelPlatformUtil>& Instance()
{
    static std::unique_ptr<KestrelPlatformUtil> instance;
    return instance;
}

constexpr const char* kChannelMark = "$Channel$";
} // namespace

// The observer receives a reference to an object still under construction, which works because its
// constructor only stores it.
KestrelPlatformUtil::KestrelPlatformUtil()
    : m_observer(std::make_unique<KestrelPlatformObserver>(*this)), m_pfKey(kPfKeyPlaceholder)
{}

// Makes the instance when there is none, so a call after DestroyIns builds a new one and pointers
// obtained earlier must not be used. The private constructor is out of reach for make_unique,
// hence the plain new.
KestrelPlatformUtil* KestrelPlatformUtil::GetIns()
{
    if (!Instance())
        Instance().reset(new KestrelPlatformUtil());
    return Instance().get();
}

void KestrelPlatformUtil::DestroyIns()
{
    // The instance owns the observer, so the platform layer has to let go of it before the reset
    // destroys it. An observer set by someone else stays in place.
    if (Instance() && LumoraPlatform::GetInstance().GetObserver() == Instance()->m_observer.get())
        LumoraPlatform::GetInstance().LumoraSetObserver(nullptr);
    if (Instance())
        KestrelLocalMivoPeer::Uninstall();
    Instance().reset();
}

void KestrelPlatformUtil::InitPlatform()
{
    KestrelLocalMivoPeer::InstallIfEnabled();
    LumoraPlatform& platform = LumoraPlatform::GetInstance();
    platform.LumoraStartStatistics();
    // The platform layer gets a plain pointer; this object keeps the ownership, and DestroyIns
    // withdraws the pointer.
    platform.LumoraSetObserver(m_observer.get());
    platform.LumoraSetPermission(LumoraPlatform::kDefaultPermissions);
    platform.LumoraEnableReport(true);
}

unsigned KestrelPlatformUtil::SendFeedback(const std::string& productTag, const std::string& text)
{
    return LumoraPlatform::GetInstance().LumoraFeedback(productTag.c_str(), text.c_str());
}

LumoraFeedbackPost::Outcome KestrelPlatformUtil::FeedbackOutcome(unsigned ticket) const
{
    return LumoraFeedbackPost::Poll(ticket);
}

bool KestrelPlatformUtil::HasFeedbackService() const
{
    return LumoraFeedbackPost::HasEndpoint();
}

void KestrelPlatformUtil::ReportEvent(const std::string& name, const std::string& body, bool direct)
{
    LumoraPlatform::GetInstance().LumoraReportEvent(name, body, direct);
}

bool KestrelPlatformUtil::HasInstalled(int platform) const
{
    return LumoraPlatform::GetInstance().LumoraHasInstalled(platform);
}

int KestrelPlatformUtil::GetPlatformRecord(LoginRet& ret) const
{
    return LumoraPlatform::GetInstance().LumoraGetLoginRecord(ret);
}

void KestrelPlatformUtil::LoginPlatform(int platform)
{
    // Set before the login starts, because an answer arriving inside the call clears it. Set
    // afterwards, it would remain, and KillWaitProcess would report a failure for a login already
    // answered.
    m_observer->SetAwaitedPlatform(platform);
    LumoraPlatform::GetInstance().LumoraLogin(platform);
}

// The state held here is dropped first, whatever the platform layer returns. The pf string keeps
// its last value until the next ResetPf.
int KestrelPlatformUtil::LogoutPlatform()
{
    m_platform = 0;
    m_openId.clear();
    DelTokens();
    return LumoraPlatform::GetInstance().LumoraLogout(true);
}

// Empties the slots held here without telling the platform layer.
void KestrelPlatformUtil::DelTokens()
{
    for (TokenSlot& slot : m_tokens)
        slot = TokenSlot();
}

// An empty open id is still passed to the platform layer, but starts no device report.
void KestrelPlatformUtil::SetOpenId(const std::string& openId)
{
    m_openId = openId;
    LumoraPlatform::GetInstance().LumoraSetOpenID(openId.c_str());
    // Each login's open id brings one device report, a few seconds later.
    if (!openId.empty())
        AnaDevicesUtil::UploadDeviceInfo(openId);
}

// The open id and the platform must be set before this call: the token is sent out under the open
// id, and the platform decides which SDK type the access slot is sent as.
void KestrelPlatformUtil::SetToken(TTokenType slot, const std::string& value, int expiration)
{
    if (slot < 0 || slot >= kTokenSlotCount)
        return;
    m_tokens[slot].value = value;
    m_tokens[slot].expiration = expiration;
    LumoraPlatform::GetInstance().LumoraSetToken(m_openId.c_str(), TypeForSlot(slot, m_platform), value.c_str(),
                                                 expiration);
}

void KestrelPlatformUtil::ResetPf()
{
    DeploySettings::EnsureLoaded();
    // Every platform other than Tessel, including 0 for none, takes the Mivo template.
    std::string pf = DeploySettings::GetString(m_platform == kPlatformTessel ? "platform.pfTemplateTessel"
                                                                             : "platform.pfTemplateMivo");
    const std::string channel = std::to_string(GetChannelID());
    const std::string mark = kChannelMark;
    // The search resumes behind the inserted number, so inserted text is not searched again. With
    // channel 7, "a$Channel$b$Channel$" becomes "a7b$Channel$" and then "a7b7".
    for (size_t at = pf.find(mark); at != std::string::npos; at = pf.find(mark, at + channel.size()))
        pf.replace(at, mark.size(), channel);
    m_pf = pf;
}

std::string KestrelPlatformUtil::GetAppID() const
{
    return m_platform == kPlatformTessel ? LumoraAppIds::Tessel() : LumoraAppIds::Mivo();
}

int KestrelPlatformUtil::GetChannelID() const
{
    const std::string text = LumoraPlatform::GetInstance().LumoraGetChannelId();
    if (text.empty())
        return 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The number must reach to the end of the text and fit a non-negative int: "12" gives 12,
    // while "12a", "-5" and "2147483648" give 0, the same as an empty text.
    if (*end != '\0' || value < 0 || value > 0x7FFFFFFF)
        return 0;
    return static_cast<int>(value);
}

// Only the Tessel road carries the media tag; on the other road it is dropped.
void KestrelPlatformUtil::InviteFriendWith(const std::string& title, const std::string& desc, const std::string& url,
                                           const std::string& mediaTag, const unsigned char* img, int imgLen)
{
    LumoraPlatform& platform = LumoraPlatform::GetInstance();
    if (m_platform == kPlatformTessel)
        platform.LumoraSendToVellum(0, title.c_str(), desc.c_str(), url.c_str(), mediaTag.c_str(), img, imgLen);
    else
        platform.LumoraSendToMivo(title.c_str(), desc.c_str(), url.c_str(), img, imgLen);
}

void KestrelPlatformUtil::SendMsg2Mivo(const std::string& title, const std::string& desc, const std::string& url,
                                       const unsigned char* img, int imgLen)
{
    LumoraPlatform::GetInstance().LumoraSendToMivo(title.c_str(), desc.c_str(), url.c_str(), img, imgLen);
}

void KestrelPlatformUtil::SendPhoto2Tessel(int scene, const std::string& mediaTag, const unsigned char* img, int imgLen)
{
    LumoraPlatform::GetInstance().LumoraSendToVellumWithPhoto(scene, mediaTag.c_str(), img, imgLen);
}

void KestrelPlatformUtil::KillWaitProcess()
{
    m_observer->KillWaitProcess();
}

const std::string& KestrelPlatformUtil::GetTokenValue(TTokenType slot) const
{
    // The result is a reference, so the empty text for a slot out of range has to outlive the
    // call.
    static const std::string kNone;
    if (slot < 0 || slot >= kTokenSlotCount)
        return kNone;
    return m_tokens[slot].value;
}

int KestrelPlatformUtil::GetTokenExpiration(TTokenType slot) const
{
    if (slot < 0 || slot >= kTokenSlotCount)
        return 0;
    return m_tokens[slot].expiration;
}

// The access tokens of both platforms share one slot, which is why TypeForSlot needs the platform
// to find the way back. An unknown type gives kTokenSlotNone.
TTokenType KestrelPlatformUtil::SlotForType(int sdkType)
{
    switch (sdkType) {
    case kTokenTesselCode: return kTokenSlotTesselCode;
    case kTokenTesselRefresh: return kTokenSlotTesselRefresh;
    case kTokenMivoAccess:
    case kTokenTesselAccess: return kTokenSlotAccess;
    case kTokenMivoPay: return kTokenSlotMivoPay;
    default: return kTokenSlotNone;
    }
}

int KestrelPlatformUtil::TypeForSlot(TTokenType slot, int platform)
{
    switch (slot) {
    case kTokenSlotTesselCode: return kTokenTesselCode;
    case kTokenSlotTesselRefresh: return kTokenTesselRefresh;
    case kTokenSlotAccess: return platform == kPlatformMivo ? kTokenMivoAccess : kTokenTesselAccess;
    case kTokenSlotMivoPay: return kTokenMivoPay;
    default: return 0;
    }
}

// The order of the steps matters: ResetPf reads the new platform, and SetToken sends each token
// with the new platform and open id. The old tokens go first, so a slot the new login does not
// fill ends up empty instead of keeping the previous login's value.
void KestrelPlatformUtil::ApplyLogin(const LoginRet& ret)
{
    DelTokens();
    m_platform = ret.platform;
    ResetPf();
    SetOpenId(ret.open_id);
    // Copied first: the result may be the stored record that SetToken rewrites.
    const std::vector<TokenRet> tokens = ret.token;
    for (const TokenRet& token : tokens)
        SetToken(SlotForType(token.type), token.value, token.expiration);
}

} // namespace Lumora
