#pragma once

#include <array>
#include <cstdint>

class NPTexture;

// What the renderer last told OpenGL: program, capabilities (blend, cull,
// depth), blend/cull/depth functions, the active unit and the 2D texture of
// each unit, enabled vertex arrays and their pointers, and the clear values.
// A request that matches what is known issues nothing; an unknown value is
// always issued. The cache trusts that nobody else changes these states:
// whoever does (a new context, SDL, code calling OpenGL directly) must call
// Reset, and deleting a program or texture must be reported, since OpenGL
// reuses the names.
//
// Bypassed, every request goes to OpenGL as asked, in order: that is the
// renderer's behaviour without a cache, kept as the baseline.
//
// Main thread only; one context at a time.
class NPRenderState
{
public:
    static constexpr int kUnitCount = 8;
    // Vertex array locations the cache holds: the 8 every OpenGL ES 2.0
    // implementation has. Requests for higher locations are issued as asked.
    static constexpr int kAttribCount = 8;

    explicit NPRenderState(bool bypass = false);

    // The renderer's cache.
    static NPRenderState& Current();

    // Forgets the context's state (bindings, capabilities, functions,
    // arrays, clear values); the next request of each is issued. State kept
    // in our own objects (texture parameters, uniform values of our
    // programs), which nobody else reaches, is forgotten too only with
    // `objects` (a new context).
    void Reset(bool objects = false);
    // Changes at every Reset of objects; per-object records compare it with
    // the one they were written under.
    uint32_t GetGeneration() const { return m_uiGeneration; }

    void SetBypass(bool bypass);
    bool IsBypassed() const { return m_bBypass; }

    // OpenGL calls issued through this object since the last ClearCallCount.
    uint64_t GetCallCount() const { return m_ulCalls; }
    void ClearCallCount()
    {
        m_ulCalls = 0;
        m_ulNarrowedClears = 0;
    }

    void UseProgram(uint32_t program);
    uint32_t GetProgram() const { return m_uiProgram; } // kUnknown when not known

    // cap is GL_BLEND, GL_CULL_FACE or GL_DEPTH_TEST; others are issued as asked.
    void Enable(uint32_t cap, bool enabled);
    void BlendFunc(uint32_t src, uint32_t dst);
    void CullFace(uint32_t mode);
    void FrontFace(uint32_t mode);
    void DepthFunc(uint32_t func);

    // Selects the unit later texture requests apply to; OpenGL hears of it
    // only when a texture request of that unit has to be issued.
    void ActiveTexture(int unit);
    // Binds `name` (0 for none) as the 2D texture of the selected unit.
    void BindTexture(uint32_t name);
    // Sets a parameter of `texture`, which must be bound on the selected
    // unit; the value last set is kept in the texture.
    void TexParameter(NPTexture& texture, uint32_t pname, int value);

    void EnableAttrib(uint32_t location, bool enabled);
    // Enables exactly the arrays of `mask` (bit i: location i).
    void EnableAttribs(uint32_t mask);
    void AttribPointer(uint32_t location, int size, uint32_t type, int stride, const void* pointer);

    // The uniform must belong to the current program.
    void UniformMatrix4(int location, const float* matrix16);
    void Uniform1i(int location, int value);

    void DrawElements(uint32_t mode, int count, uint32_t type, const void* indices);
    void DrawArrays(uint32_t mode, int first, int count);
    // Draw calls issued through this object since it was made: whoever
    // needs to know whether anything was drawn in between compares two
    // readings.
    uint64_t GetDrawCount() const { return m_ulDraws; }

    void ClearColor(float r, float g, float b, float a);
    void ClearDepth(float depth);
    void ClearStencil(int stencil);
    // Clears now; a held clear of the same buffers is dropped (this one
    // overwrites them anyway).
    void Clear(uint32_t mask);

