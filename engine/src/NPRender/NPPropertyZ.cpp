/*
 * Turns the depth settings into requests to the render-state cache. A disabled test returns before
 * the comparison is looked at, and a code of 7 or more keeps the depth function set before.
 */
#include "NPPropertyZ.h"

#include "NPGL.h"
#include "NPRenderState.h"

NP_IMPLEMENT_RTTI(NPPropertyZ, NPProperty)

int NPPropertyZ::GLCompare(uint32_t code)
{
    static const int kCompares[] = {GL_ALWAYS, GL_EQUAL, GL_NOTEQUAL, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL};
    return code < 7 ? kCompares[code] : 0;
}

void NPPropertyZ::Apply(NPRenderState& state)
{
    if (!m_uEnabled) {
        state.Enable(GL_DEPTH_TEST, false);
        return;
    }
    state.Enable(GL_DEPTH_TEST, true);
    const int compare = GLCompare(m_uiCompare);
    if (compare != 0)
        state.DepthFunc(static_cast<uint32_t>(compare));
}
