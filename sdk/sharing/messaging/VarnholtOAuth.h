#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "APIBase.h"
#include "SdkRunLoop.h"
#include "SetHeadImageDelegate.h"
#include "VarnholtLoginViewKit.h"
#include "VarnholtObject.h"
#include "VarnholtParams.h"
#include "VarnholtReachability.h"
#include "VarnholtRequest.h"
#include "VarnholtUiKit.h"

class VarnholtOAuth;
class VarnholtIncrAuthLogic;

// Permission names of the messaging service's open API.
extern const char* const kOPEN_PERMISSION_GET_USER_INFO;
extern const char* const kOPEN_PERMISSION_GET_SIMPLE_USER_INFO;
extern const char* const kOPEN_PERMISSION_ADD_ALBUM;
extern const char* const kOPEN_PERMISSION_ADD_IDOL;
extern const char* const kOPEN_PERMISSION_ADD_ONE_BLOG;
extern const char* const kOPEN_PERMISSION_ADD_PIC_T;
extern const char* const kOPEN_PERMISSION_ADD_SHARE;
extern const char* const kOPEN_PERMISSION_ADD_TOPIC;
extern const char* const kOPEN_PERMISSION_CHECK_PAGE_FANS;
extern const char* const kOPEN_PERMISSION_DEL_IDOL;
extern const char* const kOPEN_PERMISSION_DEL_T;
extern const char* const kOPEN_PERMISSION_GET_FANSLIST;
extern const char* const kOPEN_PERMISSION_GET_IDOLLIST;
extern const char* const kOPEN_PERMISSION_GET_INFO;
extern const char* const kOPEN_PERMISSION_GET_OTHER_INFO;
extern const char* const kOPEN_PERMISSION_GET_REPOST_LIST;
extern const char* const kOPEN_PERMISSION_LIST_ALBUM;
extern const char* const kOPEN_PERMISSION_UPLOAD_PIC;
extern const char* const kOPEN_PERMISSION_GET_VIP_INFO;
extern const char* const kOPEN_PERMISSION_GET_VIP_RICH_INFO;
extern const char* const kOPEN_PERMISSION_GET_INTIMATE_FRIENDS_TATTLER;
extern const char* const kOPEN_PERMISSION_MATCH_NICK_TIPS_TATTLER;

// Parameter keys and values of the head picture and the story share.
extern const char* const PARAM_SETUSERHEAD_PIC;
extern const char* const PARAM_SETUSERHEAD_FILENAME;
extern const char* const PARAM_SENDSTORY_TITLE;
extern const char* const PARAM_SENDSTORY_COMMENT;
extern const char* const PARAM_SENDSTORY_SUMMARY;
extern const char* const PARAM_SENDSTORY_WEB_TITLE;
extern const char* const PARAM_SENDSTORY_KEY_TYPE;
extern const char* const PARAM_SENDSTORY_SHARE_TYPE_VALUE;
extern const char* const PARAM_SENDSTORY_PLATFORM;
extern const char* const PARAM_SENDSTORY_PLATFORM_VALUE;
extern const char* const PARAM_SENDSTORY_OAUTH_CONSUMER_KEY;
extern const char* const PARAM_SENDSTORY_RECIVER;
// The story page's address: "<varnholt.storyScheme>://<varnholt.storyHost>"
// and its path.
std::string PARAM_SENDSTORY_WEB_URL();

// The outcome of one sign-in. Optional operations answer nullopt when the
// delegate does not implement them.
class VarnholtLoginDelegate
{
public:
    virtual ~VarnholtLoginDelegate() = default;
    virtual void varnholtDidLogin() = 0;
    virtual void varnholtDidNotLogin(bool cancelled) = 0;
    virtual void varnholtDidNotNetWork() = 0;
    // Asked before each sign-in; an answer replaces the permissions.
    virtual std::optional<std::vector<std::string>>
    getAuthorizedPermissions(const std::vector<std::string>& /*permissions*/,
                             const std::optional<VarnholtParams>& /*extraParams*/)
    {
        return std::nullopt;
    }
};

