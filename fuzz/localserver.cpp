// The local game server's request handling: each input is one client's
// connection to a LocalGameServer that runs for the whole process (over a
// state file in the process's scratch folder, with the bundle's settings
// and scoring tables), over real loopback sockets as the game's client
// connects. The server's clock and the system account the connection
// comes from are the input's; four players are registered at start, so a
// request may name another player that exists.
//
// Input: the clock (u16, hours after the start), a mode byte (bits 0-1:
// which of the four players, bit 2: log in first, bit 3: enter the game
// after the login, bits 4-5: which of four system accounts, bit 6: an
// account that cannot be told), then requests, each a selector byte and
// its content: the request at selector % the requests' count, its sequence
// id (a byte: small ids meet again), and its body filled field by field
// from the input (BodyBytes.h) and packed by the game's codec; or, with the selector 0xFF, a length (u16) and that
// many bytes sent as they are. At most 32 requests. A heartbeat follows
// them; its answer, or the server's close, ends the input. An input the
// server takes longer than 20 s over is a hang (libFuzzer's time-out).
#include "BodyBytes.h"
#include "EncryptFile.h"
#include "FuzzSupport.h"
#include "GsBody.h"
#include "GsHead.h"
#include "LinuxPaths.h"
#include "LocalGameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace CSProto;

namespace {

constexpr int64_t kStart = 1'700'000'000; // seconds since the epoch
constexpr size_t kMostRequests = 32;
constexpr uint32_t kLastId = 0xFFFFFFF0u;
const char* const kPlayers[] = {"P0", "P1", "P2", "P3"};
const char* const kToken = "TOKEN";

std::atomic<int64_t> g_now{kStart};
std::atomic<int> g_account{0}; // -1: an account that cannot be told

std::vector<uint8_t> Packet(uint16_t cmd, uint32_t id, const std::string& openId, const GsBody& body)
{
    GsHead head;
    head.construct();
    head.wMagic = kGsMagic;
    head.wCmd = cmd;
    head.dwRequestID = id;
    std::snprintf(head.szOpenID, sizeof(head.szOpenID), "%s", openId.c_str());
    std::vector<uint8_t> out(0x10000);
    SkarnWriteBuf buf(out.data(), uint32_t(out.size()));
    if (head.pack(buf, kProtoVersion) != 0 || body.pack(cmd, buf, kProtoVersion) != 0 || buf.position() > 0xFFFF)
        return {};
    out.resize(buf.position());
    out[kHeadVersionOffset] = uint8_t(kProtoVersion >> 8);
    out[kHeadVersionOffset + 1] = uint8_t(kProtoVersion);
    out[kHeadPkgLenOffset] = uint8_t(out.size() >> 8);
    out[kHeadPkgLenOffset + 1] = uint8_t(out.size());
    return out;
}

std::vector<uint8_t> LoginPacket(const std::string& openId)
{
    GsBody body;
    body.construct(120);
    GSOpenToken& token = body.stAccountLoginReq.stOpenAuth.stToken1;
    std::memcpy(token.abToken, kToken, std::strlen(kToken));
    token.iTokenLen = int32_t(std::strlen(kToken));
    return Packet(120, 1, openId, body);
}

std::vector<uint8_t> PacketOf(uint16_t cmd, uint32_t id, const std::string& openId)
{
    GsBody body;
    body.construct(cmd);
    if (cmd == 100)
        body.stEnterGameReq.value = 2;
    return Packet(cmd, id, openId, body);
}

int Connect(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// Reads packets until one answers the request id (true) or the server
// closes the connection (false). A server that says nothing for a minute
// hangs: libFuzzer's time-out reports it first.
bool ReadUntil(int fd, uint16_t replyCmd, uint32_t id)
{
    std::vector<uint8_t> in;
    uint8_t chunk[16384];
    for (;;) {
        while (in.size() >= kHeadPkgLenOffset + 2) {
            const size_t length = size_t(in[kHeadPkgLenOffset]) << 8 | in[kHeadPkgLenOffset + 1];
            if (length < kHeadPkgLenOffset + 2 || in.size() < length)
                break;
            const uint16_t cmd = uint16_t(in[4] << 8 | in[5]);
            const uint32_t request = uint32_t(in[8]) << 24 | uint32_t(in[9]) << 16 | uint32_t(in[10]) << 8 | in[11];
            in.erase(in.begin(), in.begin() + long(length));
            if (cmd == replyCmd && request == id)
                return true;
        }
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 60000) <= 0)
            return false;
        const ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        in.insert(in.end(), chunk, chunk + n);
    }
}

// Whether the server cuts the bytes into whole packets: a stream that
// ends inside a packet leaves the server waiting for the rest, and the
// heartbeat after it is no packet of its own. A length below a header's
// ends the stream there (the server closes the connection).
bool WholePackets(const std::vector<uint8_t>& stream)
{
    size_t at = 0;
    while (at < stream.size()) {
        if (stream.size() - at < kHeadPkgLenOffset + 2)
            return false;
        const size_t length = size_t(stream[at + kHeadPkgLenOffset]) << 8 | stream[at + kHeadPkgLenOffset + 1];
        if (length < kHeadPkgLenOffset + 2)
            return true;
        if (length > stream.size() - at)
            return false;
        at += length;
    }
    return true;
}

