#pragma once

#include <memory>

#include "LoginRewardUIDesign.h"

namespace Lumora {

class UIBackgroundAnime;

// The daily login reward page (type 24): the seven days with today's cell
// highlighted and the VIP bonus. The login flow fills it with RefreshUI and
// shows it; closing it leads on to the top ten (a ranking change waits),
// the main menu, or the first tutorial game of a new player.
class LoginRewardUIImp : public LoginRewardUIDesign
{
    NP_DECLARE_RTTI
public:
    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    LoginRewardUIImp();
    ~LoginRewardUIImp() override;

    void RefreshUI();
    // Leaves the page once its panel has slid out.
    void Quit();
    // The top-ten data arrived: this page goes and the top ten shows.
    static void TopTenCallbackFunc(void* context);

    void UpdateSelf(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;

    int GetTodayIndex() const { return m_nTodayIndex; }

private:
    std::unique_ptr<UIBackgroundAnime> m_pBackgroundAnime;
    int m_nTodayIndex = 0; // 0-6, the cell of today
};

} // namespace Lumora
