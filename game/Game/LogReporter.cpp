/*
 * Stores a crash record and turns the key of the current share into a notice to the server.
 * SetCurShareKey must come before SendCurShareLog, which looks the key up in a fixed table.
 */
#include "LogReporter.h"

#include "Debug.h"
#include "LinuxPaths.h"
#include "PlayerData.h"
#include "StoreRequest.h"
#include "v3oCrashReportRecord.h"

namespace Lumora {

namespace {
struct ShareKeyLog
{
    const char* key;
    uint8_t mode;
    uint8_t type;
};
// Named because SendCurShareLog compares against it too, so the table and that test cannot drift
// apart.
constexpr const char* kInviteShareKey = "MSG_INVITE";
const ShareKeyLog kShareKeyLogs[] = {
    {kInviteShareKey, CSProto::CSSHARE_LOG_MODE_INVITATION, CSProto::CSSHARE_LOG_TYPE_FRIEND},
    {"MSG_SHARE_FRIEND_HIGH_SCORE", CSProto::CSSHARE_LOG_MODE_HIGH_SCORE, CSProto::CSSHARE_LOG_TYPE_FRIEND},
    {"MSG_SHARE_FRIEND_BEST_SCORE", CSProto::CSSHARE_LOG_MODE_BEST_SCORE, CSProto::CSSHARE_LOG_TYPE_FRIEND},
    {"MSG_SHARE_FRIEND_CROWN", CSProto::CSSHARE_LOG_MODE_CROWN, CSProto::CSSHARE_LOG_TYPE_FRIEND},
    {"MSG_SHARE_MOMENT_HIGH_SCORE", CSProto::CSSHARE_LOG_MODE_HIGH_SCORE, CSProto::CSSHARE_LOG_TYPE_FEED},
    {"MSG_SHARE_MOMENT_BEST_SCORE", CSProto::CSSHARE_LOG_MODE_BEST_SCORE, CSProto::CSSHARE_LOG_TYPE_FEED},
    {"MSG_SHARE_MOMENT_CROWN", CSProto::CSSHARE_LOG_MODE_CROWN, CSProto::CSSHARE_LOG_TYPE_FEED},
};
} // namespace

// The marker appears only in the trace of a failure; Save is given the user directory alone.
bool LogReporter::SaveCrashLog(const std::string& marker)
{
    std::string error;
    if (v3oCrashReportRecord::Save(LinuxPaths::UserDir(), error))
        return true;
    Debug::Trace("[LogReporter] crash record of %s not stored: %s", marker.c_str(), error.c_str());
    return false;
}

void LogReporter::SendShareLog(uint8_t mode, uint8_t type)
{
    // The braces zero the request before its two fields are set.
    CSProto::ReportShareLogReq request{};
    request.bMode = mode;
    request.bType = type;
    SendStoreNotice(CMD_SHARE_LOG, request);
}

// A key outside the table, the empty one included, sends nothing. The key is kept afterwards, so
// another call reports the same share again.
void LogReporter::SendCurShareLog()
{
    for (const ShareKeyLog& entry : kShareKeyLogs) {
        if (m_strShareKey != entry.key)
            continue;
        SendShareLog(entry.mode, entry.type);
        // Invitations alone are counted, and only after their notice has been handed over.
        if (m_strShareKey == kInviteShareKey && PlayerData::self != nullptr)
            PlayerData::self->DeductInviteCount();
        return;
    }
}

} // namespace Lumora
