#pragma once

#include "GMUIImp.h"
#include "PageWrapper.h"

namespace Lumora {

// The GM console's entity component (page type 16).
class GMUI : public PageWrapper<GMUI, GMUIImp, PT_GM>
{
public:
    static const Vezaz::RTTI sRTTI;

    void InitGMUI()
    {
        if (m_pPage != nullptr)
            m_pPage->InitGMUI();
    }
    void Exit() { RemoveSelf(); }
};

} // namespace Lumora