// The host's side of the session. Every operation past the sign-in outcome
// is optional.
class VarnholtSessionDelegate : public VarnholtLoginDelegate
{
public:
    virtual void varnholtDidLogout() {}
    // Whether a reply that lacks a permission goes to its handler (true) or
    // is withheld so the host can add the permission itself (false).
    virtual std::optional<bool> varnholtNeedPerformIncrAuth(VarnholtOAuth& /*session*/,
                                                            const std::vector<std::string>& /*permissions*/)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> varnholtNeedPerformReAuth(VarnholtOAuth& /*session*/) { return std::nullopt; }
    virtual void varnholtDidUpdate(VarnholtOAuth& /*session*/) {}
    // 1 failed, 2 cancelled by the user, 3 no network.
    virtual void varnholtFailedUpdate(int /*reason*/) {}

    // Replies of the REST operations and of the story share.
    virtual void getUserInfoResponse(const APIResponse& /*response*/) {}
    virtual void getListAlbumResponse(const APIResponse& /*response*/) {}
    virtual void getListPhotoResponse(const APIResponse& /*response*/) {}
    virtual void checkPageFansResponse(const APIResponse& /*response*/) {}
    virtual void addShareResponse(const APIResponse& /*response*/) {}
    virtual void addAlbumResponse(const APIResponse& /*response*/) {}
    virtual void uploadPicResponse(const APIResponse& /*response*/) {}
    virtual void addOneBlogResponse(const APIResponse& /*response*/) {}
    virtual void addTopicResponse(const APIResponse& /*response*/) {}
    virtual void setUserHeadpicResponse(const APIResponse& /*response*/) {}
    virtual void getVipInfoResponse(const APIResponse& /*response*/) {}
    virtual void getVipRichInfoResponse(const APIResponse& /*response*/) {}
    virtual void matchNickTipsResponse(const APIResponse& /*response*/) {}
    virtual void getIntimateFriendsResponse(const APIResponse& /*response*/) {}
    virtual void sendStoryResponse(const APIResponse& /*response*/) {}
    // Upload progress of the picture uploads, in bytes.
    virtual void varnholtOAuthDidSendBodyData(VarnholtOAuth& /*session*/, int /*bytesWritten*/,
                                              int /*totalBytesWritten*/, int /*totalBytesExpectedToWrite*/,
                                              const std::any& /*userData*/)
    {}
    // The head-picture screen is to be closed.
    virtual void varnholtOAuthDoCloseViewController(VarnholtOAuth& /*session*/,
                                                    VarnholtViewController* /*controller*/)
    {}
};

