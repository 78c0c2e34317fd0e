/*
 * Runs console commands of the form word, blank, rest. Most act at once, while "-gm" commands wait
 * in m_Queue and are sent one at a time, guarded by m_bInFlight. A successful reply removes the
 * front command and sends the next; a failure empties the queue.
 */
#include "CmdLineManager.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ConsolePage.h"
#include "Debug.h"
#include "GameData.h"
#include "PlayerData.h"
#include "RecordManager.h"
#include "StoreRequest.h"
#include "StringHelper.h"

namespace Lumora {

CmdLineManager::~CmdLineManager()
{
    // A pending request names this object as its receiver, so it is withdrawn before the object
    // goes.
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->RemoveRequest(this);
}

void CmdLineManager::ParseCmd(const char* line)
{
    if (line == nullptr)
        return;
    std::vector<std::string> pieces;
    SplitString(line, ' ', pieces, 1);
    // A line without a blank is no command, "-kill" alone included.
    if (pieces.size() < 2)
        return;
    const std::string& word = pieces[0];
    const std::string& rest = pieces[1];
    if (word == "-rp") {
        // atoi turns text that does not start with a number into 0.
        RecordManager::Instance().SetRecordPercent(std::atoi(rest.c_str()));
    } else if (word == "-gm") {
        m_Queue.push_back(rest);
        RequestGMCommand();
    } else if (word == "-del") {
        if (GameData::self != nullptr)
            GameData::self->DelTextures();
    } else if (word == "-debug") {
        Debug::TraceNullNameTextureMap();
    } else if (word == "-kill") {
        GameData::ForceCrash();
    }
}

void CmdLineManager::RequestGMCommand()
{
    // While a request is out, a new command only joins the queue; the reply handler sends it
    // later.
    if (m_bInFlight || m_Queue.empty())
        return;
    m_bInFlight = true;
    CSProto::GMCmdReq request{};
    CopyUtf8Field(request.szCmd, sizeof(request.szCmd), m_Queue.front());
    // A return of 0 counts as not sent. The command stays at the front of the queue and is tried
    // again with the next "-gm".
    if (SendStoreRequest(CMD_GM, request, this, &CmdLineManager::ResponseGMCommandSuccess,
                         &CmdLineManager::ResponseGMCommandFailure) == 0)
        m_bInFlight = false;
}

void CmdLineManager::ResponseGMCommandSuccess(const CSProto::GMCmdRes& reply, unsigned int)
{
    m_bInFlight = false;
    // strnlen stops at the field's size, so an answer that fills the array without a terminator is
    // not read past its end.
    const std::string answer(reply.szAnswer, strnlen(reply.szAnswer, sizeof(reply.szAnswer)));
    Debug::Trace("%s\n", answer.c_str());
    if (reply.chHasPlayer == 1 && PlayerData::self != nullptr)
        PlayerData::self->DealCltPlayer(reply.stPlayer, false);
    ConsolePage::Get().ShowGMReply(answer);
    // The command was copied, not removed, when it was sent, so it leaves the queue only now.
    if (!m_Queue.empty())
        m_Queue.pop_front();
    RequestGMCommand();
}

void CmdLineManager::ResponseGMCommandFailure(int code, unsigned int)
{
    m_bInFlight = false;
    m_Queue.clear();
    Debug::Trace("GM command failed since network error code = %d, Please try again later!\n", code);
    ConsolePage::Get().ShowGMReply("GM command failed");
}

} // namespace Lumora
