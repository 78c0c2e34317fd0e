#pragma once

#include <string>

#include "NPGUIButton.h"

class NPGUITemplateList;

// A button that stays down once pushed. Toggles of one group (other than
// kNoGroup) under one parent are exclusive, and a click does not release a
// pushed grouped toggle; without a group each click flips it.
class NPGUIToggle : public NPGUIButton
{
    NP_DECLARE_RTTI
public:
    static constexpr uint32_t kNoGroup = 0xFFFFFFFFu;

    explicit NPGUIToggle(NPGUIWindow* window = nullptr) : NPGUIButton(window) {}
    static NPGUIControlOwned NewControl();

    // Raises ToggleClick when the state changed and notify is set; pushing
    // releases the pushed siblings of the group silently.
    void SetPushed(bool pushed, bool notify);
    bool WasPushed() const { return m_bPushed; }

    void OnMouseClick(NPGUIEventArgs& args) override;
    void RenderBack() override;
    NPFontInfo GetRealFontInfo() const override;
    NPFontDraw GetRealFontDraw() override;

    void LoadXmlProperty(TiXmlElement* node) override;
    void SaveXmlProperty(TiXmlElement* node) override;
    bool LoadBinProperty(NPStream& stream) override;
    void SaveBinProperty(NPStream& stream) override;
    void CloningProperty(NPGUIControl* source) override;

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();

    bool m_bPushed = false; // never stored in files
    uint32_t m_uGroup = kNoGroup;
};
