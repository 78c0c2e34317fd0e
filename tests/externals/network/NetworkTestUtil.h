#pragma once

#include "FakeGameServer.h"
#include "LoopbackListener.h"
#include "GsBody.h"
#include "NPMemberSlot2.h"
#include "NPMemberSlot3.h"
#include "NPPortwaySocketService.h"
#include "NPSocketManager.h"
#include "SocketPump.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// One packet of the command with a zeroed body, as the codec packs it.
inline std::vector<uint8_t> TestPacket(uint16_t cmd, uint32_t sequenceId)
{
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(cmd);
    return FakeGameServer::BuildPacket(cmd, sequenceId, "P1", *body);
}

// Updates for a while, for checking that something does not happen.
inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// Records what the request layer calls: answers, failures, notifications.
class Recorder
{
public:
    std::vector<unsigned int> successes;                // sequence ids
    std::vector<std::pair<int, unsigned int>> failures; // code, sequence id
    std::vector<std::pair<int, unsigned int>> notes;    // tag, command
    int tag = 0;
    std::function<void()> onNote; // run inside a notification

    void OnFailure(int code, unsigned int sequenceId) { failures.emplace_back(code, sequenceId); }
    void OnNote(unsigned int cmd, const unsigned char*, unsigned int)
    {
        notes.emplace_back(tag, cmd);
        if (onNote)
            onNote();
    }

    // Any answer whose body decodes as the catalogue's body of its command.
    std::unique_ptr<NPRequestSuccessSlot> Success() { return std::make_unique<AnyReply>(this); }
    std::unique_ptr<NPRequestFailureSlot> Failure()
    {
        return std::make_unique<NPMemberSlot2<Recorder, int, unsigned int>>(this, &Recorder::OnFailure);
    }
    std::unique_ptr<NPNotificationSlot> Note()
    {
        return std::make_unique<NPMemberSlot3<Recorder, unsigned int, const unsigned char*, unsigned int>>(
            this, &Recorder::OnNote);
    }

private:
    class AnyReply : public NPRequestSuccessSlot
    {
    public:
        explicit AnyReply(Recorder* recorder) : m_recorder(recorder) {}
        int Invoke(unsigned int cmd, const unsigned char* body, unsigned int length, unsigned int sequenceId) override
        {
            auto decoded = std::make_unique<CSProto::GsBody>();
            decoded->construct(cmd);
            int rc = decoded->unpack(cmd, body, length, nullptr, 0);
            if (rc == 0)
                m_recorder->successes.push_back(sequenceId);
            return rc;
        }
        void* GetThis() const override { return m_recorder; }

    private:
        Recorder* m_recorder;
    };
};
