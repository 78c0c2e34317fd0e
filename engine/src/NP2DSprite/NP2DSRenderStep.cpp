#include "NP2DSRenderStep.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "NP2DSDrawOrder.h"
#include "NP2DSRenderMesh.h"
#include "NP2DSTextureCache.h"
#include "Debug.h"
#include "NPCamera.h"
#include "NPColor.h"
#include "NPGL.h"
#include "NPMBuffer.h"
#include "NPRender.h"
#include "NPRenderState.h"
#include "NPShader.h"
#include "NPShaderProgram.h"
#include "NPTexture.h"

NP_IMPLEMENT_RTTI(NP2DSRenderStep, NPObjectRef)

NP2DSRenderStep* NP2DSRenderStep::sInstance = nullptr;

namespace {

// Vertex layout records: position, texture coordinates, colour. The colour
// reaches the shader unnormalised (0 to 255).
const NPElementSet kVertexElements({
    {NPElement::kFloat, 4, 3, 0x37, 0},
    {NPElement::kFloat, 4, 2, 0x36, 0},
    {NPElement::kUnsignedByte, 1, 4, 0x08, 0},
});
const NPElementSet kIndexElements({{NPElement::kUnsignedShort, 2, 1, 0x15, 0}});
constexpr uint8_t kBufferTag = 20;

const char* const kDefaultVS = "attribute vec4 POSITION;\n"
                               "attribute vec2 TEXCOORD0;\n"
                               "attribute vec4 COLOR;\n"
                               "uniform mat4 matrixMVP;\n"
                               "varying highp vec2 texcoord0;\n"
                               "varying lowp vec4 color;\n"
                               "void main()\n"
                               "{\n"
                               "    gl_Position = matrixMVP * POSITION;\n"
                               "    texcoord0 = TEXCOORD0;\n"
                               "    color = COLOR / 255.0;\n"
                               "}\n";

#define NP2DS_PS_HEAD                                                                                                  \
    "precision mediump float;\n"                                                                                       \
    "varying highp vec2 texcoord0;\n"                                                                                  \
    "varying lowp vec4 color;\n"                                                                                       \
    "uniform sampler2D texture0;\n"

// Indexed by texture environment.
const char* const kPixelShaders[NP2DSRenderStep::kProgramCount] = {
    // DefaultPS_Tex
    NP2DS_PS_HEAD "void main() { gl_FragColor = texture2D(texture0, texcoord0); }\n",
    // DefaultPS_Modulate
    NP2DS_PS_HEAD "void main() { gl_FragColor = texture2D(texture0, texcoord0) * color; }\n",
    // DefaultPS_Add
    NP2DS_PS_HEAD "void main()\n"
                  "{\n"
                  "    vec4 t = texture2D(texture0, texcoord0);\n"
                  "    gl_FragColor = vec4(t.rgb + color.rgb, t.a * color.a);\n"
                  "}\n",
    // DefaultPS_Color
    NP2DS_PS_HEAD "void main()\n"
                  "{\n"
                  "    vec4 t = texture2D(texture0, texcoord0);\n"
                  "    gl_FragColor = vec4(color.rgb, t.a * color.a);\n"
                  "}\n",
    // DefaultPS_Vtx
    NP2DS_PS_HEAD "void main() { gl_FragColor = color; }\n",
};

#undef NP2DS_PS_HEAD

// The plain texture program where the asked one gives the same colour for
// every vertex: modulating by opaque white, or adding black at full alpha,
// changes no texel. The plain program neither interpolates the colour nor
// applies it, a good part of each pixel's cost on a software renderer, and
// such quads share packs with the plain ones of their texture.
uint32_t PlainProgramWhereSame(uint32_t program, uint32_t texture, const NP2DSRenderStep::Vertex* v, uint32_t n)
{
    if (texture == NP2DSRenderStep::kNoTexture ||
        (program != NP2DSRenderStep::kModulate && program != NP2DSRenderStep::kAdd))
        return program;
    // Each vertex's four colour bytes compared as one word, all at once.
    const uint8_t rgb = program == NP2DSRenderStep::kModulate ? 255 : 0;
    const uint8_t same[4] = {rgb, rgb, rgb, 255};
    uint32_t want = 0;
    std::memcpy(&want, same, sizeof want);
    uint32_t differ = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t colour = 0;
        std::memcpy(&colour, &v[i].r, sizeof colour);
        differ |= colour ^ want;
    }
    return differ == 0 ? static_cast<uint32_t>(NP2DSRenderStep::kTex) : program;
}

