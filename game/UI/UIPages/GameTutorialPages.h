#pragma once

#include "TutorialPages.h"

namespace Lumora {

// The tutorial page's answers (type 19): each step finds the page in the
// registry and does nothing when it is not open.
class GameTutorialPages final : public TutorialPages
{
public:
    bool OpenTutorial() override;
    void TutorialToFront() override;
    void TutorialItemUnlock(int item) override;
    void TutorialSendCarrot(const NPVector2& position) override;
    void TutorialCarrotHint() override;
    void TutorialStealHeart(bool overInformation) override;
};

} // namespace Lumora
