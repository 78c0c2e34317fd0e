#include "NPAsyncTextureLoadTask.h"

#include "NPPixelBuffer.h"
#include "NPSourceTexture.h"

NPAsyncTextureLoadTask::~NPAsyncTextureLoadTask()
{
    NPObjectRef::DeleteThis(m_pResult);
}

void NPAsyncTextureLoadTask::OnTaskInit()
{
    NPAsyncTask::OnTaskInit();
    NPObjectRef::DeleteThis(m_pResult);
    m_pResult = nullptr;
    if (m_pTexture) {
        m_strPath = m_pTexture->GetPath();
        m_bHadPixels = m_pTexture->GetPixels() != nullptr;
    }
    m_uiCoef = NPSourceTexture::GlobalCoef();
}

void NPAsyncTextureLoadTask::OnTaskExec()
{
    if (m_bHadPixels)
        return;
    m_pResult = NPSourceTexture::ReadPixels(m_strPath, m_uiCoef);
}

void NPAsyncTextureLoadTask::OnTaskDone()
{
    NPSourceTexture* texture = m_pTexture;
    if (!texture)
        return;
    m_pTexture = nullptr;
    texture->m_pLoadTask = nullptr;
    NPPixelBuffer* result = m_pResult;
    m_pResult = nullptr;
    if (result)
        texture->TakePixels(result);
    else if (texture->GetPixels())
        texture->UploadPixels();
}

void NPAsyncTextureLoadTask::OnTaskQuit()
{
    if (m_pTexture)
        m_pTexture->m_pLoadTask = nullptr;
    m_pTexture = nullptr;
    NPObjectRef::DeleteThis(m_pResult);
    m_pResult = nullptr;
}