// The screen's size alone: the look at every large quad needs no more.
NP2DSDrawOrder::Screen ScreenSize()
{
    NP2DSDrawOrder::Screen screen;
    screen.width = static_cast<float>(NPRender::GetResolutionW());
    screen.height = static_cast<float>(NPRender::GetResolutionH());
    return screen;
}

// The screen the camera looks at, as the draw-order decisions take it.
NP2DSDrawOrder::Screen ScreenNow()
{
    NP2DSDrawOrder::Screen screen = ScreenSize();
    if (NPCamera* camera = NPRender::GetCamera()) {
        const NPVector3 eye = camera->GetWorldTranslation();
        screen.eyeX = eye.x;
        screen.eyeY = eye.y;
    }
    return screen;
}

// The rectangle of the framebuffer whose every pixel a flush overwrites
// whatever it held before, from an unblended axis-aligned quad of the
// flush. Everything submitted before the quad lies under it (an opaque quad
// hides it; where the packs draw out of order the depth test keeps the
// order), so what shows there is the quad and what came after it. None (0
// wide) unless the viewport is the screen's, which the shell makes the
// whole window each frame.
NPRenderState::Cover RenderStepCover(const NP2DSRenderStep::Vertex* quad)
{
    NPRenderState::Cover cover;
    const NP2DSDrawOrder::Screen screen = ScreenNow();
    const int w = static_cast<int>(screen.width), h = static_cast<int>(screen.height);
    GLint viewport[4] = {-1, -1, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != w || viewport[3] != h)
        return cover;
    const NPRect covered = NP2DSDrawOrder::Covered(quad, screen);
    if (covered.IsEmpty())
        return cover;
    cover.x = covered.left;
    cover.y = h - covered.bottom; // OpenGL counts rows from the bottom
    cover.width = covered.Width();
    cover.height = covered.Height();
    cover.framebufferWidth = w;
    cover.framebufferHeight = h;
    return cover;
}

// Whether the framebuffer drawn to has a depth buffer.
bool RenderStepDepthBufferBound()
{
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    return bits > 0;
}

// Box comparisons the draw-order look may make in one flush before it gives
// up and keeps the depth test.
constexpr uint32_t kRenderStepOrderChecks = 40000;
// Box comparisons one look under an unblended primitive may make.
constexpr uint32_t kRenderStepOverChecks = 512;

} // namespace

void NP2DSRenderStep::Init()
{
    if (!sInstance)
        sInstance = new NP2DSRenderStep();
}

void NP2DSRenderStep::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

NP2DSRenderStep::NP2DSRenderStep()
    : m_pVertexBuffer(NPMakeOwned<NPMBuffer>(kVertexElements, kMaxVertices, kBufferTag, NPMBuffer::kVertex, true)),
      m_pSeqIndexBuffer(NPMakeOwned<NPMBuffer>(kIndexElements, kSeqIndexCount, kBufferTag, NPMBuffer::kIndex, true)),
      m_pQuadIndexBuffer(NPMakeOwned<NPMBuffer>(kIndexElements, kQuadCount * 6, kBufferTag, NPMBuffer::kIndex, true)),
      m_vertices(new Vertex[kMaxVertices]), m_naPacks(new Pack[kMaxNAPacks]), m_haPacks(new Pack[kMaxHAPacks])
{
    uint16_t sequential[kSeqIndexCount];
    for (uint32_t i = 0; i < kSeqIndexCount; ++i)
        sequential[i] = static_cast<uint16_t>(i);
    m_pSeqIndexBuffer->Upload(0, sizeof sequential, sequential);
    uint16_t quads[kQuadCount * 6];
    for (uint32_t q = 0; q < kQuadCount; ++q) {
        const uint16_t b = static_cast<uint16_t>(4 * q);
        const uint16_t six[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                 b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 1)};
        std::memcpy(quads + 6 * q, six, sizeof six);
    }
    m_pQuadIndexBuffer->Upload(0, sizeof quads, quads);

    m_pLineMesh = NPMakeOwned<NP2DSRenderMesh>(m_pVertexBuffer.get(), m_pSeqIndexBuffer.get());
    m_pRectMesh = NPMakeOwned<NP2DSRenderMesh>(m_pVertexBuffer.get(), m_pQuadIndexBuffer.get());

    for (uint32_t i = 0; i < kProgramCount; ++i) {
        auto program = NPMakeOwned<NPShaderProgram>();
        auto vs = NPMakeOwned<NPVShader>();
        vs->CompilerFromText(kDefaultVS);
        auto ps = NPMakeOwned<NPPShader>();
        ps->CompilerFromText(kPixelShaders[i]);
        const bool compiled = vs->IsCompiled() && ps->IsCompiled();
        program->SetVShader(vs.release()); // the program owns its shaders
        program->SetPShader(ps.release());
        program->DoLink();
        if (!compiled || !program->IsLinked()) {
            m_error += "program " + std::to_string(i) + (compiled ? " does not link; " : " does not compile; ");
            Debug::Trace("[NP2DSRenderStep] %s", m_error.c_str());
        }
        m_programs[i] = std::move(program);
    }
}

