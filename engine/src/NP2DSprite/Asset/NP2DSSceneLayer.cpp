/*
 * Builds, copies, loads and saves the children of one scene layer. A child's RTTI class name is
 * its stored type: it becomes the XML tag or the leading string of a binary record, and NewChild
 * turns it back into an object. Each child has a common part (cell and name) and a part chosen by
 * its class, which the LoadChild and SaveChild methods handle in matching pairs. The helpers at
 * the top hold the pieces that frame, actor and logic children share. The binary form depends on
 * field order, so a change to a save routine needs the same change in its load routine.
 */
#include "NP2DSSceneLayer.h"

#include <tinyxml.h>

#include "NP2DSActorFileMgr.h"
#include "NP2DSActorRef.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NP2DSLogicRef.h"
#include "NPBinHelper.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSSceneLayer, NP2DSTransRef)

namespace {
// The grid placement of a child: its cell (NP2DSTransRef::kNoCell when not
// given) and name.
void ReadCell(TiXmlElement* node, NP2DSTransRef* child)
{
    // The cell is stored as signed numbers but held unsigned; casting kNoCell to int32_t and back
    // returns the same value, so a missing attribute still means no cell.
    int32_t row = static_cast<int32_t>(NP2DSTransRef::kNoCell);
    int32_t col = static_cast<int32_t>(NP2DSTransRef::kNoCell);
    NPXmlHelper::ImportAttri(node, "Row", row);
    NPXmlHelper::ImportAttri(node, "Col", col);
    child->m_uSceneRow = static_cast<uint32_t>(row);
    child->m_uSceneCol = static_cast<uint32_t>(col);
    std::string name;
    NPXmlHelper::ImportAttri(node, "Name", name);
    child->SetName(name);
}

// The world placement and render settings of frame and actor children.
void LoadXmlTrans(TiXmlElement* node, NP2DSTransRef* child)
{
    // Everything is set to a neutral value first, so that settings missing from the element do not
    // depend on the child's earlier state.
    child->WorldAngle = 0.0f;
    child->WorldFlips = 0;
    child->WorldScale = NPVector3(1.0f, 1.0f, 1.0f);
    child->WorldTrans = NPVector3(0.0f, 0.0f, 0.0f);
    child->BColor = NPColor::White;
    child->Filter = 0;
    child->TexEnv = 0;
    child->OLInfo = NP2DSOLInfo();
    // The position may come as X and Y attributes or as a WorldTrans element. The element is read
    // later and so takes precedence; SaveXmlTrans writes just the element.
    NPXmlHelper::ImportAttri(node, "X", child->WorldTrans.x);
    NPXmlHelper::ImportAttri(node, "Y", child->WorldTrans.y);
    NPXmlHelper::ImportValue(node, "WorldAngle", child->WorldAngle);
    NPXmlHelper::ImportValue(node, "WorldFlips", child->WorldFlips);
    NPXmlHelper::ImportValue(node, "WorldScale", child->WorldScale);
    NPXmlHelper::ImportValue(node, "WorldTrans", child->WorldTrans);
    NPXmlHelper::ImportValue(node, "BlendColor", child->BColor);
    NPXmlHelper::ImportValue(node, "Filter", child->Filter);
    NPXmlHelper::ImportValue(node, "TexEnv", child->TexEnv);
    NPXmlHelper::ImportValue(node, "OLInfo", static_cast<NP2DSOLInfoForm&>(child->OLInfo));
    // The fields were written directly, so the world transform must be marked stale for CalWorldM
    // to rebuild it.
    child->SetWorldChanged();
}

void SaveXmlTrans(TiXmlElement* node, NP2DSTransRef* child)
{
    NPXmlHelper::ExportValue(node, "WorldAngle", child->WorldAngle);
    NPXmlHelper::ExportValue(node, "WorldFlips", child->WorldFlips);
    NPXmlHelper::ExportValue(node, "WorldScale", child->WorldScale);
    NPXmlHelper::ExportValue(node, "WorldTrans", child->WorldTrans);
    NPXmlHelper::ExportValue(node, "BlendColor", child->BColor);
    NPXmlHelper::ExportValue(node, "Filter", child->Filter);
    NPXmlHelper::ExportValue(node, "TexEnv", child->TexEnv);
    NPXmlHelper::ExportValue(node, "OLInfo", static_cast<const NP2DSOLInfoForm&>(child->OLInfo));
}

void LoadXmlParam(TiXmlElement* node, NP2DSTransRef* child)
{
    // A missing list is normal, because SaveXmlParam writes none for a child without parameters.
    TiXmlElement* list = NPXmlHelper::ImportValue(node, "SceneParamList");
    if (list == nullptr)
        return;
    for (TiXmlElement* item = list->FirstChildElement(); item != nullptr; item = item->NextSiblingElement()) {
        NP2DSTransRef::SParam param;
        NPXmlHelper::ImportAttri(item, "Name", param.Name);
        NPXmlHelper::ImportAttri(item, "Text", param.Text);
        // Parameters are added to those the child already has; nothing is cleared first.
        child->AddSceneParam(param);
    }
}

void SaveXmlParam(TiXmlElement* node, NP2DSTransRef* child)
{
    if (child->GetSceneParams().empty())
        return;
    TiXmlElement* list = NPXmlHelper::ExportValue(node, "SceneParamList");
    for (const NP2DSTransRef::SParam& param : child->GetSceneParams()) {
        TiXmlElement* item = NPXmlHelper::ExportValue(list, "SceneParam");
        NPXmlHelper::ExportAttri(item, "Name", param.Name);
        NPXmlHelper::ExportAttri(item, "Text", param.Text);
    }
}

bool LoadBinTrans(NPStream& stream, NP2DSTransRef* child)
{
    // Reads in the order of SaveBinTrans and stops at the first failure. The child then keeps the
    // fields read so far and is not marked as changed.
    if (!NPBinHelper::ImportValue(stream, child->WorldAngle) || !NPBinHelper::ImportValue(stream, child->WorldFlips) ||
        !NPBinHelper::ImportValue(stream, child->WorldScale) || !NPBinHelper::ImportValue(stream, child->WorldTrans) ||
        !NPBinHelper::ImportValue(stream, child->BColor) || !NPBinHelper::ImportValue(stream, child->Filter) ||
        !NPBinHelper::ImportValue(stream, child->TexEnv) ||
        !NPBinHelper::ImportValue(stream, static_cast<NP2DSOLInfoForm&>(child->OLInfo)))
        return false;
    child->SetWorldChanged();
    return true;
}

void SaveBinTrans(NPStream& stream, NP2DSTransRef* child)
{
    NPBinHelper::ExportValue(stream, child->WorldAngle);
    NPBinHelper::ExportValue(stream, child->WorldFlips);
    NPBinHelper::ExportValue(stream, child->WorldScale);
    NPBinHelper::ExportValue(stream, child->WorldTrans);
    NPBinHelper::ExportValue(stream, child->BColor);
    NPBinHelper::ExportValue(stream, child->Filter);
    NPBinHelper::ExportValue(stream, child->TexEnv);
    NPBinHelper::ExportValue(stream, static_cast<const NP2DSOLInfoForm&>(child->OLInfo));
}

bool LoadBinParam(NPStream& stream, NP2DSTransRef* child)
{
    // The pairs follow their count: two parameters are stored as 2, name, text, name, text. On a
    // failed read the parameters already added stay on the child.
    uint32_t count = 0;
    if (!NPBinHelper::ImportValue(stream, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        NP2DSTransRef::SParam param;
        if (!NPBinHelper::ImportValue(stream, param.Name) || !NPBinHelper::ImportValue(stream, param.Text))
            return false;
        child->AddSceneParam(param);
    }
    return true;
}

void SaveBinParam(NPStream& stream, NP2DSTransRef* child)
{
    // Unlike the XML form, the count is written even when it is zero, because LoadBinParam expects
    // it for every child.
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(child->GetSceneParams().size()));
    for (const NP2DSTransRef::SParam& param : child->GetSceneParams()) {
        NPBinHelper::ExportValue(stream, param.Name);
        NPBinHelper::ExportValue(stream, param.Text);
    }
}
} // namespace

