/*
 * Checks that NPRenderState passes a request on to OpenGL only when it changes something. Each
 * test sends requests through the cache, counts the OpenGL calls they caused with the cache's own
 * counter, and asks OpenGL directly for the resulting state. One table of states feeds the tests
 * for repetition, for changes made behind the cache and for bypass; the rest cover texture units,
 * deleted names, uniforms and sampler parameters. Exact counts depend on what the cache already
 * knows, so the order of requests within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "HeadlessGL.h"
#include "NPGL.h"
#include "NPOwned.h"
#include "NPPixelFormat.h"
#include "NPPropertyA.h"
#include "NPPropertyT.h"
#include "NPRenderState.h"
#include "NPShader.h"
#include "NPShaderProgram.h"
#include "NPTexture.h"

namespace {

// Reads OpenGL itself, not the cache, so it shows what really arrived.
GLint Int(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The fixture only refers to the current cache and does not own it, so knowledge from one test's
// context could reach the next. Reset(true) at both ends prevents that: names and state of a
// destroyed context mean nothing in a new one.
class RenderState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        state.Reset(true); // a new context
    }
    void TearDown() override { state.Reset(true); }

    // OpenGL calls `request` issues through the cache.
    uint64_t Calls(const std::function<void()>& request)
    {
        // Zeroing the counter first makes the result cover this one request, not what earlier
        // steps issued.
        state.ClearCallCount();
        request();
        return state.GetCallCount();
    }

    // Returns a linked program that the caller owns. The shaders are handed to the program and not
    // deleted here. The uniform matrixMVP is used in the position, so the linker keeps it for the
    // matrix test.
    static NPOwned<NPShaderProgram> Program()
    {
        NPOwned<NPShaderProgram> program(new NPShaderProgram());
        auto* vs = new NPVShader();
        vs->CompilerFromText("attribute vec4 POSITION; attribute vec4 COLOR; uniform mat4 matrixMVP;\n"
                             "varying vec4 c; void main() { gl_Position = matrixMVP * POSITION; c = COLOR; }");
        auto* ps = new NPPShader();
        ps->CompilerFromText("precision mediump float; varying vec4 c; void main() { gl_FragColor = c; }");
        program->SetVShader(vs);
        program->SetPShader(ps);
        program->DoLink();
        return program;
    }

    HeadlessGL gl{8, 8};
    NPRenderState& state = NPRenderState::Current();
};

// One state of the cache: how to request value 0 or 1 of it, and what
// OpenGL reports for it.
struct StateCase
{
    // request(state, v) asks for value v, and query() must then report values[v]. The two values
    // have to differ, or a dropped request would go unnoticed.
    const char* name;
    std::function<void(NPRenderState&, int)> request;
    std::function<GLint()> query;
    GLint values[2];
};

std::vector<StateCase> StateCases()
{
    // Static, so that the address given to AttribPointer is the same in every request and stays
    // valid after this function returns; only the stride then differs between values 0 and 1.
    static const float kQuad[12] = {};
    return {
        {"blend",
         [](NPRenderState& s, int v) { s.Enable(GL_BLEND, v != 0); },
         [] { return static_cast<GLint>(glIsEnabled(GL_BLEND)); },
         {GL_FALSE, GL_TRUE}},
        {"depth test",
         [](NPRenderState& s, int v) { s.Enable(GL_DEPTH_TEST, v != 0); },
         [] { return static_cast<GLint>(glIsEnabled(GL_DEPTH_TEST)); },
         {GL_FALSE, GL_TRUE}},
        {"cull face",
         [](NPRenderState& s, int v) { s.Enable(GL_CULL_FACE, v != 0); },
         [] { return static_cast<GLint>(glIsEnabled(GL_CULL_FACE)); },
         {GL_FALSE, GL_TRUE}},
        {"blend function",
         [](NPRenderState& s, int v) { s.BlendFunc(v ? GL_ONE : GL_SRC_ALPHA, GL_ZERO); },
         [] { return Int(GL_BLEND_SRC_RGB); },
         {GL_SRC_ALPHA, GL_ONE}},
        {"depth function",
         [](NPRenderState& s, int v) { s.DepthFunc(v ? GL_LEQUAL : GL_GREATER); },
         [] { return Int(GL_DEPTH_FUNC); },
         {GL_GREATER, GL_LEQUAL}},
        {"front face",
         [](NPRenderState& s, int v) { s.FrontFace(v ? GL_CW : GL_CCW); },
         [] { return Int(GL_FRONT_FACE); },
         {GL_CCW, GL_CW}},
        {"active unit 3 binding",
         [](NPRenderState& s, int v) {
             // Selecting the unit issues nothing by itself; the bind that follows carries the
             // selection to OpenGL if it is needed.
             s.ActiveTexture(3);
             s.BindTexture(v ? 7u : 0u); // 7: a name OpenGL creates on first bind
         },
         [] {
             // The query has to switch units to read unit 3, and puts the old unit back so that
             // the cache's idea of the active unit remains true.
             GLint active = Int(GL_ACTIVE_TEXTURE);
             glActiveTexture(GL_TEXTURE3);
             const GLint bound = Int(GL_TEXTURE_BINDING_2D);
             glActiveTexture(static_cast<GLenum>(active));
             return bound;
         },
         {0, 7}},
        {"vertex array 2",
         [](NPRenderState& s, int v) { s.EnableAttrib(2, v != 0); },
         [] {
             GLint on = 0;
             glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
             return on;
         },
         {GL_FALSE, GL_TRUE}},
        {"vertex array 1 stride",
         [](NPRenderState& s, int v) { s.AttribPointer(1, 3, GL_FLOAT, v ? 12 : 0, kQuad); },
         [] {
             GLint stride = -1;
             glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
             return stride;
         },
         {0, 12}},
        {"clear depth",
         [](NPRenderState& s, int v) { s.ClearDepth(v ? 1.0f : 0.0f); },
         [] {
             // Starts at -1, which is neither expected value, so a query that wrote nothing would
             // fail. The cast is exact for 0.0 and 1.0.
             GLfloat depth = -1;
             glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
             return static_cast<GLint>(depth);
         },
         {0, 1}},
    };
}

TEST_F(RenderState, StateSetOnceIsNotSetAgain)
{
    for (const StateCase& c : StateCases()) {
        // Each row goes through 1, 1, 0, 0: the first request is issued, its repeat is not, the
        // change costs exactly one call, and its repeat again none. The texture row also needs one
        // call for the change, as unit 3 is already active by then.
        SCOPED_TRACE(c.name);
        // Unknown: always issued (with the texture unit's selection too).
        EXPECT_GE(Calls([&] { c.request(state, 1); }), 1u);
        EXPECT_EQ(c.query(), c.values[1]);
        EXPECT_EQ(Calls([&] { c.request(state, 1); }), 0u);
        EXPECT_EQ(Calls([&] { c.request(state, 0); }), 1u);
        EXPECT_EQ(c.query(), c.values[0]);
        EXPECT_EQ(Calls([&] { c.request(state, 0); }), 0u);
    }
}

TEST_F(RenderState, ResetHonoursStateChangedBehindTheCache)
{
    for (const StateCase& c : StateCases()) {
        SCOPED_TRACE(c.name);
        c.request(state, 1);
        // Someone else (SDL, another library) sets value 0 directly.
        NPRenderState outside(true);
        // The request goes through a second cache object, so OpenGL changes while `state` still
        // believes in value 1.
        c.request(outside, 0);
        ASSERT_EQ(c.query(), c.values[0]);
        // Without this the next request for 1 would match the remembered value and be dropped,
        // leaving OpenGL at 0.
        state.Reset();
        EXPECT_GE(Calls([&] { c.request(state, 1); }), 1u);
        EXPECT_EQ(c.query(), c.values[1]);
    }
}

TEST_F(RenderState, BypassIssuesEveryRequest)
{
    // With bypass on, a repeat must cost as much as the first request. The counts are compared
    // with each other because a row may need more than one call, such as a unit selection and a
    // bind.
    state.SetBypass(true);
    for (const StateCase& c : StateCases()) {
        SCOPED_TRACE(c.name);
        const uint64_t once = Calls([&] { c.request(state, 1); });
        EXPECT_GE(once, 1u);
        EXPECT_EQ(Calls([&] { c.request(state, 1); }), once);
        EXPECT_EQ(c.query(), c.values[1]);
    }
    // The cache is shared with later tests, which count on requests being filtered.
    state.SetBypass(false);
}

TEST_F(RenderState, ActiveUnitReachesOpenGLOnlyWithABind)
{
    // Makes unit 0 known to the cache, so that the loop below meets only unknown units.
    state.ActiveTexture(0);
    state.BindTexture(0);
    EXPECT_EQ(Calls([&] {
                  for (int unit = 1; unit < NPRenderState::kUnitCount; ++unit) {
                      state.ActiveTexture(unit);
                      state.BindTexture(0);
                  }
              }),
              2u * (NPRenderState::kUnitCount - 1)); // unknown units: unit and bind each
    // The last unit bound is the one left active, and the second loop does not move it.
    EXPECT_EQ(Int(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + NPRenderState::kUnitCount - 1);
    // All units are now known to hold 0, so no bind is needed and the eight selections never reach
    // OpenGL either.
    EXPECT_EQ(Calls([&] {
                  for (int unit = 0; unit < NPRenderState::kUnitCount; ++unit) {
                      state.ActiveTexture(unit);
                      state.BindTexture(0);
                  }
              }),
              0u);
}

TEST_F(RenderState, DeletedTextureNameIsBoundAgain)
{
    auto first = NPMakeOwned<NPTexture>(4, 4, NPPixelFormat::kRGBA8888);
    state.ActiveTexture(1);
    // Unit 1 now remembers the first texture's name, which is the stale knowledge this test is
    // about.
    state.BindTexture(first->GetName());
    state.ActiveTexture(0);
    state.BindTexture(0);
    // Deleting unbinds it from unit 1; the new texture, which may get the
    // same name, binds itself on unit 0 only.
    first.reset();
    auto second = NPMakeOwned<NPTexture>(4, 4, NPPixelFormat::kRGBA8888);
    state.ActiveTexture(1);
    // If the cache still took unit 1 to hold the old name, and OpenGL had given that name out
    // again, this bind would be dropped and unit 1 would stay empty.
    EXPECT_EQ(Calls([&] { state.BindTexture(second->GetName()); }), 2u); // unit, bind
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(Int(GL_TEXTURE_BINDING_2D), static_cast<GLint>(second->GetName()));
}

TEST_F(RenderState, DeletedProgramIsNotTakenForCurrent)
{
    NPOwned<NPShaderProgram> first = Program();
    ASSERT_TRUE(first->IsLinked());
    ASSERT_TRUE(first->Bind(state));
    // Kept for the failure message only: it shows whether the second program got the same name.
    const uint32_t firstName = first->GetHandle();
    first.reset();
    NPOwned<NPShaderProgram> second = Program();
    ASSERT_TRUE(second->IsLinked());
    // The new program may have the deleted one's name, so comparing names alone would wrongly skip
    // glUseProgram.
    EXPECT_GE(Calls([&] { second->Bind(state); }), 1u);
    EXPECT_EQ(Int(GL_CURRENT_PROGRAM), static_cast<GLint>(second->GetHandle())) << firstName;
    EXPECT_EQ(Calls([&] { second->Bind(state); }), 0u);
}

TEST_F(RenderState, MatrixUniformIsUploadedOnlyWhenItChanges)
{
    NPOwned<NPShaderProgram> program = Program();
    // glUniform calls act on the current program, so it is bound before any matrix is set, and
    // outside the counted requests.
    ASSERT_TRUE(program->Bind(state));
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(Calls([&] { program->SetMVP(state, m); }), 1u);
    EXPECT_EQ(Calls([&] { program->SetMVP(state, m); }), 0u);
    // Element 12 is the x translation of a column-major matrix; one changed element is enough for
    // a new upload.
    m[12] = 5.0f;
    EXPECT_EQ(Calls([&] { program->SetMVP(state, m); }), 1u);
    GLfloat read[16] = {};
    // Reads the value back from the program to show that the changed matrix arrived, not just that
    // a call was counted.
    glGetUniformfv(program->GetHandle(), program->FindUnif("matrixMVP")->GetLocation(), read);
    EXPECT_EQ(read[12], 5.0f);
    // Nobody else reaches our program's uniforms: a frame's Reset keeps
    // them, a new context's does not.
    state.Reset();
    EXPECT_EQ(Calls([&] { program->SetMVP(state, m); }), 0u);
    state.Reset(true);
    EXPECT_EQ(Calls([&] { program->SetMVP(state, m); }), 1u);
}

TEST_F(RenderState, TexturePropertySetsSamplerParametersOnce)
{
    NPTexture texture(4, 4, NPPixelFormat::kRGBA8888);
    NPPropertyT t;
    NPPropertyT::Unit* unit = t.GetUnit(0);
    unit->texture = &texture;
    unit->filter = 1;
    unit->wrap = 1;
    const uint64_t first = Calls([&] { t.Apply(state); });
    // Units 1..7 (unit and bind each), unit 0's bind and four parameters;
    // unit 0's selection may already be OpenGL's.
    EXPECT_GE(first, 14u + 1u + 4u);
    EXPECT_EQ(Calls([&] { t.Apply(state); }), 0u);
    unit->filter = 0;
    // Three calls and not four: the texture is still bound on unit 0, so only the selection is
    // repeated, and the wrap parameters have not changed.
    EXPECT_EQ(Calls([&] { t.Apply(state); }), 3u); // unit 0 again, min and mag filters
    GLint mag = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(mag, GL_NEAREST);

    // A direct SetGLState is outside the cache: the cache forgets, and the
    // next cached apply reaches OpenGL again.
    NPPropertyA a;
    // This is a blend property, yet it makes the cache forget texture state as well: the direct
    // path discards everything known, not just its own part.
    a.SetGLState();
    EXPECT_GT(Calls([&] { t.Apply(state); }), 0u);
}

} // namespace
