/*
 * Links a vertex and a pixel shader into one OpenGL program and connects its attributes and
 * uniforms to the engine's vertex buffers and matrices. DoLink asks OpenGL what the linked program
 * contains and builds the lookup tables from the answer; changing a shader of a linked program
 * empties them again. For drawing, Bind comes first, since it links and makes the program current,
 * and then SetMVP and SetVertexBuffer supply the data. Bind works through the NPRenderState cache,
 * whereas DoBind and UnBind call OpenGL directly and reset the cache afterwards.
 */
#include "NPShaderProgram.h"

#include "Debug.h"
#include "NPGL.h"
#include "NPMBufferRef.h"
#include "NPRenderState.h"

#include <cstring>

NP_IMPLEMENT_RTTI(NPShaderProgram, NPObjectRef)

NPShaderProgram::NPShaderProgram()
{
    m_uiHandle = glCreateProgram();
}

NPShaderProgram::~NPShaderProgram()
{
    DeleteAttr();
    DeleteUnif();
    if (m_uiHandle != 0) {
        glDeleteProgram(m_uiHandle);
        // OpenGL may give a deleted program's name to a later program, so the cache must hear of
        // the deletion or it could mistake the new one for the old.
        NPRenderState::Current().ProgramDeleted(m_uiHandle);
    }
    // The shader objects go with m_pVShader and m_pPShader.
}

void NPShaderProgram::Replace(ShaderPtr& held, NPShader* shader)
{
    if (shader == held.get())
        return;
    // The old shader is detached while held still refers to it, because its handle is needed for
    // the call. A shader with handle 0 was not attached in the first place.
    if (held && held->GetHandle() != 0)
        glDetachShader(m_uiHandle, held->GetHandle());
    if (shader && shader->GetHandle() != 0)
        glAttachShader(m_uiHandle, shader->GetHandle());
    held.reset(shader);
    // Locations and sampler units belong to one particular link, so the tables are dropped with
    // it. The next DoBind or Bind links again and rebuilds them.
    if (m_bLinked) {
        m_bLinked = false;
        DeleteAttr();
        DeleteUnif();
    }
}

void NPShaderProgram::SetVShader(NPShader* shader)
{
    Replace(m_pVShader, shader);
}

void NPShaderProgram::SetPShader(NPShader* shader)
{
    Replace(m_pPShader, shader);
}

void NPShaderProgram::DoLink()
{
    if (m_bLinked)
        return;
    glLinkProgram(m_uiHandle);
    GLint status = GL_FALSE;
    glGetProgramiv(m_uiHandle, GL_LINK_STATUS, &status);
    // A failed link returns with m_bLinked still false and the tables untouched, so Bind can
    // report the failure to its caller.
    if (status != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(m_uiHandle, GL_INFO_LOG_LENGTH, &length);
        if (length >= 2) {
            std::vector<char> log(static_cast<size_t>(length));
            glGetProgramInfoLog(m_uiHandle, length, nullptr, log.data());
            Debug::Trace("[NPShaderProgram] link failed: %s", log.data());
        }
        return;
    }
    // The tables are built after a successful link because OpenGL assigns attribute and uniform
    // locations at that point.
    m_bLinked = true;
    BuildAttributes();
    BuildUniforms();
}

