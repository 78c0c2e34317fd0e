/*
 * Mirrors the OpenGL state the renderer sets and drops requests that would change nothing. A
 * typical setter compares with the mirror, issues and counts the call on a difference, then
 * records the value. Texture requests go to a selected unit that OpenGL learns of late, and
 * sampler values are kept in the textures, matched by generation. A held clear waits in the
 * deferred fields until a draw or a flush; a draw may shrink its colour part to the area left
 * uncovered.
 */
#include "NPRenderState.h"

#include <algorithm>

#include "Debug.h"
#include "NPGL.h"
#include "NPTexture.h"

namespace {

// One bit for a cached location: (1 << 8) - 1 is 0xFF.
constexpr uint32_t kAllAttribs = (1u << NPRenderState::kAttribCount) - 1;

} // namespace

NPRenderState::NPRenderState(bool bypass) : m_bBypass(bypass)
{
    // Some members start as zeros, which would read as "off" or "no texture bound"; Reset puts the
    // unknown marks in their place.
    Reset(true);
}

NPRenderState& NPRenderState::Current()
{
    static NPRenderState state;
    return state;
}

void NPRenderState::Reset(bool objects)
{
    // Advancing the generation spares a walk over the textures: a record notices the mismatch when
    // it is next used.
    if (objects && ++m_uiGeneration == 0)
        m_uiGeneration = 1; // 0 marks a record never written
    m_uiProgram = kUnknown;
    m_caps.fill(-1);
    m_uiBlendSrc = m_uiBlendDst = kUnknown;
    m_uiCullFace = m_uiFrontFace = m_uiDepthFunc = kUnknown;
    // Unit 0 is selected again, but what OpenGL has is unknown, so the next texture request issued
    // sends glActiveTexture first.
    m_iSelectedUnit = 0;
    m_iActiveUnit = -1;
    m_textures.fill(kUnknown);
    // m_uiAttribsOn can keep its old bits, since a bit counts only while it is marked known.
    m_uiAttribsKnown = 0;
    m_pointers.fill(Pointer());
    // A held clear, the next draw's cover and the counters are left alone, so a Reset in mid-frame
    // loses no pending clear.
    m_bClearColorKnown = m_bClearDepthKnown = m_bClearStencilKnown = false;
}

void NPRenderState::SetBypass(bool bypass)
{
    m_bBypass = bypass;
    // Values recorded in the previous mode are forgotten, so after a switch the first request of a
    // state is issued.
    Reset(true);
}

// The results index m_caps, which has three entries; a new case here needs a longer array.
int NPRenderState::CapIndex(uint32_t cap)
{
    switch (cap) {
    case GL_BLEND: return 0;
    case GL_CULL_FACE: return 1;
    case GL_DEPTH_TEST: return 2;
    default: return -1;
    }
}

void NPRenderState::UseProgram(uint32_t program)
{
    if (!m_bBypass && m_uiProgram == program)
        return;
    glUseProgram(program);
    ++m_ulCalls;
    m_uiProgram = program;
}

void NPRenderState::Enable(uint32_t cap, bool enabled)
{
    const int index = CapIndex(cap);
    // Being 0 or 1, this can't equal the -1 that marks an unknown capability.
    const int8_t want = enabled ? 1 : 0;
    if (!m_bBypass && index >= 0 && m_caps[static_cast<size_t>(index)] == want)
        return;
    if (enabled)
        glEnable(cap);
    else
        glDisable(cap);
    ++m_ulCalls;
    if (index >= 0)
        m_caps[static_cast<size_t>(index)] = want;
}

void NPRenderState::BlendFunc(uint32_t src, uint32_t dst)
{
    // One call sets both factors, so both must match before it can be spared.
    if (!m_bBypass && m_uiBlendSrc == src && m_uiBlendDst == dst)
        return;
    glBlendFunc(src, dst);
    ++m_ulCalls;
    m_uiBlendSrc = src;
    m_uiBlendDst = dst;
}

void NPRenderState::CullFace(uint32_t mode)
{
    if (!m_bBypass && m_uiCullFace == mode)
        return;
    glCullFace(mode);
    ++m_ulCalls;
    m_uiCullFace = mode;
}

void NPRenderState::FrontFace(uint32_t mode)
{
    if (!m_bBypass && m_uiFrontFace == mode)
        return;
    glFrontFace(mode);
    ++m_ulCalls;
    m_uiFrontFace = mode;
}

