#pragma once

#include <cstdint>

#include "NPObjectRef.h"

// One active uniform of a linked program: its location and the program's
// OpenGL name.
class NPShaderProgramUnif : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    NPShaderProgramUnif(int32_t location, uint32_t program) : m_iLocation(location), m_uiProgram(program) {}

    int32_t GetLocation() const { return m_iLocation; }
    uint32_t GetProgram() const { return m_uiProgram; }

    // Uploads one 4 x 4 column-major matrix (not transposed); the program
    // must be current.
    void SetMatrix4(const float* matrix16) const;
    void SetInt(int value) const;

private:
    int32_t m_iLocation;
    uint32_t m_uiProgram;
};
