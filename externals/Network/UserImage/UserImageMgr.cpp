/*
 * Fetches player pictures, stores them on disk, decodes them into textures and copies those into
 * GUI pictures. Each request becomes a task: AddTask answers it at once from a held texture or a
 * usable stored file, otherwise Update moves it from new through downloading and downloaded to
 * done. The client's thread writes the files and the task's result fields, then publishes the
 * state; it touches no cache, texture or counter. Init must run first, since AddTask refuses work
 * before it.
 */
#include "UserImageMgr.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

#include "AtomicFile.h"
#include "Debug.h"
#include "HttpClientMgr.h"
#include "LinuxPaths.h"
#include "NPGUIRemotePicture.h"
#include "NPHTTPClient.h"
#include "NPImageLoader.h"
#include "NPNetWorkUtils.h"
#include "NPRect.h"

namespace {

// An information file is three short lines.
constexpr size_t kMaxInfoBytes = 512;

// The extensions a picture is stored under, by the first two bytes of its
// body read as a little-endian number; anything else is ".un".
struct Signature
{
    uint16_t bytes;
    const char* ext;
};
const Signature kSignatures[] = {
    {0x4947, ".gif"},
    {0x4D42, ".bmp"},
    {0x5089, ".png"},
    {0xD8FF, ".jpg"},
};
constexpr const char* kUnknownExt = ".un";

// The ext read from an information file becomes part of a path, so only the strings that ExtOf can
// return are accepted.
bool IsKnownExt(const std::string& ext)
{
    if (ext == kUnknownExt)
        return true;
    for (const Signature& signature : kSignatures)
        if (ext == signature.ext)
            return true;
    return false;
}

const char* ExtOf(const void* data, unsigned int length)
{
    if (data == nullptr || length < 2)
        return kUnknownExt;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The bytes 0x42 0x4D combine to 0x4D42, which selects ".bmp".
    const uint16_t first = uint16_t(bytes[0] | (bytes[1] << 8));
    for (const Signature& signature : kSignatures)
        if (first == signature.bytes)
            return signature.ext;
    return kUnknownExt;
}

int32_t Now()
{
    return int32_t(std::time(nullptr));
}

// Returns -1 for a missing file or anything but a regular file, which keeps "none" distinct from
// an empty file of 0 bytes.
long FileSize(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return long(info.st_size);
}

// The lines of a small file, each up to a line feed or a NUL.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::string bytes;
    if (!AtomicFile::Read(path, bytes, kMaxInfoBytes))
        return lines;
    size_t start = 0;
    while (start < bytes.size()) {
        // The explicit length 2 keeps the NUL in the search set; without it the literal would end
        // at the line feed. "5\n.png\n900\n" yields three lines, with no empty fourth, because the
        // loop stops at the end of the bytes.
        size_t end = bytes.find_first_of(std::string("\n\0", 2), start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

UserImageMgr::UserImageMgr()
{
    HttpClientMgr::Create();
}

UserImageMgr::~UserImageMgr()
{
    // The downloads end first: their callbacks write into the tasks.
    HttpClientMgr::Destroy();
}

int UserImageMgr::Init(const std::string&)
{
    if (m_bInitialised)
        return 0;
    m_bInitialised = true;
    std::string home = LinuxPaths::UserDir();
    // CACHE_FOLDER begins with a slash, so trailing ones are dropped: "/home/u/" becomes
    // "/home/u/Library/Caches/UserImage/".
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    m_strCacheDir = home + CACHE_FOLDER;
    if (!LinuxPaths::MakeDirs(m_strCacheDir))
        Debug::Trace("UserImageMgr: no cache folder %zu characters long\n", m_strCacheDir.size());
    if (HttpClientMgr::self != nullptr)
        HttpClientMgr::self->Init();
    return 1;
}

// "a/b" becomes "a%2Fb". The percent sign is itself encoded, so different ids keep different
// encodings. A result over the limit comes back empty, which AddTask treats as unusable: 66
// escaped bytes make 198 characters and pass, 67 make 201 and do not.
std::string UserImageMgr::EncodeUin(const std::string& uin)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (unsigned char c : uin) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_';
        if (plain) {
            name += char(c);
        } else {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 15];
        }
    }
    return name.size() <= kMaxNameBytes ? name : std::string();
}