void NPShaderProgram::BuildAttributes()
{
    m_attrTable.fill(nullptr);
    GLint count = 0, longest = 0;
    glGetProgramiv(m_uiHandle, GL_ACTIVE_ATTRIBUTES, &count);
    if (count <= 0)
        return;
    glGetProgramiv(m_uiHandle, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    if (longest <= 0)
        return;
    std::vector<char> name(static_cast<size_t>(longest) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(m_uiHandle, static_cast<GLuint>(i), longest, &length, &size, &type, name.data());
        const std::string attrName(name.data(), static_cast<size_t>(length));
        // The index i is not the location, so the location is asked for by name. Built-in inputs
        // such as gl_VertexID report -1; their names have no semantic number, which keeps them out
        // of m_attrTable.
        const GLint location = glGetAttribLocation(m_uiHandle, attrName.c_str());
        AttrPtr& owned = m_attrMap[attrName];
        owned = NPMakeOwned<NPShaderProgramAttr>(static_cast<uint32_t>(location));
        NPShaderProgramAttr* attr = owned.get();
        // The shader's attribute name must be a full name: "TEXCOORD3" goes to slot 7, while a
        // name the semantic table lacks can be reached through FindAttr alone.
        const int semantic = NPSemantic::NameToGUID(attrName);
        if (semantic >= 0 && semantic < NPSemantic::kCount) {
            // For example, COLOR at location 2 fills slot 16 and sets bit 2 of the mask, which
            // adds the value 4.
            m_attrTable[static_cast<size_t>(semantic)] = attr;
            // Only attributes filed by semantic get arrays; the others keep
            // their constant value.
            if (location >= 0 && location < NPRenderState::kAttribCount)
                m_uiAttribMask |= 1u << location;
        }
    }
}

void NPShaderProgram::BuildUniforms()
{
    GLint count = 0, longest = 0;
    glGetProgramiv(m_uiHandle, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(m_uiHandle, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    if (count <= 0 || longest <= 0)
        return;
    std::vector<char> name(static_cast<size_t>(longest) + 1);
    int nextUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(m_uiHandle, static_cast<GLuint>(i), longest, &length, &size, &type, name.data());
        const std::string unifName(name.data(), static_cast<size_t>(length));
        const GLint location = glGetUniformLocation(m_uiHandle, unifName.c_str());
        UnifPtr& owned = m_uniformMap[unifName];
        owned = NPMakeOwned<NPShaderProgramUnif>(location, m_uiHandle);
        NPShaderProgramUnif* unif = owned.get();
        m_uniforms.push_back(unif);
        // The location is kept so that SetMVP needs no name lookup for each draw; without such a
        // uniform it stays -1 and SetMVP does nothing.
        if (unifName == "matrixMVP")
            m_iMVPLocation = location;
        // Samplers get units 0, 1, 2 and so on in reported order, and other uniforms use none up.
        // Uniforms matrixMVP, a sampler, a float and a second sampler thus give the samplers units
        // 0 and 1.
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE) {
            NPRenderState& state = NPRenderState::Current();
            // Setting an integer uniform acts on the current program, so this one is made current
            // first. It stays current after linking.
            state.UseProgram(m_uiHandle);
            state.Uniform1i(location, nextUnit);
            m_samplerUnits[unifName] = nextUnit;
            ++nextUnit;
        }
    }
}

void NPShaderProgram::DoBind()
{
    if (!m_bLinked)
        DoLink();
    glUseProgram(m_uiHandle);
    for (NPShaderProgramAttr* attr : m_attrTable)
        if (attr)
            attr->DoBind();
    NPRenderState::Current().Reset(); // changed behind the cache
}

bool NPShaderProgram::Bind(NPRenderState& state)
{
    if (!m_bLinked)
        DoLink();
    if (!m_bLinked)
        return false;
    state.UseProgram(m_uiHandle);
    // With the cache bypassed, the arrays are enabled one by one from the table instead of by
    // mask.
    if (state.IsBypassed()) {
        for (NPShaderProgramAttr* attr : m_attrTable)
            if (attr)
                state.EnableAttrib(attr->GetLocation(), true);
    } else {
        // The mask covers locations below kAttribCount. The loop after it enables the arrays at
        // higher locations, which have no bit in the mask.
        state.EnableAttribs(m_uiAttribMask);
        for (NPShaderProgramAttr* attr : m_attrTable)
            if (attr && attr->GetLocation() >= static_cast<uint32_t>(NPRenderState::kAttribCount))
                state.EnableAttrib(attr->GetLocation(), true);
    }
    return true;
}

void NPShaderProgram::SetMVP(NPRenderState& state, const float* matrix16)
{
    if (m_iMVPLocation < 0)
        return;
    // The upload is skipped when the cache is in use, its generation is still the one of the last
    // upload, and all 64 bytes match. Comparing bytes treats 0.0 and -0.0 as different, which
    // costs one extra upload and does no harm.
    if (!state.IsBypassed() && m_uiMVPGeneration == state.GetGeneration() &&
        std::memcmp(m_mvp.data(), matrix16, sizeof(float) * 16) == 0)
        return;
    state.UniformMatrix4(m_iMVPLocation, matrix16);
    std::memcpy(m_mvp.data(), matrix16, sizeof(float) * 16);
    m_uiMVPGeneration = state.GetGeneration();
}

void NPShaderProgram::UnBind()
{
    glUseProgram(0);
    for (NPShaderProgramAttr* attr : m_attrTable)
        if (attr)
            attr->UnBind();
    NPRenderState::Current().Reset(); // changed behind the cache
}

void NPShaderProgram::SetVertexBuffer(const NPMBufferRef& ref, uint32_t submesh, NPRenderState& state)
{
    NPMBuffer* buffer = ref.GetMBuffer();
    if (!buffer || !buffer->GetData())
        return;
    const NPMBuffer::Region* region = ref.GetRegion(submesh);
    // A submesh without a region starts at the first vertex.
    const uint32_t start = region ? region->start : 0;
    const NPElementSet& set = buffer->GetElementSet();
    const uint32_t stride = set.GetStride();
    // The product is formed in 64 bits because 32 * 200000000 would wrap in 32. A stride of 32
    // with start 100 in a buffer of 3200 bytes gives 3200 >= 3200, so nothing is attached.
    if (static_cast<uint64_t>(stride) * start >= buffer->GetSize())
        return; // the region starts past the data
    const uint8_t* base = buffer->GetData() + static_cast<size_t>(stride) * start;
    const auto& semantics = ref.GetSemantics();
    const auto& elements = set.GetElements();
    // Element i goes with semantic i, and the shorter of the two lists ends the loop. Elements the
    // program has no attribute for are passed over.
    for (size_t i = 0; i < elements.size() && i < semantics.size(); ++i) {
        NPShaderProgramAttr* attr = GetAttr(static_cast<int>(semantics[i].number));
        if (attr)
            attr->AttachVertexAttrib(elements[i], stride, base, state);
    }
}

void NPShaderProgram::DeleteAttr()
{
    // The table holds plain pointers into m_attrMap, so it is emptied before the map destroys the
    // attributes.
    m_attrTable.fill(nullptr);
    m_uiAttribMask = 0;
    m_attrMap.clear();
}

void NPShaderProgram::DeleteUnif()
{
    // These plain pointers go before the map that owns their targets.
    m_uniforms.clear();
    m_uniformMap.clear();
    m_samplerUnits.clear();
    m_iMVPLocation = -1;
    // Generation 0 marks m_mvp as holding nothing, so an equal matrix is uploaded again after the
    // next link.
    m_uiMVPGeneration = 0;
}

NPShaderProgramAttr* NPShaderProgram::GetAttr(int semantic) const
{
    if (semantic < 0 || semantic >= NPSemantic::kCount)
        return nullptr;
    return m_attrTable[static_cast<size_t>(semantic)];
}

NPShaderProgramAttr* NPShaderProgram::FindAttr(const std::string& name) const
{
    auto it = m_attrMap.find(name);
    return it == m_attrMap.end() ? nullptr : it->second.get();
}

NPShaderProgramUnif* NPShaderProgram::FindUnif(const std::string& name) const
{
    auto it = m_uniformMap.find(name);
    return it == m_uniformMap.end() ? nullptr : it->second.get();
}

int NPShaderProgram::GetSamplerUnit(const std::string& name) const
{
    auto it = m_samplerUnits.find(name);
    // Unit 0 is a real unit, so a missing sampler has to be told apart by -1.
    return it == m_samplerUnits.end() ? -1 : it->second;
}
