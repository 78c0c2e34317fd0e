#pragma once

#include <string>

#include "NPObjectRef.h"

// One GLSL shader object. The base holds no OpenGL object; NPVShader and
// NPPShader create theirs in their constructors. Destroying any shader
// deletes its OpenGL object.
class NPShader : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    NPShader() = default;
    ~NPShader() override;

    // Sets the source to `text`, compiles it and reads the status. A failed
    // compile leaves the shader uncompiled; its log goes to the debug trace.
    void CompilerFromText(const std::string& text);

    unsigned int GetHandle() const { return m_uiHandle; }
    bool IsCompiled() const { return m_bCompiled; }

protected:
    unsigned int m_uiHandle = 0;
    bool m_bCompiled = false;
};

// A vertex shader object.
class NPVShader : public NPShader
{
    NP_DECLARE_RTTI

public:
    NPVShader();
};

// A pixel (fragment) shader object.
class NPPShader : public NPShader
{
    NP_DECLARE_RTTI

public:
    NPPShader();
};
