/*
 * Drives the render core inside a 16 x 16 headless OpenGL context and checks it from outside, by
 * glGet queries and by reading back a pixel. The fixture opens the context for each test and shuts
 * NPRender down afterwards, so a test calls Init itself where it needs the camera or the default
 * properties. The property tests set a distinctive OpenGL state first, so that a setter which ran
 * can be told from one which did not. Depth and stencil contents cannot be read directly here, so
 * a probe quad turns them into a colour. The extension list test at the end needs no context.
 */
#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "NPCamera.h"
#include "NPGL.h"
#include "NPPropertyA.h"
#include "NPPropertyC.h"
#include "NPPropertyS.h"
#include "NPPropertyT.h"
#include "NPPropertyZ.h"
#include "NPRender.h"
#include "NPRenderPostProcessing.h"
#include "NPTexture.h"

namespace {

// The context is a member, so it exists before SetUp and outlives TearDown; NPRender::ShutDown
// therefore still has OpenGL to call when it frees its objects.
class RenderCore : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs without a context.
    void SetUp() override { ASSERT_TRUE(gl.Ok()) << gl.Error(); }
    void TearDown() override { NPRender::ShutDown(); }

    // The value starts at 0 because glGetIntegerv writes nothing for a name it rejects; such a
    // query reads as 0.
    static GLint Int(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    HeadlessGL gl{16, 16};
};

// Draws a full-screen quad at window depth 0.5 in `colour` through the
// depth test (less) and the stencil test (equal to `stencilRef`).
void DrawProbe(uint32_t stencilRef)
{
    static const char* vs = "attribute vec4 p; void main() { gl_Position = p; }";
    static const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";
    GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(v, 1, &vs, nullptr);
    glShaderSource(f, 1, &fs, nullptr);
    glCompileShader(v);
    glCompileShader(f);
    GLuint prog = glCreateProgram();
    glAttachShader(prog, v);
    glAttachShader(prog, f);
    // The location has to be bound before the link to take effect; the vertex array below relies
    // on attribute 0.
    glBindAttribLocation(prog, 0, "p");
    glLinkProgram(prog);
    glUseProgram(prog);
    // Four corners of a triangle strip, three floats each. OpenGL fills in w = 1, and z = 0
    // becomes window depth (0 + 1) / 2 = 0.5 under the default depth range.
    const float quad[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    glEnableVertexAttribArray(0);
    // The last argument is a client memory address, which holds only while no buffer is bound to
    // GL_ARRAY_BUFFER. OpenGL reads it at the draw call, so the array must live until then.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, quad);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Depth writes are off so that the probe tests the depth buffer without changing it.
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, static_cast<GLint>(stencilRef), 0xFF);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    // Has to be back on before the next clear: glClear honours the depth mask and would otherwise
    // leave the depth buffer as it was.
    glDepthMask(GL_TRUE);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(prog);
    glDeleteShader(v);
    glDeleteShader(f);
}

// One flags value for NPRender::Clear and the buffers it is expected to change.
struct ClearCase
{
    uint32_t flags;
    bool colour, depth, stencil;
};

TEST_F(RenderCore, ClearSelectsBuffersByFlagBits)
{
    // Bit 1 selects colour, bit 2 depth and bit 4 stencil, so 7 clears all three; 0 and 8 hold
    // none of these bits and clear nothing.
    const ClearCase cases[] = {
        {0, false, false, false}, {1, true, false, false}, {2, false, true, false},
        {4, false, false, true},  {7, true, true, true},   {8, false, false, false},
    };
    const uint32_t red = RGBA(255, 0, 0, 255), blue = RGBA(0, 0, 255, 255);
    const uint32_t green = RGBA(0, 255, 0, 255);
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.flags);
        // The baseline fills all three buffers: red, depth 1.0, stencil 1. The second clear uses
        // other values throughout, so each buffer shows which clear reached it last.
        NPRender::Clear(7, NPColor(1, 0, 0, 1), 1.0f, 1);
        NPRender::Clear(c.flags, NPColor(0, 0, 1, 1), 0.0f, 2);
        EXPECT_EQ(gl.PixelFromTop(3, 3), c.colour ? blue : red);
        // The clear values are set whatever the flags.
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[2], 1.0f);
        EXPECT_EQ(Int(GL_STENCIL_CLEAR_VALUE), 2);
        GLfloat depth = -1;
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
        EXPECT_EQ(depth, 0.0f);
        // The probe passes where depth is still 1.0 and stencil still 1.
        DrawProbe(1);
        // The quad at 0.5 is less than 1.0 but not less than 0.0, and reference 1 equals the old
        // stencil but not 2. Either buffer being cleared thus keeps the pixel from turning green.
        const bool probePasses = !c.depth && !c.stencil;
        EXPECT_EQ(gl.PixelFromTop(3, 3) == green, probePasses);
        if (!c.depth) { // isolate the stencil buffer
            // Flag 2 resets depth alone, so only the stencil can now reject the quad. With flags 4
            // the first probe failed against stencil 2 and the pixel stayed red; this probe, with
            // reference 2, turns it green.
            NPRender::Clear(2, NPColor::Black, 1.0f, 0);
            DrawProbe(c.stencil ? 2 : 1);
            EXPECT_EQ(gl.PixelFromTop(3, 3), green);
        }
    }
}

