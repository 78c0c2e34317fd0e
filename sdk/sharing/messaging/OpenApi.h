#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SharingKeyedArchive.h"

class VarnholtOAuth;
class VarnholtLoginDelegate;
class VarnholtSessionDelegate;

// A record the app switch hands between the apps: a dictionary of texts and
// data, kept as a keyed archive under one pasteboard type. Only the keys the
// two sides exchange are read back.
class OpenApiRecord : public SharingCoding
{
public:
    std::map<std::string, std::string> texts;
    std::map<std::string, SharingBytes> datas;

    const std::string* text(const std::string& key) const;

    std::string className() const override { return "NSDictionary"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override;
    bool initWithCoder(SharingKeyedUnarchiver& coder) override;
};

// The app-switch side of the open API: signs the user in through the
// messaging app, handing it a request record on a pasteboard and opening it by
// URL, and reads its reply, which comes back as a URL of this application's
// scheme ("varnholt<app id>", host "arborapp"), into the registered session.
// It also opens the social-space app with a command record. Class-level state
// only, main thread only.
//
// A reply counts only on the registered scheme, and a sign-on reply only
// while a sign-on is pending, once. Records are read from where this
// application wrote its request and cleared (or removed) once read.
class OpenApi
{
public:
    static constexpr const char* kApiVersion = "1.1";
    static constexpr const char* kSupportingMaxApiVersion = "10.0";
    static constexpr const char* kSignOnScheme = "mmivoOpensdkSSoLogin";
    static constexpr const char* kSignOnHost = "SSoLogin";
    static constexpr const char* kSignOnProbe = "mmivoOpensdkSSoLogin://SSoLogin";
    static constexpr const char* kGeneralPasteboardProbe = "mmivoopensdkapiV2://";
    static constexpr const char* kArborNewProbe = "marboropensdkapi://arborapp";
    static constexpr const char* kArborOldProbe = "marboropensdk://arborapp";
    static constexpr const char* kArborCommandScheme = "marboropensdkapi";
    static constexpr const char* kArborOpenScheme = "marboropensdk";
    static constexpr const char* kReplyHost = "arborapp";
    static constexpr const char* kNamedPasteboardType = "arborappDataType";
    static constexpr const char* kGeneralTypePrefix = "com.varnholt.";
    static constexpr const char* kAppSchemePrefix = "varnholt";
    static constexpr const char* kLaunchErrorLog = "SDK错误 拉起Mivo登录错误,请重新尝试登录";
    // The system version from which the messaging app must read records on
    // the general pasteboard.
    static constexpr double kGeneralPasteboardSystemVersion = 7.0;
    static constexpr int kCommandSignOn = 0;
    static constexpr int kCommandShareResult = 1;

    static bool registerApp(const std::string& appId);
    static bool registerApp(const std::string& appId, VarnholtSessionDelegate* delegate, VarnholtOAuth* session);
    // Forgets the session and both delegates; the app scheme stays.
    static void clearParam();
    static bool handleOpenURL(const std::string& url);
    static bool canParseURL(const std::string& url);
    static int mivoVersion();
    static int arborVersion();
    static bool isArborInstalled();
    // `firstCall` is not consulted.
    static bool authorizeWithPermission(const std::vector<std::string>& permissions, VarnholtLoginDelegate* delegate,
                                        int firstCall);
    static bool shareWithArborWithData(const OpenApiRecord& record);
    static bool openArbor();
    static std::string getApiVersion() { return kApiVersion; }
    static std::string getSupportingMaxApiVersion() { return kSupportingMaxApiVersion; }
    static std::string getArborInstallUrl() { return ""; }

    // OpenApi(PRIVATE)
    static std::optional<std::string> saveDictionaryToPasteBoard(const OpenApiRecord& record,
                                                                 const std::optional<std::string>& pasteboard);
    static std::optional<std::string> saveDictionaryByGeneralPastboard(const OpenApiRecord& record);
    static std::optional<OpenApiRecord> getDictionaryFromPasteBoard(const std::string& name);
    static std::optional<OpenApiRecord> getDictionaryFromGeneralPasteBoard(const std::string& type);
    static bool isSupportGeneralPastboard();
    static bool openMivoWithCommand(int command, const std::string& pasteboardName, const OpenApiRecord& record);
    static bool openArborWithCommand(int command, const std::string& pasteboardName);
    static bool processMessage(const std::string& url);
    static std::map<std::string, std::string> dictionaryByParseUrlFromSeparator(const std::string& text,
                                                                               const std::string& separator);

    static const std::string& appScheme();
    static VarnholtOAuth* registeredSession();
    static bool isSignOnPending();
    // Everything back to the start, the app scheme included (tests).
    static void Reset();
};
