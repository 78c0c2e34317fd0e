#pragma once

#include <cstdint>

#include "NPObjectRef.h"

struct NPElement;
class NPRenderState;

// One active attribute of a linked program.
class NPShaderProgramAttr : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    explicit NPShaderProgramAttr(uint32_t location) : m_uiLocation(location) {}

    uint32_t GetLocation() const { return m_uiLocation; }

    void DoBind();
    void UnBind();
    // Enables the array and points it at base + the element's offset.
    void AttachVertexAttrib(const NPElement& element, uint32_t stride, const uint8_t* base, NPRenderState& state);

private:
    uint32_t m_uiLocation;
};
