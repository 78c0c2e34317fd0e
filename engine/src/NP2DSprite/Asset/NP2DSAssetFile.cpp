#include "NP2DSAssetFile.h"

#include <algorithm>
#include <tinyxml.h>

#include "NP2DSAsset.h"
#include "NP2DSAssetFileMgr.h"
#include "NPAssetFileTable.h"
#include "NPBinHelper.h"
#include "NPFile.h"
#include "NPXmlHelper.h"
#include "v3oFile.h"

NP_IMPLEMENT_RTTI(NP2DSAssetFile, NPObjectNEK)

NP2DSAssetFile::NP2DSAssetFile(uint32_t id, const std::string& path)
    : NPObjectNEK(id, path), m_assets(kAssetCount, nullptr)
{}

NP2DSAssetFile::~NP2DSAssetFile()
{
    for (NP2DSAsset*& asset : m_assets) {
        NPObjectRef::DeleteThis(asset);
        asset = nullptr;
    }
}

void NP2DSAssetFile::Clone(NP2DSAssetFile* /*source*/) {}

bool NP2DSAssetFile::RegisterAsset(NP2DSAsset* asset)
{
    if (asset == nullptr)
        return false;
    const uint32_t id = asset->GetID();
    if (id >= kAssetCount)
        return false;
    if (m_assets[id] != nullptr)
        NPObjectRef::DeleteThis(m_assets[id]);
    else
        m_idList.push_back(id);
    m_assets[id] = asset;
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
    return id < kAssetCount ? m_assets[id] : nullptr;
}

bool NP2DSAssetFile::LoadDocument(TiXmlDocument& document, const std::string& path)
{
    return NPXmlHelper::LoadFile(document, path.c_str());
}

bool NP2DSAssetFile::SaveDocument(TiXmlDocument& document, const std::string& path)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    NPFile file;
    if (!OpenWrite(file, path))
        return false;
    const unsigned int size = static_cast<unsigned int>(printer.Size());
    return file.Write(printer.CStr(), size) == size;
}

bool NP2DSAssetFile::OpenRead(NPFile& file, const std::string& path)
{
    return file.Open(path.c_str(), NPFile::kRead | NPFile::kBinary, V3O_UPGRADE_DIR);
}

bool NP2DSAssetFile::OpenWrite(NPFile& file, const std::string& path)
{
    return file.Open(path.c_str(), NPFile::kWrite | NPFile::kBinary, V3O_UPGRADE_DIR);
}

void NP2DSAssetFile::StartDocument(TiXmlDocument& document)
{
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

void NP2DSAssetFile::SaveAssetsBin(NPStream& stream)
{
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_idList.size()));
    for (uint32_t id : m_idList) {
        if (NP2DSAsset* asset = GetAsset(id))
            asset->SaveBin(stream);
    }
}

void NP2DSAssetFile::LoadSubfilesXml(TiXmlElement* section, int kind, std::vector<uint32_t>& files)
{
    if (section == nullptr)
        return;
    for (TiXmlElement* child = section->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        uint32_t guid = kNone;
        // A child without the attribute cites no file.
        uint32_t file = NPXmlHelper::ImportAttri(child, "Resfile", guid)
                            ? NPAssetFileTable::IndexOf(static_cast<NPAssetFileTable::Kind>(kind), guid)
                            : kNone;
        files.push_back(file);
    }
}

void NP2DSAssetFile::SaveSubfilesXml(TiXmlDocument& document, const char* sectionName, int kind,
                                     const std::vector<uint32_t>& files)
{
    auto* section = new TiXmlElement(sectionName);
    document.LinkEndChild(section);
    for (uint32_t file : files) {
        TiXmlElement* child = NPXmlHelper::ExportValue(section, "File");
        NPXmlHelper::ExportAttri(child, "Resfile",
                                 NPAssetFileTable::GuidOf(static_cast<NPAssetFileTable::Kind>(kind), file));
    }
}

bool NP2DSAssetFile::LoadSubfilesBin(NPStream& stream, int kind, std::vector<uint32_t>& files)
{
    uint32_t count = 0;
    if (!NPBinHelper::ImportValue(stream, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t guid = 0;
        if (!NPBinHelper::ImportValue(stream, guid))
            return false;
        files.push_back(NPAssetFileTable::IndexOf(static_cast<NPAssetFileTable::Kind>(kind), guid));
    }
    return true;
}

void NP2DSAssetFile::SaveSubfilesBin(NPStream& stream, int kind, const std::vector<uint32_t>& files)
{
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(files.size()));
    for (uint32_t file : files)
        NPBinHelper::ExportValue(stream, NPAssetFileTable::GuidOf(static_cast<NPAssetFileTable::Kind>(kind), file));
}

bool NP2DSAssetFile::SaveListedXml(const std::string& path, const ListedForm& form, const std::vector<uint32_t>& files)
{
    TiXmlDocument document;
    StartDocument(document);
    SaveSubfilesXml(document, form.section, form.kind, files);
    SaveAssetsXml(document, form.list, form.item);
    return SaveDocument(document, path);
}

bool NP2DSAssetFile::SaveListedBin(const std::string& path, const ListedForm& form, const std::vector<uint32_t>& files)
{
    NPFile file;
    if (!OpenWrite(file, path))
        return false;
    SaveSubfilesBin(file, form.kind, files);
    SaveAssetsBin(file);
    return true;
}

void NP2DSAssetFile::RestoreListed(std::vector<uint32_t>& files, const std::vector<uint32_t>& collected,
                                   NP2DSAssetFileMgr* manager)
{
    if (files.empty())
        files = collected;
    if (manager == nullptr)
        return;
    for (uint32_t file : files) {
        if (file != kNone)
            manager->ResFile(file);
    }
}

void NP2DSAssetFile::AppendOnce(std::vector<uint32_t>& list, uint32_t value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}
