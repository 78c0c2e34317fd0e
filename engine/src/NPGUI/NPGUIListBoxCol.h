#pragma once

#include "NPGUIControlOf.h"
#include "NPGUIListBoxBase.h"

// Items flow down a column (in ColCount columns side by side) and the list
// scrolls vertically.
class NPGUIListBoxCol : public NPGUIControlOf<NPGUIListBoxCol, NPGUIListBoxBase>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIListBoxCol(NPGUIWindow* window = nullptr);

    uint32_t m_uColCount = 1; // 0 counts as 1

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::ColCount, &NPGUIListBoxCol::m_uColCount);
    }

protected:
    bool IsVertical() const override { return true; }
    uint32_t GetLaneCount() const override { return m_uColCount; }
};
