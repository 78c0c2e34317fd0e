/*
 * Loads, saves, copies and measures an actor made of layers, and keeps two values derived from
 * them: the still flag and the version number. WorkOutStill sets both, and every function here
 * that changes the layer list calls it once the change is done. GetTimeTotal then relies on the
 * flag, so a layer changed without that call could leave a wrong length.
 */
#include "NP2DSActor.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <tinyxml.h>

#include "NP2DSFrameRef.h"
#include "NP2DSLayer.h"
#include "NPBinHelper.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSActor, NP2DSAsset)

namespace {
// Layer versions handed out so far, by every actor (files may load on
// another thread).
std::atomic<uint32_t> g_uLayersVersions{0};
} // namespace

// Even an empty actor takes a number, so two new actors don't share the initial 0.
NP2DSActor::NP2DSActor(uint32_t id, const std::string& name, NP2DSAssetFile* file) : NP2DSAsset(id, name, file)
{
    WorkOutStill();
}

NP2DSActor::NP2DSActor(NP2DSAssetFile* file) : NP2DSAsset(file)
{
    WorkOutStill();
}

NP2DSActor::~NP2DSActor()
{
    DeleteLayers();
}

void NP2DSActor::DeleteLayers()
{
    m_layers.clear();
    WorkOutStill();
}

void NP2DSActor::WorkOutStill()
{
    // The atomic increment returns its own new value, so actors loading on two threads get
    // different numbers.
    m_uLayersVersion = ++g_uLayersVersions;
    m_bStill = std::all_of(m_layers.begin(), m_layers.end(), [](const NP2DSLayer* layer) {
        const auto& keys = layer->GetFrameRefs();
        if (layer->Lead || keys.size() > 1)
            return false;
        if (keys.empty())
            return true;
        // The single key must lie at time 0, or the shortcut in GetTimeTotal would return 0
        // instead of its Time.
        const NP2DSFrameRef* key = keys[0];
        return key->Time == 0 && key->Event.empty() && key->Sound.empty() && key->Gfxfile.empty() &&
               key->GetParticle() == nullptr;
    });
}

uint16_t NP2DSActor::GetTimeTotal() const
{
    if (m_uTimeTotal != 0)
        return m_uTimeTotal;
    // A still actor's keys all lie at time 0: its length is known without
    // a look at them (playing instances ask every update).
    if (m_bStill)
        return 0;
    uint16_t total = 0;
    // Reads just the last key of each layer, so keys must be in time order. Layers ending at 12
    // and 30 plus an empty one give 30.
    for (const NP2DSLayer* layer : m_layers) {
        if (!layer->GetFrameRefs().empty())
            total = std::max(total, layer->GetFrameRefs().back()->Time);
    }
    return total;
}

void NP2DSActor::LoadXml(TiXmlElement* node)
{
    LoadXmlHead(node);
    NPXmlHelper::ImportValue(node, "Loop", Loop);
    NPXmlHelper::ImportValue(node, "LoopStart", LoopStart);
    if (TiXmlElement* list = NPXmlHelper::ImportValue(node, "LayerList")) {
        for (TiXmlElement* child = list->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
            m_layers.push_back(NPMakeOwned<NP2DSLayer>(GetAssetFile()))->LoadXml(child);
        }
    }
    WorkOutStill();
}

void NP2DSActor::SaveXml(TiXmlElement* node)
{
    SaveXmlHead(node);
    NPXmlHelper::ExportValue(node, "Loop", Loop);
    NPXmlHelper::ExportValue(node, "LoopStart", LoopStart);
    TiXmlElement* list = NPXmlHelper::ExportValue(node, "LayerList");
    for (NP2DSLayer* layer : m_layers)
        layer->SaveXml(NPXmlHelper::ExportValue(list, "Layer"));
}

bool NP2DSActor::LoadBin(NPStream& stream)
{
    NP2DSAssetFile* file = GetAssetFile();
    // Reads in the order SaveBin writes and stops at the first failure. WorkOutStill runs
    // regardless, to match whatever layers are held by then.
    const bool loaded = LoadBinHead(stream) && NPBinHelper::ImportValue(stream, Loop) &&
                        NPBinHelper::ImportValue(stream, LoopStart) &&
                        LoadPartsBin(stream, m_layers, [file] { return NPMakeOwned<NP2DSLayer>(file); });
    WorkOutStill();
    return loaded;
}

void NP2DSActor::SaveBin(NPStream& stream)
{
    SaveBinHead(stream);
    NPBinHelper::ExportValue(stream, Loop);
    NPBinHelper::ExportValue(stream, LoopStart);
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_layers.size()));
    for (NP2DSLayer* layer : m_layers)
        layer->SaveBin(stream);
}

void NP2DSActor::Clone(NP2DSAsset* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSActor>(source);
    // Cloning from itself must stop here, as DeleteLayers would destroy the layers about to be
    // copied.
    if (other == nullptr || other == this)
        return;
    SetName(other->GetName());
    Loop = other->Loop;
    LoopStart = other->LoopStart;
    m_uTimeTotal = other->m_uTimeTotal;
    DeleteLayers();
    for (NP2DSLayer* layer : other->m_layers) {
        // The copies belong to this actor's asset file, not the source's.
        m_layers.push_back(NPMakeOwned<NP2DSLayer>(GetAssetFile()))->Clone(layer);
    }
    WorkOutStill();
}

void NP2DSActor::AddLayer(NPOwned<NP2DSLayer> layer)
{
    // The layer must not be null: WorkOutStill reads its keys at once.
    m_layers.push_back(std::move(layer));
    WorkOutStill();
}
