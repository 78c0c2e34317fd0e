#include "NPGUIRemotePicture.h"

#include <cstdint>

#include "NP2DSRenderUtil.h"
#include "NP2DSTextureCache.h"
#include "NPCommonTexture.h"
#include "NPGUIControlOfBody.h"
#include "NPMatrix4x4.h"

NP_IMPLEMENT_RTTI(NPGUIRemotePicture, NPGUIPicture)

template class NPGUIControlOf<NPGUIRemotePicture, NPGUIPicture>;

namespace {
// Textures larger than this on a side are refused; GLES2 drivers cap
// textures at a few thousand pixels anyway.
constexpr unsigned long kMaxTextureSide = 8192;
} // namespace

NPGUIRemotePicture::~NPGUIRemotePicture()
{
    DeleteTexture();
}

void NPGUIRemotePicture::CreateTexture(unsigned long width, unsigned long height, NPPixelFormat::Code format,
                                       const void* pixels)
{
    DeleteTexture();
    NP2DSTextureCache* cache = NP2DSTextureCache::sInstance;
    if (cache == nullptr || width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide ||
        NPPixelFormat::GetUnitSize(format) == 0) {
        Redraw();
        return;
    }
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    const uint32_t slot = cache->GetCommonTextureID(w, h, format);
    if (slot != NP2DSTextureCache::kNone) {
        m_uTextureID = slot;
        if (NPCommonTexture* texture = dynamic_cast<NPCommonTexture*>(cache->GetTexture(slot)))
            texture->Upload(NPRect(0, 0, static_cast<int>(w), static_cast<int>(h)), pixels);
    }
    Redraw();
}

void NPGUIRemotePicture::DeleteTexture()
{
    if (m_uTextureID == kNoTexture)
        return;
    // The cache may already be gone at shut-down; its slots went with it.
    if (NP2DSTextureCache* cache = NP2DSTextureCache::sInstance)
        cache->DelCommonTexture(m_uTextureID);
    m_uTextureID = kNoTexture;
    Redraw(); // the recorded draw names the texture let go
}

void NPGUIRemotePicture::SetSrcRT(const NPRect& rect)
{
    if (rect == m_SrcRT)
        return;
    m_SrcRT = rect;
    Redraw();
}

void NPGUIRemotePicture::RenderBack()
{
    if (m_uTextureID == kNoTexture) {
        NPGUIControl::RenderBack();
        return;
    }
    // The image's rectangle travels as signed 16-bit values, as sprite
    // images store it.
    NP2DSRenderUtil::ImageArea image;
    const int16_t srcW = static_cast<int16_t>(m_SrcRT.right - m_SrcRT.left);
    const int16_t srcH = static_cast<int16_t>(m_SrcRT.bottom - m_SrcRT.top);
    image.srcX = static_cast<float>(static_cast<int16_t>(m_SrcRT.left));
    image.srcY = static_cast<float>(static_cast<int16_t>(m_SrcRT.top));
    image.srcW = static_cast<float>(srcW);
    image.srcH = static_cast<float>(srcH);
    image.textureId = m_uTextureID;
    image.alphaBlend = true;
    if (srcW == 0 || srcH == 0)
        return; // an empty source rectangle shows nothing
    const NPVector2 p = GetRenderRealPTAbs();
    const NPVector2 s = GetRenderRealScale();
    const NPVector2 size = m_RenderSZ.ToReal(m_bAcceptSZLS);
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    m.At(0, 0) = s.x * size.x / image.srcW;
    m.At(1, 1) = s.y * size.y / image.srcH;
    m.At(0, 3) = p.x;
    m.At(1, 3) = p.y;
    const NPColor colour = GetRenderRealColor();
    const uint32_t program = colour != NPColor::White ? 1u : 0u; // 1 modulates by the colour
    NP2DSRenderUtil::DrawImage(image, m, colour, program, 0, 0, 0);
}
