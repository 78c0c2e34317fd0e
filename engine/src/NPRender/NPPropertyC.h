#pragma once

#include <cstdint>

#include "NPProperty.h"

// Face culling: mode 0 clockwise front faces, 1 counter-clockwise front
// faces, 2 no culling.
class NPPropertyC : public NPProperty
{
    NP_DECLARE_RTTI

public:
    enum Mode : uint32_t
    {
        kCW = 0,
        kCCW = 1,
        kNone = 2,
    };

    void Apply(NPRenderState& state) override;

    uint32_t m_uiMode = kCCW;
};
