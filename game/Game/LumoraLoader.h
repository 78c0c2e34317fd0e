#pragma once

#include <string>

class NPGUIWindow;

namespace Vezaz {
class Entity;
class Component;
} // namespace Vezaz

namespace Lumora {

// The one place that creates the game's screen entities. Most screens open
// in the Enter call; the splash, login-result, item-selection and game
// screens are switched to through a pending code that the per-frame update
// turns into the entity. The two game screens load over three updates:
// the code is taken, the screen is built, the screen-loaded event (10, 21)
// is sent.
class LumoraLoader
{
public:
    enum LoadType
    {
        LT_None = 0,
        LT_Splash = 1,
        LT_LoginAfter = 2,
        LT_ItemSelect = 3,
        LT_GameQuick = 4,
        LT_GameEndless = 5,
    };

    static const std::string SPLASH;
    static const std::string PAIRLINK_QUICK;
    static const std::string PAIRLINK_ENDLESS;
    static const std::string MULTI_MENU;
    static const std::string MULTI_PLAYER_RESULT;
    static const std::string MULTI_PLAYER_SCORE;
    static const std::string FRIEND_INVITATION;
    static const std::string OPTION;
    static const std::string ITEM_SELECT;
    static const std::string SHOP;
    static const std::string LOGIN_ENTITY;
    static const std::string GM;
    static const std::string QA;
    static const std::string Board;
    static const std::string FLOW;
    static const std::string TUTORIAL;
    static const std::string MAIL_HEART;
    static const std::string INFORMATION;
    static const std::string LBS;
    static const std::string ACHIEVE_RANK;
    static const std::string ABOUT;

    using ItemSelectCallback = void (*)(void* context);

    // Deferred screens.
    void EnterSplash();
    void EnterLoginAfter();
    void EnterItemSelect(ItemSelectCallback callback, void* context, NPGUIWindow* parent);
    void EnterGameQuick();
    void EnterGameEndless();
    void Reload();

    // Immediate screens.
    void EnterLogin();
    void ShowSplash();
    void ShowItemSelect(ItemSelectCallback callback, void* context, NPGUIWindow* parent, bool flag);
    void EnterOption(NPGUIWindow* parent);
    void EnterShop(short tab, NPGUIWindow* parent);
    void EnterGM();
    void EnterQA(NPGUIWindow* parent, bool flag);
    void EnterBoard();
    void EnterFlow();
    void EnterTutorial();
    void EnterMailHeart();
    void EnterInformation(const std::string& page);
    void EnterInformation(int page);
    void EnterLBS(bool flag);
    void EnterAchieveRank(NPGUIWindow* parent);
    void EnterAbout();
    void EnterFriendInvitation();

    void Update(float dt);

    int GetCurrentScreen() const { return m_iCurrent; }
    int GetPendingScreen() const { return m_iPending; }
    bool IsLoading() const { return m_bLoading; }

private:
    void SetPending(int code, bool delayed);
    void EnterGame(int code, int mode);
    void CheckLoading();
    void OnEventLoad();
    void LoadGame(const std::string& name, int mode, const char* failure);
    static void BroadcastScreenLoaded();
    // The GUI-family component of a new entity of that template, as the
    // wrapper class; null (after a trace) when the entity or the wrapper is
    // missing.
    template <class Wrapper>
    static Wrapper* CreateScreen(const std::string& name);

    int m_iCurrent = LT_None;
    bool m_bCurrentDelayed = false;
    int m_iPending = LT_None;
    bool m_bLoading = false;
    bool m_bHalfLoaded = false;
};

} // namespace Lumora
