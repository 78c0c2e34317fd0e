/*
 * Defines the command space as two macro lists and gives lookup by id over the table made from
 * them. A user passes its own macro as X, which is expanded once per row, so ids, types,
 * directions and versions are written in one place. The catalogue source does this twice to fill
 * an array indexed by id, and Find, Begin and End hand out pointers into it. The message headers
 * are included because the expansion takes the sizeof of each body type, which needs complete
 * types. To add a command, define its body, then add its row.
 */
#pragma once

#include "FriendMessages.h"
#include "LoginMessages.h"
#include "MailMessages.h"
#include "ResultMessages.h"
#include "ShopMessages.h"

#include <cstdint>

// The command space of the game server, ids 100 to 234. Requests have even
// ids and their replies the next odd id; notifications carry request id 0.
//
// CSPROTO_BODIES lists every id that has a body: id, body type, direction,
// and the protocol version from which the body exists (1 = always).
#define CSPROTO_BODIES(X)                                                                                              \
    X(100, EnterGameReq, Request, 1)                                                                                   \
    X(101, EnterGameRes, Reply, 1)                                                                                     \
    X(108, LeaveGameReq, Request, 1)                                                                                   \
    X(109, LeaveGameRes, Reply, 1)                                                                                     \
    X(110, HeartRec, Notification, 1)                                                                                  \
    X(111, LeaveGameNot, Notification, 1)                                                                              \
    X(115, MailEntry, Notification, 1)                                                                                 \
    X(116, CltPlayer, Notification, 1)                                                                                 \
    X(117, CSCompressedNtf, Notification, 1)                                                                           \
    X(118, KillAppNtf, Notification, 1)                                                                                \
    X(120, AccountLoginReq, Request, 1)                                                                                \
    X(121, AccountLoginRes, Reply, 1)                                                                                  \
    X(122, HeartBeatReq, Request, 1)                                                                                   \
    X(123, HeartBeatRes, Reply, 1)                                                                                     \
    X(124, SeasonScoreReq, Request, 1)                                                                                 \
    X(125, SeasonScoreRes, Reply, 1)                                                                                   \
    X(128, QueryGoldInfoReq, Request, 1)                                                                               \
    X(129, QueryGoldInfoRes, Reply, 1)                                                                                 \
    X(130, GoldCostOrder, Request, 1)                                                                                  \
    X(131, CostGoldOrderRes, Reply, 1)                                                                                 \
    X(132, GiveHeartReq, Request, 1)                                                                                   \
    X(133, GiveHeartRes, Reply, 1)                                                                                     \
    X(134, SetToggleBitReq, Request, 1)                                                                                \
    X(135, SetToggleBitRes, Reply, 1)                                                                                  \
    X(136, AcceptHeartReq, Request, 1)                                                                                 \
    X(137, AcceptHeartRes, Reply, 1)                                                                                   \
    X(139, GetHeartListRes, Reply, 1)                                                                                  \
    X(146, ArborShareReq, Request, 1)                                                                                  \
    X(147, ArborShareRes, Reply, 1)                                                                                    \
    X(154, GMCmdReq, Request, 1)                                                                                       \
    X(155, GMCmdRes, Reply, 1)                                                                                         \
    X(160, DiamondToGoldReq, Request, 1)                                                                               \
    X(161, DiamondToGoldRes, Reply, 1)                                                                                 \
    X(164, DiamondExchangeMartReq, Request, 1)                                                                         \
    X(165, DiamondExchangeMartRes, Reply, 1)                                                                           \
    X(166, SendMailReq, Request, 1)                                                                                    \
    X(167, SendMailRes, Reply, 1)                                                                                      \
    X(168, GetMailListReq, Request, 1)                                                                                 \
    X(169, GetMailListRes, Reply, 1)                                                                                   \
    X(170, RemoveMailReq, Request, 1)                                                                                  \
    X(171, RemoveMailRes, Reply, 1)                                                                                    \
    X(172, SetMailFlagReq, Request, 1)                                                                                 \
    X(173, SetMailFlagRes, Reply, 1)                                                                                   \
    X(174, RecvMailAttachReq, Request, 1)                                                                              \
    X(175, RecvMailAttachRes, Reply, 1)                                                                                \
    X(176, ReportScoreAndLocationReq, Request, 1)                                                                      \
    X(177, ReportScoreAndLocationRes, Reply, 1)                                                                        \
    X(179, ClearLocationRes, Reply, 1)                                                                                 \
    X(180, GetPlayerListByLocationReq, Request, 1)                                                                     \
    X(181, GetPlayerListByLocationRes, Reply, 1)                                                                       \
    X(183, GetFriendTopListRes, Reply, 1)                                                                              \
    X(184, GetNoticeListReq, Request, 1)                                                                               \
    X(185, GetNoticeListRes, Reply, 1)                                                                                 \
    X(186, SetNoticeStatusReq, Request, 1)                                                                             \
    X(187, SetNoticeStatusRes, Reply, 1)                                                                               \
    X(188, RemoveMailByTypeReq, Request, 1)                                                                            \
    X(189, RemoveMailByTypeRes, Reply, 1)                                                                              \
    X(190, GetStrangerInfoReq, Request, 1)                                                                             \
    X(191, GetStrangerInfoRes, Reply, 1)                                                                               \
    X(192, BalanceQueryReq, Request, 1)                                                                                \
    X(193, BalanceQueryRes, Reply, 1)                                                                                  \
    X(194, IapRechargeReq, Request, 1)                                                                                 \
    X(195, IapRechargeRes, Reply, 1)                                                                                   \
    X(196, GetActivityListReq, Request, 1)                                                                             \
    X(197, GetActivityListRes, Reply, 1)                                                                               \
    X(198, GetShareStatusReq, Request, 1)                                                                              \
    X(199, GetShareStatusRes, Reply, 1)                                                                                \
    X(200, P2PShareReq, Request, 1)                                                                                    \
    X(201, P2PShareRes, Reply, 1)                                                                                      \
    X(202, ReportShareLogReq, Request, 1)                                                                              \
    X(203, ReportShareLogRes, Reply, 1)                                                                                \
    X(204, GameStartTypeReq, Request, 1)                                                                               \
    X(206, GetRankListReq, Request, 1)                                                                                 \
    X(207, GetRankListRes, Reply, 1)                                                                                   \
    X(210, ChangeLanguageReq, Request, 1)                                                                              \
    X(211, ChangeLanguageRes, Reply, 1)                                                                                \
    X(212, StarCommentReq, Request, 1)                                                                                 \
    X(213, StarCommentRes, Reply, 1)                                                                                   \
    X(214, GetStrangerReq, Request, 5)                                                                                 \
    X(215, GetStrangerRes, Reply, 5)                                                                                   \
    X(216, StartGameReq, Request, 7)                                                                                   \
    X(217, StartGameRes, Reply, 7)                                                                                     \
    X(218, GetHeartStatusReq, Request, 8)                                                                              \
    X(219, GetHeartStatusRes, Reply, 8)                                                                                \
    X(220, StealHeartReq, Request, 8)                                                                                  \
    X(221, StealHeartRes, Reply, 8)                                                                                    \
    X(222, InviteFriendSuccReq, Request, 8)                                                                            \
    X(223, InviteFriendSuccRes, Reply, 8)                                                                              \
    X(224, StealHeartNtf, Notification, 8)                                                                             \
    X(225, SetFocusGroupMemberReq, Request, 9)                                                                         \
    X(226, SetFocusGroupMemberRes, Reply, 9)                                                                           \
    X(227, GetPvPFriendRankReq, Request, 1)                                                                            \
    X(228, GetPvPFriendRankRes, Reply, 1)                                                                              \
    X(229, SendPvPReq, Request, 1)                                                                                     \
    X(230, SendPvPRes, Reply, 1)                                                                                       \
    X(231, RecvPvPReq, Request, 1)                                                                                     \
    X(232, RecvPvPRes, Reply, 1)                                                                                       \
    X(233, GetPvPChallengeInfoReq, Request, 1)                                                                         \
    X(234, GetPvPChallengeInfoRes, Reply, 1)

