#pragma once

#include <cstdint>

#include "NPGUIPicture.h"
#include "NPPixelFormat.h"

class NPGUITemplateList;

// A picture of a texture made at run time from pixels (downloaded avatars,
// server pictures): the source rectangle of that texture is drawn stretched
// over the control. Without a texture it draws as a plain picture. Owns at
// most one texture of the sprite texture cache.
class NPGUIRemotePicture : public NPGUIPicture
{
    NP_DECLARE_RTTI
public:
    static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;

    explicit NPGUIRemotePicture(NPGUIWindow* window = nullptr) : NPGUIPicture(window) {}
    ~NPGUIRemotePicture() override;
    static NPGUIControlOwned NewControl();

    // Replaces the texture by a new one of width x height pixels of
    // `format` filled from `pixels` (tightly packed rows, read during the
    // call). An empty size, a format without a pixel size or a full cache
    // leaves the picture without a texture. The source rectangle stays.
    void CreateTexture(unsigned long width, unsigned long height, NPPixelFormat::Code format, const void* pixels);
    void DeleteTexture();
    // Texture pixels: left, top, right, bottom.
    void SetSrcRT(const NPRect& rect);
    const NPRect& GetSrcRT() const { return m_SrcRT; }
    uint32_t GetTextureID() const { return m_uTextureID; }

    void RenderBack() override;

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();

private:
    NPRect m_SrcRT = NPRect::Empty;
    uint32_t m_uTextureID = kNoTexture;
};
