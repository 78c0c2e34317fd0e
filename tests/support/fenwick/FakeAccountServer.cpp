/*
 * Plays an account server over loopback, with one thread per accepted connection, so that a test's
 * script can choose what a request gets back. Each connection loops in Serve, which reads a frame,
 * deciphers it, records the request and asks the script for an answer. The connection threads and
 * the test share the request log, descriptors and counters under m_lock. Stop, also run by the
 * destructor, wakes blocked reads, joins the threads and then closes the sockets.
 */
#include "FakeAccountServer.h"

#include "FenwickTlvFactory.h"
#include "FenwickWireInts.h"
#include "MivoCipher.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// False also when the peer closes partway, so a truncated frame ends the connection like a plain
// close.
bool ReadAll(int fd, uint8_t* out, size_t length)
{
    size_t got = 0;
    while (got < length) {
        ssize_t n = recv(fd, out + got, length - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// The key follows 3 start bytes and 25 head bytes, at offset 28.
constexpr size_t kClientHead = 25;
constexpr size_t kKeyOffset = 3 + kClientHead;

} // namespace

std::vector<uint16_t> FakeAccountServer::Request::Tags() const
{
    std::vector<uint16_t> tags;
    for (const auto& field : fields)
        tags.push_back(field->wTlvT());
    return tags;
}

FakeAccountServer::~FakeAccountServer()
{
    Stop();
}

bool FakeAccountServer::Start(Script script)
{
    // Set before accepting begins, since the connection threads read the script without the lock.
    m_script = std::move(script);
    if (!m_listener.Open())
        return false;
    return m_listener.StartAccepting([this](int fd) {
        std::lock_guard<std::mutex> guard(m_lock);
        // A connection that arrives once Stop has taken the thread list is closed here, as nobody
        // would join its thread.
        if (m_stopping) {
            close(fd);
            return;
        }
        int connection = m_connections++;
        m_fds.push_back(fd);
        m_threads.emplace_back([this, fd, connection] { Serve(fd, connection); });
    });
}

void FakeAccountServer::Stop()
{
    m_listener.Stop();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        for (int fd : m_fds)
            shutdown(fd, SHUT_RDWR);
        // Taken out under the lock but joined without it: a thread in Serve needs m_lock to record
        // its request, so joining while holding it could deadlock.
        threads.swap(m_threads);
    }
    for (auto& thread : threads)
        thread.join();
    std::lock_guard<std::mutex> guard(m_lock);
    // Closed after the joins, so that no thread can still be using a descriptor number the system
    // has handed out again.
    for (int fd : m_fds)
        close(fd);
    m_fds.clear();
}

std::vector<FakeAccountServer::Request> FakeAccountServer::Requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

size_t FakeAccountServer::RequestCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests.size();
}

int FakeAccountServer::Connections() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_connections;
}