TEST_F(RenderCore, ResolutionDefaultsAndProjection)
{
    NPRender::Init();
    EXPECT_EQ(NPRender::GetResolutionW(), 480u);
    EXPECT_EQ(NPRender::GetResolutionH(), 320u);
    ASSERT_NE(NPRender::GetCamera(), nullptr);
    EXPECT_EQ(NPRender::GetCamera(), NPCamera::sDefault2DCamera);
    // Init leaves the projection at identity; it is the resolution setters below that build one.
    EXPECT_EQ(NPRender::GetCamera()->GetProjection(), NPMatrix4x4::Identity);

    NPRender::SetResolutionW(960);
    NPRender::SetResolutionH(640);
    const NPMatrix4x4& p = NPRender::GetCamera()->GetProjection();
    struct Point
    {
        // A point in pixels and depth, then where the projection should put it. The origin is the
        // top left, so y is flipped: 0 goes to 1 and 640 to -1. Depth 0 goes to -1 and each unit
        // takes off 0.002, which gives -1.2 at 100.
        float x, y, z, ex, ey, ez;
    } points[] = {{0, 0, 0, -1, 1, -1}, {960, 640, 0, 1, -1, -1}, {0, 0, 100, -1, 1, -1.2f}};
    for (const Point& q : points) {
        // The matrix is column-major with the translation in m[12] to m[14]. No division by w
        // follows, as the projection is orthographic.
        const float x = p.m[0] * q.x + p.m[4] * q.y + p.m[8] * q.z + p.m[12];
        const float y = p.m[1] * q.x + p.m[5] * q.y + p.m[9] * q.z + p.m[13];
        const float z = p.m[2] * q.x + p.m[6] * q.y + p.m[10] * q.z + p.m[14];
        EXPECT_NEAR(x, q.ex, 1e-6f);
        EXPECT_NEAR(y, q.ey, 1e-6f);
        EXPECT_NEAR(z, q.ez, 1e-6f);
    }
}

TEST_F(RenderCore, CameraIsNoneAfterItsShutDown)
{
    NPRender::Init();
    // Only the camera goes; NPRender stays up and has to report null rather than a stale pointer.
    // TearDown then shuts NPRender down with the camera already gone.
    NPCamera::ShutDown();
    EXPECT_EQ(NPRender::GetCamera(), nullptr);
    NPRender::SetResolutionW(100); // no camera to rebuild: nothing happens
    EXPECT_EQ(NPRender::GetResolutionW(), 100u);
}