    // Holds a clear (GL_*_BUFFER_BIT mask, with its values) back until just
    // before the next draw, so that draws known to overwrite part of the
    // framebuffer (SetNextDrawCovers) narrow the colour clear to the rest:
    // on a software renderer a clear is a pass over the whole screen.
    // Bypassed, clears at once.
    void DeferClear(uint32_t mask, const std::array<float, 4>& colour, float depth, int stencil);
    // The buffers a held clear will clear; 0 when none is held.
    uint32_t GetDeferredClear() const { return m_uiDeferredMask; }
    // Issues the held clear now (before the frame is shown or read).
    void FlushDeferredClear();
    // Holds the clear last held once more, with the same values: a frame
    // drawn again inside another scissor box clears that box too.
    void DeferClearAgain() { m_uiDeferredMask = m_uiLastDeferredMask; }
    // Drops the held clear unissued (and what the next draw was said to
    // cover): a frame that changed nothing leaves the framebuffer as it is.
    void DropDeferredClear()
    {
        m_uiDeferredMask = 0;
        m_nextDrawCovers = Cover();
    }
    // A rectangle of the framebuffer (pixels, from its bottom-left corner as
    // OpenGL counts) inside a framebuffer of the given size.
    struct Cover
    {
        int x = 0, y = 0, width = 0, height = 0;
        int framebufferWidth = 0, framebufferHeight = 0;
    };
    // The rectangle every pixel of which the coming draws overwrite, whatever
    // the pixels held (none when 0 wide): a held colour clear then clears
    // only the rest of the framebuffer, nothing when the rectangle is all of
    // it. The next draw takes it (and forgets it); whoever says it unsays it
    // once its draws are done.
    void SetNextDrawCovers(const Cover& cover) { m_nextDrawCovers = cover; }
    // Whether the framebuffer drawn to keeps the picture's top row first (as
    // the window system keeps a window's), its draws clipped with the
    // origin at the upper left: a cover, given from the picture's bottom,
    // is then turned over before it narrows a clear. Nobody else's state:
    // it survives Reset.
    void SetRowsTopFirst(bool topFirst) { m_bRowsTopFirst = topFirst; }
    bool RowsTopFirst() const { return m_bRowsTopFirst; }
    // Colour clears narrowed so (or spared), since the last ClearCallCount.
    uint64_t GetNarrowedClears() const { return m_ulNarrowedClears; }

    // OpenGL forgets a deleted object's bindings; so does the cache.
    void ProgramDeleted(uint32_t program);
    void TextureDeleted(uint32_t name);
    // A texture was bound on the active unit by code that does not go
    // through the cache (texture creation and upload).
    void TextureBoundOutside();

    // Debug builds: traces any pending OpenGL error with `where`; returns
    // false when there was one. Release builds do nothing and return true.
    bool CheckError(const char* where);

    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;

private:
    struct Pointer
    {
        int size = -1;
        uint32_t type = 0;
        int stride = 0;
        const void* pointer = nullptr;
    };

    // Index of a cached capability, -1 for one the cache does not hold.
    static int CapIndex(uint32_t cap);
    // Issues the selected unit when OpenGL's differs.
    void FlushActiveTexture();
    // Before a draw: issues the held clear, its colour part only outside
    // what the draw covers.
    void IssueDeferredClearForDraw();
    // Clears the colour buffer outside the rectangle, in at most four
    // scissored strips, each inside the scissor box when the scissor test
    // is on (what lies outside that box is not the frame's to clear).
    void ClearColorOutside(const Cover& cover);

    bool m_bBypass = false;
    bool m_bRowsTopFirst = false;
    uint64_t m_ulCalls = 0;
    uint64_t m_ulDraws = 0;
    uint32_t m_uiGeneration = 1;

    uint32_t m_uiProgram = kUnknown;
    std::array<int8_t, 3> m_caps{}; // -1 unknown, 0 off, 1 on
    uint32_t m_uiBlendSrc = kUnknown;
    uint32_t m_uiBlendDst = kUnknown;
    uint32_t m_uiCullFace = kUnknown;
    uint32_t m_uiFrontFace = kUnknown;
    uint32_t m_uiDepthFunc = kUnknown;
    int m_iSelectedUnit = 0; // what the caller asked for
    int m_iActiveUnit = -1;  // what OpenGL has, -1 unknown
    std::array<uint32_t, kUnitCount> m_textures{};
    uint32_t m_uiAttribsKnown = 0; // bit i: m_uiAttribsOn's bit i is known
    uint32_t m_uiAttribsOn = 0;
    std::array<Pointer, kAttribCount> m_pointers{};
    std::array<float, 4> m_clearColor{};
    float m_fClearDepth = 0.0f;
    int m_iClearStencil = 0;
    bool m_bClearColorKnown = false;
    bool m_bClearDepthKnown = false;
    bool m_bClearStencilKnown = false;
    uint32_t m_uiDeferredMask = 0;
    uint32_t m_uiLastDeferredMask = 0;
    std::array<float, 4> m_deferredColor{};
    float m_fDeferredDepth = 1.0f;
    int m_iDeferredStencil = 0;
    Cover m_nextDrawCovers;
    uint64_t m_ulNarrowedClears = 0;
};
