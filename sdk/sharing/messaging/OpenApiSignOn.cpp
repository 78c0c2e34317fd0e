// OpenApi: the app-switch sign-on and the social-space commands.
#include "OpenApi.h"

#include "APIResponse.h"
#include "SharingAppInfo.h"
#include "SharingDevice.h"
#include "SharingPasteboard.h"
#include "SharingUrlDispatcher.h"
#include "URLExtend.h"
#include "VarnholtApiTool.h"
#include "VarnholtLog.h"
#include "VarnholtOAuth.h"
#include "VarnholtTextCoding.h"

#include <cctype>
#include <cstdlib>

namespace {

// The keys the two apps exchange, which is all a record is read for.
const char* const kTextKeys[] = {"scope",       "app_id",       "client_id",    "app_name",   "response_type",
                                 "user_cancelled", "openid",    "access_token", "expires_in", "encrytoken",
                                 "pay_token"};
// Kept apart from the text keys because initWithCoder reads these with decodeData instead of
// decodeString. A key in neither list is written by encodeWithCoder but not read back.
const char* const kDataKeys[] = {"response_data"};

// The state behind OpenApi's static methods. The three pointers are not owned: nothing here
// deletes them, and replies call through them later, so the objects must stay alive until the
// pointers are dropped or replaced.
struct State
{
    std::string appScheme;
    // Where the latest record was written: a pasteboard name when lastOnGeneral is false, a type
    // on the general pasteboard when it is true. The two save methods set both fields together,
    // and processMessage reads the reply from there.
    std::string lastPasteboardName;
    bool lastOnGeneral = false;
    VarnholtOAuth* session = nullptr;
    VarnholtSessionDelegate* sessionDelegate = nullptr;
    // Waits for a sign-on reply; being non-null is what counts as pending.
    VarnholtLoginDelegate* pendingLogin = nullptr;
};

State& Current()
{
    static State state;
    return state;
}

bool IsUnreserved(unsigned char c)
{
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
}

// Percent-escapes what may not stand in a URL, leaving its delimiters.
std::string EscapeURL(const std::string& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // '%' is among the kept characters, so escapes already in the text are not escaped again.
    static const std::string kKept = ":/?#&=%+,;@!$'()*";
    std::string out;
    for (unsigned char c : text) {
        if (IsUnreserved(c) || kKept.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits come first, then the low four: a space, 0x20, becomes "%20".
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        }
    }
    return out;
}

// strtod stops at the second dot, so "9.3.5" gives 9.3; text without a leading number gives 0.
double SystemVersion()
{
    return std::strtod(SharingDevice::systemVersion().c_str(), nullptr);
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string joined;
    // The separator goes in only once there is text before it: {"a", "b"} gives "a,b", and leading
    // empty parts add nothing.
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : separator) + part;
    return joined;
}

struct ParsedURL
{
    std::string scheme;
    std::string host;
    std::vector<std::string> pathSegments;
    // True once "://" and a scheme were found; the host and the segments may still be empty.
    bool ok = false;
};

