#pragma once

#include <string>

#include "Event.h"
#include "NPGUIWindow.h"
#include "PageWrapperStandIn.h"
#include "PanelCenter.h"

class NPGUIWindow;

namespace Lumora {

// Stand-ins of the page wrappers whose pages belong to other work: each
// records its initialiser call with the arguments that matter to the
// caller. They go with the menu pages (issues 41 to 43) and the in-game
// pages (issue 36).

class FriendInvitationUI : public PageWrapperStandIn<FriendInvitationUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"FriendInvitationUI", &GameUIComponent::sRTTI};
};

class OptionUI : public PageWrapperStandIn<OptionUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"OptionUI", &GameUIComponent::sRTTI};
    void InitOptionUI(NPGUIWindow* parent) { Record("InitOptionUI", parent != nullptr ? "parent" : "null"); }
};

class ItemSelectUI : public PageWrapperStandIn<ItemSelectUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"ItemSelectUI", &GameUIComponent::sRTTI};
    void InitItemSelectUI(void (*callback)(void*), void* context, NPGUIWindow* parent, bool flag)
    {
        Record("InitItemSelectUI", std::string(callback != nullptr ? "callback" : "null") + " " +
                                       (context != nullptr ? "context" : "null") + " " +
                                       (parent != nullptr ? "parent" : "null") + " " + (flag ? "1" : "0"));
    }
    // The kept item selection is shown again through a page event.
    void OnEvent(Vezaz::Event* event) override
    {
        if (event != nullptr)
            Record("OnEvent", std::to_string(event->category) + " " + std::to_string(event->type));
    }
};

class ShopUI : public PageWrapperStandIn<ShopUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"ShopUI", &GameUIComponent::sRTTI};
    void InitShopUI(short tab, NPGUIWindow*) { Record("InitShopUI", std::to_string(tab)); }
};

class GMUI : public PageWrapperStandIn<GMUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"GMUI", &GameUIComponent::sRTTI};
    void InitGMUI() { Record("InitGMUI"); }
};

class QAUI : public PageWrapperStandIn<QAUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"QAUI", &GameUIComponent::sRTTI};
    void InitQAUI(NPGUIWindow*, bool flag) { Record("InitQAUI", flag ? "1" : "0"); }
};

class BoardUI : public PageWrapperStandIn<BoardUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"BoardUI", &GameUIComponent::sRTTI};
    void InitBoardUI() { Record("InitBoardUI"); }
};

class FlowUI : public PageWrapperStandIn<FlowUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"FlowUI", &GameUIComponent::sRTTI};
    void InitFlowUI() { Record("InitFlowUI"); }
};

class TutorialUI : public PageWrapperStandIn<TutorialUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"TutorialUI", &GameUIComponent::sRTTI};
    void InitTutorialUI() { Record("InitTutorialUI"); }
};

class MailHeartUI : public PageWrapperStandIn<MailHeartUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"MailHeartUI", &GameUIComponent::sRTTI};
    void InitMailHeartUI() { Record("InitMailHeartUI"); }
};

class InformationUI : public PageWrapperStandIn<InformationUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"InformationUI", &GameUIComponent::sRTTI};
    void InitInformationUI(const std::string& page) { Record("InitInformationUI", page); }
    void InitInformationUI(int page) { Record("InitInformationUI", "#" + std::to_string(page)); }
};

class LBSUI : public PageWrapperStandIn<LBSUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"LBSUI", &GameUIComponent::sRTTI};
    void InitLBSUI() { Record("InitLBSUI"); }
};

class AchieveRankUI : public PageWrapperStandIn<AchieveRankUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"AchieveRankUI", &GameUIComponent::sRTTI};
    void InitAchieveRankUI(NPGUIWindow*) { Record("InitAchieveRankUI"); }
};

class AboutUI : public PageWrapperStandIn<AboutUI>
{
public:
    static inline const Vezaz::RTTI sRTTI{"AboutUI", &GameUIComponent::sRTTI};
    void InitAboutUI() { Record("InitAboutUI"); }
};

} // namespace Lumora
