/*
 * Keeps one window per page type, made on demand from a table row and its creator. A lookup that
 * misses may run the creator and register the result; deletion drops the entry at once and leaves
 * the window to the desktop.
 */
#include "PanelCenter.h"

#include <vector>

#include "MessageBoxUI.h"
#include "NPConfig.h"
#include "NPGUIMsg.h"
#include "NPGUIWindow.h"

namespace Lumora {

PanelCenter::PanelCenter() : PanelCenter(GamePageTable()) {}

PanelCenter::PanelCenter(const PageTable& table) : m_table(table), m_lang(NPConfig::mGlobalLang) {}

NPGUIWindow* PanelCenter::GetPanel(int type, bool create)
{
    const auto it = m_panels.find(type);
    if (it != m_panels.end())
        return it->second;
    if (!create)
        return nullptr;
    NPGUIWindow* window = CreatePanel(type);
    // A failed load is not stored, so the next request with create set tries again.
    if (window != nullptr)
        m_panels[type] = window;
    return window;
}

NPGUIWindow* PanelCenter::CreatePanel(int type)
{
    const PageTableRow* row = m_table.Find(type);
    if (row == nullptr || NPGUIDesktop::sInstance == nullptr)
        return nullptr;
    // A registered creator wins over the row's, but only for a type that has a row: the check
    // above has already turned others away.
    const auto own = m_creators.find(type);
    PanelCreator creator = own != m_creators.end() ? own->second : row->creator;
    return creator != nullptr ? creator() : nullptr;
}

void PanelCenter::SetCreator(int type, PanelCreator creator)
{
    if (creator != nullptr)
        m_creators[type] = creator;
    else
        m_creators.erase(type);
}

void PanelCenter::DelPanel(int type)
{
    const auto it = m_panels.find(type);
    if (it == m_panels.end())
        return;
    NPGUIWindow* window = it->second;
    // Erased first, so a request for this type from here on makes a new window instead of
    // returning the one about to be deleted.
    m_panels.erase(it);
    MessageBoxUI::CloseBoxesIn(window);
    if (NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(window, NPGUIMsg::kDelete));
}

void PanelCenter::DelAll()
{
    // The types are copied out because DelPanel erases from m_panels, which would invalidate the
    // iterator of a loop over the map.
    std::vector<int> types;
    for (const auto& entry : m_panels)
        if (entry.first != PT_ITEM_SELECT)
            types.push_back(entry.first);
    for (int type : types)
        DelPanel(type);
}

void PanelCenter::Update()
{
    if (NPConfig::mGlobalLang == m_lang)
        return;
    m_lang = NPConfig::mGlobalLang;
    for (const auto& entry : m_panels)
        entry.second->RetextRecur();
}

NPGUIWindow* PanelCenter::LoadPage(LumoraPanelType type, NPGUIDesktop::WindowFactory factory)
{
    const char* path = PageLayoutPath(GamePageTable(), type);
    if (path == nullptr || NPGUIDesktop::sInstance == nullptr)
        return nullptr;
    return NPGUIDesktop::sInstance->AddWindowFromFile(path, factory);
}

} // namespace Lumora