void NPRenderState::DepthFunc(uint32_t func)
{
    if (!m_bBypass && m_uiDepthFunc == func)
        return;
    glDepthFunc(func);
    ++m_ulCalls;
    m_uiDepthFunc = func;
}

void NPRenderState::ActiveTexture(int unit)
{
    if (unit < 0 || unit >= kUnitCount)
        return;
    // Only the wish is noted: a walk over units 0 to 7 whose textures and parameters all match
    // sends OpenGL nothing. An index out of range keeps the former selection.
    m_iSelectedUnit = unit;
    if (m_bBypass) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        ++m_ulCalls;
        m_iActiveUnit = unit;
    }
}

void NPRenderState::FlushActiveTexture()
{
    // Bypassed, ActiveTexture has issued the unit already.
    if (m_iActiveUnit == m_iSelectedUnit)
        return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m_iSelectedUnit));
    ++m_ulCalls;
    m_iActiveUnit = m_iSelectedUnit;
}

void NPRenderState::BindTexture(uint32_t name)
{
    uint32_t& bound = m_textures[static_cast<size_t>(m_iSelectedUnit)];
    if (!m_bBypass && bound == name)
        return;
    // glBindTexture acts on OpenGL's active unit, so the selected one has to be issued first.
    FlushActiveTexture();
    glBindTexture(GL_TEXTURE_2D, name);
    ++m_ulCalls;
    bound = name;
}

void NPRenderState::TexParameter(NPTexture& texture, uint32_t pname, int value)
{
    NPTexture::SamplerRecord& record = texture.GetSamplerRecord();
    // A record from another generation says nothing about the present context; a fresh one takes
    // its place and gets the current stamp.
    if (record.generation != m_uiGeneration) {
        record = NPTexture::SamplerRecord();
        record.generation = m_uiGeneration;
    }
    // Stays null for a parameter the record has no field for, which is then issued at each
    // request.
    int* known = nullptr;
    switch (pname) {
    case GL_TEXTURE_MIN_FILTER: known = &record.minFilter; break;
    case GL_TEXTURE_MAG_FILTER: known = &record.magFilter; break;
    case GL_TEXTURE_WRAP_S: known = &record.wrapS; break;
    case GL_TEXTURE_WRAP_T: known = &record.wrapT; break;
    default: break;
    }
    if (!m_bBypass && known && *known == value)
        return;
    FlushActiveTexture();
    glTexParameteri(GL_TEXTURE_2D, pname, value);
    ++m_ulCalls;
    if (known)
        *known = value;
}

void NPRenderState::EnableAttrib(uint32_t location, bool enabled)
{
    if (location >= static_cast<uint32_t>(kAttribCount)) {
        // Outside what the cache holds: issue it as asked.
        if (enabled)
            glEnableVertexAttribArray(location);
        else
            glDisableVertexAttribArray(location);
        ++m_ulCalls;
        return;
    }
    const uint32_t bit = 1u << location;
    // A call is spared only if the array's state is known and already as wanted.
    if (!m_bBypass && (m_uiAttribsKnown & bit) && ((m_uiAttribsOn & bit) != 0) == enabled)
        return;
    if (enabled)
        glEnableVertexAttribArray(location);
    else
        glDisableVertexAttribArray(location);
    ++m_ulCalls;
    m_uiAttribsKnown |= bit;
    m_uiAttribsOn = enabled ? (m_uiAttribsOn | bit) : (m_uiAttribsOn & ~bit);
}

void NPRenderState::EnableAttribs(uint32_t mask)
{
    // Bits above the cached locations are dropped, so 0x103 enables locations 0 and 1. Location 2
    // is then switched off if it is on or unknown.
    mask &= kAllAttribs;
    for (uint32_t location = 0; location < static_cast<uint32_t>(kAttribCount); ++location) {
        const uint32_t bit = 1u << location;
        // An array known to be off and not wanted costs nothing to leave.
        if ((mask & bit) || !(m_uiAttribsKnown & bit) || (m_uiAttribsOn & bit))
            EnableAttrib(location, (mask & bit) != 0);
    }
}

void NPRenderState::AttribPointer(uint32_t location, int size, uint32_t type, int stride, const void* pointer)
{
    if (location < static_cast<uint32_t>(kAttribCount)) {
        Pointer& known = m_pointers[location];
        // The address is compared, not the contents: OpenGL reads the vertices at the draw, so
        // data rewritten in place needs no new pointer call.
        if (!m_bBypass && known.size == size && known.type == type && known.stride == stride &&
            known.pointer == pointer)
            return;
        known = Pointer{size, type, stride, pointer};
    }
    glVertexAttribPointer(location, size, type, GL_FALSE, stride, pointer);
    ++m_ulCalls;
}

