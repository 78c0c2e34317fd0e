#pragma once

#include <string>

#include "NPGUIPanel.h"

class NPGUIToggle;

// One page of a tab: a panel with the caption and look of the button the
// tab draws for it. Showing a page hides its sibling pages.
class NPGUITabPage : public NPGUIPanel
{
    NP_DECLARE_RTTI
public:
    explicit NPGUITabPage(NPGUIWindow* window = nullptr) : NPGUIPanel(window) {}
    static NPGUIControlOwned NewControl();

    // The page's own button template, or null when ToggleTemplate names
    // none (the tab's default applies).
    NPGUIToggle* GetToggleTemplate() const;

    void Retext() override;
    void OnShow(NPGUIEventArgs& args) override;
    void CloningProperty(NPGUIControl* source) override;
    void LoadXmlProperty(TiXmlElement* node) override;
    void SaveXmlProperty(TiXmlElement* node) override;
    bool LoadBinProperty(NPStream& stream) override;
    void SaveBinProperty(NPStream& stream) override;

    std::wstring m_strToggleText;
    std::string m_strToggleTextKey;
    std::string m_strToggleTemplate;
    // Read from XML only, kept for the layout editor's older form.
    std::string m_strToggleName;
};