// User "a" with variant 2 and ".png" gives "a_2.png" in the cache folder; a negative variant gives
// "a.png". An empty ext gives the stem to which OnDownloaded adds the ext.
std::string UserImageMgr::ImagePath(const std::string& uin, int variant, const std::string& ext) const
{
    return m_strCacheDir + EncodeUin(uin) + (variant >= 0 ? "_" + std::to_string(variant) : std::string()) + ext;
}

std::string UserImageMgr::InfoPath(const std::string& uin, int variant) const
{
    return ImagePath(uin, variant, ".cfg");
}

uint32_t UserImageMgr::GetRequestBytes(int kind) const
{
    // The kind doubles as the array index, so any other value must be turned away before the
    // lookup.
    return kind == NETWORK_WIFI || kind == NETWORK_MOBILE ? m_requestBytes[kind] : 0;
}

uint32_t UserImageMgr::GetResponseBytes(int kind) const
{
    return kind == NETWORK_WIFI || kind == NETWORK_MOBILE ? m_responseBytes[kind] : 0;
}

// ---------------------------------------------------------------- requests

int UserImageMgr::SetContent(Callback callback, const std::string& uin, const std::string& url)
{
    return AddTask(callback, uin, -1, url);
}

int UserImageMgr::SetHDContent(Callback callback, const std::string& uin, int variant, const std::string& url)
{
    // A negative variant means the normal picture further on, so letting it through would serve
    // and store the request as one.
    if (variant < 0)
        return 0;
    return AddTask(callback, uin, variant, url);
}

int UserImageMgr::AddTask(Callback callback, const std::string& uin, int variant, const std::string& url)
{
    if (!m_bInitialised || uin.empty() || url.empty() || EncodeUin(uin).empty())
        return 0;
    auto task = std::make_unique<UserImageTask>();
    task->uin = uin;
    task->url = url;
    task->callback = callback;
    task->taskId = m_nextTaskId++;
    task->variant = variant;
    // The task lives on the heap, so this reference stays valid when its pointer moves into the
    // list.
    UserImageTask& added = *task;
    m_tasks.push_back(std::move(task));
    const bool atHand = variant < 0 ? GetTextureByUin(uin) != nullptr : GetHDTextureByUinFlag(uin, variant) != nullptr;
    // The callback runs before this function returns, so a caller must be ready for it by the time
    // it makes the request.
    if (atHand || GetImage(added) == 1) {
        if (added.callback != nullptr)
            added.callback(added.uin.c_str(), added.result);
        // The finished task stays listed until an Update erases it. It never borrowed a client, so
        // the pool is then handed null, which it ignores.
        added.state = UserImageTask::STATE_DONE;
        return SET_AT_HAND;
    }
    return SET_QUEUED;
}

// Returns 1 when the request can be answered from what is stored and 0 when a download is needed.
// A stored picture that is missing, too short or undecodable also ends in 0, through the exchange
// at the end.
int UserImageMgr::GetImage(UserImageTask& task)
{
    const UserImageInfo info = GetImageInfo(task.uin, task.url, task.variant);
    task.ext = info.ext;
    if (info.uin.empty())
        return 0;
    m_networkKind = NPNetWorkUtils::GetCurrentNetworkType();
    // Age matters only on Wi-Fi: a picture stored at 1000 is fetched again there from 87400 on,
    // while on other networks the old one is still used. The test precedes the one for unknown
    // bodies, so those are retried too.
    if (Now() - info.time >= m_expiry && m_networkKind == NETWORK_WIFI)
        return 0;
    // A stored body that is no picture: known, and nothing to show.
    if (info.ext == kUnknownExt)
        return 1;
    return task.variant < 0 ? StartExchange(task.uin, info.ext, info.size)
                            : StartHDExchange(task.uin, info.ext, info.size, task.variant);
}