NP2DSSceneLayer::NP2DSSceneLayer(uint8_t type, uint16_t cellR, uint16_t cellC, uint16_t cellW, uint16_t cellH,
                                 NP2DSAssetFile* file)
    : NP2DSTransRef(file), Type(type), CellR(cellR), CellC(cellC), CellW(cellW), CellH(cellH)
{}

// The names compared here are the ones the save methods take from RTTI, so renaming a class also
// changes what can be loaded. The new child is tied to this layer's asset file and has no parent
// until AddChild.
NPOwned<NP2DSTransRef> NP2DSSceneLayer::NewChild(const std::string& className) const
{
    if (className == "NP2DSFrameRef")
        return NPMakeOwned<NP2DSFrameRef>(GetAssetFile());
    if (className == "NP2DSActorRef")
        return NPMakeOwned<NP2DSActorRef>(GetAssetFile());
    if (className == "NP2DSLogicRef")
        return NPMakeOwned<NP2DSLogicRef>(GetAssetFile());
    return nullptr;
}

// Must accept the same classes as NewChild. SaveBin writes a full record for each class accepted
// here, while LoadBin reads the class-specific part just for classes NewChild can make; a mismatch
// would shift every later read.
bool NP2DSSceneLayer::NewChildKnown(const NP2DSTransRef* child)
{
    const std::string name = child->GetRTTI()->GetName();
    return name == "NP2DSFrameRef" || name == "NP2DSActorRef" || name == "NP2DSLogicRef";
}

