#pragma once

#include <cstdint>
#include <string>

#include "NPAsyncTask.h"
#include "NPOwned.h"
#include "NPPixelBuffer.h"

class NPSourceTexture;

// Decodes a file texture's image on a streaming worker. The worker touches
// only the task's own copies (path, coefficient, whether pixels were held)
// and its result; the texture is read and written on the main thread only.
class NPAsyncTextureLoadTask : public NPAsyncTask
{
public:
    explicit NPAsyncTextureLoadTask(NPSourceTexture* texture) : m_pTexture(texture) {}
    ~NPAsyncTextureLoadTask() override;

    void OnTaskInit() override;
    void OnTaskExec() override;
    void OnTaskDone() override;
    void OnTaskQuit() override;

    // The texture goes away first: the task forgets it.
    void Detach() { m_pTexture = nullptr; }
    NPSourceTexture* GetTexture() const { return m_pTexture; }

private:
    NPSourceTexture* m_pTexture;
    NPOwned<NPPixelBuffer> m_pResult;
    std::string m_strPath;
    uint32_t m_uiCoef = 0;
    bool m_bHadPixels = false;
};
