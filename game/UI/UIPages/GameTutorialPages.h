#pragma once

#include "TutorialPages.h"

namespace Lumora {

// The tutorial page's answers (type 19): the banner and the page's opening
// make it when it is missing; every other step finds the page in the
// registry and does nothing when it is not open.
class GameTutorialPages final : public TutorialPages
{
public:
    void AchieveShow() override;
    void AchieveStop() override;
    bool OpenTutorial() override;
    void TutorialToFront() override;
    void TutorialItemUnlock(int item) override;
    void TutorialSendCarrot(const NPVector2& position) override;
    void TutorialCarrotHint() override;
    void TutorialStealHeart(bool overInformation) override;
};

} // namespace Lumora
