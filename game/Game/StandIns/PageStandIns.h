#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TopTenUIDesign.h"

namespace Lumora {

class PanelCenter;

// Behaviour classes of pages that other work brings, over the real layouts:
// the registry makes them (InstallPageStandIns), so their pages load and
// draw, while their own operations only record the calls the game makes.
// Each goes when its page lands, with its line in InstallPageStandIns.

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
