/*
 * Shows the week's login rewards, marks today's cell and chooses the screen that follows.
 * RefreshUI fills the cells and slides the panel in; a tap on the start button or on today's cell
 * starts the hide animation, and the end of that animation calls Quit. Quit leads to the tutorial,
 * the main menu or the top ten, the last through TopTenCallbackFunc once the ranking data is
 * there. m_nTodayIndex, set by the refresh, also decides which cell reacts to a tap.
 */
#include "LoginRewardUIImp.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "GameHelper.h"
#include "GameData.h"
#include "NPGUIButton.h"
#include "NPGUIEvent.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "ShellNavigation.h"
#include "TopTenUIImp.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "StringHelper.h"
#include "TextFormat.h"
#include "TextureManager.h"
#include "TutorialManager.h"
#include "UIBackgroundAnime.h"

NP_IMPLEMENT_RTTI(Lumora::LoginRewardUIImp, LoginRewardUIDesign)

namespace Lumora {

namespace {
// Tutorial bit of the introduction pages shown before the first game.
constexpr int kLoginRewardIntroBit = 0;
// "Today you get %s coins…": today's reward in words.
constexpr const char* kTodayText = "login_reward_today";
} // namespace

NPGUIWindow* LoginRewardUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_LOGIN_REWARD, &LoginRewardUIImp::Create);
}

NPOwned<NPGUIWindow> LoginRewardUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new LoginRewardUIImp());
}

LoginRewardUIImp::LoginRewardUIImp() = default;
LoginRewardUIImp::~LoginRewardUIImp() = default;

void LoginRewardUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    LoginRewardUIDesign::OnLoadChildren(args);
    // The animation exists only when its panel was found, hence the null tests wherever it is
    // used.
    if (m_pUIActive_Panel != nullptr)
        m_pBackgroundAnime = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
}

void LoginRewardUIImp::UpdateSelf(float dt)
{
    LoginRewardUIDesign::UpdateSelf(dt);
    if (m_pBackgroundAnime != nullptr)
        m_pBackgroundAnime->Update(dt);
}

void LoginRewardUIImp::RefreshUI()
{
    const PlayerData* player = PlayerData::self;
    const bool vip = player != nullptr && player->IsVIP();
    PageSteps::ShowAtOnce(m_pMember_Panel, vip);
    if (vip) {
        // An added number of 20 is shown as "20%". An int takes at most 11 characters, so 24 bytes
        // also hold the percent sign and the terminator.
        char bonus[24];
        std::snprintf(bonus, sizeof(bonus), "%d%%", player->GetVIPAddNumber());
        PageSteps::SetText(m_pMember_Label, bonus);
    }

    if (m_pBG_Picture != nullptr) {
        m_pBG_Picture->SetVisible(false);
        m_pBG_Picture->Show(true);
    }

    // The server counts login days on past the week; the week's last cell
    // stays today from then on.
    const int day = GameData::self != nullptr ? GameData::self->GetLoginRewardDay() : 1;
    // Login days count from 1 and cells from 0: day 3 gives cell 2, day 12 is held at cell 6, and
    // day 0 would give -1 and is raised to 0.
    m_nTodayIndex = std::clamp(day - 1, 0, REWARD_DAYS - 1);
    for (int i = 0; i < REWARD_DAYS; ++i) {
        // With today at cell 2, cells 0 and 1 are passed, cell 2 is today and cells 3 to 6 get
        // state 2.
        const char state = i < m_nTodayIndex ? LoginRewardInfoUI::STATE_PASSED
                                              : (i == m_nTodayIndex ? LoginRewardInfoUI::STATE_TODAY : 2);
        m_RewardCells[i].FlushByInfo(i, state);
    }
    // The line over the cells says what today brings, in words.
    const int16_t* today = GameData::self != nullptr ? GameData::self->GetLoginRewardByIndex(m_nTodayIndex) : nullptr;
    // Without reward data the line is emptied, so no text from an earlier refresh stays.
    PageSteps::SetText(dynamic_cast<NPGUILabel*>(RecChildByName("Today_Label")),
                       today != nullptr ? FormatText(GetTranslation(std::string(kTodayText)), {NumberFormat(*today)}, 256)
                                        : std::string());

    PageSteps::SlideInFromRight(m_pActive_Panel);
    if (TextureManager::self != nullptr)
        TextureManager::self->Login();
}

void LoginRewardUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    LoginRewardUIDesign::OnEventButtonClick(args);
    if (args.sender == nullptr)
        return;
    // Taps on the other days' cells do nothing. The index starts at 0 and is clamped by RefreshUI,
    // so it fits the cell array even before the first refresh.
    if (args.sender == m_pStart_Button || args.sender == m_RewardCells[m_nTodayIndex].GetButton())
        PageSteps::PlayHideAnim(m_pActive_Panel);
}

void LoginRewardUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    LoginRewardUIDesign::OnEventAnimStop(args);
    if (m_pBackgroundAnime != nullptr)
        m_pBackgroundAnime->OnEventAnimStop(args);
    // The same panel also slides in, so the event must be a Hide, or the page would quit as soon
    // as it had appeared.
    if (args.sender != nullptr && args.sender == m_pActive_Panel && args.fireEvent == NPGUIEvent::Hide)
        Quit();
}

void LoginRewardUIImp::Quit()
{
    GameData* data = GameData::self;
    const bool introDone =
        TutorialManager::self != nullptr && TutorialManager::self->GetTutorialSingleBit(kLoginRewardIntroBit);
    // Missing player data counts as level 1, so the tutorial follows unless its bit is already
    // set.
    const int level = PlayerData::self != nullptr ? PlayerData::self->GetLevel() : 1;
    if (introDone || level != 1) {
        if (data != nullptr && data->IsRankSerail()) {
            // The flag is cleared before the wait, so one ranking change leads to the top ten
            // once.
            data->SetIsRankSerail(false);
            // The callback removes this page, so nothing of the page is used after this call.
            data->WaitUntilTopTenDataOK(this, &LoginRewardUIImp::TopTenCallbackFunc);
        } else {
            ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_MAIN_MENU);
        }
        return;
    }
    if (data != nullptr)
        data->SetIsRankSerail(false);
    // This removes the page itself; what follows uses no member.
    if (PanelCenter::self != nullptr)
        PanelCenter::self->DelPanel(PT_LOGIN_REWARD);
    ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_TUTORIAL);
}

void LoginRewardUIImp::TopTenCallbackFunc(void* context)
{
    (void)context;
    PanelCenter* registry = PanelCenter::self;
    if (registry == nullptr)
        return;
    // The context is this very page, which goes here, so the rest works through the registry
    // alone.
    registry->DelPanel(PT_LOGIN_REWARD);
    if (auto* topTen = dynamic_cast<TopTenUIImp*>(registry->GetPanel(PT_TOP_TEN, true)))
        topTen->ShowTopTen();
}

} // namespace Lumora