NP2DSRenderStep::~NP2DSRenderStep() = default;

NPShaderProgram* NP2DSRenderStep::GetProgram(uint32_t index) const
{
    return index < kProgramCount ? m_programs[index].get() : nullptr;
}

void NP2DSRenderStep::AddNALine(const Vertex* vertices)
{
    Add<2>(vertices, kVtx, 0, 0, 0, kNoTexture, false);
}

void NP2DSRenderStep::AddHALine(const Vertex* vertices)
{
    Add<2>(vertices, kVtx, 0, 0, 0, kNoTexture, true);
}

void NP2DSRenderStep::AddNAPoly(const Vertex* vertices, uint32_t texture, uint32_t program, uint32_t filter)
{
    Add<3>(vertices, program, filter, 0, 0, texture, false);
}

void NP2DSRenderStep::AddNARect(const Vertex* vertices, uint32_t texture, uint32_t program, uint32_t filter)
{
    Add<4>(vertices, program, filter, 0, 0, texture, false);
}

void NP2DSRenderStep::AddHAPoly(const Vertex* vertices, uint32_t texture, uint32_t program, uint32_t filter,
                                uint32_t srcABM, uint32_t dstABM)
{
    Add<3>(vertices, program, filter, srcABM, dstABM, texture, true);
}

void NP2DSRenderStep::AddHARect(const Vertex* vertices, uint32_t texture, uint32_t program, uint32_t filter,
                                uint32_t srcABM, uint32_t dstABM)
{
    Add<4>(vertices, program, filter, srcABM, dstABM, texture, true);
}

void NP2DSRenderStep::AddRecorded(const std::vector<NP2DSRenderPool::RenderElem*>& elements)
{
    for (const NP2DSRenderPool::RenderElem* e : elements) {
        // The odd types are the blended ones; only those keep a blend.
        const bool blended = (e->type & 1u) != 0;
        const uint32_t srcABM = blended ? e->srcABM : 0;
        const uint32_t dstABM = blended ? e->dstABM : 0;
        switch (e->type) {
        case NP2DSRenderPool::kNALine:
        case NP2DSRenderPool::kHALine:
            MakeRoom(2);
            Add<2>(e->vertices, kVtx, 0, 0, 0, kNoTexture, blended);
            break;
        case NP2DSRenderPool::kNARect:
        case NP2DSRenderPool::kHARect:
            MakeRoom(4);
            Add<4>(e->vertices, e->program, e->filter, srcABM, dstABM, e->texture, blended);
            break;
        case NP2DSRenderPool::kNAPoly:
        case NP2DSRenderPool::kHAPoly:
            MakeRoom(3);
            Add<3>(e->vertices, e->program, e->filter, srcABM, dstABM, e->texture, blended);
            break;
        default: break;
        }
    }
}

