#pragma once

#include "BoardUIImp.h"
#include "PageWrapper.h"

namespace Lumora {

// The notice board's entity component (page type 17).
class BoardUI : public PageWrapper<BoardUI, BoardUIImp, PT_BOARD>
{
public:
    static const Vezaz::RTTI sRTTI;

    void InitBoardUI()
    {
        if (m_pPage != nullptr)
            m_pPage->InitBoardUI();
    }
    void Exit() { RemoveSelf(); }
};

} // namespace Lumora
