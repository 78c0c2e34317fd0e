#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NPObjectRef.h"
#include "NPOwned.h"
#include "NPSemantic.h"
#include "NPShader.h"
#include "NPShaderProgramAttr.h"
#include "NPShaderProgramUnif.h"

class NPMBufferRef;
class NPRenderState;

// A linked GLSL program with its attribute table (one slot per semantic
// number) and uniform tables. It links lazily on the first DoBind; a failed
// link is tried again on every later DoBind.
class NPShaderProgram : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    NPShaderProgram();
    ~NPShaderProgram() override;

    // Attach a shader (owned from here on); the same object again changes
    // nothing. Replacing a shader of a linked program unlinks it.
    void SetVShader(NPShader* shader);
    void SetPShader(NPShader* shader);

    void DoLink();
    void DoBind();
    void UnBind();
    // The cached form of DoBind: links if needed, makes the program current
    // and enables exactly its attribute arrays. False (nothing bound) when
    // the program does not link.
    bool Bind(NPRenderState& state);
    // Uploads the model-view-projection matrix (16 floats, column-major)
    // to the program's "matrixMVP" uniform, when it has one and the value
    // differs from the one it holds. The program must be current.
    void SetMVP(NPRenderState& state, const float* matrix16);

    // Points every attribute the program has at the matching element of the
    // buffer, starting at the first vertex of submesh s's region.
    virtual void SetVertexBuffer(const NPMBufferRef& ref, uint32_t submesh, NPRenderState& state);

    void DeleteAttr();
    void DeleteUnif();

    uint32_t GetHandle() const { return m_uiHandle; }
    bool IsLinked() const { return m_bLinked; }
    NPShader* GetVShader() const { return m_pVShader.get(); }
    NPShader* GetPShader() const { return m_pPShader.get(); }

    // Null for an empty slot or a number outside 0 .. 22.
    NPShaderProgramAttr* GetAttr(int semantic) const;
    NPShaderProgramAttr* FindAttr(const std::string& name) const;
    NPShaderProgramUnif* FindUnif(const std::string& name) const;
    const std::vector<NPShaderProgramUnif*>& GetUniforms() const { return m_uniforms; }
    // Texture unit given to a sampler uniform at link time, -1 for none.
    int GetSamplerUnit(const std::string& name) const;

private:
    using ShaderPtr = NPOwned<NPShader>;
    using AttrPtr = NPOwned<NPShaderProgramAttr>;
    using UnifPtr = NPOwned<NPShaderProgramUnif>;

    void Replace(ShaderPtr& held, NPShader* shader);
    void BuildAttributes();
    void BuildUniforms();

    uint32_t m_uiHandle = 0;
    bool m_bLinked = false;
    ShaderPtr m_pVShader;
    ShaderPtr m_pPShader;
    std::vector<NPShaderProgramUnif*> m_uniforms; // reported order; m_uniformMap owns them
    std::map<std::string, UnifPtr> m_uniformMap;
    std::map<std::string, int> m_samplerUnits;
    std::array<NPShaderProgramAttr*, NPSemantic::kCount> m_attrTable{};
    std::map<std::string, AttrPtr> m_attrMap; // owns every attribute
    uint32_t m_uiAttribMask = 0;              // bit i: a semantic attribute at location i < NPRenderState::kAttribCount
    int32_t m_iMVPLocation = -1;
    // The matrix the program holds, valid under cache generation m_uiMVPGeneration (0: none).
    std::array<float, 16> m_mvp{};
    uint32_t m_uiMVPGeneration = 0;
};