void NP2DSSceneLayer::Clone(NPObjectRef* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSSceneLayer>(source);
    if (other == nullptr || other == this)
        return;
    NP2DSTransRef::Clone(source);
    Type = other->Type;
    CellR = other->CellR;
    CellC = other->CellC;
    CellW = other->CellW;
    CellH = other->CellH;
    for (NPRenderObject* child : other->GetChildren()) {
        // The copy is made by class name with this layer's asset file, not the source's, and its
        // own Clone then fills in the class-specific fields.
        NPOwned<NP2DSTransRef> copy = NewChild(child->GetRTTI()->GetName());
        if (copy == nullptr)
            continue;
        copy->Clone(child);
        // release() gives up ownership at the moment the node tree takes it over; holding on to it
        // would delete the child twice.
        AddChild(copy.release());
    }
}

void NP2DSSceneLayer::LoadChildXml(NP2DSTransRef* child, TiXmlElement* node)
{
    // A logic area has no render settings of its own in the file: just its parameters, its id and
    // a flat position. It returns before the transform code that frames and actors share.
    if (auto* logic = NPObjectRef::DynamicCast<NP2DSLogicRef>(child)) {
        LoadXmlParam(node, logic);
        NPXmlHelper::ImportAttri(node, "Logic", logic->m_uLogic);
        float x = 0.0f;
        float y = 0.0f;
        NPXmlHelper::ImportAttri(node, "X", x);
        NPXmlHelper::ImportAttri(node, "Y", y);
        // The XML form carries no depth for a logic area, so z is set to 0; the binary form stores
        // the whole vector.
        logic->WorldTrans = NPVector3(x, y, 0.0f);
        logic->SetWorldChanged();
        return;
    }
    LoadXmlTrans(node, child);
    LoadXmlParam(node, child);
    // Both start as "none", so a child whose element names no file or id ends up citing nothing.
    // The frame constant serves for actors too.
    uint32_t index = NP2DSFrameRef::kNone;
    uint32_t id = NP2DSFrameRef::kNone;
    if (auto* frame = NPObjectRef::DynamicCast<NP2DSFrameRef>(child)) {
        // Two spellings are accepted: FrameID with Path and File, then Resfile with Frameid. The
        // second pair is read last and so wins where both are present; SaveChildXml writes only
        // that pair.
        NPXmlHelper::ImportAttri(node, "FrameID", id);
        ImportPathFile(node, NP2DSFrameFileMgr::sInstance, index);
        NPXmlHelper::ImportFrame(node, "Resfile", index);
        NPXmlHelper::ImportAttri(node, "Frameid", id);
        // File and id are handed over together, once both spellings have been tried.
        frame->SetFrame(index, id);
    } else if (auto* actor = NPObjectRef::DynamicCast<NP2DSActorRef>(child)) {
        NPXmlHelper::ImportAttri(node, "ActorID", id);
        ImportPathFile(node, NP2DSActorFileMgr::sInstance, index);
        NPXmlHelper::ImportActor(node, "Resfile", index);
        NPXmlHelper::ImportAttri(node, "Actorid", id);
        actor->SetActor(index, id);
    }
}