// The bundle folder the server reads its scoring tables from: the tables
// as the game reads them (enciphered), from the bundle given, which holds
// them either way.
std::string ScoringTables(const std::string& bundle)
{
    const std::string dir = fuzz::UserDir() + "/tables";
    for (const char* plain : {"Config/Game/Pairlink/Quick/ComboScore.csv", "Config/Game/Pairlink/Endless/ComboScore.csv",
                              "Config/Game/Pairlink/Quick/MapConfig.txt",
                              "Config/Game/Pairlink/Quick/TutorialMapConfig.txt"}) {
        const std::string name = Lumora::GetEncryptFileName(plain);
        auto read = [](const std::string& path, std::string* out) {
            std::ifstream file(path, std::ios::binary);
            out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            return bool(file) || !out->empty();
        };
        std::string bytes;
        if (!read(bundle + "/" + name, &bytes)) {
            std::string text;
            if (!read(bundle + "/" + plain, &text)) {
                std::fprintf(stderr, "localserver harness: no table %s in %s\n", plain, bundle.c_str());
                std::abort();
            }
            bytes = Lumora::EncodeEncryptedFile(text);
        }
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    return dir;
}

// The server of the process, started with the first input.
LocalGameServer& Server()
{
    static std::unique_ptr<LocalGameServer> server = [] {
        fuzz::StartProcess();
        const std::string bundle = LinuxPaths::BundleDir();
        LocalServerSettings settings;
        std::string error;
        if (!settings.Load(LinuxPaths::Join(bundle, LocalServerSettings::BUNDLE_FILE), &error)) {
            std::fprintf(stderr, "localserver harness: %s\n", error.c_str());
            std::abort();
        }
        setenv("LUMORA_BUNDLE", ScoringTables(bundle).c_str(), 1);
        auto made = std::make_unique<LocalGameServer>(settings, [] { return g_now.load(); });
        made->SetLog([](const std::string&) {});
        made->SetAccountNamer([](const sockaddr_in&, const sockaddr_in&) {
            LocalGameServer::ConnectionOwner owner;
            const int account = g_account.load();
            owner.known = account >= 0;
            owner.uid = uint32_t(1000 + std::max(account, 0));
            owner.name = account >= 0 ? "account " + std::to_string(account) : std::string();
            return owner;
        });
        if (!made->Start(fuzz::UserDir() + "/state.db", 0, &error)) {
            std::fprintf(stderr, "localserver harness: %s\n", error.c_str());
            std::abort();
        }
        // The players a request may name.
        for (const char* id : kPlayers) {
            const int fd = Connect(made->Port());
            if (fd < 0 || !SendAll(fd, LoginPacket(id)) || !ReadUntil(fd, 121, 1)) {
                std::fprintf(stderr, "localserver harness: cannot register %s\n", id);
                std::abort();
            }
            close(fd);
        }
        return made;
    }();
    return *server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LocalGameServer& server = Server();
    fuzz::Input in(data, size);
    g_now = kStart + int64_t(in.U16()) * 3600;
    const uint8_t mode = in.Byte();
    const std::string openId = kPlayers[mode & 3];
    g_account = (mode & 0x40) ? -1 : (mode >> 4) & 3;

    const int fd = Connect(server.Port());
    if (fd < 0)
        return 0;
    bool open = true;
    if (mode & 4) {
        open = SendAll(fd, LoginPacket(openId)) && ReadUntil(fd, 121, 1);
        if (open && (mode & 8))
            open = SendAll(fd, PacketOf(100, 2, openId)) && ReadUntil(fd, 101, 2);
    }
    const std::vector<uint16_t>& requests = fuzz::RequestCommands();
    std::vector<uint8_t> stream; // what the requests sent
    for (size_t i = 0; open && i < kMostRequests && in.Left() > 0; ++i) {
        const uint8_t selector = in.Byte();
        std::vector<uint8_t> packet;
        if (selector == 0xFF) {
            const std::string bytes = in.Take(in.U16());
            packet.assign(bytes.begin(), bytes.end());
        } else {
            const uint16_t cmd = requests[selector % requests.size()];
            const uint32_t id = in.Byte();
            GsBody body;
            body.construct(cmd);
            fuzz::BodyFiller filler(in);
            body.visit(cmd, filler, kProtoVersion);
            packet = Packet(cmd, id, openId, body);
        }
        open = packet.empty() || SendAll(fd, packet);
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    // Answered in order with what came before it, or the connection closed.
    // A packet left unfinished is ended by closing the sending side, which
    // the server answers by closing the connection once it handled the rest.
    const std::vector<uint8_t> last = PacketOf(122, kLastId, openId);
    stream.insert(stream.end(), last.begin(), last.end());
    if (open && SendAll(fd, last)) {
        if (!WholePackets(stream))
            shutdown(fd, SHUT_WR);
        ReadUntil(fd, 123, kLastId);
    }
    close(fd);
    return 0;
}
