#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Singleton.h"

namespace Lumora {

// Stand-in of one page until the pages land: what the preloading steps and
// the world reset do with a page.
class PanelStandIn
{
public:
    explicit PanelStandIn(int type) : type(type) {}
    void SetVisible(bool shown) { visible = shown; }
    void Render() { ++renders; }
    void ShowInviteError() { ++inviteErrors; }

    int type;
    bool visible = true;
    int renders = 0;
    int inviteErrors = 0;
};

// Stand-in of the page registry until it lands: pages by type, created on
// request, and every call recorded in `calls` for the tests.
class PanelCenter : public Vezaz::Singleton<PanelCenter>
{
public:
    enum PanelType
    {
        PANEL_MAIN_MENU = 3,
        PANEL_ITEM_SELECT = 9,
        PANEL_INFORMATION = 23,
        PANEL_TOP_TEN = 25,
    };

    virtual ~PanelCenter() = default;

    PanelStandIn* GetPanel(int type, bool create)
    {
        auto found = m_Panels.find(type);
        if (found != m_Panels.end())
            return found->second.get();
        if (!create)
            return nullptr;
        created.push_back(type);
        return (m_Panels[type] = std::make_unique<PanelStandIn>(type)).get();
    }
    void DelPanel(int type)
    {
        deleted.push_back(type);
        m_Panels.erase(type);
    }
    void DelAll()
    {
        ++delAllCalls;
        m_Panels.clear();
    }
    void Update() { ++updates; }
    size_t GetPanelCount() const { return m_Panels.size(); }

    std::vector<int> created;
    std::vector<int> deleted;
    int delAllCalls = 0;
    int updates = 0;

private:
    std::map<int, std::unique_ptr<PanelStandIn>> m_Panels;
};

} // namespace Lumora
