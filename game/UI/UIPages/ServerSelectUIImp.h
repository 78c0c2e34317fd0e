#pragma once

#include <vector>

#include "ServerSelectUIDesign.h"

namespace Lumora {

class LoginUIComp;
struct ServerConfigData;

// The server selection page (type 14): up to eighteen servers as buttons,
// a start button that connects to the selected one and an offline button
// that enters the main menu without connecting. Whoever opens it hands it
// the servers (SetServers).
class ServerSelectUIImp : public ServerSelectUIDesign
{
    NP_DECLARE_RTTI
public:
    static constexpr int MAX_SERVERS = 18;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    void OnEventButtonClick(NPGUIEventArgs& args) override;

    // The first MAX_SERVERS entries become the buttons, named by the
    // servers; the other buttons hide. The entries must outlive the page
    // (they are the server list's). The first server is selected.
    void SetServers(LoginUIComp* login, const std::vector<ServerConfigData>& servers);
    // Gives the selected server's button its pressed text style.
    void RefreshUI();
    // A server button was clicked: i from 0.
    void SelectServer(int i);

    int GetServerCount() const { return m_nServerCount; }
    int GetSelectedServer() const { return m_nSelectedServer; }
    const ServerConfigData* GetServer(int i) const { return i >= 0 && i < m_nServerCount ? m_pServers[i] : nullptr; }

private:
    void OnStart();
    void OnOffline();

    LoginUIComp* m_pLoginComp = nullptr; // not owned
    int m_nServerCount = 0;
    int m_nSelectedServer = 0;
    float m_SavedTextColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const ServerConfigData* m_pServers[MAX_SERVERS] = {}; // the server list's
};

} // namespace Lumora
