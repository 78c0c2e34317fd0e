#pragma once

#include "NPParticleMOD.h"

// Texture-coordinate modifiers of sprite sources: they write the sprite
// record's mTileIndex (tiles of the TilingU x TilingV grid, row by row) or
// mUVOffset. On a source with plain records they do nothing.

// Plays the tiles as an animation counted from birth.
class NPParticleFlipbookUVMOD : public NPParticleMODOf<NPParticleFlipbookUVMOD>
{
    NP_PARTICLE_MOD(NPParticleFlipbookUVMOD, 1270457221u)

    bool Loop = true;
    uint32_t StartTile = 0;
    float Framerate = 24.0f; // tiles per second

    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("Framerate", Framerate);
        v("Loop", Loop);
        v("StartTile", StartTile);
    }
};

// Slides the texture across the particle (texture sizes per second).
class NPParticleScrollAnimMOD : public NPParticleMODOf<NPParticleScrollAnimMOD>
{
    NP_PARTICLE_MOD(NPParticleScrollAnimMOD, 59051184u)

    bool Loop = true; // false stops each component at 1
    float SpeedU = 0.0f;
    float SpeedV = 0.0f;

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("SpeedU", SpeedU);
        v("SpeedV", SpeedV);
        v("Loop", Loop);
    }
};

// One fixed tile, or a random one when TileIndex is negative.
class NPParticleTileSubTexMOD : public NPParticleMODOf<NPParticleTileSubTexMOD>
{
    NP_PARTICLE_MOD(NPParticleTileSubTexMOD, 1742734092u)

    int32_t TileIndex = -1;

    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("TileIndex", TileIndex);
    }
};
