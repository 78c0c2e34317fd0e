/*
 * Fills the tutorial overlay's steps and hands them to its page, then starts a quick game on
 * request. A missing store or page skips only its own part.
 */
#include "TutorialUI.h"

#include "GameData.h"
#include "ShellNavigation.h"
#include "TextureManager.h"

namespace Lumora {

namespace {
constexpr int kTutorialSteps = 3;
constexpr int kTutorialQuickMode = 1;
} // namespace

const Vezaz::RTTI TutorialUI::sRTTI("TutorialUI", &Vezaz::GUIComponent::sRTTI);

void TutorialUI::InitTutorialUI()
{
    if (TextureManager::self != nullptr)
        TextureManager::self->BeforeTutorialStage();
    // Emptied first so that a repeated call still leaves ids 0, 1 and 2.
    m_Steps.clear();
    for (int i = 0; i < kTutorialSteps; ++i)
        m_Steps.push_back(TutorialData{i});
    if (m_pPage == nullptr)
        return;
    m_pPage->InitTutorialUI();
    m_pPage->SetTutorialData(m_Steps);
}

void TutorialUI::StartGame()
{
    // The mode is set first, so it is in place when the game screen is entered.
    if (GameData::self != nullptr)
        GameData::self->SetGameMode(kTutorialQuickMode);
    ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_GAME_QUICK);
}

} // namespace Lumora
