#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NPVector2.h"
#include "Singleton.h"

namespace Lumora {

// Stand-in of one page until the pages land: what the preloading steps and
// the world reset do with a page.
class PanelStandIn
{
public:
    explicit PanelStandIn(int type) : type(type) {}
    virtual ~PanelStandIn() = default;
    void SetVisible(bool shown) { visible = shown; }
    void Render() { ++renders; }
    void ShowInviteError() { ++inviteErrors; }
    void BringToFront() { calls.push_back("BringToFront"); }

    int type;
    bool visible = true;
    int renders = 0;
    int inviteErrors = 0;
    // The page's own operations, in call order, with their arguments.
    std::vector<std::string> calls;
};

// Stand-in of the tutorial page (type 19): one step at a time, a shown flag.
class TutorialUIImp : public PanelStandIn
{
public:
    explicit TutorialUIImp(int type) : PanelStandIn(type) {}
    void HideAll()
    {
        calls.push_back("HideAll");
        shown = false;
    }
    void ShowSendCarrot(const NPVector2& position)
    {
        calls.push_back("ShowSendCarrot " + std::to_string(int(position.x)) + " " + std::to_string(int(position.y)));
        shown = true;
    }
    void ShowCarrotHint() { Show("ShowCarrotHint"); }
    void ShowStealHeart() { Show("ShowStealHeart"); }
    void ShowStealHeart2() { Show("ShowStealHeart2"); }
    void ShowUnlockItem(int itemId) { Show("ShowUnlockItem " + std::to_string(itemId)); }
    void AchieveShow() { calls.push_back("AchieveShow"); }
    void StopAchieveShow() { calls.push_back("StopAchieveShow"); }
    // Whether a step is on screen.
    bool shown = false;

private:
    void Show(const std::string& call)
    {
        calls.push_back(call);
        shown = true;
    }
};

// Stand-in of the main menu page (type 3): the start button's action and the
// animations the tutorial steps drive.
class SplashUIImp : public PanelStandIn
{
public:
    explicit SplashUIImp(int type) : PanelStandIn(type) {}
    bool DealStartGameClick()
    {
        calls.push_back("DealStartGameClick");
        return startGameResult;
    }
    void SplashStartBtnAnim(bool on) { calls.push_back(std::string("SplashStartBtnAnim ") + (on ? "1" : "0")); }
    void SplashEndlessTogAnim(bool on) { calls.push_back(std::string("SplashEndlessTogAnim ") + (on ? "1" : "0")); }

    // What the start button's action answers (tests set it).
    bool startGameResult = true;
};

// Stand-in of the page registry until it lands: pages by type, created on
// request, and every call recorded in `calls` for the tests.
class PanelCenter : public Vezaz::Singleton<PanelCenter>
{
public:
    enum PanelType
    {
        PANEL_MAIN_MENU = 3,
        PANEL_ITEM_SELECT = 9,
        PANEL_TUTORIAL = 19,
        PANEL_INFORMATION = 23,
        PANEL_TOP_TEN = 25,
    };

    virtual ~PanelCenter() = default;

    PanelStandIn* GetPanel(int type, bool create)
    {
        auto found = m_Panels.find(type);
        if (found != m_Panels.end())
            return found->second.get();
        if (!create)
            return nullptr;
        created.push_back(type);
        return (m_Panels[type] = MakePanel(type)).get();
    }
    void DelPanel(int type)
    {
        deleted.push_back(type);
        m_Panels.erase(type);
    }
    void DelAll()
    {
        ++delAllCalls;
        m_Panels.clear();
    }
    void Update() { ++updates; }
    size_t GetPanelCount() const { return m_Panels.size(); }

    std::vector<int> created;
    std::vector<int> deleted;
    int delAllCalls = 0;
    int updates = 0;

private:
    // The pages whose operations the game drives get their own stand-in.
    static std::unique_ptr<PanelStandIn> MakePanel(int type)
    {
        switch (type) {
        case PANEL_MAIN_MENU: return std::make_unique<SplashUIImp>(type);
        case PANEL_TUTORIAL: return std::make_unique<TutorialUIImp>(type);
        default: return std::make_unique<PanelStandIn>(type);
        }
    }

    std::map<int, std::unique_ptr<PanelStandIn>> m_Panels;
};

} // namespace Lumora
