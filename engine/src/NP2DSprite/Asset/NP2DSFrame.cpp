/*
 * Loads, saves, copies and measures a frame together with the image references and colliders it
 * owns. Unless BoundCustom is set, Bounding is derived from the image references through
 * CalBounding. LoadXml and SaveBin recompute it, while LoadBin takes the stored rectangle as it
 * is. Drawing code asks GetDrawnRefs which references apply to a language and gets pointers that
 * the frame still owns.
 */
#include "NP2DSFrame.h"

#include <utility>
#include <algorithm>
#include <tinyxml.h>

#include "NP2DSCollider.h"
#include "NP2DSImage.h"
#include "NP2DSImageRef.h"
#include "NPBinHelper.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSFrame, NP2DSAsset)

NP2DSFrame::NP2DSFrame(uint32_t id, const std::string& name, NP2DSAssetFile* file) : NP2DSAsset(id, name, file) {}

NP2DSFrame::NP2DSFrame(NP2DSAssetFile* file) : NP2DSAsset(file) {}

NP2DSFrame::~NP2DSFrame()
{
    DeleteParts();
}

void NP2DSFrame::DeleteParts()
{
    m_imageRefs.clear();
    m_colliders.clear();
}

void NP2DSFrame::LoadXml(TiXmlElement* node)
{
    LoadXmlHead(node);
    NPXmlHelper::ImportValue(node, "Bounding", Bounding);
    NPXmlHelper::ImportValue(node, "BoundCustom", BoundCustom);
    NPXmlHelper::ImportValue(node, "AcceptScale", AcceptScale);
    NPXmlHelper::ImportValue(node, "MulLanguage", MulLanguage);
    // Each child element becomes one reference whatever its tag is called, and document order
    // becomes drawing order, slice number or language index. Parts are appended to those already
    // held.
    if (TiXmlElement* list = NPXmlHelper::ImportValue(node, "ImageRefList")) {
        for (TiXmlElement* child = list->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
            m_imageRefs.push_back(NPMakeOwned<NP2DSImageRef>(GetAssetFile()))->LoadXml(child);
        }
    }
    if (TiXmlElement* list = NPXmlHelper::ImportValue(node, "ColliderList")) {
        for (TiXmlElement* child = list->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
            m_colliders.push_back(NPMakeOwned<NP2DSCollider>(GetAssetFile()))->LoadXml(child);
        }
    }
    // This has to follow the image reference list, because CalBounding reads the references just
    // loaded. A custom rectangle keeps the value from the node.
    if (!BoundCustom)
        Bounding = CalBounding();
}

void NP2DSFrame::SaveXml(TiXmlElement* node)
{
    SaveXmlHead(node);
    NPXmlHelper::ExportValue(node, "Bounding", Bounding);
    NPXmlHelper::ExportValue(node, "BoundCustom", BoundCustom);
    NPXmlHelper::ExportValue(node, "AcceptScale", AcceptScale);
    NPXmlHelper::ExportValue(node, "MulLanguage", MulLanguage);
    TiXmlElement* refs = NPXmlHelper::ExportValue(node, "ImageRefList");
    for (NP2DSImageRef* ref : m_imageRefs)
        ref->SaveXml(NPXmlHelper::ExportValue(refs, "ImageRef"));
    TiXmlElement* colliders = NPXmlHelper::ExportValue(node, "ColliderList");
    for (NP2DSCollider* collider : m_colliders)
        collider->SaveXml(NPXmlHelper::ExportValue(colliders, "Collider"));
}

bool NP2DSFrame::LoadBin(NPStream& stream)
{
    NP2DSAssetFile* file = GetAssetFile();
    // The reads follow SaveBin's order exactly and stop at the first failure, so false can leave
    // the frame partly filled. The lambdas create the parts with this frame's file.
    return LoadBinHead(stream) && NPBinHelper::ImportValue(stream, Bounding) &&
           NPBinHelper::ImportValue(stream, BoundCustom) && NPBinHelper::ImportValue(stream, AcceptScale) &&
           NPBinHelper::ImportValue(stream, MulLanguage) &&
           LoadPartsBin(stream, m_imageRefs, [file] { return NPMakeOwned<NP2DSImageRef>(file); }) &&
           LoadPartsBin(stream, m_colliders, [file] { return NPMakeOwned<NP2DSCollider>(file); });
}

