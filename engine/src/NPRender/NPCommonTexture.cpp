/*
 * Writes a rectangle of pixels into the bound texture's base level and puts the unpack alignment
 * back as it found it.
 */
#include "NPCommonTexture.h"

#include "NPGL.h"
#include "NPPixelFormat.h"

NP_IMPLEMENT_RTTI(NPCommonTexture, NPTexture)

void NPCommonTexture::Upload(const NPRect& rect, const void* pixels)
{
    if (!pixels || NPPixelFormat::IsCompressed(m_uiFormat))
        return;
    if (rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top ||
        static_cast<uint32_t>(rect.right) > m_uiWidth || static_cast<uint32_t>(rect.bottom) > m_uiHeight)
        return;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // At an alignment of 4, a tightly packed row of 3 one-byte pixels would be read as 4 bytes,
    // shifting the rows after it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    DoBind();
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    NPPixelFormat::GetAPIFormat(m_uiFormat), NPPixelFormat::GetAPIType(m_uiFormat), pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}