// Ids that are used without a body: three requests and one empty reply.
#define CSPROTO_EMPTY_BODIES(X)                                                                                        \
    X(138, Request)                                                                                                    \
    X(178, Request)                                                                                                    \
    X(182, Request)                                                                                                    \
    X(205, Reply)

namespace CSProto {

// Also the offset between an id and its table index: id 100 is index 0 and id 234 is index 134.
// Lowering it moves every index, which does no harm as long as code subtracts this constant and
// does not store indexes.
constexpr uint16_t kFirstCmd = 100;
// Inclusive. A row with a higher id needs this raised first; otherwise its index falls outside the
// table, and since the table is built in a constant expression, that stops compilation instead of
// writing out of bounds.
constexpr uint16_t kLastCmd = 234;
// The + 1 counts both ends: 234 - 100 + 1 = 135. The number includes the ids without a row, so it
// is the size of the id range and not the number of commands in use.
constexpr size_t kCmdCount = kLastCmd - kFirstCmd + 1;

// Tells how an id is used, independently of whether it has a body: 138 is a request without one
// and 205 a reply without one. The enumerator names are also the third column of the body list and
// the second of the bodyless list, where they are pasted in after MsgDirection::, so renaming one
// means changing the rows too.
enum class MsgDirection : uint8_t
{
    // The state of an id that appears in neither list, such as 102 or 119. Find still returns an
    // entry for it, so a caller has to test for this value and not only for null.
    Unused,       // no body and no sender or handler
    // The reply is the request id + 1 throughout. Parity does not identify a request: they are
    // even up to 222, but notification 224 shifts the sequence, and from 225 to 233 the requests
    // are odd.
    Request,      // sent by the client; the reply is the next odd id
    // Subtracting 1 gives the request on both sides of that shift: 223 answers 222, and 226
    // answers 225. Either side of a pair can lack a body, as with the empty request 138 and its
    // reply 139.
    Reply,        // the answer to the request one id below
    // Has no partner id, so the + 1 and - 1 rules must not be applied to it: 110 and 111 are two
    // separate notifications and not a pair.
    Notification, // pushed by the server with request id 0
};

// What the catalogue knows of one command id.
struct MsgInfo
{
    // Equals kFirstCmd plus the entry's index, and is set for unused ids too, so code that walks
    // the table can read the id here without computing it.
    uint16_t wCmd;
    MsgDirection eDirection;
    // The spelling used in the list row. A body that is an alias appears under the alias, so 147
    // gives ArborShareRes and not IntBody. It points to a string literal and must not be freed.
    const char* szBody;     // the body type's name, null without a body
    // The sizeof of the struct, good for reserving the decoded object but not for the packed one,
    // which can be smaller or larger. GetActivityListReq takes 4 bytes in memory because of
    // padding and 3 on the wire. An LBSWifi element takes 68 bytes in memory but up to 72 on the
    // wire, as its string carries a length.
    uint32_t dwBodySize;    // host size of the body, 0 without one
    // Concerns the body as a whole; single fields can start later, as in SendMailRes, which exists
    // from version 1 and gains its mail id at 8. A higher id does not mean a newer body: 225
    // starts at version 9, but 227 to 234 at version 1. Entries without a body hold 1.
    unsigned uSinceVersion; // the body exists from this protocol version
};

// Read-only access to one constant table, so there is nothing to create and the returned pointers
// stay valid for the whole run. Find takes 64 bits so that a large id is rejected and not cut
// down: 65636 would become 100 in 16 bits and match a real command.
class MsgCatalogue
{
public:
    // The entry of an id, or null outside 100 to 234.
    static const MsgInfo* Find(uint64_t cmd);
    // Every id from 100 to 234 in order.
    static const MsgInfo* Begin();
    // One past the entry for 234, for use as a loop limit only; it must not be dereferenced. The
    // range from Begin covers 135 entries, unused ones included, so a loop over real commands has
    // to skip those by direction.
    static const MsgInfo* End();
};

} // namespace CSProto
