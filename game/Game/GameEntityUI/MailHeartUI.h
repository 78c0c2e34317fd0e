#pragma once

#include "MailHeartUIDesign.h"
#include "PageWrapper.h"

namespace Lumora {

// The heart mail page's entity component (page type 22). The page is its
// layout class until its behaviour class lands; the opening call then goes
// to the page's InitMailHeartUI.
class MailHeartUI : public PageWrapper<MailHeartUI, MailHeartUIDesign, PT_MAIL_HEART>
{
public:
    static const Vezaz::RTTI sRTTI;

    void InitMailHeartUI() {}
    // Closes the page and shows the main menu again.
    void Back();
};

} // namespace Lumora
