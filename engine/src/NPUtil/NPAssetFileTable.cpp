/*
 * Holds one table pointer per file kind and translates between table indices and GUIDs through it.
 * The pointers are borrowed, so a table must be cleared with a null Set before it is destroyed.
 */
#include "NPAssetFileTable.h"

namespace {
NPAssetFileTable* g_tables[NPAssetFileTable::KindCount] = {};

bool ValidKind(NPAssetFileTable::Kind kind)
{
    return kind >= 0 && kind < NPAssetFileTable::KindCount;
}
} // namespace

uint32_t NPAssetFileTable::GetFileID(const std::string& /*path*/, const std::string& /*file*/, bool /*load*/)
{
    return NONE;
}

void NPAssetFileTable::Set(Kind kind, NPAssetFileTable* table)
{
    if (ValidKind(kind))
        g_tables[kind] = table;
}

NPAssetFileTable* NPAssetFileTable::Get(Kind kind)
{
    return ValidKind(kind) ? g_tables[kind] : nullptr;
}

uint32_t NPAssetFileTable::GuidOf(Kind kind, uint32_t index)
{
    const NPAssetFileTable* table = Get(kind);
    // For a table of 3 entries, 0 to 2 pass and 3 gives NONE.
    if (table == nullptr || index == NONE || index >= table->GetCount())
        return NONE;
    return table->GetGuid(index);
}

uint32_t NPAssetFileTable::IndexOf(Kind kind, uint32_t guid)
{
    const NPAssetFileTable* table = Get(kind);
    if (table == nullptr)
        return NONE;
    const uint32_t count = table->GetCount();
    // Linear search, so each lookup costs up to one GetGuid call per entry.
    for (uint32_t i = 0; i < count; ++i) {
        if (table->GetGuid(i) == guid)
            return i;
    }
    return NONE;
}
