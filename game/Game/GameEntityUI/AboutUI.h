#pragma once

#include "AboutUIImp.h"
#include "PageWrapper.h"

namespace Lumora {

// The about page's entity component (page type 30); closing it also
// releases the about page's textures.
class AboutUI : public PageWrapper<AboutUI, AboutUIImp, PT_ABOUT>
{
public:
    static const Vezaz::RTTI sRTTI;

    void InitAboutUI()
    {
        if (m_pPage != nullptr)
            m_pPage->InitAboutUI();
    }
    void RemoveSelf();
    void Exit() { RemoveSelf(); }
};

} // namespace Lumora
