/*
 * Loads a picture file into an OpenGL texture, either at once in the constructor or through a
 * streaming task. Pixels arrive by LoadPixelData, which reads the file, or by TakePixels, which
 * accepts a finished buffer; UploadPixels then builds the opacity map, creates the texture, adds
 * mipmaps and may drop the pixels. A global coefficient other than zero sends the read through a
 * reduction to half width and height. The pixel buffer is owned by the texture and must stay until
 * the mipmaps are made.
 */
#include "NPSourceTexture.h"

#include <cstring>

#include "Debug.h"
#include "NPAsyncTextureLoadTask.h"
#include "NPConfig.h"
#include "NPGL.h"
#include "NPImageLoader.h"
#include "NPPixelBuffer.h"
#include "NPStreamingManager.h"

NP_IMPLEMENT_RTTI(NPSourceTexture, NPTexture)

uint32_t NPSourceTexture::GlobalCoef()
{
    return NPConfig::mGlobalCoef;
}

// Returns null when the file is not supported. A non-null result does not promise a picture, since
// the read itself happens later and can still fail.
NPSourceTexture* NPSourceTexture::Create(const std::string& path, bool mipmaps, bool releasePixels, bool async)
{
    Debug::TraceTimeBegin(5, false);
    const bool supported = NPImageLoader::ReadImageFileSupport(path);
    Debug::TraceTimeEnd("NPImageLoader ReadImageFileSupport %s", path.c_str());
    if (!supported)
        return nullptr;
    return new NPSourceTexture(path, mipmaps, releasePixels, async);
}

NPSourceTexture::NPSourceTexture(const std::string& path, bool mipmaps, bool releasePixels, bool async)
    : m_bReleasePixels(releasePixels), m_strPath(path), m_bMipmaps(mipmaps)
{
    // Without a streaming manager an async request falls through to the direct load below.
    if (async && NPStreamingManager::sInstance) {
        Debug::TraceTimeBegin(30, false);
        m_pLoadTask = new NPAsyncTextureLoadTask(this);
        NPStreamingManager::sInstance->CreateStreamingTask(m_pLoadTask);
        Debug::TraceTimeEnd("NPSourceTexture NPAsyncTextureLoadTask");
        // The asynchronous path leaves the constructor with no pixels and no upload done.
        return;
    }
    // A failed read leaves m_pPixels empty, and the texture then exists without any upload.
    LoadPixelData();
    if (m_pPixels)
        UploadPixels();
}

NPSourceTexture::~NPSourceTexture()
{
    if (m_pLoadTask) {
        NPAsyncTextureLoadTask* task = m_pLoadTask;
        m_pLoadTask = nullptr;
        // The task was created with a pointer to this texture, so it is detached before it is
        // handed over or deleted.
        task->Detach();
        if (NPStreamingManager::sInstance) {
            // A task a worker is still executing is taken over by the
            // manager and deleted once the worker is finished with it.
            NPStreamingManager::sInstance->RemoveStreamingTask(task);
        } else {
            // Without a manager no worker runs any more.
            task->OnTaskQuit();
            delete task;
        }
    }
    ReleasePixels();
}

void NPSourceTexture::LoadPixelData()
{
    // Pixels already held are kept, so a repeated call does not read the file again.
    if (m_pPixels)
        return;
    Debug::TraceTimeBegin(30, false);
    NPOwned<NPPixelBuffer> pixels(ReadPixels(m_strPath, GlobalCoef()));
    Debug::TraceTimeEnd("NPSourceTexture LoadPixelData");
    // Size and format are written after a successful read, so a failure leaves their former values
    // in place.
    if (!pixels)
        return;
    m_uiWidth = pixels->GetWidth(0);
    m_uiHeight = pixels->GetHeight(0);
    m_uiFormat = pixels->GetFormat();
    m_pPixels = std::move(pixels);
}

