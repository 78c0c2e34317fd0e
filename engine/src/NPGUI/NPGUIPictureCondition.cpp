/*
 * Draws the entry selected by m_uIndex on top of the picture's own background.
 */
#include "NPGUIPictureCondition.h"

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIPictureCondition, NPGUIPicture)

template class NPGUIControlOf<NPGUIPictureCondition, NPGUIPicture>;

void NPGUIPictureCondition::SetIndex(unsigned long index)
{
    const uint32_t i = static_cast<uint32_t>(index);
    if (i == m_uIndex)
        return;
    m_uIndex = i;
    Redraw();
}

void NPGUIPictureCondition::RenderBack()
{
    NPGUIPicture::RenderBack();
    // The default kNoIndex lies past the end of the list, so only the base background shows until
    // an index is set.
    if (m_uIndex >= m_RenderDataList.size())
        return;
    const RenderData& entry = m_RenderDataList[m_uIndex];
    DrawFrame(DrawRect(), entry.m_Color, entry.m_Frame, 0);
}
