/*
 * Follows shader programs from attribute names to a linked program. NPSemantic turns a name into a
 * slot number, and linking files each attribute under that slot and gives each sampler a texture
 * unit. The semantic tests are pure lookups; the program tests compile real GLSL in an 8 x 8
 * headless context. Binding links a program that is not linked yet, and replacing a shader undoes
 * the link, so several tests go round that cycle.
 */
#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "NPGL.h"
#include "NPSemantic.h"
#include "NPShader.h"
#include "NPShaderProgram.h"

namespace {

TEST(Semantic, FullNames)
{
    // TEXCOORDn is 4 + n for one digit, so TEXCOORD9 is 13. The bare TEXCOORD, a second digit and
    // lower case all give -1.
    const struct
    {
        const char* name;
        int number;
    } cases[] = {{"POSITION", 0},   {"NORMAL", 1},     {"TEXCOORD0", 4}, {"TEXCOORD3", 7},
                 {"TEXCOORD9", 13}, {"COLOR", 16},     {"INDEX", 17},    {"USER", 22},
                 {"TEXCOORD", -1},  {"texcoord0", -1}, {"", -1},         {"TEXCOORD10", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(NPSemantic::NameToGUID(c.name), c.number) << c.name;
}

TEST(Semantic, BaseNameWithIndex)
{
    // The index counts only for TEXCOORD, where 4 + 3 = 7; COLOR and POSITION ignore it. A name
    // that already ends in its digit is not a base name and gives -1.
    EXPECT_EQ(NPSemantic::NameToGUID("TEXCOORD", 3), 7);
    EXPECT_EQ(NPSemantic::NameToGUID("TEXCOORD", 0), 4);
    EXPECT_EQ(NPSemantic::NameToGUID("COLOR", 5), 16);
    EXPECT_EQ(NPSemantic::NameToGUID("POSITION", 9), 0);
    EXPECT_EQ(NPSemantic::NameToGUID("TEXCOORD0", 0), -1);
    EXPECT_EQ(NPSemantic::NameToGUID("BOGUS", 0), -1);
    EXPECT_EQ(&NPSemantic::TEXCOORD(), &NPSemantic::TEXCOORD()); // one shared string
    EXPECT_EQ(NPSemantic::INDEX(), "INDEX");
}

// Programs are raw pointers here, so each test ends with DeleteThis while the context member is
// still alive.
class ShaderProgram : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(gl.Ok()) << gl.Error(); }

    // Returns an unlinked program that the caller must delete; the shaders go with it. Compile
    // results are not checked, so a test can pass in text that fails.
    static NPShaderProgram* Build(const char* vsText, const char* psText)
    {
        auto* program = new NPShaderProgram();
        auto* vs = new NPVShader();
        vs->CompilerFromText(vsText);
        auto* ps = new NPPShader();
        ps->CompilerFromText(psText);
        program->SetVShader(vs);
        program->SetPShader(ps);
        return program;
    }

    HeadlessGL gl{8, 8};
};

// Each attribute feeds an output, since a linker may drop unused ones and they would then be
// missing from the program's tables. WEIGHTS is there as a name without a semantic.
const char* const kVS = "attribute vec4 POSITION; attribute vec2 TEXCOORD0; attribute vec4 COLOR;\n"
                        "attribute float WEIGHTS;\n"
                        "uniform mat4 matrixMVP; varying vec2 t; varying vec4 c;\n"
                        "void main() { gl_Position = matrixMVP * POSITION * WEIGHTS; t = TEXCOORD0; c = COLOR; }\n";
const char* const kTwoSamplersPS = "precision mediump float; varying vec2 t; varying vec4 c;\n"
                                   "uniform sampler2D first; uniform sampler2D second;\n"
                                   "void main() { gl_FragColor = texture2D(first, t) + texture2D(second, t) * c; }\n";

TEST_F(ShaderProgram, LinksOnFirstBindAndFilesAttributesBySemantic)
{
    NPShaderProgram* program = Build(kVS, kTwoSamplersPS);
    EXPECT_FALSE(program->IsLinked());
    program->DoBind();
    ASSERT_TRUE(program->IsLinked());
    for (int slot = 0; slot < NPSemantic::kCount; ++slot) {
        // Slots 0, 4 and 16 are POSITION, TEXCOORD0 and COLOR; WEIGHTS must not land in any slot.
        const bool filled = slot == 0 || slot == 4 || slot == 16;
        EXPECT_EQ(program->GetAttr(slot) != nullptr, filled) << slot;
    }
    // A name that is no semantic is reachable by name only.
    ASSERT_NE(program->FindAttr("WEIGHTS"), nullptr);
    EXPECT_EQ(program->FindAttr("POSITION"), program->GetAttr(0));
    EXPECT_NE(program->FindUnif("matrixMVP"), nullptr);
    program->UnBind();
    NPObjectRef::DeleteThis(program);
}

TEST_F(ShaderProgram, SamplersTakeUnitsInReportedOrder)
{
    NPShaderProgram* program = Build(kVS, kTwoSamplersPS);
    // Linked but never bound by the test, so the sampler units read below must have been set by
    // DoLink itself.
    program->DoLink();
    ASSERT_TRUE(program->IsLinked());
    std::vector<int> units;
    for (NPShaderProgramUnif* u : program->GetUniforms()) {
        // glGetUniformiv writes every component of the uniform: 16 for the
        // mat4, so the destination must hold the largest uniform read.
        GLint value[16] = {-1};
        glGetUniformiv(program->GetHandle(), u->GetLocation(), value);
        if (u != program->FindUnif("matrixMVP"))
            units.push_back(value[0]);
    }
    EXPECT_EQ(units, (std::vector<int>{0, 1}));
    // The driver decides which sampler it reports first, so only the sum is fixed: units 0 and 1
    // in either order give 1.
    EXPECT_EQ(program->GetSamplerUnit("first") + program->GetSamplerUnit("second"), 1);
    NPObjectRef::DeleteThis(program);

    NPShaderProgram* one = Build(kVS, "precision mediump float; varying vec2 t; varying vec4 c;\n"
                                      "uniform sampler2D only;\n"
                                      "void main() { gl_FragColor = texture2D(only, t) * c; }\n");
    one->DoLink();
    EXPECT_EQ(one->GetSamplerUnit("only"), 0);
    NPObjectRef::DeleteThis(one);
}

TEST_F(ShaderProgram, SameShaderKeepsLinkReplacingUnlinks)
{
    NPShaderProgram* program = Build(kVS, kTwoSamplersPS);
    program->DoLink();
    ASSERT_TRUE(program->IsLinked());
    // Setting the shader it already has must change nothing: neither the link nor the attribute
    // table.
    program->SetVShader(program->GetVShader());
    EXPECT_TRUE(program->IsLinked());
    EXPECT_NE(program->GetAttr(0), nullptr);

    auto* vs = new NPVShader();
    vs->CompilerFromText(kVS);
    // The link belongs to the old shader, so it goes at once and lookups return null until the
    // next link.
    program->SetVShader(vs);
    EXPECT_FALSE(program->IsLinked());
    EXPECT_EQ(program->GetAttr(0), nullptr); // tables emptied
    EXPECT_EQ(program->FindUnif("matrixMVP"), nullptr);
    program->DoBind(); // links again
    EXPECT_TRUE(program->IsLinked());
    EXPECT_NE(program->GetAttr(16), nullptr);
    program->UnBind();
    NPObjectRef::DeleteThis(program);
}

TEST_F(ShaderProgram, FailedCompileGivesAProgramThatRetriesItsLink)
{
    NPShaderProgram* program = Build("this is not GLSL", kTwoSamplersPS);
    EXPECT_FALSE(program->GetVShader()->IsCompiled());
    // A failed link must leave the program usable: it stays unlinked, and UnBind may still follow.
    program->DoBind();
    EXPECT_FALSE(program->IsLinked());
    program->UnBind();
    auto* vs = new NPVShader();
    vs->CompilerFromText(kVS);
    program->SetVShader(vs);
    // No explicit relink is needed: an unlinked program tries again at each bind, and with a valid
    // vertex shader it now succeeds.
    program->DoBind();
    EXPECT_TRUE(program->IsLinked());
    program->UnBind();
    NPObjectRef::DeleteThis(program);
}

} // namespace