// The session of the messaging service's open API for one app id: signs the
// user in by app switch to the messaging app or in the sign-in page, keeps the
// tokens in memory (never on disk, never in a log), watches the network while
// the page is open, adds permissions later (`VarnholtIncrAuthLogic`) and is
// the target of the REST calls. Results reach the host through the session
// delegate, on the main thread.
class VarnholtOAuth : public VarnholtOAuthSurface,
                      public VarnholtSessionDelegate,
                      public setHeadImageDelegate,
                      public APIBaseDelegate,
                      public VarnholtWebViewKitDelegate,
                      private VarnholtLoginViewDelegate,
                      private VarnholtRequestDelegate
{
public:
    // Token lifetime of an app-switch reply that gives none (30 days).
    static constexpr double kDefaultLifetimeSeconds = 2592000.0;
    // The network watch's tick.
    static constexpr double kNetworkWatchSeconds = 1.0;
    // The system's "not connected to the Internet".
    static constexpr long kNotConnectedErrorCode = -1009;
    static constexpr const char* kNetworkAlertTitle = "网络错误";
    static constexpr const char* kNetworkAlertMessage = "网络连接不可用。";
    static constexpr const char* kNetworkAlertButton = "我知道啦";
    static constexpr const char* kOpenIdPath = "m_me";

    // initWithAppId:andDelegate:. The delegate is not owned.
    VarnholtOAuth(const std::string& appId, VarnholtSessionDelegate* delegate);
    ~VarnholtOAuth() override;
    VarnholtOAuth(const VarnholtOAuth&) = delete;
    VarnholtOAuth& operator=(const VarnholtOAuth&) = delete;

    void setSessionDelegate(VarnholtSessionDelegate* delegate);
    VarnholtSessionDelegate* sessionDelegate() const { return m_sessionDelegate; }

    // The answers say whether a sign-in started, not whether it succeeded.
    bool authorize(const std::vector<std::string>& permissions, bool inSafari);
    bool authorize(const std::vector<std::string>& permissions, const std::string& localAppId, bool inSafari);
    bool authorizeWithPermissions(const std::vector<std::string>& permissions,
                                  const std::optional<VarnholtParams>& extraParams, VarnholtLoginDelegate* delegate,
                                  bool inSafari);
    bool authorizeWithVarnholtAppAuthInSafari(bool inSafari, const std::vector<std::string>& permissions,
                                              const std::optional<VarnholtParams>& extraParams,
                                              VarnholtLoginDelegate* delegate);
    bool authorizeWithVarnholtAppAuthInSafari(bool inSafari, const std::vector<std::string>& permissions,
                                              VarnholtLoginDelegate* delegate);
    bool incrAuthWithPermissions(const std::vector<std::string>& permissions);
    bool reauthorizeWithPermissions(const std::vector<std::string>& permissions);
    // Signs in with a token the caller got itself; the open id is asked for.
    void varnholtDialogLogin(const std::string& accessToken, double expirationDate);
    void logout(VarnholtSessionDelegate* delegate);

    bool isSessionValid() const;
    bool isOpenIdValid() const;

    bool handleOpenURL(const std::string& url);
    static bool HandleOpenURL(const std::string& url);
    std::string getOwnBaseUrl() const;

    VarnholtRequest* openUrl(const std::string& url, VarnholtParams& params, const std::string& httpMethod,
                             VarnholtRequestDelegate* delegate);
    VarnholtRequest* requestWithMethodName(const std::string& methodName, VarnholtParams& params,
                                           const std::string& httpMethod, VarnholtRequestDelegate* delegate);
    VarnholtRequest* requestWithParams(VarnholtParams& params, VarnholtRequestDelegate* delegate);
    VarnholtRequest* requestWithGraphPath(const std::string& path, VarnholtParams& params,
                                          const std::string& httpMethod, VarnholtRequestDelegate* delegate);
    VarnholtRequest* requestWithGraphPath(const std::string& path, VarnholtRequestDelegate* delegate);
    VarnholtRequest* requestWithGraphPath(const std::string& path, VarnholtParams& params,
                                          VarnholtRequestDelegate* delegate);
    static std::map<std::string, std::string> parseURLParams(const std::string& query);

    // Asks the server for the open id of the web sign-in `serial`.
    bool getOpenId(const std::string& serial);

    // Expiry of a token whose reply gave `expiresIn` seconds as text: absent
    // or no number gives now + kDefaultLifetimeSeconds, 0 the distant future.
    static double expirationDateForLifetime(const std::string* expiresIn);
    static constexpr double kDistantFuture = 64092211200.0; // 4001-01-01

    const std::string& appId() const { return m_appId; }
    const std::string& accessToken() const { return m_accessToken; }
    void setAccessToken(const std::string& token) { m_accessToken = token; }
    // Seconds since 1970 on the shared clock.
    const std::optional<double>& expirationDate() const { return m_expirationDate; }
    void setExpirationDate(const std::optional<double>& date) { m_expirationDate = date; }
    const std::string& openId() const { return m_openId; }
    void setOpenId(const std::string& openId);
    const std::string& payToken() const { return m_payToken; }
    void setPayToken(const std::string& token) { m_payToken = token; }
    const std::string& encryToken() const { return m_encryToken; }
    void setEncryToken(const std::string& token);
    // The lower-case form has never answered anything.
    std::optional<std::string> encrytoken() const { return std::nullopt; }
    const std::string& uin() const { return m_uin; }
    // A number that is set is also registered with the share SDK.
    void setUin(const std::string& uin);
    const std::string& skey() const { return m_skey; }
    void setSkey(const std::string& skey) { m_skey = skey; }
    const std::string& localAppId() const { return m_localAppId; }
    const std::string& redirectURI() const { return m_redirectURI; }
    void setRedirectURI(const std::string& uri) { m_redirectURI = uri; }
    const std::vector<std::string>& permissions() const { return m_permissions; }
    const std::string& userNick() const { return m_userNick; }
    void setUserNick(const std::string& nick) { m_userNick = nick; }
    std::map<std::string, std::string>& openIdDict() { return m_openIdDict; }

    // Web sign-ins waiting for their result (tests).
    size_t pendingWebSignIns() const { return m_loginDict ? m_loginDict->size() : 0; }
    bool isWatchingNetwork() const { return m_timer != 0; }
    VarnholtLoginViewKit* loginViewKit() const { return m_loginViewKit.get(); }

    // As the login delegate of its own sign-ins: forwards to the session
    // delegate.
    void varnholtDidLogin() override;
    void varnholtDidNotLogin(bool cancelled) override;
    void varnholtDidNotNetWork() override;
    void varnholtDidUpdate(VarnholtOAuth& session) override;
    void varnholtFailedUpdate(int reason) override;
    std::optional<bool> varnholtNeedPerformIncrAuth(VarnholtOAuth& session,
                                                    const std::vector<std::string>& permissions) override;
    std::optional<bool> varnholtNeedPerformReAuth(VarnholtOAuth& session) override;
    // The REST layer's question (VarnholtOAuthSurface).
    bool varnholtNeedPerformIncrAuth(VarnholtOAuthSurface* session,
                                     const std::vector<std::string>& permissions) override;

private:
    // Network watch of a running web sign-in.
    bool startNetworkWatch();
    void stopNetworkWatch();
    void checkNetwork();
    void showNetworkAlert();

    void loginViewKitDidSucceedLogin(VarnholtLoginViewKit& kit, const std::string& serial) override;
    void loginViewKitDidFailuredWithError(VarnholtLoginViewKit& kit, const VarnholtError* error,
                                          const std::string& serial) override;
    VarnholtLoginDelegate* rememberedDelegate(const std::string& serial) const;
    void getOpenIdResponse(APIResponse& reply);

    void requestDidLoad(VarnholtRequest&, const VarnholtLoadResult&, const std::string& data) override;

    std::string m_appId;
    std::string m_accessToken;
    std::optional<double> m_expirationDate;
    std::string m_openId;
    std::string m_payToken;
    std::string m_encryToken;
    std::string m_uin;
    std::string m_skey;
    std::string m_localAppId;
    std::string m_redirectURI;
    std::vector<std::string> m_permissions;
    VarnholtSessionDelegate* m_sessionDelegate = nullptr;
    std::string m_userNick;
    // Serial of a web sign-in to its login delegate (not owned).
    std::optional<std::map<std::string, VarnholtLoginDelegate*>> m_loginDict;
    std::map<std::string, std::unique_ptr<APIBase>> m_apiRequests;
    std::map<std::string, std::string> m_openIdDict;
    std::unique_ptr<VarnholtReachability> m_reachHost;
    SdkRunLoop::TimerId m_timer = 0;
    // The alert for the current loss of the network has been shown.
    bool m_networkLossShown = false;
    bool m_userInfoFlag = true;
    std::unique_ptr<VarnholtRequest> m_request;
    // The login delegates of incremental and repeated authorisations live as
    // long as the session, since a late reply may still reach them.
    std::vector<std::unique_ptr<VarnholtIncrAuthLogic>> m_incrAuthLogics;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Last, so that it goes first: its callbacks reach the members above.
    std::unique_ptr<VarnholtLoginViewKit> m_loginViewKit;

    // ---- REST operations of the open API (VarnholtOAuthCalls.cpp)
public:
    // The largest head picture taken, in points (3264 x 2448).
    static constexpr long long kMaxHeadPicturePoints = 7990272;
    // A head picture whose PNG form is longer goes as JPEG at this quality.
    static constexpr size_t kMaxPngUploadBytes = 102400;
    static constexpr double kJpegUploadQuality = 0.5;
    static constexpr double kCloseScreenDelaySeconds = 0.1;

    // Each answers whether the call was opened: NO unless the session and
    // the open id are valid. Caller's parameters go out unchanged.
    bool getUserInfo();
    bool getListAlbum();
    bool getListPhotoWithParams(const VarnholtParams& params);
    bool addShareWithParams(const VarnholtParams& params);
    bool uploadPicWithParams(const VarnholtParams& params);
    bool addAlbumWithParams(const VarnholtParams& params);
    bool addOneBlogWithParams(const VarnholtParams& params);
    bool checkPageFansWithParams(const VarnholtParams& params);
    bool addTopicWithParams(const VarnholtParams& params);
    bool getVipInfo();
    bool getVipRichInfo();
    bool matchNickTips(const VarnholtParams& params);
    bool getIntimateFriends(const VarnholtParams& params);

    // "pic" (VarnholtImage) and "filename" (text, optional): opens the
    // picking screen in a window of its own, or hands its controller out.
    bool setUserHeadpic(const VarnholtParams& params);
    bool setUserHeadpic(const VarnholtParams& params, SetHeadImageViewController*& viewController);
    // Opens the story page for the friends' open ids.
    bool sendStory(const VarnholtParams& params, const std::vector<std::string>& friendList);
    // The title must hold more than white space; else an alert and NO.
    bool checkSendStoryParam(const VarnholtParams& params, const std::vector<std::string>& fopenIdArray);

    // Cancels and drops the first pending call whose user data equals
    // `userData` (both empty, or the same text); NO when none does.
    bool cancel(const std::any& userData);
    // Drops the pending call; it is destroyed at the next loop pass, since it
    // may be delivering the reply that ends it.
    void deleteAPIRequestBySeq(const std::string& seq);
    static std::optional<nlohmann::json> JSONValue(const std::optional<std::string>& text);
    static std::optional<std::string> stringByVarnholtOSDKReplacingHtmlEscapes(const std::optional<std::string>& text);

    // Pending calls by sequence number ("%d").
    const std::map<std::string, std::unique_ptr<APIBase>>& apiRequests() const { return m_apiRequests; }
    VarnholtUiKit* varnholtUiKit() const { return m_varnholtUiKit.get(); }

    // As the picking screen's delegate.
    int didFinishedSetUserLocalPic(SetHeadImageViewController* screen, const VarnholtImage* image,
                                   const std::string& fileName) override;
    bool didCancelled(int seq) override;
    // Upload progress of its calls.
    void apiBaseDidSendBodyData(APIBase& call, int32_t bytesWritten, int32_t totalBytesWritten,
                                int32_t totalBytesExpectedToWrite) override;
    // The story page's loads: its result URL closes it and answers the host.
    bool webViewKitShouldStartLoadWithRequest(VarnholtWebViewKit& kit, const std::string& url,
                                              VarnholtWebViewNavigationType type) override;

    // A row of the operations table (VarnholtOAuthCalls.cpp).
    struct RestOperation;

private:
    // The open-API service's root: over its own scheme for token calls, over
    // plain http under "api/" for account-key calls.
    static std::string RestRootUrl(bool accountKey);
    bool openRestCall(const RestOperation& operation, const VarnholtParams& params, int* seq = nullptr);
    void restCallResponse(const RestOperation& operation, APIResponse& reply);
    void getUserInfoNotUserResponse(APIResponse& reply);
    bool startHeadPicture(const VarnholtParams& params, SetHeadImageViewController** viewController);
    void closeHeadImageScreen();

    // The head-picture screen and the story page; first to go.
    std::unique_ptr<VarnholtUiKit> m_varnholtUiKit;
};
