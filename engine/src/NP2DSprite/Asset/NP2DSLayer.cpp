/*
 * Keeps an actor layer's name, its Lead flag and an owned list of frame references, and moves them
 * through XML, binary and Clone. Loading and cloning create each reference with this layer's own
 * asset file and then let the reference fill itself. List order is kept throughout and nothing
 * here sorts it.
 */
#include "NP2DSLayer.h"

#include <utility>
#include <tinyxml.h>

#include "NP2DSFrameRef.h"
#include "NPBinHelper.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSLayer, NP2DSAsset)

NP2DSLayer::NP2DSLayer(NP2DSAssetFile* file) : NP2DSAsset(file) {}

NP2DSLayer::~NP2DSLayer()
{
    DeleteFrameRefs();
}

void NP2DSLayer::DeleteFrameRefs()
{
    m_frameRefs.clear();
}

void NP2DSLayer::LoadXml(TiXmlElement* node)
{
    std::string name;
    if (NPXmlHelper::ImportAttri(node, "Name", name))
        SetName(name);
    NPXmlHelper::ImportAttri(node, "Lead", Lead);
    if (node == nullptr)
        return;
    for (TiXmlElement* child = node->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        // Each child element becomes a reference, whatever its tag. It joins the list before it is
        // loaded.
        m_frameRefs.push_back(NPMakeOwned<NP2DSFrameRef>(GetAssetFile()))->LoadXml(child);
    }
}

void NP2DSLayer::SaveXml(TiXmlElement* node)
{
    NPXmlHelper::ExportAttri(node, "Name", GetName());
    NPXmlHelper::ExportAttri(node, "Lead", Lead);
    for (NP2DSFrameRef* ref : m_frameRefs)
        ref->SaveXml(NPXmlHelper::ExportValue(node, "FrameRef"));
}

bool NP2DSLayer::LoadBin(NPStream& stream)
{
    std::string name;
    if (!NPBinHelper::ImportValue(stream, name) || !NPBinHelper::ImportValue(stream, Lead))
        return false;
    // The name is set only once both reads have succeeded, though Lead may already have been read
    // by then.
    SetName(name);
    NP2DSAssetFile* file = GetAssetFile();
    return LoadPartsBin(stream, m_frameRefs, [file] { return NPMakeOwned<NP2DSFrameRef>(file); });
}

void NP2DSLayer::SaveBin(NPStream& stream)
{
    NPBinHelper::ExportValue(stream, GetName());
    NPBinHelper::ExportValue(stream, Lead);
    // The count goes ahead of the references because the binary form has no end marker.
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_frameRefs.size()));
    for (NP2DSFrameRef* ref : m_frameRefs)
        ref->SaveBin(stream);
}

void NP2DSLayer::Clone(NP2DSAsset* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSLayer>(source);
    // The test for self matters: DeleteFrameRefs below would otherwise empty the very list about
    // to be copied.
    if (other == nullptr || other == this)
        return;
    SetName(other->GetName());
    Lead = other->Lead;
    DeleteFrameRefs();
    for (NP2DSFrameRef* ref : other->m_frameRefs) {
        m_frameRefs.push_back(NPMakeOwned<NP2DSFrameRef>(GetAssetFile()))->Clone(ref);
    }
}

void NP2DSLayer::AddFrameRef(NPOwned<NP2DSFrameRef> ref)
{
    // Appended as it comes, so the caller has to add references in ascending Time.
    m_frameRefs.push_back(std::move(ref));
}
