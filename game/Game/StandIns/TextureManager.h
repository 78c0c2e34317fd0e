#pragma once

#include "Singleton.h"

namespace Lumora {

// Stand-in of the texture phases that are being built beside this shell:
// counts the listener's per-frame calls. Delete this header when the real
// one lands.
class TextureManager : public Vezaz::Singleton<TextureManager>
{
public:
    virtual ~TextureManager() = default;
    void Update() { ++updates; }

    int updates = 0;
};

} // namespace Lumora
