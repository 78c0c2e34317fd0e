/*
 * Shows how much traffic the game used over two weeks of days. InitFlowUI works out today's value
 * from the saved record and the current run, hands it to the player data, and takes back the map
 * of days that the bars are drawn from. Leaving runs in two steps: the return button starts the
 * hide animation, and its end tells the options page and exits the component. Player data, save
 * file and desktop may each be absent, and the page then shows what it can.
 */
#include "FlowUIImp.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "FlowUI.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEvent.h"
#include "NPGUILabel.h"
#include "NPGUIMsg.h"
#include "NPGUIPanel.h"
#include "NPGUIProgressBar.h"
#include "OptionUIImp.h"
#include "PageText.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "TimeWraper.h"
#include "UIBackgroundAnime.h"

NP_IMPLEMENT_RTTI(Lumora::FlowUIImp, FlowUIDesign)

namespace Lumora {

namespace {

constexpr double kFlowBytesPerMebibyte = 1024.0 * 1024.0;
constexpr int kFlowDaysPerWeek = 7;
constexpr long kFlowSecondsPerDay = 86400;
// A week whose rounded total is below this shows empty bars.
constexpr double kFlowSmallestTotal = 0.01;
// The day's key starts with this text; InitFlowUI skips its length to reach the date digits.
constexpr const char* kFlowKeyPrefix = "FLOW";

} // namespace

NPGUIWindow* FlowUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_FLOW, &FlowUIImp::Create);
}

NPOwned<NPGUIWindow> FlowUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new FlowUIImp());
}

FlowUIImp::FlowUIImp() = default;
// Defined here, where UIBackgroundAnime is complete: the header only declares it, and the
// unique_ptr member needs the full class to delete it.
FlowUIImp::~FlowUIImp() = default;

void FlowUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    FlowUIDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    // Cleared first so that loading the children again does not leave two entries for the button.
    m_EventMap.clear();
    m_EventMap.push_back({m_preturn_Button, &FlowUIImp::OnClickReturn});
}

void FlowUIImp::Update(float dt)
{
    FlowUIDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
}

void FlowUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIWindow::OnEventButtonClick(args);
    DispatchButton(*this, m_EventMap, args.sender);
}

void FlowUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    // Only the end of the main panel's own hide animation leaves the page. The null test matters
    // because a null sender would otherwise equal a null panel.
    if (args.sender != m_pNPanel || m_pNPanel == nullptr || args.fireEvent != NPGUIEvent::Hide || m_pComponent == nullptr)
        return;
    // The options page hid its content to open this one: it shows it again.
    if (PanelCenter::self != nullptr)
        if (auto* options = dynamic_cast<OptionUIImp*>(PanelCenter::self->GetPanel(PT_OPTION, true)))
            options->SetReturnFromFlow(true);
    m_pComponent->Exit();
}

void FlowUIImp::OnClickReturn()
{
    // With a panel the exit waits for OnEventAnimStop; without one no animation would ever end, so
    // the component exits at once.
    if (m_pNPanel != nullptr)
        m_pNPanel->SetHideAnimPlay();
    else if (m_pComponent != nullptr)
        m_pComponent->Exit();
}

// The largest day fills 30% of its bar below 1, half from 1 up to 2, and 70% from 2 on: 0.6 gives
// a top of 2, 1.5 gives 3, and 7 gives 10.
double FlowUIImp::TopValue(double max)
{
    double top = 0.0;
    if (max < 1.0)
        top = max / 0.3;
    else if (max < 2.0)
        top = 2.0 * max;
    else
        top = max / 0.7;
    top = RoundTwoDecimals(top);
    // A day of 0.001 gives about 0.003, which rounds to 0, and a day of 0 does the same; the floor
    // keeps FillBars from dividing by zero.
    if (max < 1.0 && top < kFlowSmallestTotal)
        top = kFlowSmallestTotal;
    return top;
}

