/*
 * Drives the tutorial page, both as a banner for achievements and for the guided steps. The guided
 * steps do not make the page, so OpenTutorial has to succeed before them or they are lost.
 */
#include "GameTutorialPages.h"

#include "OpenPage.h"
#include "PanelType.h"
#include "TutorialUIImp.h"

namespace Lumora {

void GameTutorialPages::AchieveShow()
{
    if (PanelCenter::self == nullptr)
        return;
    auto* page = dynamic_cast<TutorialUIImp*>(PanelCenter::self->GetPanel(PT_TUTORIAL, true));
    if (page == nullptr)
        return;
    page->BringToFront();
    // HideAll has to come before AchieveShow below, so that the banner starts on a cleared page
    // and is not hidden with the rest.
    page->HideAll();
    // The banner never catches touches: the page below it plays on.
    page->m_bAcceptHits = false;
    page->AchieveShow();
}

void GameTutorialPages::AchieveStop()
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL))
        page->StopAchieveShow();
}

bool GameTutorialPages::OpenTutorial()
{
    // True means that the page exists with the expected class, be it new or old. It is not brought
    // to the front here; TutorialToFront does that.
    return PanelCenter::self != nullptr &&
           dynamic_cast<TutorialUIImp*>(PanelCenter::self->GetPanel(PT_TUTORIAL, true)) != nullptr;
}

void GameTutorialPages::TutorialToFront()
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL)) {
        page->BringToFront();
        page->HideAll();
    }
}

void GameTutorialPages::TutorialItemUnlock(int item)
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL))
        page->TutorialInItemSelectUnlock(item);
}

void GameTutorialPages::TutorialSendCarrot(const NPVector2& position)
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL))
        page->TutorialInSplashSendCarrot(position);
}

void GameTutorialPages::TutorialCarrotHint()
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL))
        page->TutorialInSplashCarrotHint();
}

void GameTutorialPages::TutorialStealHeart(bool overInformation)
{
    if (auto* page = FindOpenPage<TutorialUIImp>(PT_TUTORIAL)) {
        // The same step has one version for the information page and one for the main menu.
        if (overInformation)
            page->TutorialInInformationStealHeart();
        else
            page->TutorialInSplashStealHeart();
    }
}

} // namespace Lumora
