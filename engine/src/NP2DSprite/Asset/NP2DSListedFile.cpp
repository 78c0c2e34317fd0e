/*
 * Shared loading and saving for asset files that cite other asset files, with the section, list
 * and item names and the kind of cited file taken from m_form. A derived class supplies the assets
 * through NewAsset, the citations through CollectSubfile and the manager through SubfileManager.
 * In memory the cited files are table indices; on disk they are GUIDs, and NPAssetFileTable
 * converts between the two. Loading reads the citations, then the assets, and ends in Restore,
 * which has the cited files loaded as well.
 */
#include "NP2DSListedFile.h"

#include <algorithm>

#include <tinyxml.h>

#include "NP2DSAssetFileMgr.h"
#include "NPAssetFileTable.h"
#include "NPBinHelper.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSListedFile, NP2DSAssetFile)

NP2DSListedFile::NP2DSListedFile(uint32_t id, const std::string& path, const ListedForm& form)
    : NP2DSAssetFile(id, path), m_form(form)
{}

bool NP2DSListedFile::LoadXml(const std::string& path)
{
    TiXmlDocument document;
    if (!LoadDocument(document, path))
        return false;
    // A missing section leaves m_subfiles empty, and Restore then gathers the citations from the
    // assets. That is why Restore runs after the assets are in.
    LoadSubfilesXml(document.FirstChildElement(m_form.section));
    LoadAssetsXml(document.FirstChildElement(m_form.list), [this] { return NewAsset(); });
    Restore();
    return true;
}

bool NP2DSListedFile::LoadBin(const std::string& path)
{
    NPFile file;
    uint32_t count = 0;
    // The order of the tests is the order of the data: citations, asset count, assets. A failure
    // in any of them skips Restore.
    if (!OpenRead(file, path) || !LoadSubfilesBin(file) || !NPBinHelper::ImportValue(file, count) ||
        !LoadAssetsBin(file, count, [this] { return NewAsset(); }))
        return false;
    Restore();
    return true;
}

bool NP2DSListedFile::SaveXml(const std::string& path)
{
    // Gathered afresh, because assets may have changed since loading and the list on disk has to
    // match them.
    m_subfiles = CollectSubfile();
    TiXmlDocument document;
    StartDocument(document);
    SaveSubfilesXml(document);
    SaveAssetsXml(document, m_form.list, m_form.item);
    return SaveDocument(document, path);
}

bool NP2DSListedFile::SaveBin(const std::string& path)
{
    m_subfiles = CollectSubfile();
    return SaveStream(path, [this](NPStream& stream) {
        SaveSubfilesBin(stream);
        SaveAssetsBin(stream);
    });
}

void NP2DSListedFile::Restore()
{
    // Only an empty list is rebuilt; one read from the file is used as it stands, even if the
    // assets now cite other files.
    if (m_subfiles.empty())
        m_subfiles = CollectSubfile();
    NP2DSAssetFileMgr* manager = SubfileManager();
    if (manager == nullptr)
        return;
    for (uint32_t file : m_subfiles) {
        // Entries that cite no file hold their place in the list but have nothing to load.
        if (file != kNone)
            manager->ResFile(file);
    }
}

void NP2DSListedFile::Clone(NP2DSAssetFile* source)
{
    // A source of another kind is ignored. The citations are not copied; the next save collects
    // them from the cloned assets.
    if (NPObjectRef::IsSubKindOf(GetRTTI(), source))
        CloneAssets(*source, [this](uint32_t id) { return NewAsset(id); });
}

void NP2DSListedFile::AppendOnce(std::vector<uint32_t>& list, uint32_t value)
{
    // Keeps the order of first appearance: adding 5, 7, 5 leaves 5, 7.
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

void NP2DSListedFile::LoadSubfilesXml(TiXmlElement* section)
{
    if (section == nullptr)
        return;
    const auto kind = static_cast<NPAssetFileTable::Kind>(m_form.kind);
    for (TiXmlElement* child = section->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        uint32_t guid = kNone;
        // A child without the attribute cites no file.
        m_subfiles.push_back(NPXmlHelper::ImportAttri(child, "Resfile", guid) ? NPAssetFileTable::IndexOf(kind, guid)
                                                                              : kNone);
    }
}

void NP2DSListedFile::SaveSubfilesXml(TiXmlDocument& document) const
{
    const auto kind = static_cast<NPAssetFileTable::Kind>(m_form.kind);
    auto* section = new TiXmlElement(m_form.section);
    document.LinkEndChild(section);
    // Writes GUIDs rather than indices, since an index only means something within the current
    // table.
    for (uint32_t file : m_subfiles)
        NPXmlHelper::ExportAttri(NPXmlHelper::ExportValue(section, "File"), "Resfile",
                                 NPAssetFileTable::GuidOf(kind, file));
}

bool NP2DSListedFile::LoadSubfilesBin(NPStream& stream)
{
    const auto kind = static_cast<NPAssetFileTable::Kind>(m_form.kind);
    uint32_t count = 0;
    if (!NPBinHelper::ImportValue(stream, count))
        return false;
    // Each entry consumes data: a count past the end stops at the end.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t guid = 0;
        // A failed read gives up the whole load, but the entries already added stay in m_subfiles.
        if (!NPBinHelper::ImportValue(stream, guid))
            return false;
        m_subfiles.push_back(NPAssetFileTable::IndexOf(kind, guid));
    }
    return true;
}

void NP2DSListedFile::SaveSubfilesBin(NPStream& stream) const
{
    const auto kind = static_cast<NPAssetFileTable::Kind>(m_form.kind);
    // LoadSubfilesBin reads this count first and then exactly that many GUIDs, so kNone entries
    // must be written too.
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_subfiles.size()));
    for (uint32_t file : m_subfiles)
        NPBinHelper::ExportValue(stream, NPAssetFileTable::GuidOf(kind, file));
}