void FlowUIImp::InitFlowUI()
{
    PlayerData* player = PlayerData::self;
    const double runMebibytes = player != nullptr ? player->GetTodayFlow() / kFlowBytesPerMebibyte : 0.0;
    const std::string key = PlayerData::GetTodayTimeStr();

    // The record holds what earlier runs of the day used; the save file
    // adds this run's traffic to it when it is written. A day without a
    // record gets one of 0, so that the save has a record to add to and the
    // run is counted once, by the save, never by this page.
    double saved = 0.0;
    if (GameSave::self != nullptr) {
        saved = GameSave::self->GetFloat(key.c_str(), -1.0f);
        // Minus one is the default passed in just above, so it marks a missing record; it is exact
        // in float, which makes the comparison reliable.
        if (saved == -1.0) {
            GameSave::self->SetFloat(key.c_str(), 0.0f);
            saved = 0.0;
        }
    }
    // A record of 3.5 and a run of 2 megabytes show 5.5, while the record itself stays at 3.5.
    m_fTodayFlow = static_cast<float>(saved + runMebibytes);

    std::map<int, float> days;
    if (player != nullptr) {
        // Today has to be entered before the map is fetched, or its bar would lack this run. The
        // map's key is the date as a number, read from behind the prefix.
        player->SetFlow(std::atoi(key.c_str() + std::char_traits<char>::length(kFlowKeyPrefix)), m_fTodayFlow);
        days = player->GetFlowDataMap();
    }
    FillBars(days);
    FillDates();
    if (m_pNPanel != nullptr && NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(m_pNPanel, NPGUIMsg::kShowAnim));
}

// The map is sorted by date, so counting its entries is enough to place them: the first seven form
// the first week and the following ones the second.
void FlowUIImp::FillBars(const std::map<int, float>& days)
{
    double weeks[2] = {0.0, 0.0};
    double max = 0.0;
    int index = 0;
    for (const auto& day : days) {
        weeks[index < kFlowDaysPerWeek ? 0 : 1] += day.second;
        max = std::max(max, static_cast<double>(day.second));
        ++index;
    }
    const std::string format = GetTranslation(TEXT_WEEK_TOTAL);
    NPGUILabel* weekLabels[2] = {m_pFlow1_Label, m_pFlow2_Label};
    for (int w = 0; w < 2; ++w) {
        weeks[w] = RoundTwoDecimals(weeks[w]);
        if (weekLabels[w] != nullptr)
            weekLabels[w]->SetTextA(FormatOneString(format, TwoDecimalsText(weeks[w])));
    }
    const double top = TopValue(max);
    if (m_pTop_Label != nullptr)
        m_pTop_Label->SetTextA(TwoDecimalsText(top));

    index = 0;
    for (const auto& day : days) {
        if (index >= DAY_COUNT)
            break;
        // The test uses the rounded totals, so a week whose label reads zero also has empty bars.
        const bool quietWeek = weeks[index < kFlowDaysPerWeek ? 0 : 1] < kFlowSmallestTotal;
        // Progress is a fraction of the common top: a day of 7 under a top of 10 sets 0.7.
        if (m_pProgressBar[index] != nullptr)
            m_pProgressBar[index]->SetProgress(quietWeek ? 0.0f : static_cast<float>(day.second / top));
        ++index;
    }
}

void FlowUIImp::FillDates()
{
    long seconds = 0;
    TimeWraper::GetCurTime(seconds);
    std::tm today{};
    const std::time_t now = static_cast<std::time_t>(seconds);
    localtime_r(&now, &today);
    // Today is label weekday + 7 (from 1): the bars run from the Monday of
    // last week to the Sunday after this one.
    const int todayLabel = today.tm_wday + kFlowDaysPerWeek;
    for (int label = 1; label <= DAY_COUNT; ++label) {
        if (m_pDate_Label[label - 1] == nullptr)
            continue;
        // On a Wednesday tm_wday is 3 and today is label 10, so label 1 lies nine days back, on a
        // Monday, and label 14 four days ahead, on a Sunday. The difference is negative for past
        // days, hence the signed arithmetic.
        const std::time_t when = now + static_cast<std::time_t>(label - todayLabel) * kFlowSecondsPerDay;
        std::tm day{};
        localtime_r(&when, &day);
        m_pDate_Label[label - 1]->SetTextA(std::to_string(day.tm_mday));
    }
}

} // namespace Lumora