TEST_F(RenderCore, InitCreatesDefaultPropertiesInKindOrder)
{
    NPRender::Init();
    // The position in this list is the index in sDefProperties. The loop runs to kKindCount, so a
    // new kind needs an entry here at the same index.
    const NPRTTI* kinds[] = {&NPPropertyA::sRTTI, &NPPropertyC::sRTTI, &NPPropertyS::sRTTI, &NPPropertyT::sRTTI,
                             &NPPropertyZ::sRTTI};
    for (int i = 0; i < NPProperty::kKindCount; ++i) {
        ASSERT_NE(NPProperty::sDefProperties[i], nullptr);
        EXPECT_EQ(NPProperty::sDefProperties[i]->GetRTTI(), kinds[i]);
        EXPECT_TRUE(NPObjectRef::IsSubKindOf(&NPProperty::sRTTI, NPProperty::sDefProperties[i]));
    }
    // TearDown calls ShutDown again after this, so a second call has to be harmless.
    NPRender::ShutDown();
    for (NPProperty* p : NPProperty::sDefProperties)
        EXPECT_EQ(p, nullptr);
}

TEST_F(RenderCore, PostProcessingIsDormantUntilInstalled)
{
    EXPECT_EQ(gPostProcessIndex, -1);
    EXPECT_EQ(gPostprocessing[0], nullptr);
    // The array slot takes over the object: DeleteAll both deletes it and sets the slot back to
    // null.
    gPostprocessing[1] = new NPRenderPostProcessing();
    ASSERT_NE(gPostprocessing[1]->GetMesh(), nullptr);
    NPRenderPostProcessing::DeleteAll(); // the frame driver's end of run
    EXPECT_EQ(gPostprocessing[1], nullptr);
}

TEST_F(RenderCore, BlendPropertyFactors)
{
    NPPropertyA a;
    // GL_DST_COLOR is neither OpenGL's default nor a factor expected from the property's defaults,
    // so finding it afterwards shows that glBlendFunc was not called.
    glBlendFunc(GL_DST_COLOR, GL_DST_COLOR);
    a.SetGLState(); // disabled: blending off, factors untouched
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Int(GL_BLEND_SRC_RGB), GL_DST_COLOR);

    // Source and destination numbers are translated separately: 0 means GL_SRC_ALPHA as a source
    // but GL_ONE_MINUS_SRC_ALPHA as a destination, while 3 and 10 mean the same on both sides. The
    // last row expects GL_ZERO for 12 and 40.
    struct Case
    {
        uint32_t src, dst;
        GLenum glSrc, glDst;
    } cases[] = {
        {0, 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {1, 1, GL_ONE, GL_ONE},
        {3, 3, GL_SRC_ALPHA, GL_SRC_ALPHA},
        {10, 10, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {11, 9, GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_DST_COLOR},
        {12, 40, GL_ZERO, GL_ZERO},
    };
    a.m_uEnabled = 1;
    for (const Case& c : cases) {
        a.m_uiSrc = c.src;
        a.m_uiDst = c.dst;
        a.SetGLState();
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(Int(GL_BLEND_SRC_RGB), static_cast<GLint>(c.glSrc)) << c.src;
        EXPECT_EQ(Int(GL_BLEND_DST_RGB), static_cast<GLint>(c.glDst)) << c.dst;
    }
}

TEST_F(RenderCore, CullPropertyModes)
{
    NPPropertyC c;
    // Both values differ from what kCCW sets further down, so they reveal whether kNone touched
    // them.
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    c.m_uiMode = NPPropertyC::kNone;
    c.SetGLState();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Int(GL_CULL_FACE_MODE), GL_FRONT); // setters never called
    EXPECT_EQ(Int(GL_FRONT_FACE), GL_CW);

    c.m_uiMode = NPPropertyC::kCCW;
    c.SetGLState();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Int(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(Int(GL_FRONT_FACE), GL_CCW);

    // Relies on the step before having left GL_CCW in place; the unknown mode must not replace it.
    c.m_uiMode = 9; // culls, front face unchanged
    c.SetGLState();
    EXPECT_EQ(Int(GL_FRONT_FACE), GL_CCW);
}

TEST_F(RenderCore, DepthPropertyDisabledNeverSetsTheFunction)
{
    NPPropertyZ z;
    glDepthFunc(GL_GREATER);
    z.SetGLState();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Int(GL_DEPTH_FUNC), GL_GREATER);
    z.m_uEnabled = 1;
    z.SetGLState();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Int(GL_DEPTH_FUNC), GL_LEQUAL);
    z.m_uiCompare = 17; // outside the table: unchanged
    // GL_ALWAYS differs from the GL_LEQUAL set just before, so a fallback to the default
    // comparison would show.
    glDepthFunc(GL_ALWAYS);
    z.SetGLState();
    EXPECT_EQ(Int(GL_DEPTH_FUNC), GL_ALWAYS);
}

