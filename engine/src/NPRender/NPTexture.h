#pragma once

#include <cstdint>

#include "NPObjectNEK.h"
#include "NPOpacityMap.h"
#include "NPPixelFormat.h"

// An OpenGL ES texture. Its id (NPObjectNEK) holds its registry slot. The
// storage is padded to powers of two, never resampled: an image of source
// size w x h sits in the top-left corner of a width x height storage.
class NPTexture : public NPObjectNEK
{
    NP_DECLARE_RTTI

public:
    // Creates the OpenGL texture of that size and format without pixels.
    NPTexture(uint32_t width, uint32_t height, uint32_t format);
    ~NPTexture() override;

    // Binds the texture for an upload (every upload goes through here),
    // which gives it a new content serial.
    virtual void DoBind();
    // Uploads level 0 from `data` (length bytes; compressed formats take the
    // length as their block size). Sizes that are not powers of two are
    // rounded up and the image lands in the top-left corner.
    virtual void CreateGLTexture(const void* data, uint32_t length);
    virtual void DeleteGLTexture();

    // The sampler parameters last set through the render-state cache; valid
    // while `generation` is the cache's, 0 for a value not known.
    struct SamplerRecord
    {
        uint32_t generation = 0;
        int minFilter = 0;
        int magFilter = 0;
        int wrapS = 0;
        int wrapT = 0;
    };
    SamplerRecord& GetSamplerRecord() { return m_sampler; }

    uint32_t GetName() const { return m_uiName; }
    uint32_t GetWidth() const { return m_uiWidth; }
    uint32_t GetHeight() const { return m_uiHeight; }
    uint32_t GetFormat() const { return m_uiFormat; }
    uint32_t GetSourceWidth() const { return m_uiSourceWidth; }
    uint32_t GetSourceHeight() const { return m_uiSourceHeight; }

    // Where the picture is opaque, in source pixels; empty (nothing known
    // opaque) for textures created without pixels.
    const NPOpacityMap& GetOpacity() const { return m_opacity; }

    // Changes whenever the texture's pixels may have changed (an upload, a
    // new or deleted OpenGL texture); unique among every texture's serials,
    // so that whoever kept a serial knows whether it still draws the same.
    uint32_t GetContentSerial() const { return m_uiContentSerial; }

    static uint32_t NextPowerOfTwo(uint32_t value); // 0 stays 0

protected:
    // For file textures, which create their OpenGL texture once loaded.
    NPTexture() = default;

    uint32_t m_uiName = 0;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    uint32_t m_uiFormat = 0;
    uint32_t m_uiSourceWidth = 0;
    uint32_t m_uiSourceHeight = 0;
    SamplerRecord m_sampler;
    NPOpacityMap m_opacity;
    uint32_t m_uiContentSerial = NewContentSerial();

private:
    static uint32_t NewContentSerial();
};
