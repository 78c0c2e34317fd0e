#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NPGUIControl.h"
#include "NPGUIControlOf.h"

class NPGUITabPage;
class NPGUIToggle;

// A container of tab pages with a strip of buttons along one side, one per
// page. The buttons are not controls: the tab draws them from toggle
// templates and hit-tests them itself. Touching a button shows its page,
// which hides the others; the shown page's button looks pressed.
class NPGUITab : public NPGUIControlOf<NPGUITab, NPGUIControl>
{
    NP_DECLARE_RTTI
public:
    enum DockStyle : uint8_t
    {
        kDockTop = 0,
        kDockLeft = 1,
        kDockRight = 2,
        kDockBottom = 3,
    };

    explicit NPGUITab(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    // The default button template named by ToggleTemplate, or null.
    NPGUIToggle* GetToggleTemplate() const;
    // The button of each tab page in child order, in the tab's own pixels;
    // empty without a default button template.
    std::vector<std::pair<NPGUITabPage*, NPRect>> GetToggleRects();
    void TabToggleRender(NPGUITabPage* page, const NPRect& rect);

    void PerformLayout() override;
    void OnRenderSZChanged(NPGUIEventArgs& args) override;
    void OnMouseDown(NPGUIEventArgs& args) override;
    void RenderTail() override;

    uint8_t m_uToggleDockStyle = kDockTop;
    NPGUIUnitVec2 m_ToggleGrap = NPGUIUnitVec2::Zero; // x for rows, y for columns
    NPGUIUnitVec2 m_ToggleRela = NPGUIUnitVec2::Zero; // first button from its corner
    std::string m_strToggleTemplate;

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::ToggleDockStyle, &NPGUITab::m_uToggleDockStyle);
        v(NPGUIKey::ToggleGrap, &NPGUITab::m_ToggleGrap);
        v(NPGUIKey::ToggleRela, &NPGUITab::m_ToggleRela);
        v(NPGUIKey::ToggleTemplate, &NPGUITab::m_strToggleTemplate);
        v.XmlStep(&NPGUITab::ReadOlderToggleOffset);
    }

private:
    // The older form placed the first button by pixels (ToggleIndent,
    // ToggleOffset), which replace ToggleRela when either is not 0.
    void ReadOlderToggleOffset(TiXmlElement* node);
};
