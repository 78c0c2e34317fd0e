/*
 * Fills a palette's own entry storage at construction.
 */
#include "NPColorPalette.h"

NP_IMPLEMENT_RTTI(NPColorPalette, NPObjectRef)

NPColorPalette::NPColorPalette(bool flag, unsigned int count, const Entry* table)
    : m_bFlag(flag), m_entries(count, Entry{{0, 0, 0, 0}})
{
    // `table` must hold at least `count` readable entries.
    if (table)
        m_entries.assign(table, table + count);
}
