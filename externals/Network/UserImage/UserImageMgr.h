#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Singleton.h"
#include "UserImageTexture.h"

class NPGUIRemotePicture;
class NPHTTPClient;

// One avatar request. The main thread owns it; while it downloads (state 1)
// the HTTP client's thread writes ext, result and expectedSize and then
// publishes state 2 (release), which the pump reads (acquire) before it
// touches them.
struct UserImageTask
{
    using Callback = void (*)(const char* uin, int result);

    enum State
    {
        STATE_NEW = 0,
        STATE_DOWNLOADING = 1,
        STATE_DOWNLOADED = 2, // or failed: result says
        STATE_DONE = 3,
    };

    std::string uin;
    std::string url;
    std::string ext;
    std::atomic<int> state{STATE_NEW};
    Callback callback = nullptr;
    NPHTTPClient* client = nullptr;
    int32_t taskId = 0;
    int32_t variant = -1; // -1 the normal image, else the HD variant
    int32_t result = 0;   // 0 success, -1 download failed
    int32_t expectedSize = -1;
    // Taken on the main thread when the download starts: the first store
    // time of this user's picture (0 when none is known) and where the
    // download's files go.
    int32_t firstStored = 0;
    std::string imagePath; // without the ext, which the body decides
    std::string infoPath;
};

// What is known of a stored picture; an empty uin means nothing.
struct UserImageInfo
{
    std::string uin;
    std::string url;
    std::string ext;
    int32_t time = 0;  // seconds since 1970 of the first store
    int32_t size = -1; // expected bytes, -1 unknown
};

// The key of an HD texture.
struct UserImageUinFlag
{
    std::string uin;
    int32_t variant = 0;
    bool operator<(const UserImageUinFlag& other) const
    {
        return uin != other.uin ? uin < other.uin : variant < other.variant;
    }
};

// Player pictures by user id (uin): downloaded over HTTP into the cache
// folder "Library/Caches/UserImage/" of the user folder, each with an
// information file (".cfg": first store time, extension, expected size),
// decoded into textures held per user and copied into remote pictures.
//
// The pump (Update, once a frame on the main thread) starts at most one
// download and decodes at most one picture a frame, so that a page full of
// avatars spreads its work; the pool's three clients bound the downloads in
// flight. Downloads write the files on the client's thread.
//
// File names are the uin encoded ("%XX" for every byte but letters, digits,
// '-' and '_'), so that no id can leave the cache folder; an id whose
// encoded name would pass kMaxNameBytes is refused. Picture and information
// files are replaced atomically.
class UserImageMgr : public Vezaz::Singleton<UserImageMgr>
{
public:
    using Callback = UserImageTask::Callback;

    static constexpr int32_t kExpirySeconds = 86400;
    static constexpr size_t kMaxNameBytes = 200;
    static constexpr int kMaxHDTextures = 2;
    static constexpr int SET_QUEUED = 0;
    static constexpr int SET_AT_HAND = 3;
    static constexpr const char* CACHE_FOLDER = "/Library/Caches/UserImage/";

    UserImageMgr();
    virtual ~UserImageMgr();

    // First call: makes the cache folder and the client pool, 1; later 0.
    // The argument is not used.
    int Init(const std::string& unused);
    void Update();

    // SET_AT_HAND after calling back at once when the picture is known,
    // SET_QUEUED when a download was queued, 0 without a task (an empty or
    // unusable uin or url).
    int SetContent(Callback callback, const std::string& uin, const std::string& url);
    int SetHDContent(Callback callback, const std::string& uin, int variant, const std::string& url);

    UserImageTexture* GetTextureByUin(const std::string& uin);
    UserImageTexture* GetHDTextureByUinFlag(const std::string& uin, int variant);
    // 1 after copying the user's texture into the picture, else 0.
    int SetPictureContent(NPGUIRemotePicture* picture, const std::string& uin);
    // Shows the picture with the HD texture (1), or hides it (0).
    int setHDPic(const std::string& uin, int variant, NPGUIRemotePicture* picture);
    void ClearUserImageHDTexture();

    const std::string& GetCacheDir() const { return m_strCacheDir; }
    size_t GetTaskCount() const { return m_tasks.size(); }
    size_t GetTextureCount() const { return m_textures.size(); }
    size_t GetHDTextureCount() const { return m_hdTextures.size(); }
    // Bytes of the avatar traffic on mobile data (kind 1) and Wi-Fi (kind 0).
    uint32_t GetRequestBytes(int kind) const;
    uint32_t GetResponseBytes(int kind) const;
    // The file of a user's picture (variant -1 the normal one) with the ext.
    std::string ImagePath(const std::string& uin, int variant, const std::string& ext) const;
    std::string InfoPath(const std::string& uin, int variant) const;
    // The encoded file name of a uin, empty when it is unusable.
    static std::string EncodeUin(const std::string& uin);

private:
    int AddTask(Callback callback, const std::string& uin, int variant, const std::string& url);
    int GetImage(UserImageTask& task);
    UserImageInfo GetImageInfo(const std::string& uin, const std::string& url, int variant);
    int StartExchange(const std::string& uin, const std::string& ext, int size);
    int StartHDExchange(const std::string& uin, const std::string& ext, int size, int variant);
    int Exchange(UserImageTask& task);
    NPOwned<NPPixelBuffer> Decode(const std::string& path, int size);
    void StartDownload(UserImageTask& task);
    static void HttpCallback(unsigned int status, const void* data, unsigned int length, void* user);
    static void OnDownloaded(UserImageTask& task, unsigned int status, const void* data, unsigned int length);

    std::vector<UserImageInfo> m_infoCache;
    std::vector<UserImageInfo> m_hdInfoCache;
    std::map<std::string, std::unique_ptr<UserImageTexture>> m_textures;
    std::map<UserImageUinFlag, std::unique_ptr<UserImageTexture>> m_hdTextures;
    std::list<std::unique_ptr<UserImageTask>> m_tasks;
    bool m_bInitialised = false;
    int32_t m_expiry = kExpirySeconds;
    std::string m_strCacheDir;
    uint32_t m_requestBytes[2] = {0, 0};  // by network kind
    uint32_t m_responseBytes[2] = {0, 0}; // by network kind
    int32_t m_networkKind = -1;
    int32_t m_nextTaskId = 0;
};
