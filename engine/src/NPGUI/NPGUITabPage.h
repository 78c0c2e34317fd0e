#pragma once

#include <string>

#include "NPGUIControlOf.h"
#include "NPGUIPanel.h"

class NPGUIToggle;

// One page of a tab: a panel with the caption and look of the button the
// tab draws for it. Showing a page hides its sibling pages.
class NPGUITabPage : public NPGUIPropertiesOf<NPGUITabPage, NPGUIPanel>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUITabPage(NPGUIWindow* window = nullptr) : NPGUIPropertiesOf(window) {}
    static NPGUIControlOwned NewControl();

    // The page's own button template, or null when ToggleTemplate names
    // none (the tab's default applies).
    NPGUIToggle* GetToggleTemplate() const;

    void Retext() override;
    void OnShow(NPGUIEventArgs& args) override;

    std::wstring m_strToggleText;
    std::string m_strToggleTextKey;
    std::string m_strToggleTemplate;
    // Read from XML only, kept for the layout editor's older form.
    std::string m_strToggleName;

    template <class V>
    static void Properties(V& v)
    {
        using namespace NPGUIProp;
        v(NPGUIKey::ToggleText, &NPGUITabPage::m_strToggleText, kLinked);
        v(NPGUIKey::ToggleTextKey, &NPGUITabPage::m_strToggleTextKey, kLinked);
        v(NPGUIKey::ToggleTemplate, &NPGUITabPage::m_strToggleTemplate, kLinked);
        v("ToggleName", &NPGUITabPage::m_strToggleName, kXmlRead | kLinked);
    }
};
