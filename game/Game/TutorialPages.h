#pragma once

#include "InstalledPort.h"

class NPVector2;

namespace Lumora {

class QuietTutorialPages;

// What the achievements and the tutorial manager ask of the tutorial page
// (type 19): the achievement banner and the tutorial's steps. A step acts
// on the page when it is open.
class TutorialPages : public InstalledPort<TutorialPages, QuietTutorialPages>
{
public:
    virtual ~TutorialPages() = default;

    // The achievement banner: the page, made when missing, brought to the
    // front with every step hidden and touches let through, shows the
    // achievements the last game reached one after the other; stopped when
    // the page exists.
    virtual void AchieveShow() = 0;
    virtual void AchieveStop() = 0;
    // The tutorial page opened (made when missing): false when it cannot be.
    // The steps below act on it when it is open.
    virtual bool OpenTutorial() = 0;
    // Brought to the front with every step hidden.
    virtual void TutorialToFront() = 0;
    virtual void TutorialItemUnlock(int item) = 0;
    virtual void TutorialSendCarrot(const NPVector2& position) = 0;
    virtual void TutorialCarrotHint() = 0;
    // The steal-heart step over the main menu, or over the information page.
    virtual void TutorialStealHeart(bool overInformation) = 0;
};

// With no pages installed the tutorial page cannot be opened and every step
// does nothing.
class QuietTutorialPages final : public TutorialPages
{
public:
    void AchieveShow() override {}
    void AchieveStop() override {}
    bool OpenTutorial() override { return false; }
    void TutorialToFront() override {}
    void TutorialItemUnlock(int) override {}
    void TutorialSendCarrot(const NPVector2&) override {}
    void TutorialCarrotHint() override {}
    void TutorialStealHeart(bool) override {}
};

} // namespace Lumora
