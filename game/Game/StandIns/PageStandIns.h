#pragma once

#include <functional>
#include <string>
#include <vector>

#include "NPVector2.h"
#include "TopTenUIDesign.h"
#include "TutorialUIDesign.h"

namespace Lumora {

class PanelCenter;

// Behaviour classes of pages that other work brings, over the real layouts:
// the registry makes them (InstallPageStandIns), so their pages load and
// draw, while their own operations only record the calls the game makes.
// Each goes when its page lands, with its line in InstallPageStandIns.

// The tutorial overlay (type 19) until the tutorial page lands (issue 42):
// one step at a time, a shown flag.
class TutorialUIImp : public TutorialUIDesign
{
    NP_DECLARE_RTTI
public:
    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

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
    void BringToFront()
    {
        calls.push_back("BringToFront");
        TutorialUIDesign::BringToFront();
    }
    void StopAchieveShow() { calls.push_back("StopAchieveShow"); }

    // Whether a step is on screen.
    bool shown = false;
    std::vector<std::string> calls;

private:
    void Show(const std::string& call)
    {
        calls.push_back(call);
        shown = true;
    }
};

// The top-ten page (type 25) until it lands (issue 43): the invitation
// error and the entry after login it is told about, and the medal display, whose medals are recorded;
// CloseMedal plays the page being closed.
class TopTenUIImp : public TopTenUIDesign
{
    NP_DECLARE_RTTI
public:
    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    void ShowInviteError() { ++inviteErrors; }
    int inviteErrors = 0;
    // The entry after login when the player's placing changed.
    void ShowTopTen() { ++topTenShows; }
    int topTenShows = 0;

    using Callback = std::function<void(void* owner)>;
    struct Medal
    {
        int place;
        int mode;
        unsigned int entity;
        void* owner;
        Callback callback;
    };
    static void ShowMedal(int place, int mode, unsigned int entity, void* owner, Callback callback)
    {
        medals.push_back(Medal{place, mode, entity, owner, std::move(callback)});
    }
    // False when no medal is shown.
    static bool CloseMedal()
    {
        if (medals.empty() || !medals.back().callback)
            return false;
        Callback callback = std::move(medals.back().callback);
        medals.back().callback = nullptr;
        callback(medals.back().owner);
        return true;
    }
    static inline std::vector<Medal> medals;
};

// Makes the registry build these pages' windows as the classes above.
void InstallPageStandIns(PanelCenter& registry);

} // namespace Lumora
