/*
 * Keeps a table of asset files whose index is the file id and loads each one on demand. LoadMeta
 * fills the table with paths only; GetFileID, ResFile and GetLoadedFile bring a file in through
 * LoadEntry when it is first needed. Unloading a file keeps its entry, so ids stay valid and the
 * file can be loaded again.
 */
#include "NP2DSAssetFileMgr.h"

#include <utility>

#include <tinyxml.h>

#include "NP2DSAssetFile.h"
#include "NPConfig.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSAssetFileMgr, NPObjectRef)

NP2DSAssetFileMgr::~NP2DSAssetFileMgr()
{
    DelFileAll();
}

void NP2DSAssetFileMgr::LoadMeta(TiXmlElement* section)
{
    if (section == nullptr)
        return;
    // Each child gets an entry, even one without attributes, so ids follow the order of the
    // children.
    for (TiXmlElement* child = section->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        FileInfo info;
        NPXmlHelper::ImportAttri(child, "Guid", info.Guid);
        NPXmlHelper::ImportAttri(child, "Path", info.Path);
        NPXmlHelper::ImportAttri(child, "File", info.File);
        m_files.push_back(std::move(info));
    }
}

void NP2DSAssetFileMgr::SaveMeta(TiXmlElement* section)
{
    if (section == nullptr)
        return;
    for (const FileInfo& info : m_files) {
        if (info.Path.empty() && info.File.empty())
            continue;
        TiXmlElement* meta = NPXmlHelper::ExportValue(section, "Meta");
        NPXmlHelper::ExportAttri(meta, "Guid", info.Guid);
        NPXmlHelper::ExportAttri(meta, "Path", info.Path);
        NPXmlHelper::ExportAttri(meta, "File", info.File);
    }
}

// Adds the copy as a new entry at the end of the table. The source is kept as an index, since
// push_back may move the entries and would leave a reference dangling.
uint32_t NP2DSAssetFileMgr::Clone(const std::string& path, const std::string& file)
{
    const uint32_t source = GetFileID(path, file, true);
    // A file that is not in the table, or that cannot be loaded, has
    // nothing to copy.
    if (source == kNone || m_files[source].loaded == nullptr)
        return kNone;
    FileInfo info;
    info.Path = path;
    info.File = file + "Backup";
    m_files.push_back(std::move(info));
    const uint32_t id = static_cast<uint32_t>(m_files.size() - 1);
    NPOwned<NP2DSAssetFile> copy(NewFile(id, path + file + "Backup"));
    copy->Clone(m_files[source].loaded.get());
    m_files[id].loaded = std::move(copy);
    return id;
}

// Path and file are compared joined, so it does not matter where the split lies. The id is
// returned even if loading fails; a caller that needs the file must check the entry, as Clone
// does.
uint32_t NP2DSAssetFileMgr::GetFileID(const std::string& path, const std::string& file, bool load)
{
    const std::string full = path + file;
    for (uint32_t id = 0; id < m_files.size(); ++id) {
        if (m_files[id].Path + m_files[id].File != full)
            continue;
        if (load && m_files[id].loaded == nullptr)
            LoadEntry(id);
        return id;
    }
    return kNone;
}

// A file already loaded is restored before it is returned, which GetLoadedFile leaves out. Null
// comes back if the load fails.
NP2DSAssetFile* NP2DSAssetFileMgr::ResFile(uint32_t id)
{
    if (id >= m_files.size())
        return nullptr;
    if (m_files[id].loaded != nullptr) {
        m_files[id].loaded->Restore();
        return m_files[id].loaded.get();
    }
    if ((m_files[id].Path + m_files[id].File).empty())
        return nullptr;
    LoadEntry(id);
    return m_files[id].loaded.get();
}

NP2DSAssetFile* NP2DSAssetFileMgr::GetLoadedFile(uint32_t id)
{
    if (id >= m_files.size())
        return nullptr;
    if (m_files[id].loaded != nullptr)
        return m_files[id].loaded.get();
    return ResFile(id);
}

void NP2DSAssetFileMgr::DelFile(uint32_t id)
{
    if (id >= m_files.size())
        return;
    // Deletes the loaded file but keeps its entry, so the ids of later files do not shift.
    m_files[id].loaded.reset();
}

void NP2DSAssetFileMgr::DelFileAll()
{
    for (uint32_t id = 0; id < m_files.size(); ++id)
        DelFile(id);
}

uint32_t NP2DSAssetFileMgr::GetGuid(uint32_t index) const
{
    return index < m_files.size() ? m_files[index].Guid : kNone;
}

bool NP2DSAssetFileMgr::LoadEntry(uint32_t id)
{
    const std::string full = m_files[id].Path + m_files[id].File;
    NPOwned<NP2DSAssetFile> file(NewFile(id, full));
    // The binary form is looked for under the full name plus an ending: a/b.xml is read from
    // a/b.xml.bin.
    const bool ok = NPConfig::mBinaryLoad ? file->LoadBin(full + ".bin") : file->LoadXml(full);
    // A file that fails to load is dropped here and the entry stays empty, so a later request
    // tries again.
    if (!ok)
        return false;
    m_files[id].loaded = std::move(file);
    return true;
}
