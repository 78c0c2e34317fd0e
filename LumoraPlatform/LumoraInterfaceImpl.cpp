/*
 * Keeps the two platform interfaces in one registry and picks between them by the stored login or
 * by the last platform asked for. The base methods that edit a token or open id load the record
 * from disk, change it and save it whole, so without a stored login they do nothing. Feedback
 * takes its platform and open id from the same record. The share code is a separate small file
 * under the user folder.
 */
#include "LumoraInterfaceImpl.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"
#include "Log.h"
#include "LumoraAuthRecord.h"
#include "LumoraFeedbackPost.h"
#include "MivoInterface.h"
#include "TesselInterface.h"

#include <unistd.h>

namespace {
struct Registry
{
    std::unique_ptr<LumoraInterfaceImpl> tessel;
    std::unique_ptr<LumoraInterfaceImpl> mivo;
    bool created = false;
    // Set by getLoginInstance(int) and used only while no login is stored.
    int currentPlatform = kPlatformNone;
};

Registry& Instances()
{
    static Registry registry;
    return registry;
}

LumoraInterfaceImpl* ForPlatform(int platform)
{
    switch (platform) {
    case kPlatformTessel: return Instances().tessel.get();
    case kPlatformMivo: return Instances().mivo.get();
    default: return nullptr;
    }
}

constexpr const char* kShareCodeFile = "Library/Preferences/ShareCode";
constexpr size_t kMaxShareCode = 1024;
} // namespace

LumoraInterfaceImpl::~LumoraInterfaceImpl() = default;

void LumoraInterfaceImpl::createAllInstance()
{
    Registry& registry = Instances();
    // Repeated calls are cheap and keep the existing objects, so callers can run this before each
    // use.
    if (registry.created)
        return;
    registry.tessel.reset();
    registry.mivo.reset();
    registry.tessel = std::make_unique<TesselInterface>();
    registry.mivo = std::make_unique<MivoInterface>();
    registry.created = true;
}

bool LumoraInterfaceImpl::hasInstance()
{
    return Instances().created;
}

// The stored record wins over the current platform: with a Mivo login on disk, an earlier request
// for Tessel does not change the answer. A stored id other than 1 or 2 gives null, with no fall
// back to the current platform.
LumoraInterfaceImpl* LumoraInterfaceImpl::getLoginInstance()
{
    createAllInstance();
    LoginRet record;
    int platform = LumoraAuthRecord::LoadLoginRecord(record);
    if (platform == kPlatformNone)
        platform = Instances().currentPlatform;
    return ForPlatform(platform);
}

LumoraInterfaceImpl* LumoraInterfaceImpl::getLoginInstance(int platform)
{
    createAllInstance();
    // Set even when the id has no interface; the result is then null.
    Instances().currentPlatform = platform;
    return ForPlatform(platform);
}

void LumoraInterfaceImpl::destroyAllInstance()
{
    // Replacing the registry also resets the current platform to none. Pointers handed out earlier
    // dangle after this.
    Instances() = Registry();
}

// The defaults of the virtual methods do nothing, and doHandleOpenURL reports the URL as not
// handled, so a platform overrides just what it supports.
void LumoraInterfaceImpl::doAuth(uint32_t) {}

bool LumoraInterfaceImpl::doHandleOpenURL(const std::string&)
{
    return false;
}

void LumoraInterfaceImpl::sendAppContent(int, const std::string&, const std::string&, const std::string&,
                                         const std::string&, const unsigned char*, int)
{}

void LumoraInterfaceImpl::sendAppContent(int, const std::string&, const std::string&, const std::string&,
                                         const unsigned char*, int)
{}

void LumoraInterfaceImpl::sendPhotoContent(int, const std::string&, const unsigned char*, int) {}

// Updates one token in the stored login. The open id argument is not used. What is kept depends on
// the stored platform: the refresh token for Tessel, the access and pay tokens for Mivo.
void LumoraInterfaceImpl::setToken(const std::string&, int tokenType, const std::string& value, int expiration)
{
    // The chat app's access token is renewed by the game server at every
    // login, and its code is only good once: neither is worth keeping.
    if (tokenType == kTokenTesselAccess || tokenType == kTokenTesselCode)
        return;
    LoginRet record;
    const int platform = LumoraAuthRecord::LoadLoginRecord(record);
    if (platform == kPlatformNone)
        return;
    if (platform == kPlatformTessel && tokenType != kTokenTesselRefresh)
        return;
    if (platform == kPlatformMivo && tokenType != kTokenMivoAccess && tokenType != kTokenMivoPay)
        return;
    // The first token of the same type is overwritten in place, so repeated updates do not
    // lengthen the list.
    bool replaced = false;
    for (TokenRet& token : record.token) {
        if (token.type == tokenType) {
            token.value = value;
            token.expiration = expiration;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        record.token.push_back(TokenRet{tokenType, value, expiration});
    LumoraAuthRecord::SaveLoginRecord(record);
}

void LumoraInterfaceImpl::setOpenID(const std::string& openId)
{
    LoginRet record;
    // A new open id alone does not create a record; there must be a login to attach it to.
    if (LumoraAuthRecord::LoadLoginRecord(record) == kPlatformNone)
        return;
    record.open_id = openId;
    LumoraAuthRecord::SaveLoginRecord(record);
}

unsigned LumoraInterfaceImpl::feedBack(const std::string& gameWord, const std::string& text)
{
    LoginRet record;
    const int platform = LumoraAuthRecord::LoadLoginRecord(record);
    if (platform == kPlatformNone) {
        Log::Warning("feedback: not sent: no account is signed in");
        return 0;
    }
    // A question too long for the body comes back as an empty string, which Post refuses with
    // ticket 0.
    return LumoraFeedbackPost::Post(LumoraFeedbackPost::BuildBody(platform, gameWord, record.open_id, text));
}

void LumoraShareCode::Store(const std::string& code)
{
    const std::string path = LinuxPaths::Join(LinuxPaths::UserDir(), kShareCodeFile);
    // Creates the folder part of the path, up to the last slash, before the write.
    LinuxPaths::MakeDirs(path.substr(0, path.rfind('/')));
    AtomicFile::Write(path, code, 0600);
}

// Empty stands for both no stored code and a failed read.
std::string LumoraShareCode::Read()
{
    std::string code;
    if (!AtomicFile::Read(LinuxPaths::Join(LinuxPaths::UserDir(), kShareCodeFile), code, kMaxShareCode))
        return std::string();
    return code;
}

void LumoraShareCode::Remove()
{
    // The result is ignored, as there may be no code to remove.
    unlink(LinuxPaths::Join(LinuxPaths::UserDir(), kShareCodeFile).c_str());
}