void NPRenderState::UniformMatrix4(int location, const float* matrix16)
{
    // Uniform values are not compared here; the call is issued each time.
    glUniformMatrix4fv(location, 1, GL_FALSE, matrix16);
    ++m_ulCalls;
}

void NPRenderState::Uniform1i(int location, int value)
{
    glUniform1i(location, value);
    ++m_ulCalls;
}

void NPRenderState::DrawElements(uint32_t mode, int count, uint32_t type, const void* indices)
{
    // The held clear has to go out before the draw, or it would later wipe what was drawn.
    IssueDeferredClearForDraw();
    glDrawElements(mode, count, type, indices);
    ++m_ulCalls;
    ++m_ulDraws;
}

void NPRenderState::DrawArrays(uint32_t mode, int first, int count)
{
    IssueDeferredClearForDraw();
    glDrawArrays(mode, first, count);
    ++m_ulCalls;
    ++m_ulDraws;
}

void NPRenderState::IssueDeferredClearForDraw()
{
    // The cover is taken and reset before any return, so it serves one draw even when no clear is
    // held.
    const Cover cover = m_nextDrawCovers;
    m_nextDrawCovers = Cover();
    if (m_uiDeferredMask == 0)
        return;
    // Without a colour part or a cover there is nothing to narrow, and the clear goes out whole.
    if (!(m_uiDeferredMask & GL_COLOR_BUFFER_BIT) || cover.width <= 0 || cover.height <= 0) {
        FlushDeferredClear();
        return;
    }
    // With the colour bit removed, the flush clears depth and stencil in full, or does nothing if
    // colour was the only buffer held. The colour then follows in strips.
    m_uiDeferredMask &= ~static_cast<uint32_t>(GL_COLOR_BUFFER_BIT);
    FlushDeferredClear();
    ClearColorOutside(cover);
    ++m_ulNarrowedClears;
}

void NPRenderState::ClearColorOutside(const Cover& cover)
{
    const int w = cover.framebufferWidth, h = cover.framebufferHeight;
    // With 320 rows kept top first, a cover at y 20 and 100 high starts at 320 - 20 - 100 = 200.
    const int coverY = m_bRowsTopFirst ? h - cover.y - cover.height : cover.y;
    // The cover is clamped to the framebuffer, then framed by strips that do not overlap. In
    // 480x320, a cover at (100,50) of 200x100 gives x 100 to 300 and y 50 to 150: 50 rows below,
    // 170 above, and beside it strips 100 and 180 wide.
    const int x0 = std::max(cover.x, 0), y0 = std::max(coverY, 0);
    const int x1 = std::min(cover.x + cover.width, w), y1 = std::min(coverY + cover.height, h);
    // Below, above, left and right of the rectangle.
    const std::array<std::array<int, 4>, 4> strips{{
        {0, 0, w, y0},
        {0, y1, w, h - y1},
        {0, y0, x0, y1 - y0},
        {x1, y0, w - x1, y1 - y0},
    }};
    bool scissored = false;
    GLint box[4] = {0, 0, 0, 0};
    // The cache does not hold the scissor test, so OpenGL is asked. An active box is needed at
    // once, as it limits the strips.
    const bool wasScissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (wasScissored)
        glGetIntegerv(GL_SCISSOR_BOX, box);
    for (const auto& strip : strips) {
        // Corners instead of sizes let the strip be cut to the box with plain max and min.
        int sx0 = strip[0], sy0 = strip[1], sx1 = strip[0] + strip[2], sy1 = strip[1] + strip[3];
        if (wasScissored) {
            sx0 = std::max(sx0, box[0]);
            sy0 = std::max(sy0, box[1]);
            sx1 = std::min(sx1, box[0] + box[2]);
            sy1 = std::min(sy1, box[1] + box[3]);
        }
        // A strip may be empty or, once cut, inverted; glScissor rejects negative sizes.
        if (sx1 <= sx0 || sy1 <= sy0)
            continue;
        // Set-up waits for the first strip with pixels in it, so a cover of the whole framebuffer
        // changes neither scissor nor clear colour. The caller's box is saved here if it was not
        // read above.
        if (!scissored) {
            if (!wasScissored) {
                glGetIntegerv(GL_SCISSOR_BOX, box);
                glEnable(GL_SCISSOR_TEST);
            }
            ClearColor(m_deferredColor[0], m_deferredColor[1], m_deferredColor[2], m_deferredColor[3]);
            scissored = true;
        }
        glScissor(sx0, sy0, sx1 - sx0, sy1 - sy0);
        glClear(GL_COLOR_BUFFER_BIT);
        m_ulCalls += 2;
    }
    // Puts the box and the test back as the caller had them.
    if (scissored) {
        glScissor(box[0], box[1], box[2], box[3]);
        if (!wasScissored)
            glDisable(GL_SCISSOR_TEST);
    }
}

