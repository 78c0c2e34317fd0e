#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NP2DSDamage.h"
#include "NP2DSRenderPool.h"
#include "NPObjectRef.h"
#include "NPOwned.h"

class NP2DSRenderMesh;
class NPMBuffer;
class NPShaderProgram;

// The 2D vertex batcher. During a frame each Add copies a primitive's
// vertices into a fixed array and files it in a pack of equal render state;
// RenderImmediate, once per frame, copies the packs into one vertex buffer,
// clears depth when a pack takes the depth test, and draws each pack with
// one call: blended (HA) packs submitted before any unblended (NA)
// primitive first, then the NA packs, then the other HA packs, HA packs in
// submission order. A per-primitive depth
// taken from the submission order keeps the painter's order although NA
// packs are grouped by state; a flush whose packs overlap only in that
// order anyway draws without the depth test (on a software renderer a
// fragment tested costs more, and opaque tiles cannot replace what lies
// under them). An unblended quad that covers the whole
// screen drops what was held before it, and a large unblended axis-aligned
// quad drops the held triangles and quads that lie inside it: nothing of
// those would show. When a flush would need the depth test but the bound
// framebuffer has no depth buffer (a window made without one lets a
// software renderer take its faster paths), the held primitives are drawn
// untested in submission order instead, each run of one pack's primitives
// with one call: the same painter's order. Those decisions are
// NP2DSDrawOrder's, pure functions over the packs; the batcher asks OpenGL
// and the renderer what they need and draws what they decide.
class NP2DSRenderStep : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    using Vertex = NP2DSRenderPool::Vertex;

    static constexpr uint32_t kMaxVertices = 32760;
    static constexpr uint16_t kMaxNAPacks = 20;
    static constexpr uint16_t kMaxHAPacks = 200;
    static constexpr uint16_t kMaxElements = 999; // per pack
    static constexpr uint32_t kSeqIndexCount = 3000;
    static constexpr uint32_t kQuadCount = 1000;
    static constexpr uint32_t kProgramCount = 5;
    static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;
    // An unblended quad looks for what it hides when it covers at least
    // 1/kCoverScanShare of the screen.
    static constexpr float kCoverScanShare = 8.0f;

    // Pack kinds.
    enum Kind : uint32_t
    {
        kLine = 0,
        kRect = 1,
        kPoly = 2,
    };

    // Texture environments: the index of the shader program.
    enum Program : uint32_t
    {
        kTex = 0,
        kModulate = 1,
        kAdd = 2,
        kColor = 3,
        kVtx = 4,
    };

    struct Pack
    {
        uint32_t program = 0;
        uint32_t filter = 0;
        uint32_t srcABM = 0;
        uint32_t dstABM = 0;
        uint32_t texture = kNoTexture;
        uint32_t kind = kLine;
        uint16_t firstVertex = 0;
        uint16_t vertexCount = 0;
        uint16_t elementCount = 0;
        uint16_t firstSequence = 0; // draw sequence of the pack's first primitive
        const Vertex* elements[kMaxElements + 1] = {};
    };

    // A held primitive: its vertices, its pack (unblended ones first in the
    // numbering, blended ones from kMaxNAPacks) and its place there.
    struct Held
    {
        const Vertex* at;
        uint16_t pack;
        uint16_t index;
    };

    static NP2DSRenderStep* sInstance;
    static void Init();
    static void ShutDown();

    // Builds the buffers, meshes and the five programs; needs a current
    // OpenGL ES context. A program that does not compile or link is
    // reported (IsReady, GetError, the trace) and its packs are not drawn.
    NP2DSRenderStep();
    ~NP2DSRenderStep() override;

    bool IsReady() const { return m_error.empty(); }
    const std::string& GetError() const { return m_error; }

    // Lines always use the vertex-colour program without texture.
    void AddNALine(const Vertex* vertices);
    void AddHALine(const Vertex* vertices);
    void AddNAPoly(const Vertex* vertices, uint32_t texture, uint32_t program, uint32_t filter);
    void AddNARect(const Vertex* vertices, uint32_t texture, uint32_t program, uint32_t filter);
    void AddHAPoly(const Vertex* vertices, uint32_t texture, uint32_t program, uint32_t filter, uint32_t srcABM,
                   uint32_t dstABM);
    void AddHARect(const Vertex* vertices, uint32_t texture, uint32_t program, uint32_t filter, uint32_t srcABM,
                   uint32_t dstABM);

    // Adds a pool's recorded primitives in their order, each as the Add
    // call of its type would, making room for each (MakeRoom) first: one
    // call for the whole recording, as cached controls replay theirs every
    // frame.
    void AddRecorded(const std::vector<NP2DSRenderPool::RenderElem*>& elements);

    // The Add calls refuse a primitive the vertex table cannot hold. Callers
    // that must not lose one call this first: when `vertexCount` more would
    // not fit it draws what is held (a flush, which keeps the draw order:
    // everything drawn lies below what follows). Inline: pools call it for
    // every primitive they replay.
    void MakeRoom(uint32_t vertexCount)
    {
        if (!HasRoomFor(vertexCount) && !m_bFlushing)
            FlushForRoom();
    }
    // Whether an unblended primitive (`n` vertices: 2 a line, 3 a polygon,
    // 4 a rectangle) added now would overlap a held blended one that the
    // flush draws after the unblended packs, so that only the depth test
    // would keep it above. False when the depth test is off, and when the
    // look grows too long (the depth test then keeps the order).
    bool LiesOverBlended(const Vertex* vertices, uint32_t n) const;
    // Every primitive held for the next flush, in submission order, with
    // its pack's state and its texture's content serial (appended to out).
    void CollectHeld(std::vector<NP2DSDamage::Prim>& out) const;
    // Drops everything added since the last flush.
    void Clear();
    // The flush; does nothing (not even the depth clear) when empty.
    void RenderImmediate();
    // One draw call of a flush: `count` primitives of a pack from its
    // `first` (packs numbered as in Held), tested against depth or not.
    struct Draw
    {
        uint16_t pack;
        uint16_t first;
        uint16_t count;
        bool depthTest;
    };
    // The flush in passes, each inside a scissor box the caller sets:
    // BeginPasses plans the flush's draw calls once, as RenderImmediate
    // would issue them; each RenderPass issues those whose flag in
    // `selected` is set (one flag a planned draw), whole and in the flush's
    // order, with the held colour clear narrowed and the depth cleared (in
    // the box) as by the flush; EndPasses drops the held primitives. A pass
    // never draws a part of a draw call: the software renderer draws a
    // primitive on one road or another by what else its call holds (one
    // crossing the window's edge among them), so only the flush's own calls
    // give a box the flush's pixels.
    void BeginPasses();
    // The planned draw that draws each held primitive, in the order
    // CollectHeld lists them.
    std::vector<uint16_t> PassDrawOfHeld() const;
    size_t GetPassDrawCount() const { return m_passDraws.size(); }
    const Draw& GetPassDraw(size_t d) const { return m_passDraws[d]; }
    void RenderPass(const std::vector<bool>& selected);
    void EndPasses();
    void SetZTest(bool enabled);
    bool GetZTest() const { return m_bZTest; }

    uint16_t GetVertexCount() const { return m_uVertexCount; }
    uint16_t GetNAPackCount() const { return m_uNACount; }
    uint16_t GetHAPackCount() const { return m_uHACount; }
    uint16_t GetDrawSequence() const { return m_uDrawSeq; }
    const Pack& GetNAPack(int i) const { return m_naPacks[static_cast<size_t>(i)]; }
    const Pack& GetHAPack(int i) const { return m_haPacks[static_cast<size_t>(i)]; }
    // Flushes forced by full pack tables or a full vertex table since the
    // batcher was built.
    uint32_t GetEarlyFlushCount() const { return m_uiEarlyFlushes; }
    // Primitives dropped unseen under an unblended quad since the batcher
    // was built.
    uint32_t GetHiddenDropCount() const { return m_uiHiddenDropped; }
    // Flushes drawn wholly without the depth test although it was on,
    // because the packs' draw order already kept every overlap in
    // submission order, since the batcher was built.
    uint32_t GetDepthFreeFlushCount() const { return m_uiDepthFree; }
    // Linearly filtered packs drawn with nearest filtering, since the
    // batcher was built, because every quad of theirs showed its texture one
    // texel per pixel on whole pixels (the same pixels either way).
    uint32_t GetNearestPackCount() const { return m_uiNearestPacks; }
    // Flushes that needed the depth test and, the framebuffer having no
    // depth buffer, drew in submission order instead, since the batcher was
    // built.
    uint32_t GetInOrderFlushCount() const { return m_uiInOrderFlushes; }
    NPShaderProgram* GetProgram(uint32_t index) const;

