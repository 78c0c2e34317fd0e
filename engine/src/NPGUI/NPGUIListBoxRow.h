#pragma once

#include "NPGUIListBoxBase.h"

// Items flow along a row (in RowCount rows one above the other) and the
// list scrolls horizontally.
class NPGUIListBoxRow : public NPGUIListBoxBase
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIListBoxRow(NPGUIWindow* window = nullptr);
    static NPGUIControlOwned NewControl();

    uint32_t m_uRowCount = 1; // 0 counts as 1

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();

protected:
    bool IsVertical() const override { return false; }
    uint32_t GetLaneCount() const override { return m_uRowCount; }
    void SetLaneCount(uint32_t count) override { m_uRowCount = count; }
    const char* LaneKey() const override { return "RowCount"; }
};
