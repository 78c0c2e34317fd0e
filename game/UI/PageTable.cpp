#include "PageTable.h"

#include "LineUIImp.h"
#include "ScreenMetrics.h"
#include "WaitingUIDesign.h"

namespace Lumora {

namespace {
// The page list's rows: a page of this library names its creator here, a
// page above it registers its own (PanelCenter::SetCreator).
#define LUMORA_PAGE_CREATOR_UI(pageClass) &pageClass::CreateInstance
#define LUMORA_PAGE_CREATOR_PAGES(pageClass) nullptr
#define LUMORA_PAGE_ROW(type, number, pageClass, floor, layout, portrait)                                            \
    {type, layout, portrait, LUMORA_PAGE_CREATOR_##floor(pageClass)},
const PageTableRow kRows[] = {LUMORA_PAGE_LIST(LUMORA_PAGE_ROW)};
#undef LUMORA_PAGE_ROW
#undef LUMORA_PAGE_CREATOR_PAGES
#undef LUMORA_PAGE_CREATOR_UI
} // namespace

const PageTableRow* PageTable::Find(int type) const
{
    for (size_t i = 0; i < count; ++i)
        if (rows[i].type == type)
            return &rows[i];
    return nullptr;
}

const PageTable& GamePageTable()
{
    static const PageTable table = {kRows, sizeof(kRows) / sizeof(kRows[0])};
    return table;
}

const char* PageLayoutPath(const PageTable& table, int type)
{
    const PageTableRow* row = table.Find(type);
    if (row == nullptr)
        return nullptr;
    return !g_LANDSCAPE && row->portraitLayout != nullptr ? row->portraitLayout : row->layout;
}

} // namespace Lumora
