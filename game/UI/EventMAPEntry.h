#pragma once

#include <vector>

class NPGUIControl;

namespace Lumora {

// One row of a page's button table: a click raised by `control` calls the
// page's member function. Pages walk their table from the first row and
// call at most one handler per click.
template <class Page>
struct EventMAPEntry
{
    NPGUIControl* control; // not owned; a control of the page
    void (Page::*handler)();
};

// Calls the handler of the first row whose control is the sender; false
// when no row matches (or the sender is null).
template <class Page>
bool DispatchButton(Page& page, const std::vector<EventMAPEntry<Page>>& table, const NPGUIControl* sender)
{
    if (sender == nullptr)
        return false;
    for (const EventMAPEntry<Page>& row : table)
        if (row.control == sender) {
            (page.*row.handler)();
            return true;
        }
    return false;
}

} // namespace Lumora