// Takes ownership of the buffer, which must not be null because its size is read without a check.
void NPSourceTexture::TakePixels(NPPixelBuffer* pixels)
{
    ReleasePixels();
    m_pPixels.reset(pixels);
    // Size and format are read before the upload, since UploadPixels may release the buffer and
    // leave the pointer dangling.
    m_uiWidth = pixels->GetWidth(0);
    m_uiHeight = pixels->GetHeight(0);
    m_uiFormat = pixels->GetFormat();
    UploadPixels();
}

void NPSourceTexture::UploadPixels()
{
    if (!m_pPixels)
        return;
    // Read while the pixels are here: drawing skips blending where the
    // picture is opaque. A mipmapped picture's smaller levels mix
    // neighbouring pixels, so only one opaque throughout keeps its map.
    m_opacity.Build(*m_pPixels);
    if (m_bMipmaps && !m_opacity.IsOpaque(0, 0, static_cast<int>(m_opacity.GetWidth()),
                                          static_cast<int>(m_opacity.GetHeight())))
        m_opacity.Clear();
    Debug::TraceTimeBegin(30, false);
    DeleteGLTexture();
    // Level 0 runs from its own offset to that of level 1, so the difference is its size in bytes.
    CreateGLTexture(m_pPixels->GetLevelData(0), m_pPixels->GetLevelOffset(1) - m_pPixels->GetLevelOffset(0));
    Debug::TraceTimeEnd("NPSourceTexture CreateGLTexture");
    if (m_bMipmaps)
        CreateMipmap();
    // This comes last because CreateMipmap still needs the buffer. Once the pixels are gone,
    // another UploadPixels does nothing until LoadPixelData or TakePixels brings new ones.
    if (m_bReleasePixels)
        ReleasePixels();
}

void NPSourceTexture::ReleasePixels()
{
    m_pPixels.reset();
}

void NPSourceTexture::CreateMipmap()
{
    // Mipmaps need both the pixels, for the level count and data, and an existing texture to
    // attach them to.
    if (!m_pPixels || m_uiName == 0)
        return;
    Debug::TraceTimeBegin(30, false);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows are read without padding. Under an alignment of 4, a row of 5 pixels at 3 bytes each
    // would be taken as 16 bytes instead of 15, and the following rows would shift. The caller's
    // setting is put back at the end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    DoBind();
    const uint32_t levels = m_pPixels->GetLevelCount();
    // A buffer with one level leaves the smaller ones to OpenGL. Otherwise the stored levels are
    // uploaded from 1 on, as UploadPixels has already supplied level 0.
    if (levels == 1) {
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        const GLenum format = NPPixelFormat::GetAPIFormat(m_uiFormat);
        const GLenum type = NPPixelFormat::GetAPIType(m_uiFormat);
        for (uint32_t i = 1; i < levels; ++i) {
            const GLsizei w = static_cast<GLsizei>(m_pPixels->GetWidth(i));
            const GLsizei h = static_cast<GLsizei>(m_pPixels->GetHeight(i));
            const void* data = m_pPixels->GetLevelData(i);
            if (NPPixelFormat::IsCompressed(m_uiFormat))
                glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), format, w, h, 0,
                                       static_cast<GLsizei>(m_pPixels->GetLevelSize(i)), data);
            else
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(format), w, h, 0, format, type,
                             data);
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    Debug::TraceTimeEnd("NPSourceTexture CreateMipmap");
}

NPPixelBuffer* NPSourceTexture::ReadPixels(const std::string& path, uint32_t coef)
{
    // Coefficient 0 means full size, with whatever levels the image loader delivers.
    if (coef != 0)
        return ZoomByGlobalCoef(path, coef);
    return NPImageLoader::ReadImageFile(path);
}

NPPixelBuffer* NPSourceTexture::ZoomByGlobalCoef(const std::string& path, uint32_t coef)
{
    NPOwned<NPPixelBuffer> full(NPImageLoader::ReadImageFile(path));
    if (!full)
        return nullptr;
    // Integer division rounds down, so a 5 x 3 picture becomes 2 x 1. The result has one level,
    // which makes CreateMipmap generate the rest.
    auto half = NPMakeOwned<NPPixelBuffer>(full->GetWidth(0) / 2, full->GetHeight(0) / 2, full->GetFormat(), 1, 1);
    if (coef == 2)
        LineAVGFilter(*full, *half);
    else if (coef == 3)
        PointFilter(*full, *half);
    return half.release(); // the caller owns it
}

