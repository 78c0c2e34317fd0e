/*
 * Keeps one template per effect type and plays copies of it at screen points. LoadParticles has to
 * fill the template map first; PlayScreenParticle then puts a copy into a slot of one of two
 * layers, which the frame loop drives through Update and the two render calls. An effect needs
 * both to run: its first draw marks the slot as started, and Update advances only started slots,
 * frees a slot once its effect has ended and then calls its callback.
 */
#include "ParticleManager.h"

#include "Debug.h"
#include "NPParticleSFX.h"
#include "ScreenMetrics.h"
#include "StoreQueries.h"

namespace Lumora {

// The position in this list is the effect type, so inserting a line shifts the types after it.
// Types 1 and 10 share a file, as do 2 and 15; templates are kept per type, so each of these loads
// its own.
const char* const ParticleManager::kParticleFiles[kTypeCount] = {
    "Art/Pairlink/Particle/Bomb.particle",
    "Art/Pairlink/Particle/DropBomb1.particle",
    "Art/Pairlink/Particle/starBomb1.particle",
    "Art/Pairlink/Particle/Frieworks.particle",
    "Art/Pairlink/Particle/snow.particle",
    "Art/Pairlink/Particle/starfly1.particle",
    "Art/Pairlink/Particle/combo_nice.particle",
    "Art/Pairlink/Particle/combo_great.particle",
    "Art/Pairlink/Particle/combo_excellent.particle",
    "Art/Pairlink/Particle/combo_perfect.particle",
    "Art/Pairlink/Particle/DropBomb1.particle",
    "Art/Pairlink/Particle/shotBomb.particle",
    "Art/Pairlink/Particle/combo.particle",
    "Art/Pairlink/Particle/combo_full001.particle",
    "Art/Pairlink/Particle/combo_full002.particle",
    "Art/Pairlink/Particle/starBomb1.particle",
    "Art/Pairlink/Particle/starBomb2.particle",
    "Art/Pairlink/Particle/fallingstar.particle",
    "Art/Pairlink/Particle/vicrory.particle",
    "Art/Pairlink/Particle/bombback.particle",
    "Art/Pairlink/Particle/icebomb.particle",
};

ParticleManager::ParticleManager() = default;

ParticleManager::~ParticleManager() = default;

void ParticleManager::Fail(const std::string& text)
{
    m_lastError = text;
    Debug::Assert(false, text.c_str());
}

void ParticleManager::LoadParticles()
{
    for (ParticleType type = 0; type < kTypeCount; ++type)
        LoadParticleTemplate(kParticleFiles[type], type);
}

bool ParticleManager::LoadParticleTemplate(const std::string& path, ParticleType type)
{
    // Only the type is looked up, so a second call with another path keeps the first template. A
    // failed load stores nothing, and a later call tries the file again.
    if (m_templates.count(type) != 0)
        return true;
    auto effect = NPMakeOwned<NPParticleSFX>();
    if (!effect->LoadFromXML(path)) {
        Fail("ParticleFile [" + path + "] load failed!");
        return false;
    }
    effect->Active();
    effect->Finish(true);
    m_templates[type] = std::move(effect);
    return true;
}

const NPParticleSFX* ParticleManager::GetTemplate(ParticleType type) const
{
    auto at = m_templates.find(type);
    return at == m_templates.end() ? nullptr : at->second.get();
}

NPOwned<NPParticleSFX> ParticleManager::CreateParticle(ParticleType type)
{
    const NPParticleSFX* effect = GetTemplate(type);
    if (effect == nullptr) {
        Fail("Particle [" + std::to_string(type) + "] not loaded yet!");
        return nullptr;
    }
    return effect->CreateInstance();
}

bool ParticleManager::PlayScreenParticle(ParticleType type, int x, int y, bool underUI, Callback callback, void* data)
{
    // With effects switched off no slot is taken and the callback is not called, so a true result
    // does not promise a callback.
    if (!StoreQueries::Get().IsParticleEffectOn())
        return true;
    const NPParticleSFX* effect = GetTemplate(type);
    if (effect == nullptr) {
        Fail("Particle [" + std::to_string(type) + "] not loaded yet!");
        return false;
    }
    std::vector<Record>& records = (underUI ? m_underUI : m_overUI)[type];
    Record* record = nullptr;
    // A free slot is reused before the list grows, so the list gets no longer than the largest
    // number of effects of this type in use at once in this layer.
    for (Record& candidate : records) {
        if (!candidate.inUse) {
            record = &candidate;
            break;
        }
    }
    if (record == nullptr) {
        records.emplace_back();
        record = &records.back();
    }
    record->inUse = true;
    record->started = false;
    record->callback = callback;
    record->data = data;
    record->instance = effect->CreateInstance();
    record->x = x;
    record->y = y;
    NPParticleSFX* instance = record->instance.get();
    instance->Active();
    NPTransform& local = instance->GetLocalTransform();
    local.translation = NPVector3(static_cast<float>(x), static_cast<float>(y), 0.0f);
    local.scale = NPVector3(g_SCALE, g_SCALE, 0.0f);
    instance->MarkTransformChanged();
    return true;
}

void ParticleManager::UpdateLayer(Layer& layer, float dt)
{
    for (auto& entry : layer) {
        // A callback may play another effect and grow this list, so slots
        // are reached by index.
        for (size_t i = 0; i < entry.second.size(); ++i) {
            Record& record = entry.second[i];
            if (!record.inUse || !record.started)
                continue;
            record.instance->Update(dt);
            if (record.instance->IsActive())
                continue;
            // The slot is freed before the callback runs, so a callback that plays the same type
            // in this layer can reuse it. That play may overwrite the slot or move the list, which
            // is why callback and data are copied first and record is not touched afterwards.
            record.inUse = false;
            if (record.callback) {
                Callback callback = record.callback;
                void* data = record.data;
                callback(data);
            }
        }
    }
}

void ParticleManager::Update(float dt)
{
    UpdateLayer(m_underUI, dt);
    UpdateLayer(m_overUI, dt);
}

void ParticleManager::RenderLayer(Layer& layer)
{
    for (auto& entry : layer) {
        for (Record& record : entry.second) {
            if (!record.inUse)
                continue;
            // From here on Update advances the effect, so its first drawn frame shows it before
            // any time has passed.
            record.started = true;
            record.instance->Render();
        }
    }
}

void ParticleManager::RenderUnderUI()
{
    RenderLayer(m_underUI);
}

void ParticleManager::RenderOverUI()
{
    RenderLayer(m_overUI);
}

} // namespace Lumora
