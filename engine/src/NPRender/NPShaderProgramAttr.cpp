#include "NPShaderProgramAttr.h"

#include "NPElementSet.h"
#include "NPGL.h"

NP_IMPLEMENT_RTTI(NPShaderProgramAttr, NPObjectRef)

void NPShaderProgramAttr::DoBind()
{
    glEnableVertexAttribArray(m_uiLocation);
}

void NPShaderProgramAttr::UnBind()
{
    glDisableVertexAttribArray(m_uiLocation);
}

void NPShaderProgramAttr::AttachVertexAttrib(const NPElement& element, uint32_t stride, const uint8_t* base)
{
    glEnableVertexAttribArray(m_uiLocation);
    glVertexAttribPointer(m_uiLocation, element.count, NPElement::GLType(element.type), GL_FALSE,
                          static_cast<GLsizei>(stride), base + element.offset);
}