TEST_F(RenderCore, TexturePropertyBindsUnitsAndEndsOnUnitSeven)
{
    NPTexture texture(4, 4, NPPixelFormat::kRGBA8888);
    NPTexture other(4, 4, NPPixelFormat::kRGBA8888);
    for (int i = 0; i < 8; ++i) { // leave something bound everywhere
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, other.GetName());
    }
    // A property without textures must unbind all eight units, not skip them; otherwise textures
    // of an earlier draw would stay bound.
    NPPropertyT empty;
    empty.SetGLState();
    for (int i = 0; i < 8; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        EXPECT_EQ(Int(GL_TEXTURE_BINDING_2D), 0) << "unit " << i;
    }

    NPPropertyT t;
    NPPropertyT::Unit* unit = t.GetUnit(2);
    unit->texture = &texture;
    unit->filter = 5; // mipmap filter: minification only
    unit->wrap = 1;
    t.SetGLState();
    EXPECT_EQ(Int(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + 7);
    // SetGLState left unit 7 active, and both the binding query and glGetTexParameteriv look at
    // the active unit, so unit 2 has to be selected first.
    glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(Int(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.GetName()));
    GLint minFilter = 0, magFilter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR); // OpenGL's default, left alone
    EXPECT_EQ(wrap, GL_REPEAT);

    // Filter 0 sets magnification too, unlike filter 5, and wrap 0 turns repeat into clamp on the
    // same texture object.
    unit->filter = 0;
    unit->wrap = 0;
    t.SetGLState();
    glActiveTexture(GL_TEXTURE2);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(magFilter, GL_NEAREST);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
}

// A name counts only whole, between spaces or at an end of the list.
TEST(ExtensionList, NamesCountOnlyWhole)
{
    struct Case
    {
        const char* list;
        const char* name;
        bool listed;
    };
    // In the row "GL_A_B GL_A" the first match is only a prefix, so the search has to go on past
    // it to find the whole name. A null list and an empty name both give false.
    const Case cases[] = {
        {"GLX_ARB_a GLX_MESA_copy_sub_buffer GLX_EXT_b", "GLX_MESA_copy_sub_buffer", true},
        {"GLX_MESA_copy_sub_buffer", "GLX_MESA_copy_sub_buffer", true},
        {"GLX_MESA_copy_sub_buffer_two GLX_X", "GLX_MESA_copy_sub_buffer", false},
        {"GLX_XGLX_MESA_copy_sub_buffer", "GLX_MESA_copy_sub_buffer", false},
        {"GL_A_B GL_A", "GL_A", true},
        {"", "GL_A", false},
        {nullptr, "GL_A", false},
        {"GL_A", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NPRender::ListsExtension(c.list, c.name), c.listed) << (c.list ? c.list : "null") << " / " << c.name;
}

} // namespace
