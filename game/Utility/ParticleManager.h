#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "NPOwned.h"
#include "Singleton.h"

class NPParticleSFX;

namespace Lumora {

// The game's screen particle effects: one loaded template per effect type,
// copies handed out, and fire-and-forget plays at screen points in two
// layers, drawn under and over the GUI, with a callback when an effect has
// finished. Main thread only.
class ParticleManager : public Vezaz::Singleton<ParticleManager>
{
public:
    // Indexes of kParticleFiles.
    using ParticleType = int;
    static constexpr int kTypeCount = 21;
    static const char* const kParticleFiles[kTypeCount];

    using Callback = void (*)(void* data);

    ParticleManager();
    virtual ~ParticleManager();

    // Every type's template, in table order.
    void LoadParticles();
    // True at once when the type has a template. Otherwise loads the file;
    // on failure the error text is "ParticleFile [path] load failed!" and
    // the result false. A loaded template is activated and finished at once
    // so that its pools exist and it emits nothing.
    bool LoadParticleTemplate(const std::string& path, ParticleType type);
    // A new instance owned by the caller; null (with an error) when the type
    // has no template.
    NPOwned<NPParticleSFX> CreateParticle(ParticleType type);
    // Plays a copy at (x, y) scaled by g_SCALE. With the option page's
    // particle switch off (StoreQueries) nothing plays and the result is
    // true; without a template the result is false.
    bool PlayScreenParticle(ParticleType type, int x, int y, bool underUI, Callback callback = nullptr,
                            void* data = nullptr);
    void Update(float dt);
    void RenderUnderUI();
    void RenderOverUI();

    // The last failure's text ("" when none).
    const std::string& GetLastError() const { return m_lastError; }

    // One slot of a layer's list; free when not in use and reused.
    struct Record
    {
        bool inUse = false;
        bool started = false; // set when first drawn
        int x = 0;
        int y = 0;
        NPOwned<NPParticleSFX> instance;
        void* data = nullptr;
        Callback callback = nullptr;
    };
    using Layer = std::map<ParticleType, std::vector<Record>>;
    const Layer& GetLayer(bool underUI) const { return underUI ? m_underUI : m_overUI; }
    const NPParticleSFX* GetTemplate(ParticleType type) const;

private:
    void Fail(const std::string& text);
    void UpdateLayer(Layer& layer, float dt);
    static void RenderLayer(Layer& layer);

    std::map<ParticleType, NPOwned<NPParticleSFX>> m_templates;
    Layer m_underUI; // m_ParticleInstanceDBUnderUIMap
    Layer m_overUI;
    std::string m_lastError;
};

} // namespace Lumora