// Looks in memory first, then in the information file. Only a valid file is remembered, so after a
// miss the next request reads the disk again.
UserImageInfo UserImageMgr::GetImageInfo(const std::string& uin, const std::string& url, int variant)
{
    std::vector<UserImageInfo>& cache = variant >= 0 ? m_hdInfoCache : m_infoCache;
    for (const UserImageInfo& info : cache)
        if (info.uin == uin)
            return info;
    const std::vector<std::string> lines = ReadLines(InfoPath(uin, variant));
    // A damaged file (no time, an ext that is not one of ours) counts as
    // none: the picture is downloaded again.
    if (lines.size() < 2 || lines[0].empty() || !IsKnownExt(lines[1]))
        return UserImageInfo();
    UserImageInfo info;
    info.uin = uin;
    info.url = url;
    info.ext = lines[1];
    // Text that is not a number gives 0, an age that counts as expired on Wi-Fi.
    info.time = int32_t(std::strtol(lines[0].c_str(), nullptr, 10));
    // The third line is optional: "1700000000\n.png\n5120\n" gives size 5120, and without the last
    // line the size is -1, unknown.
    info.size = lines.size() > 2 && !lines[2].empty() ? int32_t(std::strtol(lines[2].c_str(), nullptr, 10)) : -1;
    cache.push_back(info);
    return info;
}

// ---------------------------------------------------------------- textures

UserImageTexture* UserImageMgr::GetTextureByUin(const std::string& uin)
{
    auto found = m_textures.find(uin);
    return found != m_textures.end() ? found->second.get() : nullptr;
}

UserImageTexture* UserImageMgr::GetHDTextureByUinFlag(const std::string& uin, int variant)
{
    auto found = m_hdTextures.find(UserImageUinFlag{uin, variant});
    return found != m_hdTextures.end() ? found->second.get() : nullptr;
}

NPOwned<NPPixelBuffer> UserImageMgr::Decode(const std::string& path, int size)
{
    const long stored = FileSize(path);
    // The size is a minimum: with 5120 expected, a file of 4000 bytes is taken as incomplete and
    // not given to the decoder.
    if (stored < 0 || stored < long(size))
        return nullptr;
    NPOwned<NPPixelBuffer> pixels(NPImageLoader::ReadImageFile(path));
    // A decoded image without area or data counts as a failure, so no texture is built on it.
    if (pixels && (pixels->GetWidth() == 0 || pixels->GetHeight() == 0 || pixels->GetData() == nullptr))
        pixels.reset();
    return pixels;
}

// Ensures that the user has a normal texture: 1 when one is held already or the stored file
// decodes, else 0. An unknown size of -1 becomes 0, so no minimum length is asked of the file.
int UserImageMgr::StartExchange(const std::string& uin, const std::string& ext, int size)
{
    if (GetTextureByUin(uin) != nullptr)
        return 1;
    NPOwned<NPPixelBuffer> pixels = Decode(ImagePath(uin, -1, ext), std::max(size, 0));
    if (!pixels)
        return 0;
    m_textures.emplace(uin, std::make_unique<UserImageTexture>(std::move(pixels)));
    return 1;
}

int UserImageMgr::StartHDExchange(const std::string& uin, const std::string& ext, int size, int variant)
{
    if (GetHDTextureByUinFlag(uin, variant) != nullptr)
        return 1;
    // Unlike the normal picture, an HD one needs a known size; without it GetImage reports 0 and
    // the picture is downloaded.
    if (size < 0)
        return 0;
    NPOwned<NPPixelBuffer> pixels = Decode(ImagePath(uin, variant, ext), size);
    if (!pixels)
        return 0;
    // Room is made only after decoding succeeded, so a bad file evicts nothing. All held textures
    // go at once: with two held, a third leaves only itself. Pointers from GetHDTextureByUinFlag
    // dangle after this.
    if (int(m_hdTextures.size()) >= kMaxHDTextures)
        ClearUserImageHDTexture();
    m_hdTextures.emplace(UserImageUinFlag{uin, variant}, std::make_unique<UserImageTexture>(std::move(pixels)));
    return 1;
}