NP2DSRenderStep::Pack* NP2DSRenderStep::OpenPack(Pack& p, const Key& key)
{
    p.firstSequence = m_uDrawSeq;
    p.program = key.program;
    p.filter = key.filter;
    p.srcABM = key.srcABM;
    p.dstABM = key.dstABM;
    p.texture = key.texture;
    p.kind = key.kind;
    p.elementCount = 0;
    return &p;
}

NP2DSRenderStep::Pack* NP2DSRenderStep::SearchNAPacks(const Key& key)
{
    for (uint16_t i = 0; i < m_uNACount; ++i) {
        if (NATakes(m_naPacks[i], key))
            return m_lastNA = &m_naPacks[i];
    }
    if (m_uNACount >= kMaxNAPacks)
        return nullptr;
    return m_lastNA = OpenPack(m_naPacks[m_uNACount++], key);
}

NP2DSRenderStep::Pack* NP2DSRenderStep::FindHAPack(const Key& key)
{
    if (m_uHACount > 0) {
        Pack& last = m_haPacks[m_uHACount - 1];
        if (last.kind == key.kind && last.program == key.program && last.filter == key.filter &&
            last.srcABM == key.srcABM && last.dstABM == key.dstABM && last.texture == key.texture &&
            last.elementCount < kMaxElements)
            return &last;
    }
    if (m_uHACount >= kMaxHAPacks)
        return nullptr;
    return OpenPack(m_haPacks[m_uHACount++], key);
}

template <uint32_t N>
bool NP2DSRenderStep::Add(const Vertex* vertices, uint32_t program, uint32_t filter, uint32_t srcABM, uint32_t dstABM,
                          uint32_t texture, bool blended)
{
    static_assert(N >= 2 && N <= 4, "lines, polygons and rectangles");
    constexpr uint32_t kind = N == 2 ? kLine : (N == 3 ? kPoly : kRect);
    if (!vertices)
        return false;
    const Key key{PlainProgramWhereSame(program, texture, vertices, N), filter, srcABM, dstABM, texture, kind};
    // An unblended quad over the whole screen hides everything held so far
    // (with the depth test the painter's order holds), so none of it is
    // drawn: on a software renderer a full-screen picture under another
    // costs as much as the frame's other work. Most quads are far smaller
    // than the share that pays for a look, and go without one.
    if (kind == kRect && !blended && m_bZTest && !m_bFlushing &&
        NP2DSDrawOrder::WorthALook(vertices, ScreenSize()) && NP2DSDrawOrder::AxisAligned(vertices)) {
        if (NP2DSDrawOrder::CoversScreen(vertices, ScreenNow())) {
            m_uiHiddenDropped += m_uDrawSeq;
            Reset();
        } else {
            DropCovered(vertices);
        }
    }
    if (!HasRoomFor(N))
        return false;
    Pack* pack = blended ? FindHAPack(key) : FindNAPack(key);
    if (!pack) {
        // The pack tables are full: draw what is held now and start again.
        // Everything flushed lies below what follows, so the draw order holds.
        if (m_bFlushing)
            return false;
        RenderImmediate();
        ++m_uiEarlyFlushes;
        pack = blended ? FindHAPack(key) : FindNAPack(key);
        if (!pack)
            return false;
    }
    Vertex* dest = &m_vertices[m_uVertexCount];
    std::memcpy(dest, vertices, sizeof(Vertex) * N);
    if (m_bZTest) {
        const float z = (static_cast<float>(m_uDrawSeq) - 20000.0f) / 100.0f;
        for (uint32_t i = 0; i < N; ++i)
            dest[i].z = z;
    }
    pack->elements[pack->elementCount++] = dest;
    m_uVertexCount = static_cast<uint16_t>(m_uVertexCount + N);
    ++m_uDrawSeq;
    return true;
}

void NP2DSRenderStep::DropCovered(const Vertex* v)
{
    m_lastNA = nullptr; // a drop may make room in an earlier pack
    m_uiHiddenDropped += NP2DSDrawOrder::DropInside(v, m_naPacks.get(), m_uNACount);
    m_uiHiddenDropped += NP2DSDrawOrder::DropInside(v, m_haPacks.get(), m_uHACount);
}

