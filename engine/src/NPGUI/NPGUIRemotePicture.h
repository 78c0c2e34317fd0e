#pragma once

#include <cstdint>

#include "NPGUIControlOf.h"
#include "NPGUIPicture.h"
#include "NPPixelFormat.h"

// A picture of a texture made at run time from pixels (downloaded avatars,
// server pictures): the source rectangle of that texture is drawn stretched
// over the control. Without a texture it draws as a plain picture. Owns at
// most one texture of the sprite texture cache.
class NPGUIRemotePicture : public NPGUIControlOf<NPGUIRemotePicture, NPGUIPicture>
{
    NP_DECLARE_RTTI
public:
    static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;

    explicit NPGUIRemotePicture(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}
    ~NPGUIRemotePicture() override;

    // Replaces the texture by a new one of width x height pixels of
    // `format` filled from `pixels` (tightly packed rows, read during the
    // call). An empty size, a format without a pixel size or a full cache
    // leaves the picture without a texture. The source rectangle stays.
    void CreateTexture(unsigned long width, unsigned long height, NPPixelFormat::Code format, const void* pixels);
    // Lets the texture go: the picture draws as a plain picture again.
    void DeleteTexture();
    // Texture pixels: left, top, right, bottom.
    void SetSrcRT(const NPRect& rect);
    const NPRect& GetSrcRT() const { return m_SrcRT; }
    uint32_t GetTextureID() const { return m_uTextureID; }

    void RenderBack() override;

private:
    NPRect m_SrcRT = NPRect::Empty;
    uint32_t m_uTextureID = kNoTexture;
};
