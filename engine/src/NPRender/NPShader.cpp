/*
 * Creates, compiles and deletes OpenGL shader objects. The constructors of the derived classes
 * make the handle, CompilerFromText gives it source and records the outcome, and the base
 * destructor deletes it.
 */
#include "NPShader.h"

#include <vector>

#include "Debug.h"
#include "NPGL.h"

NP_IMPLEMENT_RTTI(NPShader, NPObjectRef)
NP_IMPLEMENT_RTTI(NPVShader, NPShader)
NP_IMPLEMENT_RTTI(NPPShader, NPShader)

NPShader::~NPShader()
{
    if (m_uiHandle != 0)
        glDeleteShader(m_uiHandle);
}

void NPShader::CompilerFromText(const std::string& text)
{
    // A plain NPShader has handle 0 and nothing to compile.
    if (m_uiHandle == 0)
        return;
    const char* source = text.c_str();
    glShaderSource(m_uiHandle, 1, &source, nullptr);
    glCompileShader(m_uiHandle);
    GLint status = GL_FALSE;
    glGetShaderiv(m_uiHandle, GL_COMPILE_STATUS, &status);
    m_bCompiled = status == GL_TRUE;
    if (m_bCompiled)
        return;
    GLint length = 0;
    glGetShaderiv(m_uiHandle, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero, so a length of 1 is an empty log.
    if (length >= 2) {
        std::vector<char> log(static_cast<size_t>(length));
        glGetShaderInfoLog(m_uiHandle, length, nullptr, log.data());
        Debug::Trace("[NPShader] compile failed: %s", log.data());
    }
}

NPVShader::NPVShader()
{
    m_uiHandle = glCreateShader(GL_VERTEX_SHADER);
}

NPPShader::NPPShader()
{
    m_uiHandle = glCreateShader(GL_FRAGMENT_SHADER);
}
