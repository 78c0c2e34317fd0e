#pragma once

#include <cstdint>
#include <string>

// What the value helpers need of the sprite system's file managers: each
// manager keeps a table of loaded files whose entries begin with the file's
// GUID. Files refer to each other by GUID, memory by table index. The sprite
// library registers its three managers here when it starts and clears them
// when it stops; without a registered table every lookup gives
// NPAssetFileTable::NONE.
class NPAssetFileTable
{
public:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    enum Kind
    {
        Actor = 0,
        Frame = 1,
        Image = 2,
        KindCount = 3,
    };

    virtual ~NPAssetFileTable() = default;

    virtual uint32_t GetCount() const = 0;
    // The GUID of entry `index` (index < GetCount()).
    virtual uint32_t GetGuid(uint32_t index) const = 0;
    // The index of the catalogue entry for the file `file` in folder `path`,
    // loading it first when `load` is set; NONE when there is no such file.
    // Only the frame file manager answers it.
    virtual uint32_t GetFileID(const std::string& path, const std::string& file, bool load);

    // Registers (or with null clears) the table of one kind; not owned.
    static void Set(Kind kind, NPAssetFileTable* table);
    static NPAssetFileTable* Get(Kind kind);

    // The GUID of entry `index`; NONE for NONE, an index past the end or no
    // table.
    static uint32_t GuidOf(Kind kind, uint32_t index);
    // The first entry, in index order, whose GUID is `guid`; NONE when no
    // loaded file has it.
    static uint32_t IndexOf(Kind kind, uint32_t guid);
};
