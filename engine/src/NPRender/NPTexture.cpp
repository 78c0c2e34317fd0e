/*
 * Creates, binds and deletes one OpenGL texture and keeps its sizes, sampler record and content
 * serial in step with it. Creation and every DoBind draw a new serial, and deletion draws another,
 * so a kept serial stops matching once the pixels may have changed. The render-state cache is told
 * of binds and deletions made here, since they bypass it.
 */
#include "NPTexture.h"

#include "NPGL.h"
#include "NPPixelFormat.h"
#include "NPRenderState.h"

NP_IMPLEMENT_RTTI(NPTexture, NPObjectRef)

namespace {

bool IsPowerOfTwo(uint32_t v)
{
    // Clearing the lowest set bit leaves 0 only for a single bit: 8 & 7 is 0, 6 & 5 is 4. Zero
    // would pass that test, so it is excluded first.
    return v != 0 && (v & (v - 1)) == 0;
}

} // namespace

uint32_t NPTexture::NextPowerOfTwo(uint32_t value)
{
    if (value == 0)
        return 0;
    uint32_t p = 1;
    // 300 gives 512, and 256 stays 256. The second condition stops at the top bit, where another
    // shift would give 0 and the loop would never end; larger values therefore return 0x80000000.
    while (p < value && p < 0x80000000u)
        p <<= 1;
    return p;
}

NPTexture::NPTexture(uint32_t width, uint32_t height, uint32_t format)
    : m_uiWidth(width), m_uiHeight(height), m_uiFormat(format)
{
    // Inside a constructor the virtual call runs this class's version, not an override in a
    // derived class.
    CreateGLTexture(nullptr, 0);
}

NPTexture::~NPTexture()
{
    DeleteGLTexture();
}

uint32_t NPTexture::NewContentSerial()
{
    // Main thread only, as every OpenGL call; 0 is never handed out.
    static uint32_t last = 0;
    if (++last == 0)
        ++last;
    return last;
}

void NPTexture::DoBind()
{
    m_uiContentSerial = NewContentSerial();
    // Always issued: uploads must reach this texture whatever the cache
    // believes is bound.
    glBindTexture(GL_TEXTURE_2D, m_uiName);
    NPRenderState::Current().TextureBoundOutside();
}

// The caller sets m_uiWidth and m_uiHeight to the image size first, as they may be rounded up
// here, and holds no OpenGL texture, as m_uiName is overwritten.
void NPTexture::CreateGLTexture(const void* data, uint32_t length)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    m_uiName = name;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows are tightly packed. With an alignment of 4, OpenGL would step 12 bytes for a 3-pixel
    // RGB888 row that has only 9 and skew the image.
    if (alignment != 1)
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    m_uiSourceWidth = m_uiWidth;
    m_uiSourceHeight = m_uiHeight;
    m_sampler = SamplerRecord(); // a new OpenGL texture has OpenGL's defaults
    DoBind();

    const GLenum format = NPPixelFormat::GetAPIFormat(m_uiFormat);
    const GLenum type = NPPixelFormat::GetAPIType(m_uiFormat);
    if (NPPixelFormat::IsCompressed(m_uiFormat)) {
        if (format != 0)
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, static_cast<GLsizei>(m_uiWidth),
                                   static_cast<GLsizei>(m_uiHeight), 0, static_cast<GLsizei>(length), data);
    } else if (IsPowerOfTwo(m_uiWidth) && IsPowerOfTwo(m_uiHeight)) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(m_uiWidth),
                     static_cast<GLsizei>(m_uiHeight), 0, format, type, data);
    } else {
        // A 300 x 200 image gets 512 x 256 storage without data, then fills its 300 x 200 corner;
        // the texels outside it stay undefined.
        m_uiWidth = NextPowerOfTwo(m_uiWidth);
        m_uiHeight = NextPowerOfTwo(m_uiHeight);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(m_uiWidth),
                     static_cast<GLsizei>(m_uiHeight), 0, format, type, nullptr);
        if (data && length != 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(m_uiSourceWidth),
                            static_cast<GLsizei>(m_uiSourceHeight), format, type, data);
    }
    if (alignment != 1)
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void NPTexture::DeleteGLTexture()
{
    if (m_uiName != 0) {
        GLuint name = m_uiName;
        glDeleteTextures(1, &name);
        // OpenGL may give the same name to a later texture, so the cache must not go on treating
        // it as this one.
        NPRenderState::Current().TextureDeleted(name);
        m_uiName = 0;
        m_uiContentSerial = NewContentSerial();
        m_sampler = SamplerRecord();
    }
}
