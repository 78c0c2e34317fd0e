/*
 * Uploads values straight to OpenGL for one uniform, without making m_uiProgram current first.
 */
#include "NPShaderProgramUnif.h"

#include "NPGL.h"

NP_IMPLEMENT_RTTI(NPShaderProgramUnif, NPObjectRef)

void NPShaderProgramUnif::SetMatrix4(const float* matrix16) const
{
    glUniformMatrix4fv(m_iLocation, 1, GL_FALSE, matrix16);
}

void NPShaderProgramUnif::SetInt(int value) const
{
    glUniform1i(m_iLocation, value);
}
