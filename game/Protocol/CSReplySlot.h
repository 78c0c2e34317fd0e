#pragma once

#include "GsBody.h"
#include "NPSocketService.h"

#include <cstdint>
#include <memory>

namespace CSProto {

// An answer whose command id is not the one of the reply type its slot
// expects. Beside the codec's own codes (-1 to -19), which a body that
// does not decode fails with.
constexpr int ErrUnexpectedReply = -20;

// The command id whose body a type is: BodyCmd<AccountLoginRes>::value is 121.
template <class Body>
struct BodyCmd;
#define CSPROTO_BODY_CMD(id, Type, dir, since)                                                                         \
    template <>                                                                                                        \
    struct BodyCmd<Type>                                                                                               \
    {                                                                                                                  \
        static constexpr uint16_t value = id;                                                                          \
        static constexpr MsgDirection direction = MsgDirection::dir;                                                   \
    };
CSPROTO_BODIES(CSPROTO_BODY_CMD)
#undef CSPROTO_BODY_CMD

// Decodes an answer's body as Reply at the current protocol version, the
// way GsPack reads a whole packet (bytes after the body are ignored).
// Returns 0, ErrUnexpectedReply when cmd is not Reply's command, or the
// codec's code.
template <class Reply>
int DecodeReply(unsigned int cmd, const unsigned char* body, unsigned int length, Reply& reply)
{
    static_assert(BodyCmd<Reply>::direction == MsgDirection::Reply, "a reply type of the catalogue");
    if (cmd != BodyCmd<Reply>::value)
        return ErrUnexpectedReply;
    if (body == nullptr)
        return ErrNullBuffer;
    reply.construct();
    SkarnReadBuf buf(body, length);
    return reply.unpack(buf, 0);
}

// The success slot of a request whose answer is Reply: the owner's member
// gets the decoded reply, never bytes.
//     SendCrsMsg(120, ..., CSProto::MakeReplySlot(this, &Login::OnLoginReply), ...)
// with void Login::OnLoginReply(const CSProto::AccountLoginRes&, unsigned int sequenceId).
template <class Owner, class Reply>
class ReplySlot : public NPRequestSuccessSlot
{
public:
    typedef void (Owner::*Member)(const Reply& reply, unsigned int sequenceId);

    ReplySlot(Owner* owner, Member member) : m_pOwner(owner), m_member(member) {}

    int Invoke(unsigned int cmd, const unsigned char* body, unsigned int length, unsigned int sequenceId) override
    {
        // On the heap: the largest replies run to tens of kilobytes.
        auto reply = std::make_unique<Reply>();
        int rc = DecodeReply(cmd, body, length, *reply);
        if (rc != 0)
            return rc;
        if (m_pOwner && m_member)
            (m_pOwner->*m_member)(*reply, sequenceId);
        return 0;
    }
    void* GetThis() const override { return m_pOwner; }

private:
    Owner* m_pOwner;
    Member m_member;
};

template <class Owner, class Reply>
std::unique_ptr<NPRequestSuccessSlot> MakeReplySlot(Owner* owner,
                                                    void (Owner::*member)(const Reply&, unsigned int sequenceId))
{
    return std::make_unique<ReplySlot<Owner, Reply>>(owner, member);
}

} // namespace CSProto
