/*
 * Runs a scripted update server on loopback with one thread for each accepted connection. A worker
 * gathers bytes until a whole length-prefixed request is held, records it, wakes waiting tests,
 * then takes the next scripted answer or works one out from the catalogue and sends it encoded.
 * Script, catalogue, request log, worker list and connection count are shared under `m_lock`; the
 * stop flag is atomic and polled. Scripted answers are used up in order across all connections, so
 * script them before the requests they are meant for.
 */
#include "FakeUpdateServer.h"

#include "TestZip.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long an idle worker waits before it looks at the stop flag again, and so roughly the delay
// it adds to Stop().
constexpr int kPollMs = 20;
// A request is a short version text; more is not one of ours.
constexpr uint32_t kMaxRequest = 4096;

// Reads a big-endian number: the bytes 00 00 01 2C give 300. The caller makes sure that `at +
// size` lies within the text and that `size` is at most 8. The unsigned cast keeps bytes above 127
// from being sign-extended.
uint64_t BigAt(const std::string& bytes, size_t at, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Clears the whole field and copies at most N - 1 bytes, so the result is terminated and a longer
// text is cut.
template <size_t N>
void Copy(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

bool SendAll(int fd, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; the SIGPIPE
        // raised otherwise would end the process. One call may take just part of the bytes, hence
        // the loop.
        const ssize_t sent = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        at += size_t(sent);
    }
    return true;
}

uint64_t VersionOf(const std::string& text)
{
    uint64_t number = 0;
    client_cus_version_aton(text.c_str(), &number);
    return number;
}

} // namespace

UpdateScriptPackage MakeUpdatePackage(const std::string& version, const std::string& zip, const std::string& url)
{
    UpdateScriptPackage package;
    package.version = version;
    package.fileName = version + ".zip";
    package.size = uint32_t(zip.size());
    package.md5 = TestMd5Hex(zip);
    package.url = url;
    return package;
}

FakeUpdateServer::FakeUpdateServer() = default;

FakeUpdateServer::~FakeUpdateServer()
{
    Stop();
}

bool FakeUpdateServer::Start()
{
    if (!m_listener.Open())
        return false;
    return m_listener.StartAccepting([this](int fd) {
        // Held until the worker is stored, so Stop() cannot swap the list halfway through.
        // Connection numbers start at 1.
        std::lock_guard<std::mutex> guard(m_lock);
        const int connection = ++m_connections;
        m_workers.emplace_back([this, fd, connection] { Serve(fd, connection); });
        m_changed.notify_all();
    });
}

void FakeUpdateServer::Stop()
{
    // The flag goes up first, so that workers leave their loops while the listener is being
    // stopped.
    m_stop = true;
    m_listener.Stop();
    // The threads are moved out under the lock but joined without it: a worker needs `m_lock` to
    // record a request, and joining while holding it would deadlock. A second call finds the list
    // empty and joins nothing.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers)
        worker.join();
}

void FakeUpdateServer::Script(const UpdateScriptAnswer& answer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_script.push_back(answer);
}

void FakeUpdateServer::SetCatalogue(const std::vector<UpdateScriptPackage>& packages)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_catalogue = packages;
}

std::vector<FakeUpdateServer::Request> FakeUpdateServer::Requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

bool FakeUpdateServer::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The condition is tested before waiting, so requests already recorded return at once. New
    // connections also notify, which just leads to another test. False means the time ran out.
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

int FakeUpdateServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_connections;
}

UpdateScriptAnswer FakeUpdateServer::NextAnswer(uint64_t asked)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_script.empty()) {
        UpdateScriptAnswer answer = m_script.front();
        m_script.pop_front();
        return answer;
    }
    UpdateScriptAnswer answer;
    std::vector<UpdateScriptPackage> newer;
    for (const UpdateScriptPackage& package : m_catalogue) {
        if (VersionOf(package.version) > asked)
            newer.push_back(package);
    }
    // Lowest version first, so that a client can continue from the last one it got. The stable
    // sort keeps equal versions in catalogue order.
    std::stable_sort(newer.begin(), newer.end(), [](const UpdateScriptPackage& a, const UpdateScriptPackage& b) {
        return VersionOf(a.version) < VersionOf(b.version);
    });
    for (const UpdateScriptPackage& package : newer) {
        // Tested before adding, so exactly ten newer packages leave `moreFollow` at 0. With twelve
        // of distinct versions, ten go out with the flag set, and a request naming the tenth's
        // version gets the other two.
        if (answer.packages.size() == size_t(CUS_MAX_PACKAGES)) {
            answer.moreFollow = 1;
            break;
        }
        answer.packages.push_back(package);
    }
    return answer;
}

