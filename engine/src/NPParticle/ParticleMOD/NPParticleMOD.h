#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "NPRTTI.h"
#include "NPVector2.h"

class TiXmlNode;
class NPCurveChannel;
struct NPCommonParticle;
class NPParticleCommonSRC;

// One rule of a particle source: Born seeds each new particle, Tick drives
// each live one every step. Born and Tick are the hottest calls of the
// particle system, so they are not virtual: every constructor (the copy
// constructor included, by copying) binds the class's two functions and
// the source calls through them.
class NPParticleMOD
{
public:
    using BornFn = void (*)(NPParticleMOD&, NPCommonParticle&, NPParticleCommonSRC&);
    using TickFn = void (*)(NPParticleMOD&, NPCommonParticle&, NPParticleCommonSRC&, NPVector2& acceleration);

    static const NPRTTI sRTTI;

    virtual ~NPParticleMOD() = default;

    virtual const NPRTTI* GetRTTI() const { return &sRTTI; }
    virtual uint32_t GetTypeHash() const = 0;
    // An editor hook; nothing to draw here.
    virtual void DrawWidget() = 0;
    // Same class, parameters copied, name empty.
    virtual std::unique_ptr<NPParticleMOD> Clone() const = 0;
    // Called by the source's Active before the first Born.
    virtual void Reset() {}
    // Attributes Type, Hash (decimal) and Name (when not empty) on `element`.
    virtual void SaveIntoXML(TiXmlNode* element) const;
    // The Name attribute; absent leaves it unchanged.
    virtual void LoadFromXML(TiXmlNode* element);

    // A new default modifier of the class whose type hash is `hash`; null
    // for any other value.
    static std::unique_ptr<NPParticleMOD> CreateByTypeHash(uint32_t hash);

    void Born(NPCommonParticle& particle, NPParticleCommonSRC& source) { m_born(*this, particle, source); }
    void Tick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration)
    {
        m_tick(*this, particle, source, acceleration);
    }

    // False when the class binds the empty Born (Tick): the source then
    // leaves it out of its per-particle calls.
    bool HasBorn() const { return m_born != &NoBorn; }
    bool HasTick() const { return m_tick != &NoTick; }

    std::wstring Name;

protected:
    NPParticleMOD(BornFn born, TickFn tick) : m_born(born), m_tick(tick) {}
    NPParticleMOD(const NPParticleMOD& other) : m_born(other.m_born), m_tick(other.m_tick) {}

    static void NoBorn(NPParticleMOD&, NPCommonParticle&, NPParticleCommonSRC&) {}
    static void NoTick(NPParticleMOD&, NPCommonParticle&, NPParticleCommonSRC&, NPVector2&) {}

private:
    BornFn m_born;
    TickFn m_tick;
};

// Reads or writes one key of a modifier as a child element of its "MOD"
// element; a missing or unreadable key keeps the current value.
struct NPParticleKeyReader
{
    TiXmlNode* element;
    void operator()(const char* key, float& value);
    void operator()(const char* key, bool& value);
    void operator()(const char* key, uint32_t& value);
    void operator()(const char* key, int32_t& value);
    void operator()(const char* key, NPCurveChannel& value);
};

struct NPParticleKeyWriter
{
    TiXmlNode* element;
    void operator()(const char* key, float value);
    void operator()(const char* key, bool value);
    void operator()(const char* key, uint32_t value);
    void operator()(const char* key, int32_t value);
    void operator()(const char* key, const NPCurveChannel& value);
};

// The shared part of every modifier class: each class lists its keys once,
// in file order, in `template <class V> void Keys(V& v)`, and its hash in
// kTypeHash; loading, saving and cloning are driven by that list. Born and
// Tick are the class's members DoBorn and DoTick.
template <class Derived>
class NPParticleMODOf : public NPParticleMOD
{
public:
    uint32_t GetTypeHash() const override { return Derived::kTypeHash; }
    void DrawWidget() override {}
    std::unique_ptr<NPParticleMOD> Clone() const override
    {
        auto clone = std::make_unique<Derived>(static_cast<const Derived&>(*this));
        clone->Name.clear();
        clone->Reset();
        return clone;
    }
    void SaveIntoXML(TiXmlNode* element) const override
    {
        NPParticleMOD::SaveIntoXML(element);
        NPParticleKeyWriter writer{element};
        // Keys takes its fields by reference for the reader; the writer
        // only reads them.
        const_cast<Derived&>(static_cast<const Derived&>(*this)).Keys(writer);
    }
    void LoadFromXML(TiXmlNode* element) override
    {
        NPParticleMOD::LoadFromXML(element);
        NPParticleKeyReader reader{element};
        static_cast<Derived&>(*this).Keys(reader);
    }

protected:
    NPParticleMODOf() : NPParticleMOD(BindBorn(), BindTick()) {}
    NPParticleMODOf(const NPParticleMODOf& other) = default;

    // Classes without one of the two leave these in place.
    void DoBorn(NPCommonParticle&, NPParticleCommonSRC&) {}
    void DoTick(NPCommonParticle&, NPParticleCommonSRC&, NPVector2&) {}

private:
    // A class that leaves DoBorn (DoTick) to this base binds the shared
    // empty function, which the source recognises.
    static BornFn BindBorn()
    {
        using Own = decltype(&Derived::DoBorn);
        return std::is_same<Own, decltype(&NPParticleMODOf::DoBorn)>::value ? &NoBorn : &BornThunk;
    }
    static TickFn BindTick()
    {
        using Own = decltype(&Derived::DoTick);
        return std::is_same<Own, decltype(&NPParticleMODOf::DoTick)>::value ? &NoTick : &TickThunk;
    }
    static void BornThunk(NPParticleMOD& self, NPCommonParticle& particle, NPParticleCommonSRC& source)
    {
        static_cast<Derived&>(self).DoBorn(particle, source);
    }
    static void TickThunk(NPParticleMOD& self, NPCommonParticle& particle, NPParticleCommonSRC& source,
                          NPVector2& acceleration)
    {
        static_cast<Derived&>(self).DoTick(particle, source, acceleration);
    }
};

// Declares a modifier class's type record and hash.
#define NP_PARTICLE_MOD(ClassName, Hash)                                                                               \
public:                                                                                                                \
    static constexpr uint32_t kTypeHash = Hash;                                                                        \
    static const NPRTTI sRTTI;                                                                                         \
    const NPRTTI* GetRTTI() const override                                                                             \
    {                                                                                                                  \
        return &sRTTI;                                                                                                 \
    }
