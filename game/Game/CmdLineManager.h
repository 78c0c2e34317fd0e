#pragma once

#include <deque>
#include <string>

#include "Singleton.h"
#include "gs_client_proto.h"

namespace Lumora {

// The debug console's command line: a word and the rest of the line.
// "-gm" queues a game-master command for the server, sent one at a time,
// each after the previous one's reply; "-rp" sets the game recorder's
// record percentage, "-del" releases textures, "-debug" traces the unnamed
// textures, "-kill" ends the process. Created by the frame driver before
// the game.
class CmdLineManager : public Vezaz::Singleton<CmdLineManager>
{
public:
    static constexpr unsigned int CMD_GM = 154;
    // Characters of a command the request carries (its field has a zero
    // byte more).
    static constexpr size_t MAX_COMMAND = sizeof(CSProto::GMCmdReq::szCmd) - 1;

    virtual ~CmdLineManager();

    void ParseCmd(const char* line);
    void RequestGMCommand();

    bool IsInFlight() const { return m_bInFlight; }
    const std::deque<std::string>& GetQueue() const { return m_Queue; }

private:
    void ResponseGMCommandSuccess(const CSProto::GMCmdRes& reply, unsigned int sequenceId);
    void ResponseGMCommandFailure(int code, unsigned int sequenceId);

    bool m_bInFlight = false;
    std::deque<std::string> m_Queue; // front = next to send
};

} // namespace Lumora
