#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EventMAPEntry.h"
#include "FlowUIDesign.h"

namespace Lumora {

class FlowUI;
class UIBackgroundAnime;

// The traffic page (type 21): today's megabytes on the game connection, a
// bar per day of last and this calendar week scaled to a common top value,
// the two week totals and the days of the month under the bars. The daily
// values are the player data's traffic map; today's value is the saved
// record "FLOW<date>" plus this run's traffic.
class FlowUIImp : public FlowUIDesign
{
    NP_DECLARE_RTTI
public:
    // The week totals' text: a format with one string (the megabytes).
    static constexpr unsigned long TEXT_WEEK_TOTAL = 186;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    FlowUIImp();
    ~FlowUIImp() override;

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;

    void SetComponent(FlowUI* component) { m_pComponent = component; }
    void InitFlowUI();

    // The bars' top value for the largest day: a little above it, rounded
    // to two decimals, never below 0.01.
    static double TopValue(double max);
    float GetTodayShown() const { return m_fTodayFlow; }

private:
    void FillBars(const std::map<int, float>& days);
    void FillDates();
    void OnClickReturn();

    FlowUI* m_pComponent = nullptr;
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    float m_fTodayFlow = 0.0f; // megabytes
    std::vector<EventMAPEntry<FlowUIImp>> m_EventMap;
};

} // namespace Lumora