// Shrinks by sampling evenly spaced source pixels, each mixed with its right, lower and diagonal
// neighbours. Compressed data, differing pixel sizes and empty pictures are refused, and the
// destination is then left unwritten.
void NPSourceTexture::LineAVGFilter(NPPixelBuffer& source, NPPixelBuffer& destination)
{
    const uint32_t W = source.GetWidth(0), H = source.GetHeight(0);
    const uint32_t w = destination.GetWidth(0), h = destination.GetHeight(0);
    const uint32_t unit = source.GetUnitSize();
    if (NPPixelFormat::IsCompressed(source.GetFormat()) || unit != destination.GetUnitSize() || W == 0 || H == 0 ||
        w == 0 || h == 0 || !source.GetData() || !destination.GetData())
        return;
    // 16.16 fixed-point steps; a destination of one column or row samples
    // the first source column or row (step 0).
    const uint64_t hStep = w > 1 ? (static_cast<uint64_t>(W - 1) << 16) / (w - 1) : 0;
    // With H = 8 and h = 4 the step is 458752 / 3 = 152917, so rows 0 to 3 start at source rows 0,
    // 2, 4 and 6. The 64-bit type keeps the shifted value from overflowing for tall pictures.
    const uint64_t vStep = h > 1 ? (static_cast<uint64_t>(H - 1) << 16) / (h - 1) : 0;
    for (uint32_t r = 0; r < h; ++r) {
        uint32_t sy = static_cast<uint32_t>((r * vStep) >> 16);
        if (sy > H - 1)
            sy = H - 1;
        // Neighbours past the last row or column repeat the edge.
        const uint32_t sy1 = sy + 1 < H ? sy + 1 : H - 1;
        for (uint32_t c = 0; c < w; ++c) {
            uint32_t sx = static_cast<uint32_t>((c * hStep) >> 16);
            if (sx > W - 1)
                sx = W - 1;
            const uint32_t sx1 = sx + 1 < W ? sx + 1 : W - 1;
            const uint8_t* p00 = source(sx, sy);
            const uint8_t* p10 = source(sx1, sy);
            const uint8_t* p01 = source(sx, sy1);
            const uint8_t* p11 = source(sx1, sy1);
            uint8_t* d = destination(c, r);
            // The weights 4, 2, 1 and 1 add up to 8, hence the shift by 3. Bytes 100, 60, 20 and
            // 20 give 560 >> 3 = 70, and four times 255 gives 255 again, so the result fits a
            // byte.
            for (uint32_t k = 0; k < unit; ++k)
                d[k] = static_cast<uint8_t>((4u * p00[k] + 2u * p10[k] + p01[k] + p11[k]) >> 3);
        }
    }
}

// Copies one pixel out of each 3 x 3 block without mixing, so destination (1, 2) comes from source
// (3, 6).
void NPSourceTexture::PointFilter(NPPixelBuffer& source, NPPixelBuffer& destination)
{
    const uint32_t W = source.GetWidth(0), H = source.GetHeight(0);
    const uint32_t unit = source.GetUnitSize();
    if (NPPixelFormat::IsCompressed(source.GetFormat()) || unit != destination.GetUnitSize() || H <= 2 ||
        !source.GetData() || !destination.GetData())
        return;
    // Rounding down keeps 3 * r and 3 * i inside the source: a width of 8 gives columns 0 and 3,
    // and a width below 3 copies nothing.
    for (uint32_t r = 0; r < H / 3; ++r) {
        for (uint32_t i = 0; i < W / 3; ++i) {
            const uint8_t* s = source(3 * i, 3 * r);
            uint8_t* d = destination(i, r);
            if (s && d)
                std::memcpy(d, s, unit);
        }
    }
}
