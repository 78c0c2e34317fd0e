#pragma once

#include <cstdint>
#include <map>

#include "NPGUIDesktop.h"
#include "PageTable.h"
#include "PanelType.h"
#include "Singleton.h"

class NPGUIWindow;

namespace Lumora {

// The registry of the game's pages: makes a page the first time it is asked
// for, hands out the same window afterwards, forgets it on request and
// re-texts the open pages when the display language changes. Main thread
// only.
//
// The registry never owns or deletes a window: the desktop owns the pages,
// and a forgotten page is deleted through the desktop's posted messages, so
// it lives (and may still be drawn) until the desktop's next message pass.
class PanelCenter : public Vezaz::Singleton<PanelCenter>
{
public:
    // Over the game's page table.
    PanelCenter();
    // Over another table (tests); the table outlives the registry.
    explicit PanelCenter(const PageTable& table);
    virtual ~PanelCenter() = default;

    // The registered window of the type; when there is none and create is
    // set, the page is made and, when it loaded, registered. Null otherwise.
    NPGUIWindow* GetPanel(int type, bool create);
    // Runs the type's creator without registering; null for a type without
    // a page or creator.
    NPGUIWindow* CreatePanel(int type);
    // Makes the type's pages with `creator` instead of the table's (null
    // goes back to the table's): pages whose behaviour classes live above
    // this library register themselves here. Pages already registered stay.
    void SetCreator(int type, PanelCreator creator);
    // Forgets the type's window and posts its deletion to the desktop; the
    // message boxes open on the page are closed first, so that none goes
    // down with it while the box pool lists it. An absent type changes
    // nothing.
    void DelPanel(int type);
    // DelPanel of every registered type but the item selection page, in
    // ascending type order.
    void DelAll();
    // Once per frame: re-texts every registered window once after the
    // display language changed.
    void Update();

    const std::map<int, NPGUIWindow*>& GetPanels() const { return m_panels; }

    // What a layout class's CreateInstance does: loads the type's layout of
    // the game's page table into a window made by the factory.
    static NPGUIWindow* LoadPage(LumoraPanelType type, NPGUIDesktop::WindowFactory factory);

private:
    const PageTable& m_table;
    std::map<int, PanelCreator> m_creators; // replace the table's
    std::map<int, NPGUIWindow*> m_panels;   // not owned; ascending by type
    uint16_t m_lang;
};

} // namespace Lumora