void FakeAccountServer::Serve(int fd, int connection)
{
    for (;;) {
        uint8_t start[3];
        if (!ReadAll(fd, start, sizeof start) || start[0] != 0x02)
            break;
        // The length counts the whole frame, including the 3 bytes already read. For 93, another
        // 90 are read, and 93 - 28 - 16 - 1 leaves 48 bytes of cipher.
        size_t total = (size_t(start[1]) << 8) | start[2];
        if (total < kKeyOffset + 16 + 1)
            break;
        std::vector<uint8_t> frame(start, start + 3);
        frame.resize(total);
        if (!ReadAll(fd, frame.data() + 3, total - 3) || frame.back() != 0x03)
            break;

        Request request;
        request.connection = connection;
        request.command = uint16_t((frame[5] << 8) | frame[6]);
        request.uin = (uint32_t(frame[9]) << 24) | (uint32_t(frame[10]) << 16) | (uint32_t(frame[11]) << 8) | frame[12];
        std::copy_n(frame.begin() + kKeyOffset, 16, request.sessionKey.begin());
        const uint8_t* cipher = frame.data() + kKeyOffset + 16;
        int32_t cipherLength = int32_t(total - kKeyOffset - 16 - 1);
        std::vector<uint8_t> plain(10240);
        int32_t plainLength = int32_t(plain.size());
        if (!MivoDecrypt(0, cipher, cipherLength, request.sessionKey.data(), plain.data(), &plainLength))
            break;
        plain.resize(size_t(plainLength));
        request.body = plain;
        if (request.command == 0x810 || request.command == 0x811) {
            const uint8_t* cursor = plain.data();
            int32_t left = plainLength;
            uint16_t count = 0;
            bool ok = GetWord(&cursor, &left, &request.subCommand) == 0 && GetWord(&cursor, &left, &count) == 0;
            for (uint16_t i = 0; ok && i < count; ++i) {
                uint16_t tag = 0;
                ok = GetWord(&cursor, &left, &tag) == 0;
                if (!ok)
                    break;
                std::shared_ptr<FenwickTlv> field = FenwickTlvFactory::initTlvWithTag(tag);
                ok = field->decode(&cursor, &left) == 0;
                if (ok)
                    request.fields.push_back(field);
            }
            // A field that fails to decode ends the list, but the request is still recorded and
            // put to the script, with the earlier fields kept.
            request.fieldsDecoded = ok;
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_requests.push_back(request);
        }

        // Called without the lock, so a script may ask for Requests(), which already include this
        // one. Scripts for separate connections can run at the same time.
        Answer answer = m_script ? m_script(request) : Answer{Action::Silence, {}};
        if (answer.action == Action::Drop)
            break;
        if (answer.action == Action::Silence)
            continue;

        std::vector<uint8_t> sealed(answer.body.size() + 32);
        int32_t sealedLength = int32_t(sealed.size());
        MivoEncrypt(0, answer.body.data(), int32_t(answer.body.size()), request.sessionKey.data(), sealed.data(),
                    &sealedLength);
        std::vector<uint8_t> reply = {0x02};
        // The 3 start bytes and 13 head bytes make 16, and the ETX adds 1: a sealed body of 32
        // gives 49. The head repeats the request's command and uin.
        FenwickPutWord(reply, uint16_t(16 + sealedLength + 1));
        const uint8_t serverHead[13] = {0x1F,      0x41,      frame[5],  frame[6], 0, 0, frame[9],
                                        frame[10], frame[11], frame[12], 0,        0, 0};
        reply.insert(reply.end(), serverHead, serverHead + 13);
        reply.insert(reply.end(), sealed.begin(), sealed.begin() + sealedLength);
        reply.push_back(answer.action == Action::BadEtx ? 0x04 : 0x03);
        if (!WriteAll(fd, reply))
            break;
    }
    // Shut down but not closed: the descriptor is still listed in m_fds, and Stop closes it.
    shutdown(fd, SHUT_RDWR);
}

// The part before the fields takes 2 + 1 + 2 bytes, so a reply without fields is 5 bytes long.
// Serve enciphers it later.
std::vector<uint8_t> FakeAccountServer::LoginReply(uint16_t subCommand, uint8_t code,
                                                   const std::vector<std::shared_ptr<FenwickTlv>>& fields)
{
    std::vector<uint8_t> body;
    FenwickPutWord(body, subCommand);
    FenwickPutChar(body, code);
    FenwickPutWord(body, uint16_t(fields.size()));
    for (const auto& field : fields)
        field->encode(body);
    return body;
}

std::vector<uint8_t> FakeAccountServer::NestedList(const std::vector<std::shared_ptr<FenwickTlv>>& fields,
                                                   const uint8_t* key)
{
    std::vector<uint8_t> plain;
    FenwickPutWord(plain, uint16_t(fields.size()));
    for (const auto& field : fields)
        field->encode(plain);
    // The 32 spare bytes leave room for the cipher text to outgrow the plain text; the result is
    // then cut to its true length.
    std::vector<uint8_t> cipher(plain.size() + 32);
    int32_t length = int32_t(cipher.size());
    MivoEncrypt(0, plain.data(), int32_t(plain.size()), key, cipher.data(), &length);
    cipher.resize(size_t(length));
    return cipher;
}
