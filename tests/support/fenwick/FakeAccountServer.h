#pragma once

#include "FenwickTlv.h"
#include "LoopbackListener.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The server side of the account-login wire on 127.0.0.1. Each request frame
// is read, deciphered under its session key and handed to the script, whose
// answer decides what goes back: a reply body (enciphered and framed as a
// server does), nothing with the connection closed, silence, or a frame with
// a damaged ETX. Connections stay open after a reply, as the real servers'.
class FakeAccountServer
{
public:
    struct Request
    {
        int connection = 0; // 0 for the first connection accepted, and so on
        uint16_t command = 0;
        uint32_t uin = 0;
        std::array<uint8_t, 16> sessionKey = {};
        std::vector<uint8_t> body; // deciphered
        // 0x810 and 0x811: the sub-command and the fields in order.
        uint16_t subCommand = 0;
        std::vector<std::shared_ptr<FenwickTlv>> fields;
        bool fieldsDecoded = false;

        std::vector<uint16_t> Tags() const;
        // The first field of that tag, or null.
        template <typename T>
        std::shared_ptr<T> Field(uint16_t tag) const
        {
            for (const auto& field : fields)
                if (field->wTlvT() == tag)
                    return std::dynamic_pointer_cast<T>(field);
            return nullptr;
        }
    };

    enum class Action
    {
        Reply,
        Drop,    // close the connection without answering
        Silence, // read on, answer nothing
        BadEtx,  // a whole reply whose last byte is not ETX
    };

    struct Answer
    {
        Action action = Action::Reply;
        std::vector<uint8_t> body; // plain reply body, enciphered under the session key
    };

    using Script = std::function<Answer(const Request&)>;

    FakeAccountServer() = default;
    ~FakeAccountServer();

    bool Start(Script script);
    void Stop();
    uint16_t Port() const { return m_listener.Port(); }

    std::vector<Request> Requests() const;
    size_t RequestCount() const;
    int Connections() const;

    // A login reply body: u16 sub-command, u8 reply code, the fields.
    static std::vector<uint8_t> LoginReply(uint16_t subCommand, uint8_t code,
                                           const std::vector<std::shared_ptr<FenwickTlv>>& fields);
    // The fields as a u16 count and the fields, enciphered under the key:
    // the value of a nested 0x119.
    static std::vector<uint8_t> NestedList(const std::vector<std::shared_ptr<FenwickTlv>>& fields, const uint8_t* key);

private:
    void Serve(int fd, int connection);

    LoopbackListener m_listener;
    Script m_script;
    mutable std::mutex m_lock;
    std::vector<Request> m_requests;
    std::vector<int> m_fds;
    std::vector<std::thread> m_threads;
    int m_connections = 0;
    bool m_stopping = false;
};
