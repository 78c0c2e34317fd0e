/*
 * Reads, writes and clones two kinds of property list: frames with their colours, and owned actor
 * references. Frames pass through a separate form type in XML, while each actor loads and saves
 * itself. The binary writers put a 32-bit count before the items, and the items follow in list
 * order, so a writer and its reader must change together. The XML readers append to the list they
 * are given, whereas CloneValue empties its target first.
 */
#include "NPGUIPropertyWalk.h"

namespace NPGUIProp {
bool ReadXml(TiXmlElement* node, const Key& key, std::vector<NPGUIFrameRefWrap>& frames)
{
    std::vector<NPGUIFrameRefWrapForm> forms;
    const NPGUIFrameRefWrapForm start; // white
    const bool list = NPXmlHelper::ImportArrayWith(
                          node, key.name, forms, start, &start,
                          [](TiXmlNode* n, const char* name, NPGUIFrameRefWrapForm& f) {
                              NPXmlHelper::ImportValue(n, name, f);
                          }) != nullptr;
    for (const NPGUIFrameRefWrapForm& f : forms)
        frames.push_back(NPGUIValueIO::FromForm(f));
    // The key may also hold a single frame. It is added in white after the listed ones, so two
    // list items and a valid single frame append three entries.
    NPGUIFrameRef single;
    if (NPGUIValueIO::ImportXml(node, key.name, single) && single != NPGUIFrameRef::Invalid) {
        frames.push_back(NPGUIFrameRefWrap(single, NPColor::White));
        return true;
    }
    return list;
}

void WriteXml(TiXmlElement* node, const Key& key, const std::vector<NPGUIFrameRefWrap>& frames)
{
    std::vector<NPGUIFrameRefWrapForm> forms;
    for (const NPGUIFrameRefWrap& w : frames)
        forms.push_back(NPGUIValueIO::ToForm(w));
    NPXmlHelper::ExportArrayWith(node, key.name, forms,
                                 [](TiXmlNode* root, const char* name, const NPGUIFrameRefWrapForm& f) {
                                     NPXmlHelper::ExportValue(root, name, f);
                                 });
}

bool ReadBin(NPStream& stream, std::vector<NPGUIFrameRefWrap>& frames)
{
    return NPBinHelper::ImportArrayWith(stream, frames, NPGUIFrameRefWrap(NPGUIFrameRef::Invalid, NPColor::White),
                                        [](NPStream& s, NPGUIFrameRefWrap& w) { return NPGUIValueIO::ImportBin(s, w); });
}

void WriteBin(NPStream& stream, const std::vector<NPGUIFrameRefWrap>& frames)
{
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(frames.size()));
    for (const NPGUIFrameRefWrap& w : frames)
        NPGUIValueIO::ExportBin(stream, w);
}

bool ReadXml(TiXmlElement* node, const Key& key, std::vector<NPOwned<NPGUIActorRef>>& actors)
{
    // A missing container returns false and leaves the actors alone; a container without children
    // returns true and adds none.
    TiXmlElement* list = NPXmlHelper::ImportValue(node, key.name);
    if (list == nullptr)
        return false;
    // Child elements of any name are read as actors; key.item matters only when writing.
    for (TiXmlElement* e = list->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        auto actor = NPMakeOwned<NPGUIActorRef>();
        actor->LoadXml(e);
        actors.push_back(std::move(actor));
    }
    return true;
}

void WriteXml(TiXmlElement* node, const Key& key, const std::vector<NPOwned<NPGUIActorRef>>& actors)
{
    // An empty list leaves no container behind, so reading that XML reports the key as absent.
    if (actors.empty())
        return;
    TiXmlElement* list = NPXmlHelper::ExportValue(node, key.name);
    for (const NPOwned<NPGUIActorRef>& actor : actors)
        actor->SaveXml(NPXmlHelper::ExportValue(list, key.item));
}

bool ReadBin(NPStream& stream, std::vector<NPOwned<NPGUIActorRef>>& actors)
{
    uint32_t count = 0;
    if (!NPBinHelper::ImportValue(stream, count))
        return false;
    // Each actor is read before the next is made: a count beyond the
    // stream ends at the stream's end.
    for (uint32_t i = 0; i < count; ++i) {
        auto actor = NPMakeOwned<NPGUIActorRef>();
        // Actors read before a failure stay in the list: with a count of 5 and a failure on the
        // third, two remain.
        if (!actor->LoadBin(stream))
            return false;
        actors.push_back(std::move(actor));
    }
    return true;
}

void WriteBin(NPStream& stream, const std::vector<NPOwned<NPGUIActorRef>>& actors)
{
    // The count is written even when it is 0, because ReadBin fails without one.
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(actors.size()));
    for (const NPOwned<NPGUIActorRef>& actor : actors)
        actor->SaveBin(stream);
}

void CloneValue(std::vector<NPOwned<NPGUIActorRef>>& to, const std::vector<NPOwned<NPGUIActorRef>>& from)
{
    // Both arguments must be different lists, since clearing the target would empty the source
    // too. The clone owns new actors built from these four fields.
    to.clear();
    for (const NPOwned<NPGUIActorRef>& a : from)
        to.push_back(NPMakeOwned<NPGUIActorRef>(a->m_uActorFile, a->m_uActorID, a->m_uFireEvent, a->m_bDrawFrame));
}
} // namespace NPGUIProp
