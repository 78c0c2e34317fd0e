#pragma once

#include "SocialPages.h"

namespace Lumora {

// The pages' answers to the stores that name a page by its type: each
// operation finds its page in the registry, creating it only where the
// operation says so, and does nothing when the page is not open.
class GameSocialPages final : public SocialPages
{
public:
    bool IsPageOpen(int pageType) override;
    void OpenPage(int pageType) override;
    void ClosePage(int pageType) override;
    void SetPageVisible(int pageType, bool visible) override;
    void ShowGameBox(int pageType, bool openPage, const std::string& title, const std::string& text, void* userData,
                     BoxAnswer answer, BoxButtons buttons, const std::string& btn1 = std::string(),
                     const std::string& btn2 = std::string()) override;
    void ShowPurchaseFailedBox(int pageType, BoxAnswer answer) override;

    void CloseItemSelect() override;

    void PreloadComboEffects() override;
    bool PreloadPage(int pageType) override;
    void PreloadEnded(LoginUIComp* loginPage) override;

    void ShowWaitingPage() override;
    void HideWaitingPage() override;
};

} // namespace Lumora