bool NP2DSRenderStep::LiesOverBlended(const Vertex* vertices, uint32_t n) const
{
    if (!vertices || !m_bZTest || m_uHACount == 0 || (n != 2 && n != 3 && n != 4))
        return false;
    // Blended packs that precede every unblended primitive draw first: the
    // new one comes after them in any case.
    return NP2DSDrawOrder::OverlapsBlended(vertices, n == 2 ? kLine : n == 3 ? kPoly : kRect, m_haPacks.get(),
                                           m_uHACount, CountLeadHAPacks(), kRenderStepOverChecks);
}

bool NP2DSRenderStep::MarkDepthPacks()
{
    return NP2DSDrawOrder::MarkDepthPacks(m_naPacks.get(), m_uNACount, m_haPacks.get(), m_uHACount, m_uLeadHA,
                                          kRenderStepOrderChecks, m_naDepth.data(), m_haDepth.data());
}

uint16_t NP2DSRenderStep::CountLeadHAPacks() const
{
    return NP2DSDrawOrder::CountLeadHAPacks(m_naPacks.get(), m_uNACount, m_haPacks.get(), m_uHACount);
}

void NP2DSRenderStep::FilterExactPacksNearest()
{
    // Without the depth test a control draws rotated, through a perspective
    // projection whose pixels are not the vertices' own.
    if (!m_bZTest || !NP2DSTextureCache::sInstance)
        return;
    bool viewChecked = false, viewExact = false;
    auto nearest = [&](Pack& p) {
        if (p.kind != kRect || p.filter != 1 || p.texture == kNoTexture || p.elementCount == 0)
            return;
        NPTexture* texture = NP2DSTextureCache::sInstance->GetTexture(p.texture);
        if (!texture || texture->GetWidth() == 0 || texture->GetHeight() == 0)
            return;
        const float texW = static_cast<float>(texture->GetWidth()), texH = static_cast<float>(texture->GetHeight());
        for (uint16_t e = 0; e < p.elementCount; ++e)
            if (!NP2DSDrawOrder::TexelExact(p.elements[e], texW, texH))
                return;
        if (!viewChecked) {
            GLint viewport[4] = {0, 0, 0, 0};
            glGetIntegerv(GL_VIEWPORT, viewport);
            viewExact = NP2DSDrawOrder::PixelExactView(viewport[2], viewport[3], ScreenNow());
            viewChecked = true;
        }
        if (viewExact) {
            p.filter = 0;
            ++m_uiNearestPacks;
        }
    };
    for (uint16_t i = 0; i < m_uNACount; ++i)
        nearest(m_naPacks[i]);
    for (uint16_t i = 0; i < m_uHACount; ++i)
        nearest(m_haPacks[i]);
}

void NP2DSRenderStep::FlushForRoom()
{
    RenderImmediate();
    ++m_uiEarlyFlushes;
}

void NP2DSRenderStep::Reset()
{
    m_uVertexCount = 0;
    m_uNACount = 0;
    m_lastNA = nullptr;
    m_uHACount = 0;
    m_uDrawSeq = 0;
}

void NP2DSRenderStep::Clear()
{
    Reset();
}

void NP2DSRenderStep::SetZTest(bool enabled)
{
    m_bZTest = enabled;
    m_pLineMesh->SetDepthTest(enabled);
    m_pRectMesh->SetDepthTest(enabled);
}

void NP2DSRenderStep::Commit()
{
    auto* out = reinterpret_cast<Vertex*>(m_pVertexBuffer->GetData());
    uint32_t total = 0;
    auto commitPacks = [&](Pack* packs, uint16_t count) {
        for (uint16_t i = 0; i < count; ++i) {
            Pack& p = packs[i];
            if (p.elementCount == 0)
                continue;
            const uint32_t per = NP2DSDrawOrder::VerticesOf(p.kind);
            p.firstVertex = static_cast<uint16_t>(total);
            for (uint16_t e = 0; e < p.elementCount; ++e)
                std::memcpy(out + total + per * e, p.elements[e], sizeof(Vertex) * per);
            p.vertexCount = static_cast<uint16_t>(per * p.elementCount);
            total += p.vertexCount;
        }
    };
    commitPacks(m_naPacks.get(), m_uNACount);
    commitPacks(m_haPacks.get(), m_uHACount);
}

