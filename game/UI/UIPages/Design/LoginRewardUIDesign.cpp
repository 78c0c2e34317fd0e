/*
 * Fills the login reward page's own pointers, then binds seven day cells.
 */
#include "LoginRewardUIDesign.h"

#include <cstdio>

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(LoginRewardUIDesign, NPGUIWindow)

void LoginRewardUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);

    char name[32];
    for (int n = 1; n <= REWARD_DAYS; ++n) {
        std::snprintf(name, sizeof(name), "Reward%d_Panel", n);
        // Number 1 finds "Reward1_Panel" for cell 0. The cells reuse the same control names, so
        // each binds below its own panel.
        m_RewardCells[n - 1].Init(Lumora::DesignBinder::Find<NPGUIPanel>(this, name));
    }
}
