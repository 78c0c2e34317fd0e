#include "GamePorts.h"

#include <type_traits>

#include "GameBoardSounds.h"
#include "GameConsolePage.h"
#include "GameDeviceQueries.h"
#include "GameFocusPages.h"
#include "GameHudShell.h"
#include "GameLoginPageLinks.h"
#include "GameMenuPages.h"
#include "GameNearbyCardPage.h"
#include "GamePanelData.h"
#include "GameShellNavigation.h"
#include "GameShellQueries.h"
#include "GameSocialPages.h"
#include "GameStoreQueries.h"
#include "GameStoreShell.h"
#include "GameTutorialPages.h"
#include "LumoraLoginFlow.h"
#include "LumoraLoginLinks.h"
#include "PairlinkSpriteArt.h"

namespace Lumora {

namespace {

// The one object of the game that answers a port. Making it here is what
// checks the answer: a class that leaves an operation of its port
// unanswered is abstract and does not compile.
template <class Answer>
Answer& AnswerOf()
{
    static Answer answer;
    return answer;
}

template <class Port, class Answer>
GamePorts::Row Answered(const char* port)
{
    static_assert(std::is_base_of_v<Port, Answer>, "the answer answers its port");
    return {port, [] { Port::Install(&AnswerOf<Answer>()); }, [] { Port::Install(nullptr); }};
}

} // namespace

const std::vector<GamePorts::Row>& GamePorts::Order()
{
    static const std::vector<Row> order = {
        // The game's lower libraries ask the stores, the platform and the
        // shell.
        Answered<StoreQueries, GameStoreQueries>("StoreQueries"),
        Answered<DeviceQueries, GameDeviceQueries>("DeviceQueries"),
        Answered<ShellQueries, GameShellQueries>("ShellQueries"),
        // The board's configuration registers its art with the sprite
        // library, and the board visuals sound through the sound manager.
        Answered<PairlinkArtRegistry, PairlinkSpriteArt>("PairlinkArtRegistry"),
        Answered<PairlinkSound, GameBoardSounds>("PairlinkSound"),
        // The game server's connection and its login manager ask the game,
        // and the platform bridge tells it a login's or a share's result.
        Answered<GameLoginLinks, LumoraLoginLinks>("GameLoginLinks"),
        Answered<KestrelLoginFlow, LumoraLoginFlow>("KestrelLoginFlow"),
        // The login page asks the login screen's component.
        Answered<LoginPageLinks, GameLoginPageLinks>("LoginPageLinks"),
        // The stores ask the shell and the pages.
        Answered<StoreShell, GameStoreShell>("StoreShell"),
        Answered<SocialPages, GameSocialPages>("SocialPages"),
        Answered<TutorialPages, GameTutorialPages>("TutorialPages"),
        Answered<MenuPages, GameMenuPages>("MenuPages"),
        Answered<FocusPages, GameFocusPages>("FocusPages"),
        Answered<NearbyCardPage, GameNearbyCardPage>("NearbyCardPage"),
        Answered<ConsolePage, GameConsolePage>("ConsolePage"),
        // The pages read the stores and ask the shell.
        Answered<PanelData, GamePanelData>("PanelData"),
        Answered<ShellNavigation, GameShellNavigation>("ShellNavigation"),
        Answered<HudShell, GameHudShell>("HudShell"),
    };
    return order;
}

void GamePorts::InstallAll()
{
    for (const Row& row : Order())
        row.install();
}

void GamePorts::RemoveAll()
{
    const std::vector<Row>& order = Order();
    for (auto row = order.rbegin(); row != order.rend(); ++row)
        row->remove();
}

} // namespace Lumora
