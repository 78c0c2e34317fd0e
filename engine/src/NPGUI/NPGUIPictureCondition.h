#pragma once

#include <cstdint>
#include <vector>

#include "NPGUIPicture.h"

class NPGUITemplateList;

// A picture that draws one of several frame-and-colour entries, chosen by
// an index, over its normal background.
class NPGUIPictureCondition : public NPGUIPicture
{
    NP_DECLARE_RTTI
public:
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

    struct RenderData
    {
        NPColor m_Color = NPColor::White;
        NPGUIFrameRef m_Frame;
    };

    explicit NPGUIPictureCondition(NPGUIWindow* window = nullptr) : NPGUIPicture(window) {}
    static NPGUIControlOwned NewControl();

    // Redraws only when the index changes; an index past the entries draws
    // no entry.
    virtual void SetIndex(unsigned long index);
    uint32_t GetIndex() const { return m_uIndex; }

    void RenderBack() override;
    void CloningProperty(NPGUIControl* source) override;
    void LoadXmlProperty(TiXmlElement* node) override;
    void SaveXmlProperty(TiXmlElement* node) override;
    bool LoadBinProperty(NPStream& stream) override;
    void SaveBinProperty(NPStream& stream) override;

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();

    uint32_t m_uIndex = kNoIndex;
    std::vector<RenderData> m_RenderDataList;
};
