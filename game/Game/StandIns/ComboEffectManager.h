#pragma once

#include <vector>

#include "Singleton.h"

namespace Lumora {

// Stand-in of the combo effects until they land: the preloading's call.
class ComboEffectManager : public Vezaz::Singleton<ComboEffectManager>
{
public:
    virtual ~ComboEffectManager() = default;
    void Init() { ++inits; }

    int inits = 0;

    // The tile visual's combo count display: each call recorded; gives
    // comboNumResult (1: the display took the count).
    struct ComboNumCall
    {
        int count;
        bool special;
    };
    int SetComboNum(int count, bool special)
    {
        comboNumCalls.push_back({count, special});
        return comboNumResult;
    }
    std::vector<ComboNumCall> comboNumCalls;
    int comboNumResult = 0;
};

} // namespace Lumora
