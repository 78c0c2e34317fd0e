/*
 * Turns blend factor codes into OpenGL factors and sends them through the render-state cache. With
 * blending off, the factors are left as they were.
 */
#include "NPPropertyA.h"

#include "NPGL.h"
#include "NPRenderState.h"

NP_IMPLEMENT_RTTI(NPPropertyA, NPProperty)

namespace {

// Index = factor code; the two sides differ only at code 0.
const GLenum kFactors[12] = {
    GL_SRC_ALPHA,
    GL_ONE,
    GL_ZERO,
    GL_SRC_ALPHA,
    GL_SRC_COLOR,
    GL_DST_COLOR,
    GL_DST_ALPHA,
    GL_ZERO,
    GL_ONE_MINUS_SRC_COLOR,
    GL_ONE_MINUS_DST_COLOR,
    GL_ONE_MINUS_SRC_ALPHA,
    GL_ONE_MINUS_DST_ALPHA,
};

} // namespace

unsigned int NPPropertyA::SrcFactor(uint32_t code)
{
    return code < 12 ? kFactors[code] : GL_ZERO;
}

unsigned int NPPropertyA::DstFactor(uint32_t code)
{
    // Code 0 means GL_SRC_ALPHA in the shared table, which suits the source side alone, so it is
    // caught before the lookup.
    if (code == 0)
        return GL_ONE_MINUS_SRC_ALPHA;
    return code < 12 ? kFactors[code] : GL_ZERO;
}

void NPPropertyA::Apply(NPRenderState& state)
{
    if (!m_uEnabled) {
        state.Enable(GL_BLEND, false);
        return;
    }
    state.Enable(GL_BLEND, true);
    state.BlendFunc(SrcFactor(m_uiSrc), DstFactor(m_uiDst));
}
