#pragma once

#include "MailHeartUIImp.h"
#include "PageWrapper.h"

namespace Lumora {

// The heart and activity mailbox's entity component (page type 22).
class MailHeartUI : public PageWrapper<MailHeartUI, MailHeartUIImp, PT_MAIL_HEART>
{
public:
    static const Vezaz::RTTI sRTTI;

    void InitMailHeartUI()
    {
        if (m_pPage != nullptr)
            m_pPage->InitMailHeartUI();
    }
    // Closes the page; the main menu counts its mails again and shows.
    void Back();
};

} // namespace Lumora
