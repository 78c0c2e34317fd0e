#pragma once

#include <cstdint>

// Value types that message fields carry and the game code passes around.
// Where the protocol fixes the values they are named here; the others are
// the server's or the callers' to give meaning to.
namespace CSProto {

// An achievement index, 0 to 5 (one byte each in an AchieveInfo).
enum AchieveID : int32_t
{
};
using AchieveInfo = uint8_t[6];

// Why the notice list is asked for (GetNoticeListReq::wReason).
enum GetNoticeReason : uint16_t
{
    GetNoticeReason_EnterGame = 0,
    GetNoticeReason_Refresh = 1,
};

// The option of a heart status request (GetHeartStatusReq::bValue).
enum StealHeartOpt : uint8_t
{
    StealHeartOpt_Query = 0,
    StealHeartOpt_Feed = 1, // feed the own broken heart
    StealHeartOpt_Grow = 2, // grow the own heart again
};

// Share log (ReportShareLogReq).
enum CSSHARE_LOG_MODE : uint8_t
{
    CSSHARE_LOG_MODE_HIGH_SCORE = 0,
    CSSHARE_LOG_MODE_CROWN = 1,
    CSSHARE_LOG_MODE_BEST_SCORE = 2,
    CSSHARE_LOG_MODE_INVITATION = 3,
};
enum CSSHARE_LOG_TYPE : uint8_t
{
    CSSHARE_LOG_TYPE_FEED = 0,
    CSSHARE_LOG_TYPE_FRIEND = 1,
};

// A setting bit number (SetToggleBitReq::bBit).
enum PlayerSettingBit : uint8_t
{
};

// Rating prompt status (SeasonScoreRes::bCommentStatus) and rating type
// (the StarCommentReq value).
enum COMMENT_STATUS : int32_t
{
};
enum COMMENT_TYPE : int32_t
{
};

// How a game was left; 2: the pause lasted too long.
enum EQuitGameMode : int32_t
{
    EQuitGameMode_None = 0,
    EQuitGameMode_PauseTooLong = 2,
};

} // namespace CSProto
