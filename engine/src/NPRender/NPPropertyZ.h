#pragma once

#include <cstdint>

#include "NPProperty.h"

// Depth test. Compare codes: 0 always, 1 equal, 2 not equal, 3 less,
// 4 less or equal, 5 greater, 6 greater or equal. The write flag is stored
// only; applying the state leaves depth writes as they are.
class NPPropertyZ : public NPProperty
{
    NP_DECLARE_RTTI

public:
    void Apply(NPRenderState& state) override;

    static int GLCompare(uint32_t code); // 0 outside the table

    uint8_t m_uEnabled = 0;
    uint32_t m_uiCompare = 4;
    uint8_t m_uWrite = 0;
};
