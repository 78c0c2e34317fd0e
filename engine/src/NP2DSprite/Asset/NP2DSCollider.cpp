/*
 * Reads, writes and copies one collider rectangle in XML and binary form. XML finds each value by
 * attribute name, while the binary form carries no names and relies on LoadBin and SaveBin using
 * the same field order.
 */
#include "NP2DSCollider.h"

#include <tinyxml.h>

#include "NPBinHelper.h"
#include "NPXmlHelper.h"

NP2DSCollider::NP2DSCollider(NP2DSAssetFile* file) : NP2DSAsset(file) {}

void NP2DSCollider::LoadXml(TiXmlElement* node)
{
    std::string name;
    // The name is replaced only when the attribute is found, so a node without one keeps the
    // current name.
    if (NPXmlHelper::ImportAttri(node, "Name", name))
        SetName(name);
    NPXmlHelper::ImportAttri(node, "Type", Type);
    NPXmlHelper::ImportAttri(node, "LT", LT);
    NPXmlHelper::ImportAttri(node, "TP", TP);
    NPXmlHelper::ImportAttri(node, "RT", RT);
    NPXmlHelper::ImportAttri(node, "BM", BM);
}

void NP2DSCollider::SaveXml(TiXmlElement* node)
{
    NPXmlHelper::ExportAttri(node, "Name", GetName());
    NPXmlHelper::ExportAttri(node, "Type", Type);
    NPXmlHelper::ExportAttri(node, "LT", LT);
    NPXmlHelper::ExportAttri(node, "TP", TP);
    NPXmlHelper::ExportAttri(node, "RT", RT);
    NPXmlHelper::ExportAttri(node, "BM", BM);
}

bool NP2DSCollider::LoadBin(NPStream& stream)
{
    std::string name;
    if (!NPBinHelper::ImportValue(stream, name))
        return false;
    SetName(name);
    // The chain stops at the first failed read, so on false the name and earlier fields may
    // already hold new values.
    return NPBinHelper::ImportValue(stream, Type) && NPBinHelper::ImportValue(stream, LT) &&
           NPBinHelper::ImportValue(stream, TP) && NPBinHelper::ImportValue(stream, RT) &&
           NPBinHelper::ImportValue(stream, BM);
}

void NP2DSCollider::SaveBin(NPStream& stream)
{
    NPBinHelper::ExportValue(stream, GetName());
    NPBinHelper::ExportValue(stream, Type);
    NPBinHelper::ExportValue(stream, LT);
    NPBinHelper::ExportValue(stream, TP);
    NPBinHelper::ExportValue(stream, RT);
    NPBinHelper::ExportValue(stream, BM);
}

void NP2DSCollider::Clone(NP2DSAsset* source)
{
    auto* other = dynamic_cast<NP2DSCollider*>(source);
    // A null source or an asset of another class leaves this collider unchanged.
    if (other == nullptr)
        return;
    Type = other->Type;
    LT = other->LT;
    TP = other->TP;
    RT = other->RT;
    BM = other->BM;
}
