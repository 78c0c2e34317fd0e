#pragma once

#include "AchieveRankUIImp.h"
#include "PageWrapper.h"

namespace Lumora {

// The achievement ranking's entity component (page type 29), opened over
// its calling window; it forwards the rows' events to the page.
class AchieveRankUI : public PageWrapper<AchieveRankUI, AchieveRankUIImp, PT_ACHIEVE_RANK>
{
public:
    static const Vezaz::RTTI sRTTI;

    // Keeps and hides the calling window, opens the quick mode's list.
    void InitAchieveRankUI(NPGUIWindow* parent);
    void OnEvent(Vezaz::Event* event) override;
    // Closes the page; the calling window shows again. Opened without one
    // (from a card, which closed itself), the main menu is where the
    // player goes back to.
    void Back();
};

} // namespace Lumora