void UserImageMgr::ClearUserImageHDTexture()
{
    m_hdTextures.clear();
}

int UserImageMgr::SetPictureContent(NPGUIRemotePicture* picture, const std::string& uin)
{
    UserImageTexture* texture = GetTextureByUin(uin);
    if (picture == nullptr || texture == nullptr)
        return 0;
    picture->CreateTexture(texture->GetWidth(), texture->GetHeight(), texture->GetPixelFormat(), texture->GetTexData());
    picture->SetSrcRT(NPRect(0, 0, int(texture->GetWidth()), int(texture->GetHeight())));
    return 1;
}

int UserImageMgr::setHDPic(const std::string& uin, int variant, NPGUIRemotePicture* picture)
{
    if (picture == nullptr)
        return 0;
    UserImageTexture* texture = GetHDTextureByUinFlag(uin, variant);
    if (texture == nullptr) {
        // Hiding the picture keeps it from showing whatever image it held before.
        picture->SetVisible(false);
        return 0;
    }
    picture->SetVisible(true);
    picture->CreateTexture(texture->GetWidth(), texture->GetHeight(), texture->GetPixelFormat(), texture->GetTexData());
    picture->SetSrcRT(NPRect(0, 0, int(texture->GetWidth()), int(texture->GetHeight())));
    return 1;
}

// ---------------------------------------------------------------- the pump

void UserImageMgr::Update()
{
    // These flags cap one pass over the list at one download attempt and one decode; the remaining
    // tasks wait for later frames.
    bool startTried = false;
    bool exchanged = false;
    for (auto it = m_tasks.begin(); it != m_tasks.end();) {
        UserImageTask& task = **it;
        switch (task.state.load(std::memory_order_acquire)) {
        case UserImageTask::STATE_NEW:
            if (!startTried) {
                // Set before the attempt, so a pass that finds no idle client does not ask again
                // for each waiting task.
                startTried = true;
                StartDownload(task);
            }
            break;
        case UserImageTask::STATE_DOWNLOADED:
            if (!exchanged) {
                exchanged = true;
                // The callback may request further pictures: appending to a std::list leaves the
                // iterator valid, and the new task is met later in this same pass.
                if (Exchange(task) != 0 && task.callback != nullptr)
                    task.callback(task.uin.c_str(), task.result);
                task.state = UserImageTask::STATE_DONE;
            }
            break;
        // A task finished by the case above gets here on the following Update. Its client is kept
        // until then because Exchange still reads the traffic sizes from it.
        case UserImageTask::STATE_DONE:
            if (HttpClientMgr::self != nullptr)
                HttpClientMgr::self->RetrieveHttpClient(task.client);
            // erase returns the next element, so the increment below must be skipped.
            it = m_tasks.erase(it);
            continue;
        default: break; // downloading on the client's thread
        }
        ++it;
    }
}

int UserImageMgr::Exchange(UserImageTask& task)
{
    const int done = task.variant < 0 ? StartExchange(task.uin, task.ext, task.expectedSize)
                                      : StartHDExchange(task.uin, task.ext, task.expectedSize, task.variant);
    // The network is read now, so the bytes are charged to the kind in use at this moment. Failed
    // downloads are counted as well, and other kinds of network are not.
    m_networkKind = NPNetWorkUtils::GetCurrentNetworkType();
    if (task.client != nullptr && (m_networkKind == NETWORK_WIFI || m_networkKind == NETWORK_MOBILE)) {
        m_requestBytes[m_networkKind] += task.client->GetRequestSize();
        m_responseBytes[m_networkKind] +=
            task.client->GetHeaderSize() + static_cast<uint32_t>(task.client->GetContextSize());
    }
    return done;
}