void NP2DSSceneLayer::SaveChildXml(NP2DSTransRef* child, TiXmlElement* node)
{
    // Mirrors the logic branch of LoadChildXml. X and Y are written as attributes here, whereas
    // frames and actors store WorldTrans as an element.
    if (auto* logic = NPObjectRef::DynamicCast<NP2DSLogicRef>(child)) {
        SaveXmlParam(node, logic);
        NPXmlHelper::ExportAttri(node, "Logic", logic->m_uLogic);
        NPXmlHelper::ExportAttri(node, "X", logic->WorldTrans.x);
        NPXmlHelper::ExportAttri(node, "Y", logic->WorldTrans.y);
        return;
    }
    SaveXmlTrans(node, child);
    SaveXmlParam(node, child);
    if (auto* frame = NPObjectRef::DynamicCast<NP2DSFrameRef>(child)) {
        NPXmlHelper::ExportFrame(node, "Resfile", frame->m_uFrameFile);
        NPXmlHelper::ExportAttri(node, "Frameid", frame->FrameID);
    } else if (auto* actor = NPObjectRef::DynamicCast<NP2DSActorRef>(child)) {
        NPXmlHelper::ExportActor(node, "Resfile", actor->m_uActorFile);
        NPXmlHelper::ExportAttri(node, "Actorid", actor->m_uActorID);
    }
}

void NP2DSSceneLayer::LoadXml(TiXmlElement* node)
{
    NPXmlHelper::ImportAttri(node, "X", WorldTrans.x);
    NPXmlHelper::ImportAttri(node, "Y", WorldTrans.y);
    SetWorldChanged();
    if (node == nullptr)
        return;
    for (TiXmlElement* item = node->FirstChildElement(); item != nullptr; item = item->NextSiblingElement()) {
        // The element's tag is the class name; elements with other tags are skipped without
        // failing the load.
        NPOwned<NP2DSTransRef> child = NewChild(item->Value());
        if (child == nullptr)
            continue;
        // The child is completely read before it joins the tree, and until then the owning pointer
        // would free it.
        LoadChildXml(child.get(), item);
        ReadCell(item, child.get());
        AddChild(child.release());
    }
}

void NP2DSSceneLayer::SaveXml(TiXmlElement* node)
{
    NPXmlHelper::ExportAttri(node, "X", WorldTrans.x);
    NPXmlHelper::ExportAttri(node, "Y", WorldTrans.y);
    for (NPRenderObject* object : GetChildren()) {
        auto* child = NPObjectRef::DynamicCast<NP2DSTransRef>(object);
        // Children of classes that NewChild cannot rebuild are left out of the file.
        if (child == nullptr || NewChildKnown(child) == false)
            continue;
        TiXmlElement* item = NPXmlHelper::ExportValue(node, child->GetRTTI()->GetName());
        NPXmlHelper::ExportAttri(item, "Row", static_cast<int32_t>(child->m_uSceneRow));
        NPXmlHelper::ExportAttri(item, "Col", static_cast<int32_t>(child->m_uSceneCol));
        NPXmlHelper::ExportAttri(item, "Name", child->GetName());
        SaveChildXml(child, item);
    }
}

bool NP2DSSceneLayer::LoadChildBin(NP2DSTransRef* child, NPStream& stream)
{
    // The logic record is parameters, id, then the full WorldTrans, with no render settings.
    // SaveChildBin has to write the same sequence.
    if (auto* logic = NPObjectRef::DynamicCast<NP2DSLogicRef>(child)) {
        if (!LoadBinParam(stream, logic) || !NPBinHelper::ImportValue(stream, logic->m_uLogic) ||
            !NPBinHelper::ImportValue(stream, logic->WorldTrans))
            return false;
        logic->SetWorldChanged();
        return true;
    }
    uint32_t index = NP2DSFrameRef::kNone;
    uint32_t id = NP2DSFrameRef::kNone;
    // Frames and actors share this prefix: transform and render settings, then parameters. The
    // cited file and the id within it come last.
    if (!LoadBinTrans(stream, child) || !LoadBinParam(stream, child))
        return false;
    if (auto* frame = NPObjectRef::DynamicCast<NP2DSFrameRef>(child)) {
        if (!NPBinHelper::ImportFrame(stream, index) || !NPBinHelper::ImportValue(stream, id))
            return false;
        frame->SetFrame(index, id);
    } else if (auto* actor = NPObjectRef::DynamicCast<NP2DSActorRef>(child)) {
        if (!NPBinHelper::ImportActor(stream, index) || !NPBinHelper::ImportValue(stream, id))
            return false;
        actor->SetActor(index, id);
    }
    return true;
}

