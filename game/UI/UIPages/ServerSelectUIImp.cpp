/*
 * Lets the player pick a server and then either connect to it or go on offline. SetServers fills
 * the buttons and selects the first server, and a click on a server button moves the selection and
 * its highlighted text style. Start stores the chosen server, restarts the network and hands
 * control back to the login component, while offline enters the main menu and removes the login
 * entity. Both ways end by deleting the page, so SetServers must have run before a start can do
 * anything.
 */
#include "ServerSelectUIImp.h"

#include "Entity.h"
#include "EntityManager.h"
#include "LoginUIComp.h"
#include "NPGUIButton.h"
#include "PageSteps.h"
#include "PairlinkConfig.h"
#include "PanelCenter.h"
#include "ServerListDB.h"
#include "ShellNavigation.h"

NP_IMPLEMENT_RTTI(Lumora::ServerSelectUIImp, ServerSelectUIDesign)

namespace Lumora {

NPGUIWindow* ServerSelectUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_SERVER_SELECT, &ServerSelectUIImp::Create);
}

NPOwned<NPGUIWindow> ServerSelectUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new ServerSelectUIImp());
}

void ServerSelectUIImp::SetServers(LoginUIComp* login, const std::vector<ServerConfigData>& servers)
{
    m_pLoginComp = login;
    m_nServerCount = 0;
    for (int i = 0; i < MAX_SERVERS; ++i) {
        const bool used = size_t(i) < servers.size();
        m_pServers[i] = used ? &servers[size_t(i)] : nullptr;
        m_nServerCount += used ? 1 : 0;
        PageSteps::ShowAtOnce(m_pServer_Button[i], used);
        if (used)
            PageSteps::SetText(m_pServer_Button[i], servers[size_t(i)].name);
    }
    // No selection yet: with 0 here SelectServer(0) would return early as already selected, and
    // with an old index it would first write the saved colour back to that button.
    m_nSelectedServer = -1;
    if (m_nServerCount > 0)
        SelectServer(0);
}

void ServerSelectUIImp::RefreshUI()
{
    if (m_nSelectedServer < 0 || m_nSelectedServer >= MAX_SERVERS)
        return;
    if (NPGUIButton* button = m_pServer_Button[m_nSelectedServer])
        button->SetTextBackDraw(button->GetTextDownDraw());
}

void ServerSelectUIImp::SelectServer(int i)
{
    if (i < 0 || i >= m_nServerCount || i == m_nSelectedServer)
        return;
    if (m_nSelectedServer >= 0 && m_nSelectedServer < MAX_SERVERS)
        if (NPGUIButton* previous = m_pServer_Button[m_nSelectedServer]) {
            NPFontDraw draw = previous->GetTextBackDraw();
            draw.normalColor =
                NPColor(m_SavedTextColor[0], m_SavedTextColor[1], m_SavedTextColor[2], m_SavedTextColor[3]);
            previous->SetTextBackDraw(draw);
        }
    m_nSelectedServer = i;
    // The colour has to be saved before RefreshUI replaces the button's back style with the
    // pressed one. The next selection writes these four components back to this button.
    if (NPGUIButton* button = m_pServer_Button[i]) {
        const NPColor& color = button->GetTextBackDraw().normalColor;
        m_SavedTextColor[0] = color.r;
        m_SavedTextColor[1] = color.g;
        m_SavedTextColor[2] = color.b;
        m_SavedTextColor[3] = color.a;
    }
    RefreshUI();
}

void ServerSelectUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    ServerSelectUIDesign::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pstart_Button) {
        OnStart();
        return;
    }
    if (sender == m_poffline_Button) {
        OnOffline();
        return;
    }
    for (int i = 0; i < MAX_SERVERS; ++i)
        if (sender == m_pServer_Button[i]) {
            SelectServer(i);
            return;
        }
}

void ServerSelectUIImp::OnStart()
{
    // Null when nothing is selected, as with an empty server list; the start button then does
    // nothing and the page stays open.
    const ServerConfigData* server = GetServer(m_nSelectedServer);
    if (server == nullptr)
        return;
    if (ServerListDB::self != nullptr)
        ServerListDB::self->SetSelectServerData(server);
    if (PairlinkConfig::self != nullptr)
        PairlinkConfig::self->SetOffline(false);
    ShellNavigation::Get().RestartNetwork();
    // The login component is called while the page still exists, because the pointer to it is a
    // member. Nothing may touch a member after DelPanel below.
    if (m_pLoginComp != nullptr)
        m_pLoginComp->DoAfterSelectService();
    if (PanelCenter::self != nullptr)
        PanelCenter::self->DelPanel(PT_SERVER_SELECT); // deletes this page
}

void ServerSelectUIImp::OnOffline()
{
    if (PairlinkConfig::self != nullptr)
        PairlinkConfig::self->SetOffline(true);
    ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_MAIN_MENU);
    // The entity is found through the component's owner, so each link is checked first; a missing
    // one skips only the removal, and the page still closes.
    if (m_pLoginComp != nullptr && m_pLoginComp->owner != nullptr && Vezaz::EntityManager::self != nullptr)
        Vezaz::EntityManager::self->RemoveEntity(m_pLoginComp->owner->id);
    if (PanelCenter::self != nullptr)
        PanelCenter::self->DelPanel(PT_SERVER_SELECT); // deletes this page
}

} // namespace Lumora
