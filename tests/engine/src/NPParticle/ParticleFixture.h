#pragma once

#include <string>

#include <tinyxml.h>

#include "NP2DSRenderStep.h"
#include "NPParticleSFX.h"
#include "ParticleTestUtil.h"
#include "SpriteFixture.h"

// The headless renderer with the sprite library (texture cache, batcher)
// and an 8 x 8 opaque white texture at Root() + "white.png".
class ParticleFixture : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        Start();
        WritePng("white.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
    }

    NP2DSRenderStep& Step() { return *NP2DSRenderStep::sInstance; }

    // A source element of an effect file drawing white.png, with `keys`
    // (child elements) inside.
    std::string Source(const std::string& keys) const
    {
        return "<NPParticleSpriteSRC><BaseTexel>" + Root() + "white.png</BaseTexel>" + keys + "</NPParticleSpriteSRC>";
    }
    // Writes `text` as Root() + name and returns the full path.
    std::string Effect(const std::string& name, const std::string& text) const
    {
        Write(name, text);
        return Root() + name;
    }
    static std::string Mod(const std::string& type, uint32_t hash, const std::string& keys = "")
    {
        return "<MOD Type=\"" + type + "\" Hash=\"" + std::to_string(hash) + "\">" + keys + "</MOD>";
    }
};
