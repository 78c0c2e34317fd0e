#pragma once

#include "Singleton.h"

namespace Lumora {

// Stand-in of the combo effects until they land: the preloading's call.
class ComboEffectManager : public Vezaz::Singleton<ComboEffectManager>
{
public:
    virtual ~ComboEffectManager() = default;
    void Init() { ++inits; }

    int inits = 0;
};

} // namespace Lumora
