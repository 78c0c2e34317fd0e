#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NPAssetFileTable.h"
#include "NPBase.h"
#include "NPObjectRef.h"
#include "NPOwned.h"

#include "NP2DSAssetFile.h"

class TiXmlElement;

// The table of all asset files of one kind, filled from a section of the
// resource catalogue. An entry's index is the file id used at run time;
// entries are never removed, files load on first demand and stay until
// unloaded. It is also the value helpers' view of the kind (GUID <-> index).
class NP2DSAssetFileMgr : public NPObjectRef, public NPAssetFileTable
{
    NP_DECLARE_RTTI

public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct FileInfo : public NPBase
    {
        uint32_t Guid = 0;              // 0 for entries without one (copies, no attribute)
        std::string Path;               // folder part, ending with its separator, or empty
        std::string File;               // file name with extension
        NPOwned<NP2DSAssetFile> loaded; // null while unloaded
    };

    NP2DSAssetFileMgr() = default;
    // Unloads every file.
    ~NP2DSAssetFileMgr() override;

    // Appends one entry per child element of the section (any name) with the
    // attributes Guid, Path and File. A null section does nothing.
    virtual void LoadMeta(TiXmlElement* section);
    // One "Meta" child per entry whose Path or File is set.
    virtual void SaveMeta(TiXmlElement* section);
    // Adds a copy of the file path + file as a new entry whose File ends in
    // "Backup"; its id, or kNone (nothing added) when the file is not in the
    // table or cannot be loaded.
    virtual uint32_t Clone(const std::string& path, const std::string& file);
    // A new empty file of the manager's kind; owned by the caller.
    virtual NP2DSAssetFile* NewFile(uint32_t id, const std::string& path) = 0;

    // The first entry whose Path + File is path + file (exact bytes),
    // loading it when `load` is set and it is not loaded; kNone when none.
    uint32_t GetFileID(const std::string& path, const std::string& file, bool load) override;
    // The loaded file (restored) or, when unloaded, the file loaded now;
    // null when it cannot be loaded or the id is not in the table.
    NP2DSAssetFile* ResFile(uint32_t id);
    // Unloads one file (the entry stays); an id outside the table is ignored.
    virtual void DelFile(uint32_t id);
    void DelFileAll();

    // The loaded file of the entry, loading it first when needed (no
    // Restore of a loaded file); null when it cannot be had.
    NP2DSAssetFile* GetLoadedFile(uint32_t id);

    // The loaded file of the entry without loading; null when unloaded.
    NP2DSAssetFile* GetLoadedFileIfAny(uint32_t id) const
    {
        return id < m_files.size() ? m_files[id].loaded.get() : nullptr;
    }

    const std::vector<FileInfo>& GetFileInfos() const { return m_files; }
    uint32_t GetCount() const override { return static_cast<uint32_t>(m_files.size()); }
    uint32_t GetGuid(uint32_t index) const override;

protected:
    // Loads the entry's file in XML or, with the engine's binary setting,
    // from full path + ".bin". False leaves the entry unloaded.
    bool LoadEntry(uint32_t id);

    std::vector<FileInfo> m_files;
};