// "<scheme>://<host>/<segment>/...?<query>"; the scheme in lower case.
ParsedURL ParseURL(const std::string& url)
{
    ParsedURL parsed;
    const size_t mark = url.find("://");
    if (mark == std::string::npos)
        return parsed;
    parsed.scheme = SharingUrlDispatcher::SchemeOf(url);
    if (parsed.scheme.empty())
        return parsed;
    std::string rest = url.substr(mark + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const size_t slash = rest.find('/');
    parsed.host = rest.substr(0, slash);
    if (slash != std::string::npos) {
        std::string path = rest.substr(slash + 1);
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = path.find('/', start);
            const std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Empty segments are dropped, so "x//1/" yields the same two segments as "x/1";
            // processMessage depends on that count.
            if (!segment.empty())
                parsed.pathSegments.push_back(segment);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    parsed.ok = true;
    return parsed;
}

std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// ---- OpenApiRecord

const std::string* OpenApiRecord::text(const std::string& key) const
{
    auto entry = texts.find(key);
    return entry == texts.end() ? nullptr : &entry->second;
}

void OpenApiRecord::encodeWithCoder(SharingKeyedArchiver& coder) const
{
    for (const auto& entry : texts)
        coder.encodeObject(entry.first, std::optional<std::string>(entry.second));
    for (const auto& entry : datas)
        coder.encodeData(entry.first, entry.second);
}

// Values are added to what the maps already hold, and an absent key leaves no entry. The result is
// true even when no key was found, so callers must check for each key they need.
bool OpenApiRecord::initWithCoder(SharingKeyedUnarchiver& coder)
{
    for (const char* key : kTextKeys)
        if (std::optional<std::string> value = coder.decodeString(key))
            texts[key] = *value;
    for (const char* key : kDataKeys)
        if (std::optional<SharingBytes> value = coder.decodeData(key))
            datas[key] = *value;
    return true;
}

// ---- registration

bool OpenApi::registerApp(const std::string& appId)
{
    // Only the scheme changes, "123" giving "varnholt123"; a session and delegates set earlier
    // stay.
    Current().appScheme = std::string(kAppSchemePrefix) + appId;
    return true;
}

bool OpenApi::registerApp(const std::string& appId, VarnholtSessionDelegate* delegate, VarnholtOAuth* session)
{
    Current().sessionDelegate = delegate;
    Current().session = session;
    return registerApp(appId);
}

void OpenApi::clearParam()
{
    Current().session = nullptr;
    Current().sessionDelegate = nullptr;
    // This also ends a pending sign-on: a reply that arrives later is reported as handled but its
    // record is not read.
    Current().pendingLogin = nullptr;
}

void OpenApi::Reset()
{
    Current() = State();
}

const std::string& OpenApi::appScheme()
{
    return Current().appScheme;
}

VarnholtOAuth* OpenApi::registeredSession()
{
    return Current().session;
}

bool OpenApi::isSignOnPending()
{
    return Current().pendingLogin != nullptr;
}

// ---- probes

bool OpenApi::canParseURL(const std::string& url)
{
    return SharingUrlDispatcher::canOpenURL(url);
}

int OpenApi::mivoVersion()
{
    return canParseURL(kSignOnProbe) ? 1 : 0;
}

int OpenApi::arborVersion()
{
    // The newer probe is tried first, so a device that answers both reports 2, the value
    // openArborWithCommand needs.
    if (canParseURL(kArborNewProbe))
        return 2;
    return canParseURL(kArborOldProbe) ? 1 : 0;
}

bool OpenApi::isArborInstalled()
{
    return canParseURL(kArborOldProbe) || canParseURL(kArborNewProbe);
}

bool OpenApi::isSupportGeneralPastboard()
{
    return canParseURL(kGeneralPasteboardProbe);
}

// ---- sign-on

bool OpenApi::authorizeWithPermission(const std::vector<std::string>& permissions, VarnholtLoginDelegate* delegate,
                                      int /*firstCall*/)
{
    if (mivoVersion() == 0)
        return false;
    // From system version 7.0 on, sign-on needs general pasteboard support: 9.3 without it is
    // refused here, while 6.1 goes on and uses a named pasteboard.
    if (SystemVersion() >= kGeneralPasteboardSystemVersion && !isSupportGeneralPastboard())
        return false;
    const std::string appName = SharingAppInfo::StringForKey("CFBundleDisplayName");
    VarnholtOAuth* session = Current().session;
    if (!session)
        return false;
    const std::string appId = session->appId();
    // This refusal is logged; the others in this method return false silently.
    if (appId.empty() || appName.empty()) {
        VarnholtLog::Write(kLaunchErrorLog);
        return false;
    }
    OpenApiRecord request;
    request.texts = {
        {"scope", Join(permissions, ",")}, {"app_id", appId},           {"client_id", appId},
        {"app_name", appName},             {"response_type", "token"},
    };
    if (!openMivoWithCommand(kCommandSignOn, std::string(), request))
        return false;
    // Set only after the URL was opened, so a failed launch leaves the pending state as it was.
    Current().pendingLogin = delegate;
    return true;
}

bool OpenApi::openMivoWithCommand(int command, const std::string& /*pasteboardName*/, const OpenApiRecord& record)
{
    // The pasteboard name passed in is not used, since the save method chooses it. These checks
    // come before saving, so a command refused here writes no record.
    const std::string& scheme = Current().appScheme;
    if (mivoVersion() == 0 || command != kCommandSignOn || !VarnholtApiTool::isRegistSchemeInfoPlistFile(scheme))
        return false;
    const bool general = isSupportGeneralPastboard();
    const std::optional<std::string> name =
        general ? saveDictionaryByGeneralPastboard(record) : saveDictionaryToPasteBoard(record, std::nullopt);
    if (!name)
        return false;
    const std::string url = std::string(kSignOnScheme) + "://" + kSignOnHost + "/" + scheme + "/" + *name +
                            "?generalpastboard=" + (general ? "1" : "0");
    return SharingUrlDispatcher::openURL(EscapeURL(url));
}

// ---- social space

bool OpenApi::shareWithArborWithData(const OpenApiRecord& record)
{
    // Unlike sign-on, this uses a named pasteboard even where the general one is supported, and
    // hands its name on in the URL path.
    const std::optional<std::string> name = saveDictionaryToPasteBoard(record, std::nullopt);
    return name && openArborWithCommand(kCommandShareResult, *name);
}

bool OpenApi::openArborWithCommand(int command, const std::string& pasteboardName)
{
    const std::string& scheme = Current().appScheme;
    if (arborVersion() <= 1 || !VarnholtApiTool::isRegistSchemeInfoPlistFile(scheme))
        return false;
    const std::string url = std::string(kArborCommandScheme) + "://" + kReplyHost + "/" + scheme + "/" +
                            pasteboardName + "/" + std::to_string(static_cast<unsigned>(command)) + "?a=b&c=d";
    return SharingUrlDispatcher::openURL(EscapeURL(url));
}

bool OpenApi::openArbor()
{
    if (!isArborInstalled())
        return false;
    return SharingUrlDispatcher::openURL(
        EscapeURL(std::string(kArborOpenScheme) + "://" + kReplyHost + "/" + Current().appScheme + "/"));
}

// ---- pasteboards

std::optional<std::string> OpenApi::saveDictionaryToPasteBoard(const OpenApiRecord& record,
                                                               const std::optional<std::string>& pasteboard)
{
    const std::optional<SharingBytes> archive = SharingKeyedArchiver::archivedDataWithRootObject(record);
    if (!archive)
        return std::nullopt;
    // Without a given name, a random suffix makes one, so the caller needs the returned name to
    // point the other app to the record.
    const std::string name = pasteboard ? *pasteboard : "com.varnholt.pb." + VarnholtApiTool::random16Str();
    std::optional<SharingPasteboard> board = SharingPasteboard::pasteboardWithName(name, true);
    if (!board || !board->setData(*archive, kNamedPasteboardType))
        return std::nullopt;
    board->setPersistent(true);
    // Remembered only once the data is stored, so a failed save leaves the earlier place in force.
    Current().lastPasteboardName = name;
    Current().lastOnGeneral = false;
    return name;
}

std::optional<std::string> OpenApi::saveDictionaryByGeneralPastboard(const OpenApiRecord& record)
{
    const std::optional<SharingBytes> archive = SharingKeyedArchiver::archivedDataWithRootObject(record);
    if (!archive)
        return std::nullopt;
    // The type depends on the app scheme alone, so a later save under the same scheme uses the
    // same type again.
    const std::string type = kGeneralTypePrefix + Current().appScheme;
    if (!SharingPasteboard::generalPasteboard().setData(*archive, type))
        return std::nullopt;
    Current().lastPasteboardName = type;
    Current().lastOnGeneral = true;
    return type;
}

std::optional<OpenApiRecord> OpenApi::getDictionaryFromPasteBoard(const std::string& name)
{
    std::optional<SharingPasteboard> board = SharingPasteboard::pasteboardWithName(name, false);
    if (!board)
        return std::nullopt;
    // The bytes are taken before the pasteboard is removed, and the removal happens even when they
    // are missing or do not unarchive.
    const std::optional<SharingBytes> bytes = board->dataForPasteboardType(kNamedPasteboardType);
    // A record may hold tokens: it goes once read.
    SharingPasteboard::removePasteboardWithName(name);
    OpenApiRecord record;
    if (!bytes || !SharingKeyedUnarchiver::unarchiveRootObject(*bytes, record))
        return std::nullopt;
    return record;
}

std::optional<OpenApiRecord> OpenApi::getDictionaryFromGeneralPasteBoard(const std::string& type)
{
    std::optional<SharingBytes> bytes;
    SharingPasteboard::generalPasteboard().updateData(
        type, [&bytes](const std::optional<SharingBytes>& current) -> std::optional<SharingBytes> {
            // The bytes leave the callback through the captured reference, and unarchiving waits
            // until updateData has returned.
            bytes = current;
            // Cleared in the same step as it is read.
            return current ? std::optional<SharingBytes>(SharingBytes()) : std::nullopt;
        });
    OpenApiRecord record;
    // Empty bytes are what an earlier read leaves behind, so they count as no record.
    if (!bytes || bytes->empty() || !SharingKeyedUnarchiver::unarchiveRootObject(*bytes, record))
        return std::nullopt;
    return record;
}

// ---- replies

bool OpenApi::handleOpenURL(const std::string& url)
{
    const ParsedURL parsed = ParseURL(url);
    const std::string& scheme = Current().appScheme;
    // ParseURL gives the scheme in lower case while appScheme keeps the app id's spelling, hence
    // Lower; the host must match exactly. Other URLs go to the session, and without one the result
    // is false.
    if (parsed.ok && !scheme.empty() && parsed.scheme == Lower(scheme) && parsed.host == kReplyHost)
        return processMessage(url);
    VarnholtOAuth* session = Current().session;
    return session ? session->handleOpenURL(url) : false;
}

std::map<std::string, std::string> OpenApi::dictionaryByParseUrlFromSeparator(const std::string& text,
                                                                               const std::string& separator)
{
    return URLExtend::dictionaryByParseUrlFromSeparator(text, separator);
}

bool OpenApi::processMessage(const std::string& url)
{
    // The result tells whether the URL was taken, not whether the sign-on worked: an unknown
    // command, a missing record and a cancelled login all return true.
    State& state = Current();
    const ParsedURL parsed = ParseURL(url);
    if (!parsed.ok || state.appScheme.empty() || parsed.scheme != Lower(state.appScheme))
        return false;
    if (parsed.pathSegments.size() != 2)
        return state.session ? state.session->handleOpenURL(url) : false;
    // In "/x/1" the second segment gives command 1, a share result. The first segment is not used
    // to find the record.
    const int command = std::atoi(parsed.pathSegments[1].c_str());
    if (command != kCommandSignOn && command != kCommandShareResult)
        return true;
    // Only a sign-on this application asked for has a reply to read.
    if (command == kCommandSignOn && (!state.pendingLogin || !state.session))
        return true;

    const std::map<std::string, std::string> query = dictionaryByParseUrlFromSeparator(url, "?");
    auto flag = query.find("generalpastboard");
    const bool general = flag != query.end() && flag->second == "1";
    std::optional<OpenApiRecord> record;
    // The flag in the URL must agree with the kind of pasteboard last written. With
    // "generalpastboard=1" after a save to a named pasteboard nothing is read, and the record
    // stays absent.
    if (!state.lastPasteboardName.empty() && general == state.lastOnGeneral)
        record = general ? getDictionaryFromGeneralPasteBoard(state.lastPasteboardName)
                         : getDictionaryFromPasteBoard(state.lastPasteboardName);

    if (command == kCommandShareResult) {
        // A share result: an archived reply for the session delegate. Data
        // that holds no reply is dropped without a word.
        if (!record || !state.sessionDelegate)
            return true;
        auto data = record->datas.find("response_data");
        if (data == record->datas.end())
            return true;
        if (std::optional<APIResponse> response = APIResponse::unarchive(data->second))
            state.sessionDelegate->sendStoryResponse(*response);
        return true;
    }
    if (!record)
        return true;

    // Both pointers are copied and the pending one is cleared before any callback runs, so a
    // delegate that starts a new sign-on from its callback does not have it wiped here.
    VarnholtLoginDelegate* login = state.pendingLogin;
    VarnholtOAuth* session = state.session;
    // One reply per sign-on.
    state.pendingLogin = nullptr;
    const std::string* cancelled = record->text("user_cancelled");
    if (cancelled && *cancelled == "YES") {
        login->varnholtDidNotLogin(true);
        return true;
    }
    const std::string* openid = record->text("openid");
    const std::string* token = record->text("access_token");
    // Values missing from the reply are stored as empty text, replacing older ones. The pay token
    // differs: without one in the reply, the session's former value stays.
    session->setOpenId(openid ? *openid : std::string());
    session->setAccessToken(token ? *token : std::string());
    session->setExpirationDate(VarnholtOAuth::expirationDateForLifetime(record->text("expires_in")));
    const std::string* encry = record->text("encrytoken");
    session->setEncryToken(encry ? *encry : std::string());
    if (const std::string* pay = record->text("pay_token"))
        session->setPayToken(*pay);
    // Success is judged by what the session now holds: open id, access token and expiration date
    // must all be present, or the delegate hears of a failure that was not a cancellation.
    if (!session->openId().empty() && !session->accessToken().empty() && session->expirationDate())
        login->varnholtDidLogin();
    else
        login->varnholtDidNotLogin(false);
    return true;
}
