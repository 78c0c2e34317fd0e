#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "NPNeedSave.h"
#include "NP2DSAsset.h"
#include "NPBinHelper.h"
#include "NPFile.h"
#include "NPIDAllocator.h"
#include "NPObjectNEK.h"
#include "NPOwned.h"

class NP2DSAssetFileMgr;
class NPStream;

// One loaded sprite asset file: a numbered set of assets. Its id is its
// index in its manager's table, its name the file's full path. The asset
// table and the id allocator have kAssetCount entries; asset ids index
// them directly.
class NP2DSAssetFile : public NPObjectNEK, public NPNeedSave
{
    NP_DECLARE_RTTI

public:
    static constexpr uint32_t kAssetCount = 1024;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    NP2DSAssetFile(uint32_t id, const std::string& path);
    // Deletes every asset of the table.
    ~NP2DSAssetFile() override;

    virtual bool LoadXml(const std::string& path) = 0;
    virtual bool SaveXml(const std::string& path) = 0;
    virtual bool LoadBin(const std::string& path) = 0;
    virtual bool SaveBin(const std::string& path) = 0;
    // Makes what the file depends on present again.
    virtual void Restore() = 0;
    virtual void Clone(NP2DSAssetFile* source);

    // Files the asset under its id: appended to the id list, stored in the
    // table, id marked used in the id allocator. An asset with an id outside
    // the table is refused and deleted (false). An asset already filed under
    // the id is replaced and deleted.
    bool RegisterAsset(NPOwned<NP2DSAsset> asset);

    // The lowest id whose asset has this name, or kNone.
    uint32_t GetAssetID(const std::string& name) const;
    // Null for an empty entry or an id outside the table.
    NP2DSAsset* GetAsset(uint32_t id) const;
    const std::vector<uint32_t>& GetIDList() const { return m_idList; }
    bool IsIDUsed(uint32_t id) const { return m_idAllocator.IsUsed(id); }

protected:
    // The document loaders and writers every kind shares. Reading goes
    // through the file layer, the update folder's copy first. A save
    // replaces the stored file in one step (temporary file, then rename) at
    // the path the file layer would open, so a failed save leaves the
    // previous file whole; it is false when any of it cannot be written.
    static bool LoadDocument(TiXmlDocument& document, const std::string& path);
    static bool SaveDocument(TiXmlDocument& document, const std::string& path);
    static bool OpenRead(NPFile& file, const std::string& path);
    // The binary form that `write` puts on a stream.
    static bool SaveStream(const std::string& path, const std::function<void(NPStream&)>& write);
    // A document holding only the declaration version "1.0", "UTF-8".
    static void StartDocument(TiXmlDocument& document);

    // Reads `count` assets made by `make` (an NPOwned<NP2DSAsset>) with
    // LoadBin and files them; false at the first one the data does not hold.
    template <class Make>
    bool LoadAssetsBin(NPStream& stream, uint32_t count, Make make);
    // One asset made by `make` per child element (any name) of `list`, read
    // with LoadXml and filed; a null list does nothing.
    template <class Make>
    void LoadAssetsXml(TiXmlElement* list, Make make);
    // A top-level element `listName` with one `itemName` child per filed
    // asset, in id-list order.
    void SaveAssetsXml(TiXmlDocument& document, const char* listName, const char* itemName);
    // The length of the id list, then every filed asset.
    void SaveAssetsBin(NPStream& stream);

    // A copy, made by `make(id)`, of every asset of the source under its id.
    template <class Make>
    void CloneAssets(const NP2DSAssetFile& source, Make make);

    NPIDAllocator m_idAllocator{kAssetCount};
    std::vector<uint32_t> m_idList;
    std::vector<NPOwned<NP2DSAsset>> m_assets; // kAssetCount entries
};

template <class Make>
bool NP2DSAssetFile::LoadAssetsBin(NPStream& stream, uint32_t count, Make make)
{
    // Each asset consumes data, so a count larger than the file stops at
    // its end instead of allocating ahead.
    for (uint32_t i = 0; i < count; ++i) {
        NPOwned<NP2DSAsset> asset = make();
        if (!asset->LoadBin(stream))
            return false;
        RegisterAsset(std::move(asset));
    }
    return true;
}

template <class Make>
void NP2DSAssetFile::LoadAssetsXml(TiXmlElement* list, Make make)
{
    if (list == nullptr)
        return;
    for (TiXmlElement* child = list->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        NPOwned<NP2DSAsset> asset = make();
        asset->LoadXml(child);
        RegisterAsset(std::move(asset));
    }
}

template <class Make>
void NP2DSAssetFile::CloneAssets(const NP2DSAssetFile& source, Make make)
{
    for (uint32_t id : source.GetIDList()) {
        NPOwned<NP2DSAsset> copy = make(id);
        copy->Clone(source.GetAsset(id));
        RegisterAsset(std::move(copy));
    }
}
