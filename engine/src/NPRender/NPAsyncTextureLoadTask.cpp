/*
 * Carries a texture load across threads: OnTaskInit copies what the worker needs, OnTaskExec
 * decodes from those copies, and OnTaskDone or OnTaskQuit unlinks task and texture from each
 * other.
 */
#include "NPAsyncTextureLoadTask.h"

#include "NPPixelBuffer.h"
#include "NPSourceTexture.h"

NPAsyncTextureLoadTask::~NPAsyncTextureLoadTask() = default;

void NPAsyncTextureLoadTask::OnTaskInit()
{
    NPAsyncTask::OnTaskInit();
    m_pResult.reset();
    if (m_pTexture) {
        m_strPath = m_pTexture->GetPath();
        m_bHadPixels = m_pTexture->GetPixels() != nullptr;
    }
    m_uiCoef = NPSourceTexture::GlobalCoef();
}

void NPAsyncTextureLoadTask::OnTaskExec()
{
    // Pixels already held need no decoding; the result stays empty and OnTaskDone uploads the
    // texture's own.
    if (m_bHadPixels)
        return;
    m_pResult.reset(NPSourceTexture::ReadPixels(m_strPath, m_uiCoef));
}

void NPAsyncTextureLoadTask::OnTaskDone()
{
    NPSourceTexture* texture = m_pTexture;
    if (!texture)
        return;
    m_pTexture = nullptr;
    texture->m_pLoadTask = nullptr;
    if (m_pResult)
        texture->TakePixels(m_pResult.release());
    else if (texture->GetPixels())
        texture->UploadPixels();
}

void NPAsyncTextureLoadTask::OnTaskQuit()
{
    if (m_pTexture)
        m_pTexture->m_pLoadTask = nullptr;
    m_pTexture = nullptr;
    m_pResult.reset();
}
