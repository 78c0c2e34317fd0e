#pragma once

#include <cstdint>

#include "NPProperty.h"

// Alpha blending. Factor codes (the sprite formats' SrcABM and DstABM):
// 0 is the ordinary blend, source alpha on the source side and one minus
// source alpha on the destination side; codes above 11 act as GL_ZERO.
class NPPropertyA : public NPProperty
{
    NP_DECLARE_RTTI

public:
    void Apply(NPRenderState& state) override;

    // The OpenGL factor of a code on either side.
    static unsigned int SrcFactor(uint32_t code);
    static unsigned int DstFactor(uint32_t code);

    uint8_t m_uEnabled = 0;
    uint32_t m_uiSrc = 0;
    uint32_t m_uiDst = 0;
};
