#include "NPPropertyZ.h"

#include "NPGL.h"

NP_IMPLEMENT_RTTI(NPPropertyZ, NPProperty)

int NPPropertyZ::GLCompare(uint32_t code)
{
    static const int kCompares[] = {GL_ALWAYS, GL_EQUAL, GL_NOTEQUAL, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL};
    return code < 7 ? kCompares[code] : 0;
}

void NPPropertyZ::SetGLState()
{
    if (!m_uEnabled) {
        glDisable(GL_DEPTH_TEST);
        return;
    }
    glEnable(GL_DEPTH_TEST);
    const int compare = GLCompare(m_uiCompare);
    if (compare != 0)
        glDepthFunc(compare);
}
