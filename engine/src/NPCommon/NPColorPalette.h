#pragma once

#include <vector>

#include "NPObjectRef.h"

// A table of 4-byte colour entries copied from a caller's table (the BMP
// reader builds one of 256 entries from a file's colour table).
class NPColorPalette : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    struct Entry
    {
        unsigned char c[4];
    };

    // Copies `count` entries from `table`; a null table gives zeroed entries.
    NPColorPalette(bool flag, unsigned int count, const Entry* table);
    ~NPColorPalette() override = default;

    bool GetFlag() const { return m_bFlag; }
    unsigned int GetCount() const { return static_cast<unsigned int>(m_entries.size()); }
    const Entry* GetEntries() const { return m_entries.data(); }

private:
    bool m_bFlag;
    std::vector<Entry> m_entries;
};
