#pragma once
#include <cstdint>
#include <memory>
#include <string>

// The base of the two platform login interfaces, and the owner of their
// process-wide registry: one chat-app and one messaging-app interface, made
// together on first use. The base also applies token and open-id changes to
// the stored login record.
class LumoraInterfaceImpl
{
public:
    virtual ~LumoraInterfaceImpl();

    static void createAllInstance();
    static bool hasInstance();
    // The interface of the stored record's platform, else of the current
    // platform id; null when neither is 1 or 2.
    static LumoraInterfaceImpl* getLoginInstance();
    // Also makes p the current platform id.
    static LumoraInterfaceImpl* getLoginInstance(int platform);
    // Drops both instances (tests build the bridge several times).
    static void destroyAllInstance();

    virtual void doAuth(uint32_t permissions);
    virtual bool doHandleOpenURL(const std::string& url);
    virtual void sendAppContent(int scene, const std::string& title, const std::string& desc, const std::string& url,
                                const std::string& mediaTagName, const unsigned char* imgData, int imgDataLen);
    virtual void sendAppContent(int unused, const std::string& title, const std::string& desc, const std::string& url,
                                const unsigned char* imgData, int imgDataLen);
    virtual void sendPhotoContent(int scene, const std::string& mediaTagName, const unsigned char* imgData,
                                  int imgDataLen);

    void setToken(const std::string& openId, int tokenType, const std::string& value, int expiration);
    void setOpenID(const std::string& openId);
    // Posts the question with the stored login's platform and open id and
    // returns the post's ticket (LumoraFeedbackPost); 0, with a warning in
    // the log, when nothing was sent (no stored login, no endpoint).
    unsigned feedBack(const std::string& gameWord, const std::string& text);

    const std::string& appID() const { return m_appID; }

protected:
    LumoraInterfaceImpl() = default;
    std::string m_appID;
};

// The user-defaults value "ShareCode": a messaging-app share code that came
// before anyone listened for it.
namespace LumoraShareCode {
void Store(const std::string& code);
std::string Read();
void Remove();
} // namespace LumoraShareCode
