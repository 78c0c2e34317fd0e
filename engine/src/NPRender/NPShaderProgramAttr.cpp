/*
 * Switches the array of one vertex attribute on or off and points it at vertex data. DoBind and
 * UnBind call OpenGL directly, so the NPRenderState cache does not learn of the change, while
 * AttachVertexAttrib goes through that cache.
 */
#include "NPShaderProgramAttr.h"

#include "NPElementSet.h"
#include "NPGL.h"
#include "NPRenderState.h"

NP_IMPLEMENT_RTTI(NPShaderProgramAttr, NPObjectRef)

void NPShaderProgramAttr::DoBind()
{
    glEnableVertexAttribArray(m_uiLocation);
}

void NPShaderProgramAttr::UnBind()
{
    glDisableVertexAttribArray(m_uiLocation);
}

void NPShaderProgramAttr::AttachVertexAttrib(const NPElement& element, uint32_t stride, const uint8_t* base,
                                             NPRenderState& state)
{
    state.EnableAttrib(m_uiLocation, true);
    state.AttribPointer(m_uiLocation, element.count, NPElement::GLType(element.type), static_cast<int>(stride),
                        base + element.offset);
}
