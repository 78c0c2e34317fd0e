#include "NPPropertyC.h"

#include "NPGL.h"

NP_IMPLEMENT_RTTI(NPPropertyC, NPProperty)

void NPPropertyC::SetGLState()
{
    if (m_uiMode == kNone) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (m_uiMode == kCCW)
        glFrontFace(GL_CCW);
    else if (m_uiMode == kCW)
        glFrontFace(GL_CW);
}
