/*
 * Keeps a file's assets in a table indexed by id, with a separate id list that remembers the order
 * of filing. RegisterAsset keeps table, list and id allocator in step, and the savers follow the
 * list. Both save forms are first built whole in memory and then stored through WriteStored.
 */
#include "NP2DSAssetFile.h"

#include <utility>
#include <tinyxml.h>

#include "AtomicFile.h"
#include "NP2DSAsset.h"
#include "NPBinHelper.h"
#include "NPFile.h"
#include "NPXmlHelper.h"
#include "v3oFile.h"

NP_IMPLEMENT_RTTI(NP2DSAssetFile, NPObjectNEK)

NP2DSAssetFile::NP2DSAssetFile(uint32_t id, const std::string& path) : NPObjectNEK(id, path), m_assets(kAssetCount) {}

NP2DSAssetFile::~NP2DSAssetFile() = default;

void NP2DSAssetFile::Clone(NP2DSAssetFile* /*source*/) {}

bool NP2DSAssetFile::RegisterAsset(NPOwned<NP2DSAsset> asset)
{
    if (asset == nullptr)
        return false;
    const uint32_t id = asset->GetID();
    if (id >= kAssetCount)
        return false;
    // An id enters the list only when its entry was empty, so replacing an asset keeps its place
    // in the saved order and never lists it twice.
    if (m_assets[id] == nullptr)
        m_idList.push_back(id);
    m_assets[id] = std::move(asset);
    m_idAllocator.MarkUsed(id);
    return true;
}

uint32_t NP2DSAssetFile::GetAssetID(const std::string& name) const
{
    for (uint32_t id = 0; id < kAssetCount; ++id) {
        if (m_assets[id] != nullptr && m_assets[id]->GetName() == name)
            return id;
    }
    return kNone;
}

NP2DSAsset* NP2DSAssetFile::GetAsset(uint32_t id) const
{
    return id < kAssetCount ? m_assets[id].get() : nullptr;
}

bool NP2DSAssetFile::LoadDocument(TiXmlDocument& document, const std::string& path)
{
    return NPXmlHelper::LoadFile(document, path.c_str());
}

namespace {
// Collects a binary form in memory before it is stored.
class ByteCollector : public NPStream
{
public:
    std::string bytes;

    unsigned int Read(void*, unsigned int) override { return 0; }
    // Reports the full length as written; Read and Skip do nothing, as this stream only collects.
    unsigned int Write(const void* source, unsigned int length) override
    {
        bytes.append(static_cast<const char*>(source), length);
        return length;
    }
    void Skip(unsigned int) override {}
};

// Resolves the path with the same folder argument that OpenRead uses, so a save lands where the
// next read looks.
bool WriteStored(const std::string& path, const std::string& bytes)
{
    return AtomicFile::Write(v3oGetOpenPath(path, V3O_UPGRADE_DIR), bytes);
}
} // namespace

bool NP2DSAssetFile::SaveDocument(TiXmlDocument& document, const std::string& path)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return WriteStored(path, std::string(printer.CStr(), printer.Size()));
}

bool NP2DSAssetFile::SaveStream(const std::string& path, const std::function<void(NPStream&)>& write)
{
    ByteCollector collector;
    write(collector);
    return WriteStored(path, collector.bytes);
}

bool NP2DSAssetFile::OpenRead(NPFile& file, const std::string& path)
{
    return file.Open(path.c_str(), NPFile::kRead | NPFile::kBinary, V3O_UPGRADE_DIR);
}

void NP2DSAssetFile::StartDocument(TiXmlDocument& document)
{
    // The document takes ownership of the linked node and deletes it.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
}

void NP2DSAssetFile::SaveAssetsXml(TiXmlDocument& document, const char* listName, const char* itemName)
{
    auto* list = new TiXmlElement(listName);
    document.LinkEndChild(list);
    for (uint32_t id : m_idList) {
        if (NP2DSAsset* asset = GetAsset(id))
            asset->SaveXml(NPXmlHelper::ExportValue(list, itemName));
    }
}

// The count written first must match the assets that follow, as it tells a reader how many to
// expect. It does, because RegisterAsset lists an id only together with its asset.
void NP2DSAssetFile::SaveAssetsBin(NPStream& stream)
{
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_idList.size()));
    for (uint32_t id : m_idList) {
        if (NP2DSAsset* asset = GetAsset(id))
            asset->SaveBin(stream);
    }
}
