#pragma once

#include <cstdint>

#include "NPGUIControlOf.h"
#include "NPGUIPanel.h"

// One item control of a list box. The list keeps a pool of them: a live
// item shows the record at m_uIndex; a free one waits for reuse with its
// last content and is not drawn. Pages derive their item visuals from it.
class NPGUIListBoxAdvItem : public NPGUIControlOf<NPGUIListBoxAdvItem, NPGUIPanel>
{
    NP_DECLARE_RTTI
public:
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

    explicit NPGUIListBoxAdvItem(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    bool IsLive() const { return !m_bFree && m_uIndex != kNoIndex; }

    uint32_t m_uIndex = kNoIndex;
    bool m_bFree = true;
};
