/*
 * Resolves a file index and frame id through the frame file manager on each call, keeping no
 * pointer, and answers a failed step with null or the empty rectangle.
 */
#include "NPGUIFrameRef.h"

#include "NP2DSFrame.h"
#include "NP2DSFrameFileMgr.h"

const NPGUIFrameRef NPGUIFrameRef::Invalid;

NP2DSFrame* NPGUIFrameRef::GetFrame() const
{
    if (m_uFrameFile == kNone || m_uFrameID == kNone || NP2DSFrameFileMgr::sInstance == nullptr)
        return nullptr;
    NP2DSFrameFile* file = NP2DSFrameFileMgr::sInstance->GetFile(m_uFrameFile);
    return file != nullptr ? file->GetFrame(m_uFrameID) : nullptr;
}

NPRect NPGUIFrameRef::GetFrameBounding() const
{
    const NP2DSFrame* frame = GetFrame();
    return frame != nullptr ? frame->GetBounding() : NPRect::Empty;
}