void NP2DSRenderStep::DrawPack(const Pack& pack, bool blended, bool depthTest, uint16_t first, uint16_t count)
{
    if (first >= pack.elementCount)
        return;
    count = std::min<uint16_t>(count, static_cast<uint16_t>(pack.elementCount - first));
    const bool rect = pack.kind == kRect;
    const auto per = static_cast<uint16_t>(NP2DSDrawOrder::VerticesOf(pack.kind));
    NP2DSRenderMesh* mesh = rect ? m_pRectMesh.get() : m_pLineMesh.get();
    mesh->SetDepthTest(depthTest);
    mesh->SetVBRegion(static_cast<uint16_t>(pack.firstVertex + first * per), static_cast<uint16_t>(count * per));
    mesh->SetIBRegion(0, static_cast<uint16_t>(count * (rect ? 6 : per)));
    mesh->SetAlphaBlend(blended);
    if (blended) {
        mesh->SetSrcABM(pack.srcABM);
        mesh->SetDstABM(pack.dstABM);
    }
    NPTexture* texture = nullptr;
    if (pack.texture != kNoTexture && NP2DSTextureCache::sInstance)
        texture = NP2DSTextureCache::sInstance->GetTexture(pack.texture);
    mesh->SetBaseTexture(texture);
    // Texture environments come from sprite files; an unknown one draws
    // with the plain texture program.
    NPShaderProgram* program = (pack.program < kProgramCount ? m_programs[pack.program] : m_programs[kTex]).get();
    if (!program->IsLinked())
        return; // reported when the batcher was built
    mesh->SetProgram(program);
    mesh->SetFilter(pack.filter);
    if (pack.kind == kLine)
        mesh->RenderLine();
    else
        mesh->RenderPoly();
#ifndef NDEBUG
    // Every call of a pack is ours and its arguments are checked, so an
    // error here is a fault of the batcher or the renderer: stop Debug
    // builds at the pack that made it.
    if (!NPRenderState::Current().CheckError("a batcher pack"))
        std::abort();
#endif
}

std::vector<NP2DSRenderStep::Held> NP2DSRenderStep::HeldInOrder() const
{
    return NP2DSDrawOrder::InOrder(m_naPacks.get(), m_uNACount, m_haPacks.get(), m_uHACount);
}

bool NP2DSRenderStep::PlanFlush(std::vector<Draw>& draws)
{
    draws.clear();
    Commit();
    m_uLeadHA = CountLeadHAPacks();
    // Nearest filtering samples one texel a pixel instead of four.
    FilterExactPacksNearest();
    // Each fragment tested costs more on a software renderer: packs whose
    // overlaps the draw order keeps anyway (a background drawn first, most
    // blended packs) go untested.
    const bool depth = m_bZTest && MarkDepthPacks();
    if (m_bZTest && !depth)
        ++m_uiDepthFree;
    if (depth && !RenderStepDepthBufferBound()) {
        // Nothing to test against: the painter's order itself, a run of
        // consecutive primitives of one pack a call.
        for (const NP2DSDrawOrder::Run& run : NP2DSDrawOrder::Runs(HeldInOrder(), nullptr))
            draws.push_back({run.pack, run.first, run.count, false});
        ++m_uiInOrderFlushes;
        return false;
    }
    // Blended packs submitted before every unblended primitive go first,
    // untested: nothing drawn after them comes earlier.
    for (uint16_t i = 0; i < m_uLeadHA; ++i)
        draws.push_back({static_cast<uint16_t>(kMaxNAPacks + i), 0, m_haPacks[i].elementCount, false});
    for (uint16_t i = 0; i < m_uNACount; ++i)
        draws.push_back({i, 0, m_naPacks[i].elementCount, depth && m_naDepth[i]});
    for (uint16_t i = m_uLeadHA; i < m_uHACount; ++i)
        draws.push_back(
            {static_cast<uint16_t>(kMaxNAPacks + i), 0, m_haPacks[i].elementCount, depth && m_haDepth[i]});
    // Only the batcher's tested packs read or write depth (an untested draw
    // writes none), so a flush without them leaves the buffer alone: on a
    // software renderer clearing it is a pass over the whole screen.
    return depth;
}

