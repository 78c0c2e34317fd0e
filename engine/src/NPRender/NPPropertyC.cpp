/*
 * Applies face culling through the render-state cache, choosing which winding counts as front.
 */
#include "NPPropertyC.h"

#include "NPGL.h"
#include "NPRenderState.h"

NP_IMPLEMENT_RTTI(NPPropertyC, NPProperty)

void NPPropertyC::Apply(NPRenderState& state)
{
    if (m_uiMode == kNone) {
        state.Enable(GL_CULL_FACE, false);
        return;
    }
    state.Enable(GL_CULL_FACE, true);
    state.CullFace(GL_BACK);
    // Modes above 2 cull back faces with the winding left unchanged.
    if (m_uiMode == kCCW)
        state.FrontFace(GL_CCW);
    else if (m_uiMode == kCW)
        state.FrontFace(GL_CW);
}
