#pragma once

#include <string>
#include <vector>

#include "EventMAPEntry.h"
#include "GMUIDesign.h"

namespace Lumora {

class GMUI;

// The GM console (page type 16): a tester's command line. A few lines act
// on the client itself (switches of the game data, the log, the frame
// rate, an item's money type); every other line goes to the server as a GM
// command through the debug command line, whose reply lands in the reply
// label. The page exists only where the deployment settings allow it
// ("debug.gmConsole", off unless set): the registry makes no page
// otherwise.
class GMUIImp : public GMUIDesign
{
    NP_DECLARE_RTTI
public:
    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    // Whether this deployment lets the console open.
    static bool IsAllowed();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    void SetComponent(GMUI* component) { m_pComponent = component; }
    void InitGMUI() {}
    // The reply label shows the text (the server's reply or a failure).
    void SetRecvInfo(const char* text);
    // 1 when the line was a client command, now executed; 0 otherwise.
    int CheckClientGMOrder(const std::string& line);
    void SetClientGMOrderInfo(const std::string& line);

    // What the start button does with a line (tests call it directly too).
    void RunCommand(const std::string& line);

private:
    void OnClickStart();
    void OnClickClose();
    void OnClickLanguage();

    GMUI* m_pComponent = nullptr;
    std::vector<EventMAPEntry<GMUIImp>> m_EventMap;
};

} // namespace Lumora