void NPRenderState::DeferClear(uint32_t mask, const std::array<float, 4>& colour, float depth, int stencil)
{
    // The mask is kept twice: clearing uses up the first copy, and the second lets DeferClearAgain
    // revive it with the values still stored.
    m_uiDeferredMask = m_uiLastDeferredMask = mask;
    m_deferredColor = colour;
    m_fDeferredDepth = depth;
    m_iDeferredStencil = stencil;
    if (m_bBypass)
        FlushDeferredClear();
}

void NPRenderState::FlushDeferredClear()
{
    const uint32_t mask = m_uiDeferredMask;
    if (mask == 0)
        return;
    ClearColor(m_deferredColor[0], m_deferredColor[1], m_deferredColor[2], m_deferredColor[3]);
    ClearDepth(m_fDeferredDepth);
    ClearStencil(m_iDeferredStencil);
    // Clear also removes these bits from m_uiDeferredMask, so a second flush issues nothing.
    Clear(mask);
}

void NPRenderState::ClearColor(float r, float g, float b, float a)
{
    const std::array<float, 4> colour{r, g, b, a};
    // The flag tells a colour OpenGL was sent from one never set or forgotten by Reset.
    if (!m_bBypass && m_bClearColorKnown && m_clearColor == colour)
        return;
    glClearColor(r, g, b, a);
    ++m_ulCalls;
    m_clearColor = colour;
    m_bClearColorKnown = true;
}

void NPRenderState::ClearDepth(float depth)
{
    if (!m_bBypass && m_bClearDepthKnown && m_fClearDepth == depth)
        return;
    glClearDepthf(depth);
    ++m_ulCalls;
    m_fClearDepth = depth;
    m_bClearDepthKnown = true;
}

void NPRenderState::ClearStencil(int stencil)
{
    if (!m_bBypass && m_bClearStencilKnown && m_iClearStencil == stencil)
        return;
    glClearStencil(stencil);
    ++m_ulCalls;
    m_iClearStencil = stencil;
    m_bClearStencilKnown = true;
}

void NPRenderState::Clear(uint32_t mask)
{
    // With colour and depth held, clearing depth here leaves only the colour held.
    m_uiDeferredMask &= ~mask;
    glClear(mask);
    ++m_ulCalls;
}

void NPRenderState::ProgramDeleted(uint32_t program)
{
    // A deleted current program stays in use until another is made current;
    // the name, though, may come back for a new program at once.
    if (program != 0 && m_uiProgram == program)
        m_uiProgram = kUnknown;
}

void NPRenderState::TextureDeleted(uint32_t name)
{
    // 0 stands for no texture, so units recorded as empty stay known.
    if (name == 0)
        return;
    // The name may be bound on several units. Left in the cache, it would match a new texture
    // given the same name, and that bind would be skipped.
    for (uint32_t& bound : m_textures)
        if (bound == name)
            bound = kUnknown;
}

void NPRenderState::TextureBoundOutside()
{
    // The unit OpenGL has active counts here, not the selected one. If it is unknown, any unit may
    // have been changed, so all are forgotten.
    if (m_iActiveUnit >= 0)
        m_textures[static_cast<size_t>(m_iActiveUnit)] = kUnknown;
    else
        m_textures.fill(kUnknown);
}

bool NPRenderState::CheckError(const char* where)
{
#ifdef NDEBUG
    (void)where;
    return true;
#else
    bool clean = true;
    // Bounded: a lost context may report errors for ever.
    for (int i = 0; i < 8; ++i) {
        // A call returns one pending error and clears it, so the loop asks again until none is
        // left.
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        Debug::Trace("[NPRenderState] OpenGL error 0x%04x after %s", error, where ? where : "?");
        clean = false;
    }
    return clean;
#endif
}
