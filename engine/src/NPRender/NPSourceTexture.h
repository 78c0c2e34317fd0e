#pragma once

#include <string>

#include "NPOwned.h"
#include "NPPixelBuffer.h"
#include "NPTexture.h"

class NPAsyncTextureLoadTask;

// A texture read from an image file, at half size on small screens (global
// coefficient 2), synchronously in its constructor or asynchronously on a
// streaming worker. An asynchronous one stays 0 x 0 without an OpenGL
// texture until the streaming manager's per-frame step completes its load.
class NPSourceTexture : public NPTexture
{
    NP_DECLARE_RTTI

public:
    // A texture when the image loader has a reader for the path's
    // extension, else null.
    static NPSourceTexture* Create(const std::string& path, bool mipmaps, bool releasePixels, bool async);

    NPSourceTexture(const std::string& path, bool mipmaps, bool releasePixels, bool async);
    ~NPSourceTexture() override;

    // Reads the pixels (only when none are held) and takes size and format
    // from them.
    void LoadPixelData();
    // Uploads levels 1.. of the held pixels, or lets OpenGL build the chain
    // when the pixels have one level.
    void CreateMipmap();

    // Reads the path with the image loader, reduced by `coef` when it is not
    // 0. Safe on a worker thread (touches no texture).
    static NPPixelBuffer* ReadPixels(const std::string& path, uint32_t coef);
    // The image at half size: coefficient 2 averages, 3 samples every third
    // pixel into the top-left third; other coefficients leave it zero.
    static NPPixelBuffer* ZoomByGlobalCoef(const std::string& path, uint32_t coef);
    // 2 x 2 weighted average of S (W x H) into D (w x h), per channel byte,
    // sampling only inside the source.
    static void LineAVGFilter(NPPixelBuffer& source, NPPixelBuffer& destination);
    static void PointFilter(NPPixelBuffer& source, NPPixelBuffer& destination);

    // The engine's global coefficient at this moment.
    static uint32_t GlobalCoef();

    const std::string& GetPath() const { return m_strPath; }
    NPPixelBuffer* GetPixels() const { return m_pPixels.get(); }
    bool IsLoading() const { return m_pLoadTask != nullptr; }

private:
    friend class NPAsyncTextureLoadTask;

    // Hands over pixels read elsewhere and builds the OpenGL texture.
    void TakePixels(NPPixelBuffer* pixels);
    void UploadPixels();
    void ReleasePixels();

    bool m_bReleasePixels;
    NPOwned<NPPixelBuffer> m_pPixels;
    std::string m_strPath;
    bool m_bMipmaps;
    NPAsyncTextureLoadTask* m_pLoadTask = nullptr;
};