void UserImageMgr::StartDownload(UserImageTask& task)
{
    NPHTTPClient* client = HttpClientMgr::self != nullptr ? HttpClientMgr::self->GetHttpClient() : nullptr;
    // The task stays new, so a later Update tries it again.
    if (client == nullptr)
        return;
    // The download's thread never reads the information cache: what it
    // needs of it is copied now.
    const std::vector<UserImageInfo>& cache = task.variant >= 0 ? m_hdInfoCache : m_infoCache;
    // Zero tells OnDownloaded that no earlier store time is known and that it should take the
    // current time.
    task.firstStored = 0;
    for (const UserImageInfo& info : cache)
        if (info.uin == task.uin)
            task.firstStored = info.time;
    task.imagePath = ImagePath(task.uin, task.variant, "");
    task.infoPath = InfoPath(task.uin, task.variant);
    task.client = client;
    // The client and state must be set before HttpGet: the callback runs on another thread and may
    // finish before HttpGet returns, and a later store here would overwrite its "downloaded" and
    // leave the task stuck.
    task.state = UserImageTask::STATE_DOWNLOADING;
    // When the request does not start, the task is made new again and the client goes back to the
    // pool; otherwise the pool would lose one for good.
    if (!client->HttpGet(task.url.c_str(), &UserImageMgr::HttpCallback, &task, nullptr)) {
        task.client = nullptr;
        task.state = UserImageTask::STATE_NEW;
        HttpClientMgr::self->RetrieveHttpClient(client);
    }
}

void UserImageMgr::HttpCallback(unsigned int status, const void* data, unsigned int length, void* user)
{
    // The pointer is the task given to HttpGet. Its address holds because the list owns it by
    // pointer and erases it only once done.
    if (user != nullptr)
        OnDownloaded(*static_cast<UserImageTask*>(user), status, data, length);
}

void UserImageMgr::OnDownloaded(UserImageTask& task, unsigned int status, const void* data, unsigned int length)
{
    // On the client's thread: the task's fields first, then state 2.
    const int code = task.client != nullptr ? task.client->GetResponseCode() : 0;
    // An error page is not the picture: it would be kept as one.
    if (status != NPHTTPClient::kSuccess || task.client == nullptr || code < 200 || code >= 300) {
        // The ext that GetImage found stays in place, so for a normal picture Exchange can still
        // decode an earlier stored file; the callback then receives -1.
        task.result = -1;
        task.state.store(UserImageTask::STATE_DOWNLOADED, std::memory_order_release);
        return;
    }
    std::string announced;
    task.client->GetHeader("Content-Length", announced);
    // An empty or unreadable length becomes 0 and a negative one is raised to 0.
    const long contentLength = std::max(0L, std::strtol(announced.c_str(), nullptr, 10));
    task.ext = ExtOf(data, length);

    const int32_t time = task.firstStored != 0 ? task.firstStored : Now();
    std::string info = std::to_string(time) + "\n";
    if (!task.ext.empty())
        info += task.ext + "\n";
    info += std::to_string(contentLength) + "\n";
    // The information is written before the picture. If the picture then cannot be stored, a
    // missing file makes Decode fail, and a later request for a known picture type downloads it
    // again.
    if (!AtomicFile::Write(task.infoPath, info))
        Debug::Trace("UserImageMgr: information file not written\n");
    const std::string path = task.imagePath + task.ext;
    const long stored = FileSize(path);
    if ((stored < 0 || stored < contentLength) && !AtomicFile::Write(path, data, length))
        Debug::Trace("UserImageMgr: picture not written\n");
    // long has 64 bits on 64-bit Linux, so the length is capped at the largest int32_t before it
    // is narrowed.
    task.expectedSize = int32_t(std::min<long>(contentLength, 0x7FFFFFFF));
    task.result = 0;
    // This must be the last access to the task: once the state is visible, the main thread may
    // finish the task and erase it.
    task.state.store(UserImageTask::STATE_DOWNLOADED, std::memory_order_release);
}
