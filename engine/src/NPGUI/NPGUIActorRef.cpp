/*
 * Reads and writes a control's actor reference as XML attributes or as a binary record. Both
 * loaders gather the file and id in locals and pass them to SetActor as a pair, while the fire
 * event and draw flag are stored directly in members.
 */
#include "NPGUIActorRef.h"

#include "NPAssetFileTable.h"
#include "NPBinHelper.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUIActorRef, NP2DSActorRef)

NPGUIActorRef::NPGUIActorRef() : NP2DSActorRef(nullptr) {}

NPGUIActorRef::NPGUIActorRef(uint32_t actorFile, uint32_t actorId, uint32_t fireEvent, bool drawFrame)
    : NP2DSActorRef(actorFile, actorId, nullptr), m_uFireEvent(fireEvent), m_bDrawFrame(drawFrame)
{}

void NPGUIActorRef::LoadXml(TiXmlElement* node)
{
    if (node == nullptr)
        return;
    uint32_t file = m_uActorFile;
    uint32_t id = m_uActorID;
    NPXmlHelper::ImportValue(node, "FrameUse", m_bDrawFrame);
    // The ID attribute is looked at only when a path gave the file. Resfile and Actorid are read
    // afterwards, so their values win over this pair, as DrawFrame wins over FrameUse.
    if (ImportPathFile(node, NPAssetFileTable::Get(NPAssetFileTable::Actor), file))
        NPXmlHelper::ImportAttri(node, "ID", id);
    NPXmlHelper::ImportActor(node, "Resfile", file);
    NPXmlHelper::ImportAttri(node, "Actorid", id);
    NPXmlHelper::ImportAttri(node, "FireEvent", m_uFireEvent);
    NPXmlHelper::ImportAttri(node, "DrawFrame", m_bDrawFrame);
    SetActor(file, id);
}

void NPGUIActorRef::SaveXml(TiXmlElement* node)
{
    if (node == nullptr)
        return;
    NPXmlHelper::ExportActor(node, "Resfile", m_uActorFile);
    NPXmlHelper::ExportAttri(node, "Actorid", m_uActorID);
    NPXmlHelper::ExportAttri(node, "FireEvent", m_uFireEvent);
    NPXmlHelper::ExportAttri(node, "DrawFrame", m_bDrawFrame);
}

void NPGUIActorRef::SaveBin(NPStream& stream)
{
    // The record has no field names, so this order (file, id, fire event, draw frame) must match
    // the reads in LoadBin.
    NPBinHelper::ExportActor(stream, m_uActorFile);
    NPBinHelper::ExportValue(stream, m_uActorID);
    NPBinHelper::ExportValue(stream, m_uFireEvent);
    NPBinHelper::ExportValue(stream, m_bDrawFrame);
}

bool NPGUIActorRef::LoadBin(NPStream& stream)
{
    uint32_t file = m_uActorFile;
    uint32_t id = m_uActorID;
    uint32_t fireEvent = m_uFireEvent;
    bool drawFrame = m_bDrawFrame;
    // Reading stops at the first failure, and no member is assigned until all four reads have
    // succeeded.
    if (!NPBinHelper::ImportActor(stream, file) || !NPBinHelper::ImportValue(stream, id) ||
        !NPBinHelper::ImportValue(stream, fireEvent) || !NPBinHelper::ImportValue(stream, drawFrame))
        return false;
    m_uFireEvent = fireEvent;
    m_bDrawFrame = drawFrame;
    SetActor(file, id);
    return true;
}