void NP2DSFrame::SaveBin(NPStream& stream)
{
    // LoadBin does not recompute the rectangle, so it is brought up to date before it is written.
    if (!BoundCustom)
        Bounding = CalBounding();
    SaveBinHead(stream);
    NPBinHelper::ExportValue(stream, Bounding);
    NPBinHelper::ExportValue(stream, BoundCustom);
    NPBinHelper::ExportValue(stream, AcceptScale);
    NPBinHelper::ExportValue(stream, MulLanguage);
    // Each list is stored as its count followed by its parts.
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_imageRefs.size()));
    for (NP2DSImageRef* ref : m_imageRefs)
        ref->SaveBin(stream);
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_colliders.size()));
    for (NP2DSCollider* collider : m_colliders)
        collider->SaveBin(stream);
}

void NP2DSFrame::Clone(NP2DSAsset* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSFrame>(source);
    // Cloning from itself must stop here, since DeleteParts below would empty the very lists that
    // are about to be copied.
    if (other == nullptr || other == this)
        return;
    SetName(other->GetName());
    Bounding = other->Bounding;
    BoundCustom = other->BoundCustom;
    MulLanguage = other->MulLanguage;
    AcceptScale = other->AcceptScale;
    DeleteParts();
    for (NP2DSImageRef* ref : other->m_imageRefs) {
        m_imageRefs.push_back(NPMakeOwned<NP2DSImageRef>(GetAssetFile()))->Clone(ref);
    }
    for (NP2DSCollider* collider : other->m_colliders) {
        m_colliders.push_back(NPMakeOwned<NP2DSCollider>(GetAssetFile()))->Clone(collider);
    }
}

// For a nine-slice the width is the sum of the middle row (slices 3, 4, 5) and the height the sum
// of the middle column (1, 4, 7). Middle row widths 10, 20, 10 and middle column heights 8, 16, 8
// give a rectangle from 0, 0 to 40, 32.
NPRect NP2DSFrame::CalBounding() const
{
    NPRect result = NPRect::Empty;
    if (AcceptScale) {
        // A slice that is missing (fewer than nine references) or shows no
        // image counts as size 0.
        auto size = [this](uint32_t slice, bool width) -> int {
            if (slice >= m_imageRefs.size())
                return 0;
            const NP2DSImage* image = m_imageRefs[slice]->GetImage();
            if (image == nullptr)
                return 0;
            return width ? image->SrcW : image->SrcH;
        };
        result = NPRect(0, 0, size(3, true) + size(4, true) + size(5, true),
                        size(1, false) + size(4, false) + size(7, false));
    } else {
        for (NP2DSImageRef* ref : m_imageRefs) {
            result = NP2DSTransRef::Merge(result, ref->GetWorldBounding());
        }
    }
    // Only left and top are pulled to the origin, and only when positive: left 5 and top -3 become
    // 0 and -3. Right and bottom stay as computed.
    result.left = std::min(result.left, 0);
    result.top = std::min(result.top, 0);
    return result;
}

std::vector<NP2DSImageRef*> NP2DSFrame::GetDrawnRefs(uint32_t language) const
{
    // Without MulLanguage the language argument has no effect.
    if (!MulLanguage)
        return std::vector<NP2DSImageRef*>(m_imageRefs.begin(), m_imageRefs.end());
    if (language < m_imageRefs.size())
        return {m_imageRefs[language]};
    return {};
}

// Takes ownership of the reference. Bounding is not touched here; without BoundCustom, SaveBin
// refreshes it, and a caller needing it earlier can use CalBounding.
void NP2DSFrame::AddImageRef(NPOwned<NP2DSImageRef> ref)
{
    m_imageRefs.push_back(std::move(ref));
}

void NP2DSFrame::AddCollider(NPOwned<NP2DSCollider> collider)
{
    m_colliders.push_back(std::move(collider));
}
