#pragma once

#include "InstalledPort.h"

class NPVector2;

namespace Lumora {

// What the achievements and the tutorial manager ask of the tutorial page
// (type 19): the achievement banner and the tutorial's steps. A step acts
// on the page when it is open.
class TutorialPages : public InstalledPort<TutorialPages, TutorialPages>
{
public:
    virtual ~TutorialPages() = default;

    // The achievement banner.
    virtual void AchieveShow() {}
    virtual void AchieveStop() {}
    // The tutorial page opened (made when missing): false when it cannot be.
    // The steps below act on it when it is open.
    virtual bool OpenTutorial() { return false; }
    // Brought to the front with every step hidden.
    virtual void TutorialToFront() {}
    virtual void TutorialItemUnlock(int /*item*/) {}
    virtual void TutorialSendCarrot(const NPVector2& /*position*/) {}
    virtual void TutorialCarrotHint() {}
    // The steal-heart step over the main menu, or over the information page.
    virtual void TutorialStealHeart(bool /*overInformation*/) {}
};

} // namespace Lumora
