#pragma once
#include "KestrelPlatformObserver.h"
#include "LumoraFeedbackPost.h"

#include <memory>
#include <string>

namespace Lumora {

// Token slots of the bridge; each maps to one SDK token type both ways.
enum TTokenType
{
    kTokenSlotNone = 0,
    kTokenSlotTesselCode = 1,
    kTokenSlotTesselRefresh = 2,
    kTokenSlotAccess = 3,
    kTokenSlotMivoPay = 4,
    kTokenSlotCount = 5,
};

// The game's one road to the two account platforms: it starts a platform
// login, keeps the current platform, open id and token slots for the game
// server's login, and offers the pages sharing and invitations.
class KestrelPlatformUtil
{
public:
    static constexpr const char* kPfKeyPlaceholder = "pfKey";

    static KestrelPlatformUtil* GetIns();
    // Drops the instance (tests build the game several times in one process).
    static void DestroyIns();

    void InitPlatform();
    bool HasInstalled(int platform) const;
    int GetPlatformRecord(LoginRet& ret) const;
    void LoginPlatform(int platform);
    int LogoutPlatform();
    void DelTokens();
    void SetOpenId(const std::string& openId);
    void SetToken(TTokenType slot, const std::string& value, int expiration);
    void ResetPf();
    std::string GetAppID() const;
    int GetChannelID() const;
    void InviteFriendWith(const std::string& title, const std::string& desc, const std::string& url,
                          const std::string& mediaTag, const unsigned char* img, int imgLen);
    void SendMsg2Mivo(const std::string& title, const std::string& desc, const std::string& url,
                      const unsigned char* img, int imgLen);
    void SendPhoto2Tessel(int scene, const std::string& mediaTag, const unsigned char* img, int imgLen);
    void KillWaitProcess();
    // The player's feedback under the game's product tag, to the platform
    // layer's feedback service: the post's ticket, 0 when nothing was sent.
    // FeedbackOutcome tells how the post ended (once).
    unsigned SendFeedback(const std::string& productTag, const std::string& text);
    LumoraFeedbackPost::Outcome FeedbackOutcome(unsigned ticket) const;
    // False when the deployment names no feedback service.
    bool HasFeedbackService() const;
    // A usage report, forwarded unchanged to the platform layer.
    void ReportEvent(const std::string& name, const std::string& body, bool direct);

    // The login flow that receives the results; not owned, null until set.

    int GetPlatform() const { return m_platform; }
    const std::string& GetOpenId() const { return m_openId; }
    const std::string& GetTokenValue(TTokenType slot) const;
    int GetTokenExpiration(TTokenType slot) const;
    const std::string& GetPf() const { return m_pf; }
    const std::string& GetPfKey() const { return m_pfKey; }
    KestrelPlatformObserver& GetObserver() { return *m_observer; }

    // The slot an SDK token type is stored into, and the type a slot is sent
    // out as on the given platform.
    static TTokenType SlotForType(int sdkType);
    static int TypeForSlot(TTokenType slot, int platform);

    // Applies a successful login result: platform, pf, open id and tokens.
    void ApplyLogin(const LoginRet& ret);

private:
    KestrelPlatformUtil();

    struct TokenSlot
    {
        std::string value;
        int expiration = 0;
    };

    std::unique_ptr<KestrelPlatformObserver> m_observer;
    int m_platform = 0;
    std::string m_openId;
    TokenSlot m_tokens[kTokenSlotCount];
    std::string m_pf;
    std::string m_pfKey;
};

} // namespace Lumora
