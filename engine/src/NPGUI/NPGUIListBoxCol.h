#pragma once

#include "NPGUIListBoxBase.h"

// Items flow down a column (in ColCount columns side by side) and the list
// scrolls vertically.
class NPGUIListBoxCol : public NPGUIListBoxBase
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIListBoxCol(NPGUIWindow* window = nullptr);
    static NPGUIControlOwned NewControl();

    uint32_t m_uColCount = 1; // 0 counts as 1

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();

protected:
    bool IsVertical() const override { return true; }
    uint32_t GetLaneCount() const override { return m_uColCount; }
    void SetLaneCount(uint32_t count) override { m_uColCount = count; }
    const char* LaneKey() const override { return "ColCount"; }
};