void NP2DSRenderStep::DrawPlanned(const Draw& draw)
{
    const bool blended = draw.pack >= kMaxNAPacks;
    const Pack& pack = blended ? m_haPacks[draw.pack - kMaxNAPacks] : m_naPacks[draw.pack];
    DrawPack(pack, blended, draw.depthTest, draw.first, draw.count);
}

void NP2DSRenderStep::BeginPasses()
{
    m_bPassDepth = PlanFlush(m_passDraws);
}

std::vector<uint16_t> NP2DSRenderStep::PassDrawOfHeld() const
{
    // Each planned draw's primitives, by their pack and place there.
    std::vector<std::vector<uint16_t>> drawOf(kMaxNAPacks + kMaxHAPacks);
    for (size_t d = 0; d < m_passDraws.size(); ++d) {
        const Draw& draw = m_passDraws[d];
        std::vector<uint16_t>& places = drawOf[draw.pack];
        if (places.size() < static_cast<size_t>(draw.first + draw.count))
            places.resize(static_cast<size_t>(draw.first + draw.count), 0);
        for (uint16_t k = draw.first; k < draw.first + draw.count; ++k)
            places[k] = static_cast<uint16_t>(d);
    }
    std::vector<uint16_t> out;
    for (const Held& h : HeldInOrder())
        out.push_back(h.index < drawOf[h.pack].size() ? drawOf[h.pack][h.index] : 0);
    return out;
}

void NP2DSRenderStep::RenderPass(const std::vector<bool>& selected)
{
    if (m_uVertexCount == 0)
        return;
    m_bFlushing = true;
    NarrowHeldClear();
    // Cleared inside the pass's scissor box only.
    if (m_bPassDepth)
        NPRender::Clear(NPRender::kClearDepth, NPColor::Black, 1.0f, 0);
    for (size_t d = 0; d < m_passDraws.size() && d < selected.size(); ++d)
        if (selected[d])
            DrawPlanned(m_passDraws[d]);
    NPRenderState::Current().SetNextDrawCovers(NPRenderState::Cover());
    m_bFlushing = false;
}

void NP2DSRenderStep::EndPasses()
{
    m_passDraws.clear();
    Reset();
}

void NP2DSRenderStep::CollectHeld(std::vector<NP2DSDamage::Prim>& out) const
{
    const std::vector<Held> held = HeldInOrder();
    out.reserve(out.size() + held.size());
    for (const Held& h : held) {
        const Pack& p = h.pack >= kMaxNAPacks ? m_haPacks[h.pack - kMaxNAPacks] : m_naPacks[h.pack];
        uint32_t serial = 0;
        if (p.texture != kNoTexture && NP2DSTextureCache::sInstance)
            if (const NPTexture* texture = NP2DSTextureCache::sInstance->GetTexture(p.texture))
                serial = texture->GetContentSerial();
        out.push_back(NP2DSDamage::MakePrim(p.kind, h.pack >= kMaxNAPacks, p.program, p.filter, p.srcABM, p.dstABM,
                                            p.texture, serial, h.at, NP2DSDrawOrder::VerticesOf(p.kind)));
    }
}

void NP2DSRenderStep::NarrowHeldClear() const
{
    // The frame's first flush may narrow or spare its colour clear to what
    // its largest opaque quad leaves; the look is made only while a clear
    // is held, so at most once a frame. A program that did not link would
    // leave its pack undrawn: then nothing is known to be overwritten.
    NPRenderState& state = NPRenderState::Current();
    if (m_bZTest && IsReady() && state.GetDeferredClear() != 0)
        if (const Vertex* quad = NP2DSDrawOrder::LargestOpaqueQuad(m_naPacks.get(), m_uNACount, ScreenSize()))
            state.SetNextDrawCovers(RenderStepCover(quad));
}

void NP2DSRenderStep::RenderImmediate()
{
    if (m_uVertexCount == 0)
        return;
    m_bFlushing = true;
    NarrowHeldClear();
    std::vector<Draw> draws;
    if (PlanFlush(draws))
        NPRender::Clear(NPRender::kClearDepth, NPColor::Black, 1.0f, 0);
    for (const Draw& draw : draws)
        DrawPlanned(draw);
    Reset();
    NPRenderState::Current().SetNextDrawCovers(NPRenderState::Cover());
    m_bFlushing = false;
}
