#pragma once

#include <cstddef>

#include "PanelType.h"

class NPGUIWindow;

namespace Lumora {

// Makes a page: a layout class's CreateInstance (loads its layout through
// the desktop) or a page built in code. Null when the page does not load.
using PanelCreator = NPGUIWindow* (*)();

// One row of the page table (one row of the page list). The creator is
// that of a page whose class is of this library; a page whose class lives
// above it has none here and registers its own (PanelCenter::SetCreator).
struct PageTableRow
{
    LumoraPanelType type;
    const char* layout;         // relative to the resource root; null for pages built in code
    const char* portraitLayout; // used instead when the game is not landscape; null when the same
    PanelCreator creator;
};

// The game's page table, ascending by type, one row per type with a page.
struct PageTable
{
    const PageTableRow* rows;
    size_t count;

    const PageTableRow* Find(int type) const;
};

const PageTable& GamePageTable();

// The layout a type loads on this screen orientation; null for a type
// without a row or built in code.
const char* PageLayoutPath(const PageTable& table, int type);

} // namespace Lumora