void NP2DSSceneLayer::SaveChildBin(NP2DSTransRef* child, NPStream& stream)
{
    if (auto* logic = NPObjectRef::DynamicCast<NP2DSLogicRef>(child)) {
        SaveBinParam(stream, logic);
        NPBinHelper::ExportValue(stream, logic->m_uLogic);
        NPBinHelper::ExportValue(stream, logic->WorldTrans);
        return;
    }
    SaveBinTrans(stream, child);
    SaveBinParam(stream, child);
    if (auto* frame = NPObjectRef::DynamicCast<NP2DSFrameRef>(child)) {
        NPBinHelper::ExportFrame(stream, frame->m_uFrameFile);
        NPBinHelper::ExportValue(stream, frame->FrameID);
    } else if (auto* actor = NPObjectRef::DynamicCast<NP2DSActorRef>(child)) {
        NPBinHelper::ExportActor(stream, actor->m_uActorFile);
        NPBinHelper::ExportValue(stream, actor->m_uActorID);
    }
}

bool NP2DSSceneLayer::LoadBin(NPStream& stream)
{
    uint32_t count = 0;
    // The layer's record starts with its position and the number of children; the layer's name,
    // type and cell values were already read by the scene file.
    if (!NPBinHelper::ImportValue(stream, WorldTrans) || !NPBinHelper::ImportValue(stream, count))
        return false;
    SetWorldChanged();
    for (uint32_t i = 0; i < count; ++i) {
        std::string className;
        int32_t row = static_cast<int32_t>(NP2DSTransRef::kNoCell);
        int32_t col = static_cast<int32_t>(NP2DSTransRef::kNoCell);
        std::string name;
        // Every child starts with class name, row, column and name. These are read before the
        // class is examined, so the stream moves past them even when the class is unknown.
        if (!NPBinHelper::ImportValue(stream, className) || !NPBinHelper::ImportValue(stream, row) ||
            !NPBinHelper::ImportValue(stream, col) || !NPBinHelper::ImportValue(stream, name))
            return false;
        NPOwned<NP2DSTransRef> made = NewChild(className);
        if (made == nullptr)
            continue; // an unknown class carries no data
        NP2DSTransRef* child = made.get();
        // Here the child joins the tree before its data is read, unlike in LoadXml. The layer
        // therefore owns it from the start, and if LoadChildBin fails the partly filled child
        // stays among the children.
        AddChild(made.release());
        child->m_uSceneRow = static_cast<uint32_t>(row);
        child->m_uSceneCol = static_cast<uint32_t>(col);
        child->SetName(name);
        if (!LoadChildBin(child, stream))
            return false;
    }
    return true;
}

void NP2DSSceneLayer::SaveBin(NPStream& stream)
{
    // The children to be stored are gathered first because their number precedes them in the
    // stream. With five children, one of an unknown class, the count must be 4, not 5, or LoadBin
    // would read past the last record.
    std::vector<NP2DSTransRef*> children;
    for (NPRenderObject* object : GetChildren()) {
        auto* child = NPObjectRef::DynamicCast<NP2DSTransRef>(object);
        if (child != nullptr && NewChildKnown(child))
            children.push_back(child);
    }
    NPBinHelper::ExportValue(stream, WorldTrans);
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(children.size()));
    for (NP2DSTransRef* child : children) {
        // The name is written as a std::string, the type LoadBin reads back.
        NPBinHelper::ExportValue(stream, std::string(child->GetRTTI()->GetName()));
        NPBinHelper::ExportValue(stream, static_cast<int32_t>(child->m_uSceneRow));
        NPBinHelper::ExportValue(stream, static_cast<int32_t>(child->m_uSceneCol));
        NPBinHelper::ExportValue(stream, child->GetName());
        SaveChildBin(child, stream);
    }
}

void NP2DSSceneLayer::SubRender(const NPMatrix4x4& matrix, const RParam& /*parent*/)
{
    // Though nothing is drawn, the matrix must be refreshed here: Render calls SubRender before it
    // visits the children, and their CalFinalM multiplies by this layer's world matrix.
    CalFinalM(matrix);
}