std::string FakeUpdateServer::BuildReply(const UpdateScriptAnswer& answer, uint32_t sequenceId)
{
    auto pkg = std::make_unique<tagCusPkg>();
    // Fields not set below go out as zeros instead of leftover memory.
    std::memset(pkg.get(), 0, sizeof(tagCusPkg));
    pkg->wMagic = CUS_MAGIC;
    pkg->wVersion = CUS_PROTO_VERSION;
    pkg->wDirection = CUS_DIRECTION_REPLY;
    pkg->dwRequestID = sequenceId;
    pkg->wResult = answer.kind == UpdateScriptAnswer::Kind::Result ? answer.result : 0;
    Copy(pkg->szInfo, "lumora test update server");
    pkg->wMoreFollow = answer.moreFollow;
    // Capped to the fixed array filled below; a scripted answer with twelve packages sends ten,
    // and its `moreFollow` stays as scripted.
    pkg->wPackageCount = int16_t(std::min<size_t>(answer.packages.size(), CUS_MAX_PACKAGES));
    for (int i = 0; i < pkg->wPackageCount; ++i) {
        const UpdateScriptPackage& from = answer.packages[size_t(i)];
        tagUpdatePackage& to = pkg->packages[i];
        to.ullVersion = VersionOf(from.version);
        Copy(to.szFileName, from.fileName);
        to.dwSize = from.size;
        Copy(to.szMd5, from.md5);
        to.wUpdateMode = from.updateMode;
        to.wKind = from.kind;
        Copy(to.szUrl, from.url);
        // Every optional group on the wire, so that the client reads past them.
        to.bHasExtA = 1;
        Copy(to.szExtA2, "a");
        to.bHasExtB = 1;
        to.dwExtB2 = 7;
        // Set for packages 0, 2, 4 and so on, clear for the others, so one reply shows the client
        // both forms.
        to.bHasExtC = i % 2 == 0 ? 1 : 0;
        Copy(to.szExtC4, "c");
    }
    pkg->bTailFlag = 1;
    pkg->dwTailValue = 0xC0FFEE;
    return CusReplyWriter(answer.fault).Write(*pkg);
}

// Owns the socket: each way out of the loops ends at the close() below.
void FakeUpdateServer::Serve(int fd, int connection)
{
    std::string held;
    char buffer[4096];
    bool open = true;
    while (open && !m_stop) {
        pollfd pfd{fd, POLLIN, 0};
        // A timeout and a poll error both go round again, past the check of `m_stop`.
        if (poll(&pfd, 1, kPollMs) <= 0)
            continue;
        const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        held.append(buffer, size_t(got));
        // One read may bring several requests or part of one; whole ones are taken here and the
        // rest stays in `held`.
        while (open && held.size() >= CUS_MIN_PACKET) {
            const uint32_t length = uint32_t(BigAt(held, 0, 4));
            // The version text starts at byte 40 and its length sits in bytes 36 to 39, so a
            // shorter request could not be read below. After a bad length the next request's start
            // is unknown, so the connection ends.
            if (length < 40 || length > kMaxRequest) {
                open = false;
                break;
            }
            if (held.size() < length)
                break;
            Request request;
            request.bytes = held.substr(0, length);
            held.erase(0, length);
            request.sequenceId = uint32_t(BigAt(request.bytes, CUS_OFFSET_REQUEST_ID, 4));
            request.number = BigAt(request.bytes, 18, 8);
            const uint32_t textLength = uint32_t(BigAt(request.bytes, 36, 4));
            if (textLength > 0 && 40 + size_t(textLength) <= request.bytes.size())
                request.version.assign(request.bytes, 40, textLength - 1);
            request.connection = connection;
            {
                // Recorded before the answer is sent, so a client that has its reply can already
                // find the request in Requests().
                std::lock_guard<std::mutex> guard(m_lock);
                m_requests.push_back(request);
                m_changed.notify_all();
            }
            const UpdateScriptAnswer answer = NextAnswer(request.number);
            if (answer.kind == UpdateScriptAnswer::Kind::Close) {
                open = false;
            } else if (answer.kind != UpdateScriptAnswer::Kind::Silence) {
                open = SendAll(fd, BuildReply(answer, request.sequenceId));
            }
        }
    }
    close(fd);
}
