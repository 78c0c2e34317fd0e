/*
 * Holds the head that sprite assets share, an id and a name, and reads and writes it as XML
 * attributes or as binary values. The binary reader and writer must keep the same order, id first.
 */
#include "NP2DSAsset.h"

#include <tinyxml.h>

#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSAsset, NPObjectNEK)

NP2DSAsset::NP2DSAsset(uint32_t id, const std::string& name, NP2DSAssetFile* file)
    : NPObjectNEK(id, name), m_pFile(file)
{}

NP2DSAsset::NP2DSAsset(NP2DSAssetFile* file) : m_pFile(file) {}

void NP2DSAsset::LoadXmlHead(TiXmlElement* node)
{
    // Starts from the present id, so a missing attribute leaves it unchanged.
    uint32_t id = GetID();
    if (NPXmlHelper::ImportAttri(node, "ID", id))
        SetID(id);
    std::string name;
    if (NPXmlHelper::ImportAttri(node, "Name", name))
        SetName(name);
}

void NP2DSAsset::SaveXmlHead(TiXmlElement* node)
{
    NPXmlHelper::ExportAttri(node, "ID", static_cast<uint32_t>(GetID()));
    NPXmlHelper::ExportAttri(node, "Name", GetName());
}

bool NP2DSAsset::LoadBinHead(NPStream& stream)
{
    uint32_t id = 0;
    std::string name;
    // Both values are read before either is set, so a stream that ends early leaves the asset's id
    // and name as they were.
    if (!NPBinHelper::ImportValue(stream, id) || !NPBinHelper::ImportValue(stream, name))
        return false;
    SetID(id);
    SetName(name);
    return true;
}

void NP2DSAsset::SaveBinHead(NPStream& stream)
{
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(GetID()));
    NPBinHelper::ExportValue(stream, GetName());
}
