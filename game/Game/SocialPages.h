#pragma once

#include <string>

#include "InstalledPort.h"
#include "PanelType.h"

namespace Lumora {

class LoginUIComp;
class QuietSocialPages;

// What the stores ask of any page by its type (PanelType.h, made from the
// page list; PT_NONE for no page, a box then goes on the waiting page): the
// registry's pages, the game's boxes over them, the waiting page, the item
// selection's close and the preloading of pages while the login screen is
// up. A page that is not
// open ignores its operations. The pages of one family answer in ports of
// their own (TutorialPages, MenuPages, FocusPages, NearbyCardPage,
// ConsolePage). The game installs the pages' answers; tests install a
// recording double.
class SocialPages : public InstalledPort<SocialPages, QuietSocialPages>
{
public:
    // Button rows of a store's box, and the answer of its first button.
    enum BoxButtons
    {
        BOX_ONE_BUTTON = 1,
        BOX_TWO_BUTTONS = 2,
    };
    static constexpr int BOX_CONFIRM = 0;
    // A box's answer: the store's user data, the button's answer, the box.
    using BoxAnswer = void (*)(void* userData, int result, void* owner);

    virtual ~SocialPages() = default;

    // The registry's pages by type: whether one is open; opened (created
    // when missing); closed; made visible (created when missing) or
    // hidden (when it exists).
    virtual bool IsPageOpen(int pageType) = 0;
    virtual void OpenPage(int pageType) = 0;
    virtual void ClosePage(int pageType) = 0;
    virtual void SetPageVisible(int pageType, bool visible) = 0;

    // The game's own box, with no time-out and no closing by tap, over the
    // page of that type (opened first when openPage is set), or on the
    // waiting page when that page is not open or is PT_NONE. Empty
    // captions leave their slot's standard button.
    virtual void ShowGameBox(int pageType, bool openPage, const std::string& title,
                             const std::string& text, void* userData, BoxAnswer answer,
                             BoxButtons buttons, const std::string& btn1 = std::string(),
                             const std::string& btn2 = std::string()) = 0;
    // The store's own box for a purchase the server would not confirm after
    // the retries, over the page of that type.
    virtual void ShowPurchaseFailedBox(int pageType, BoxAnswer answer) = 0;

    // Item selection page: it goes with the entity that wraps it.
    virtual void CloseItemSelect() = 0;
    // Preloading while the login screen is up: the combo effects' pool; a
    // page of that type built, drawn once hidden and left for closing
    // (false when it could not be made); the login page told that
    // preloading has ended.
    virtual void PreloadComboEffects() = 0;
    virtual bool PreloadPage(int pageType) = 0;
    virtual void PreloadEnded(LoginUIComp* loginPage) = 0;

    // Waiting page (type 15): created when needed, brought to the front
    // and shown; hidden when it exists.
    virtual void ShowWaitingPage() = 0;
    virtual void HideWaitingPage() = 0;
};

// With no pages installed no page is open or can be made, and every call
// does nothing.
class QuietSocialPages final : public SocialPages
{
public:
    bool IsPageOpen(int) override { return false; }
    void OpenPage(int) override {}
    void ClosePage(int) override {}
    void SetPageVisible(int, bool) override {}
    void ShowGameBox(int, bool, const std::string&, const std::string&, void*, BoxAnswer, BoxButtons,
                     const std::string&, const std::string&) override
    {}
    void ShowPurchaseFailedBox(int, BoxAnswer) override {}
    void CloseItemSelect() override {}
    void PreloadComboEffects() override {}
    bool PreloadPage(int) override { return false; }
    void PreloadEnded(LoginUIComp*) override {}
    void ShowWaitingPage() override {}
    void HideWaitingPage() override {}
};

} // namespace Lumora
