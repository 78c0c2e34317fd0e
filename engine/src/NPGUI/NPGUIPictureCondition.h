#pragma once

#include <cstdint>
#include <vector>

#include "NPGUIControlOf.h"
#include "NPGUIPicture.h"

// A picture that draws one of several frame-and-colour entries, chosen by
// an index, over its normal background.
class NPGUIPictureCondition : public NPGUIControlOf<NPGUIPictureCondition, NPGUIPicture>
{
    NP_DECLARE_RTTI
public:
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

    struct RenderData
    {
        NPColor m_Color = NPColor::White;
        NPGUIFrameRef m_Frame;

        template <class V>
        static void Properties(V& v)
        {
            v(NPGUIKey::Frame, &RenderData::m_Frame);
            v(NPGUIKey::Color, &RenderData::m_Color);
        }
    };

    explicit NPGUIPictureCondition(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    // Redraws only when the index changes; an index past the entries draws
    // no entry.
    virtual void SetIndex(unsigned long index);
    uint32_t GetIndex() const { return m_uIndex; }

    void RenderBack() override;

    uint32_t m_uIndex = kNoIndex;
    std::vector<RenderData> m_RenderDataList;

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::Index, &NPGUIPictureCondition::m_uIndex);
        v({NPGUIKey::RenderDataList, NPGUIKey::RenderData}, &NPGUIPictureCondition::m_RenderDataList);
    }
};
