#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MailMessages.h"

class NPGUIWindow;

namespace Lumora {

// What the shared player and rolling panels read and call of the player
// store, the notice manager, the page registry and the screen loader, and
// how the pages move between screens and read the game's version. The
// game installs its stores; until they land, and in tests, a double with
// exactly these operations stands in. With nothing installed the panels read
// zeroes, find no notices and open nothing, and find pages through the page
// registry.
class PanelServices
{
public:
    virtual ~PanelServices() = default;

    // Player store.
    virtual int GetDisplayTotalHeartNumber() const = 0;
    virtual int GetAutoHeartRecoverTime() const = 0;  // seconds until the next heart
    virtual int GetHeartRecoverTotalTime() const = 0; // seconds one heart takes
    virtual int GetDisplayItemCoinNumber() const = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual bool IsVIP() const = 0;
    // Game data: the login reward of a day counted from 0; false when there
    // is no record for it.
    virtual bool GetLoginRewardByIndex(int day, uint16_t& amount) const = 0;

    // Notice manager: the rolling list is the manager's own; the strip
    // reads and trims it in place.
    virtual std::vector<CSProto::NoticeEntry>& GetRollingNoticeList() = 0;
    virtual void RequestNoticeList(int reason) = 0;
    virtual void SendNoticeStatus(const CSProto::NoticeEntry& notice) = 0;

    // Page registry lookup without creating.
    virtual NPGUIWindow* FindPanel(int type) = 0;

    // Game data and screen loader: the shop tab the player chose, and the
    // shop opened over a page.
    virtual void SetClickShopItemType(char type) = 0;
    virtual void EnterShop(short type, NPGUIWindow* over) = 0;

    // Milliseconds of a clock that never steps back.
    virtual int64_t NowMs() const = 0;

    // What the pages ask of the game and its screen loader; with nothing
    // installed no game runs, there is no version and every call does
    // nothing.
    // Whether the game exists (its loader takes the pages' moves).
    virtual bool IsGameRunning() const { return false; }
    // The screens a page moves to.
    enum Screen
    {
        SCREEN_MAIN_MENU,
        SCREEN_TUTORIAL,
        SCREEN_FLOW,
        SCREEN_DEBUG_CONSOLE,
        SCREEN_ABOUT,
        SCREEN_NOTICE_BOARD,
        SCREEN_GAME_QUICK,
        SCREEN_GAME_ENDLESS,
        SCREEN_NEARBY,
        SCREEN_FRIEND_INVITATION,
        SCREEN_HEART_MAIL,
    };
    virtual void EnterScreen(Screen /*screen*/) {}
    // The help page over a page (flag: the help wrapper's own).
    virtual void EnterHelp(NPGUIWindow* /*over*/, bool /*flag*/) {}
    // A player's information page, by player id.
    virtual void EnterInformation(const std::string& /*playerId*/) {}
    // The information page on one achievement's detail, by its index.
    virtual void EnterAchievementDetail(int /*achievement*/) {}
    // The achievement ranking over a page (none: over the menu).
    virtual void EnterAchieveRank(NPGUIWindow* /*over*/) {}
    // The options page and the item selection over a page.
    virtual void EnterOptions(NPGUIWindow* /*over*/) {}
    virtual void EnterItemSelect(NPGUIWindow* /*over*/) {}
    // The game's version text.
    virtual std::string GameVersion() const { return std::string(); }
    // The game's connection made again, to the server chosen.
    virtual void RestartNetwork() {}

    // The installed services (never null: a quiet default when none is
    // installed). Install null to go back to the default; the caller keeps
    // ownership and uninstalls before destroying its object.
    static PanelServices& Get();
    static void Install(PanelServices* services);
};

} // namespace Lumora
