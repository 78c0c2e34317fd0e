#pragma once

#include "FlowUIImp.h"
#include "PageWrapper.h"

namespace Lumora {

// The traffic page's entity component (page type 21).
class FlowUI : public PageWrapper<FlowUI, FlowUIImp, PT_FLOW>
{
public:
    static const Vezaz::RTTI sRTTI;

    void InitFlowUI()
    {
        if (m_pPage == nullptr)
            return;
        m_pPage->InitFlowUI();
        m_pPage->BringToFront();
    }
    void Exit() { RemoveSelf(); }
};

} // namespace Lumora
