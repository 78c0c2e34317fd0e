#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NPObjectRef.h"
#include "NPSemantic.h"
#include "NPShader.h"
#include "NPShaderProgramAttr.h"
#include "NPShaderProgramUnif.h"

class NPMBufferRef;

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

    // Points every attribute the program has at the matching element of the
    // buffer, starting at the first vertex of submesh s's region.
    virtual void SetVertexBuffer(const NPMBufferRef& ref, uint32_t submesh);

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
    struct Deleter
    {
        void operator()(NPObjectRef* object) const { NPObjectRef::DeleteThis(object); }
    };
    using ShaderPtr = std::unique_ptr<NPShader, Deleter>;
    using AttrPtr = std::unique_ptr<NPShaderProgramAttr, Deleter>;
    using UnifPtr = std::unique_ptr<NPShaderProgramUnif, Deleter>;

    void Replace(ShaderPtr& held, NPShader* shader);
    void BuildAttributes();
    void BuildUniforms();

    uint32_t m_uiHandle = 0;
    bool m_bLinked = false;
    ShaderPtr m_pVShader;
    ShaderPtr m_pPShader;
    std::vector<NPShaderProgramUnif*> m_uniforms; // reported order
    std::map<std::string, UnifPtr> m_uniformMap;
    std::map<std::string, int> m_samplerUnits;
    std::array<NPShaderProgramAttr*, NPSemantic::kCount> m_attrTable{};
    std::map<std::string, AttrPtr> m_attrMap; // owns every attribute
};