private:
    struct Key
    {
        uint32_t program;
        uint32_t filter;
        uint32_t srcABM;
        uint32_t dstABM;
        uint32_t texture;
        uint32_t kind;
    };

    bool HasRoomFor(uint32_t n) const { return m_uVertexCount <= kMaxVertices - 1 - n; }
    // MakeRoom's flush.
    void FlushForRoom();
    // A primitive of N vertices (2 a line, 3 a polygon, 4 a rectangle)
    // with its render state; false when refused. The state comes as plain
    // values, not as a Key: a Key built by the caller and copied here whole
    // stalls each call, its fields being read back wider than they were
    // written. N is fixed at compile time, so that the copies and the
    // per-vertex checks are unrolled for each kind.
    template <uint32_t N>
    bool Add(const Vertex* vertices, uint32_t program, uint32_t filter, uint32_t srcABM, uint32_t dstABM,
             uint32_t texture, bool blended);
    Pack* OpenPack(Pack& pack, const Key& key);
    // Whether an unblended pack takes a primitive of the key.
    static bool NATakes(const Pack& p, const Key& key)
    {
        return p.kind == key.kind && p.program == key.program && p.filter == key.filter && p.texture == key.texture &&
               p.elementCount < kMaxElements;
    }
    // The unblended pack for a primitive of the key. A pack of a key opens
    // only when the packs of that key before it are full, so the one that
    // took the last primitive of a key is the first of its key with room,
    // as long as no drop made room before it. Inline: most primitives go
    // where the one before them went.
    Pack* FindNAPack(const Key& key)
    {
        return m_lastNA != nullptr && NATakes(*m_lastNA, key) ? m_lastNA : SearchNAPacks(key);
    }
    // FindNAPack's search of every unblended pack, opening one when none
    // takes the key; null when the table is full.
    Pack* SearchNAPacks(const Key& key);
    Pack* FindHAPack(const Key& key);
    void Commit();
    // Draws `count` primitives of the pack from its `first` (the whole pack
    // by default).
    void DrawPack(const Pack& pack, bool blended, bool depthTest, uint16_t first = 0, uint16_t count = 0xFFFF);
    // While a colour clear is held, tells the renderer that the next draw
    // leaves the largest opaque quad's rectangle covered, so the clear
    // spares it.
    void NarrowHeldClear() const;
    // Every held primitive in submission order.
    std::vector<Held> HeldInOrder() const;
    // The flush's draw calls in their order (commits the packs first): the
    // leading blended packs, the unblended ones and the other blended ones,
    // each whole, tested where the order needs it; or, where it would need
    // the depth test and the framebuffer has no depth buffer, every held
    // primitive untested in submission order, a run of consecutive
    // primitives of one pack a call. True when the draws test depth (the
    // flush then clears it first).
    bool PlanFlush(std::vector<Draw>& draws);
    void DrawPlanned(const Draw& draw);
    // The flush's draws while it is drawn in passes, and whether they test
    // depth.
    std::vector<Draw> m_passDraws;
    bool m_bPassDepth = false;
    void Reset();
    // Drops held triangles and quads inside the axis-aligned quad v.
    void DropCovered(const Vertex* v);
    // Which packs need the depth test when drawn as RenderImmediate orders
    // them (leading blended packs, unblended packs, then the other blended
    // ones; the leading ones never need it): those holding a primitive
    // that would be drawn over a later one it overlaps, or under an earlier
    // one (whose depth must then hide it). The other packs draw without it,
    // in submission order where they overlap anything. Fills m_naDepth and
    // m_haDepth; every pack needs it when the look would cost more than it
    // could save. True when some pack needs it.
    bool MarkDepthPacks();
    // How many blended packs, from the first, hold only primitives submitted
    // before every unblended one: those are drawn first, in order, untested.
    uint16_t CountLeadHAPacks() const;
    // Switches to nearest filtering the linearly filtered packs of quads
    // that show their texture one texel per pixel on whole pixels of a view
    // of the resolution's pixels: every pixel centre samples a texel centre,
    // where both filters give the texel. Only while the depth test is on
    // (the plain projection; rotated controls turn it off).
    void FilterExactPacksNearest();

    NPOwned<NPMBuffer> m_pVertexBuffer;
    NPOwned<NPMBuffer> m_pSeqIndexBuffer;
    NPOwned<NPMBuffer> m_pQuadIndexBuffer;
    // The meshes draw from the buffers above and are destroyed first.
    NPOwned<NP2DSRenderMesh> m_pLineMesh;
    NPOwned<NP2DSRenderMesh> m_pRectMesh;
    std::array<NPOwned<NPShaderProgram>, kProgramCount> m_programs;

    uint16_t m_uVertexCount = 0;
    std::unique_ptr<Vertex[]> m_vertices;
    uint16_t m_uNACount = 0;
    std::unique_ptr<Pack[]> m_naPacks;
    // The unblended pack that took the last unblended primitive; null after
    // a reset or a drop.
    Pack* m_lastNA = nullptr;
    uint16_t m_uHACount = 0;
    std::unique_ptr<Pack[]> m_haPacks;
    uint16_t m_uDrawSeq = 0;
    uint16_t m_uLeadHA = 0; // set at a flush: see CountLeadHAPacks
    // Per pack, filled at a flush: whether it draws with the depth test.
    std::array<bool, kMaxNAPacks> m_naDepth{};
    std::array<bool, kMaxHAPacks> m_haDepth{};
    bool m_bZTest = true;
    bool m_bFlushing = false;
    uint32_t m_uiEarlyFlushes = 0;
    uint32_t m_uiHiddenDropped = 0;
    uint32_t m_uiDepthFree = 0;
    uint32_t m_uiNearestPacks = 0;
    uint32_t m_uiInOrderFlushes = 0;
    std::string m_error; // empty when every program linked
};
