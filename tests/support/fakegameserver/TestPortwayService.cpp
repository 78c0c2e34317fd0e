/*
 * Runs the portway client's login and packet traffic with the game codec, and counts what passes
 * so that a test can inspect it. DoAuth goes straight on to OnPortwaySuccess, which sends the
 * login; the reply ends in OnAuthSuccess or OnAuthFailed. Incoming bytes are cut by CanSplitPacket
 * and routed by HandlePacket, either to the waiting request or through UnPackMsg to
 * PostNotification. Outgoing messages are built by PackMsg, whose length PackCrsMsg can replace.
 */
#include "TestPortwayService.h"

#include "NPMemberSlot2.h"
#include "gs_client_proto.h"

#include <algorithm>
#include <cstring>
#include <memory>

// UnPackMsg copies a whole GsBody whatever the command, and HandlePacket gives it the decode
// buffer as target, so a smaller buffer would make notifications fail with -2.
static_assert(sizeof(CSProto::GsBody) <= NPPortwaySocketService::DECODE_BUFFER_SIZE,
              "every body fits the decoding buffer");

TestPortwayService::TestPortwayService() = default;

void TestPortwayService::Update(float frameTime)
{
    ++updates;
    NPPortwaySocketService::Update(frameTime);
}

void TestPortwayService::UseHost(const char* host, int port, int timeoutSeconds)
{
    SetHostInfoVec({NPHostInfo(host, port, timeoutSeconds)});
}

void TestPortwayService::DoAuth()
{
    OnPortwaySuccess();
}

void TestPortwayService::OnPortwaySuccess()
{
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(120);
    loginSequenceId =
        SendCrsMsg(120, reinterpret_cast<unsigned char*>(&body->stAccountLoginReq), sizeof(CSProto::AccountLoginReq),
                   CSProto::MakeReplySlot(this, &TestPortwayService::OnLoginReply),
                   std::make_unique<NPMemberSlot2<TestPortwayService, int, unsigned int>>(
                       this, &TestPortwayService::OnLoginFailed));
}

// A refusal by the server, with nResult other than 0, ends here and leaves loginFailures alone.
void TestPortwayService::OnLoginReply(const CSProto::AccountLoginRes& reply, unsigned int)
{
    if (reply.nResult == 0)
        OnAuthSuccess();
    else
        OnAuthFailed();
}

void TestPortwayService::OnLoginFailed(int, unsigned int)
{
    ++loginFailures;
}

int TestPortwayService::PackCrsMsg(unsigned int cmd, unsigned char* body, int bodySize, unsigned int sequenceId,
                                   unsigned char* out, int& length)
{
    int result = PackMsg(cmd, sequenceId, body, bodySize, out, length);
    // The bytes in out stay as packed, and a failed pack keeps its own result. With 60 bytes
    // packed and reportedLength 5000, the caller gets result 0 and length 5000.
    if (result == 0 && reportedLength != 0)
        length = reportedLength;
    return result;
}

int TestPortwayService::PackMsg(unsigned int cmd, unsigned int sequenceId, unsigned char* body, int bodySize,
                                unsigned char* out, int& length)
{
    auto pack = std::make_unique<CSProto::GsPack>();
    pack->construct();
    pack->stBody.construct(cmd);
    pack->stHead.wCmd = uint16_t(cmd);
    pack->stHead.dwRequestID = sequenceId;
    std::strcpy(pack->stHead.szOpenID, "TEST");
    // A negative size counts as 0, and a size beyond the command's body is cut: 500 for a body of
    // 200 copies 200. Bytes not supplied keep what construct gave them, so construct has to come
    // first.
    size_t copy = std::min<size_t>(size_t(std::max(bodySize, 0)), CSProto::GsBody::BodySize(cmd));
    if (body && copy > 0)
        std::memcpy(static_cast<void*>(&pack->stBody), body, copy);
    uint32_t written = 0;
    int result = pack->pack(out, uint32_t(length), &written, 0);
    if (result != 0)
        return result;
    length = int(written);
    return 0;
}

// False means either that more bytes are needed or that the stream is broken; the second case has
// already called OnProtocolError. packetLength is written on success alone.
bool TestPortwayService::CanSplitPacket(const unsigned char* data, unsigned int size, unsigned int& packetLength)
{
    if (neverSplit)
        return false;
    uint32_t length = 0;
    if (CSProto::GsHead::SplitPacket(data, size, length) != 0) {
        OnProtocolError();
        return false;
    }
    if (length == 0)
        return false;
    packetLength = length;
    return true;
}

void TestPortwayService::HandlePacket(const unsigned char* data, unsigned int size)
{
    // Noted before decoding, so a packet whose head does not unpack is listed too.
    handled.push_back(size);
    CSProto::GsHead head{};
    uint32_t used = 0;
    if (head.unpack(data, size, &used, 0) != 0)
        return;
    if (IsValidSequenceID(head.dwRequestID)) {
        HandleRequestResponse(head.dwRequestID, head.wCmd, data + used, size - used);
        return;
    }
    unsigned int cmd = 0;
    unsigned int sequenceId = 0;
    int length = int(DECODE_BUFFER_SIZE);
    if (UnPackMsg(cmd, sequenceId, data, int(size), GetDecodeBuffer(), length) != 0)
        return;
    PostNotification(cmd, GetDecodeBuffer(), unsigned(length));
}

int TestPortwayService::UnPackMsg(unsigned int& cmd, unsigned int& sequenceId, const unsigned char* data, int size,
                                  unsigned char* out, int& length)
{
    auto pack = std::make_unique<CSProto::GsPack>();
    int result = pack->unpack(data, uint32_t(size), 0);
    if (result != 0)
        return result;
    if (size_t(length) < sizeof(CSProto::GsBody))
        return -2;
    cmd = pack->stHead.wCmd;
    sequenceId = pack->stHead.dwRequestID;
    std::memcpy(out, static_cast<const void*>(&pack->stBody), sizeof(CSProto::GsBody));
    length = int(sizeof(CSProto::GsBody));
    return 0;
}

bool TestPortwayService::ShouldIgnoreCmd(unsigned int cmd)
{
    return cmd == 120 || cmd == 100;
}

bool TestPortwayService::IsValidSequenceID(unsigned int sequenceId)
{
    return sequenceId != 0;
}
