#pragma once

#include "NPGUIControlOf.h"
#include "NPGUIListBoxBase.h"

// Items flow along a row (in RowCount rows one above the other) and the
// list scrolls horizontally.
class NPGUIListBoxRow : public NPGUIControlOf<NPGUIListBoxRow, NPGUIListBoxBase>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIListBoxRow(NPGUIWindow* window = nullptr);

    uint32_t m_uRowCount = 1; // 0 counts as 1

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::RowCount, &NPGUIListBoxRow::m_uRowCount);
    }

protected:
    bool IsVertical() const override { return false; }
    uint32_t GetLaneCount() const override { return m_uRowCount; }
};
