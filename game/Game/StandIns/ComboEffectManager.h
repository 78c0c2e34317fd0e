#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "Singleton.h"
#include "gs_client_proto.h"
#include "Vec2D.h"

namespace Lumora {

// Stand-in of the combo effects until they land: the preloading's call, the
// combo configuration the rules read (window pairs, T1, T2, P; settable by
// tests) and the display calls, recorded.
class ComboEffectManager : public Vezaz::Singleton<ComboEffectManager>
{
public:
    struct Placement
    {
        Vezaz::Vec2D<int> position;
        int combo;
        int type;
        int value;
        bool firstRow;
        int grade;
    };

    virtual ~ComboEffectManager() = default;
    void Init() { ++inits; }

    // The combo window in seconds: pairs (combo count, tenths of a second)
    // in ascending count; 2 s without pairs; between two pairs linear.
    float GetComboTime(int combo) const
    {
        if (comboTimes.empty())
            return 2.0f;
        for (size_t i = 0; i < comboTimes.size(); ++i) {
            const auto& pair = comboTimes[i];
            if (pair.first < combo)
                continue;
            if (i == 0)
                return pair.second * 0.1f;
            const auto& prev = comboTimes[i - 1];
            const float t = static_cast<float>(combo - prev.first) / static_cast<float>(pair.first - prev.first);
            return (prev.second + (pair.second - prev.second) * t) * 0.1f;
        }
        return comboTimes.back().second * 0.1f;
    }
    uint16_t GetFastMargin() const { return fastMargin; }
    uint16_t GetRestartMargin() const { return restartMargin; }
    uint16_t GetGradePoints() const { return gradePoints; }

    void SetComboNumAndPos(const Vezaz::Vec2D<int>& position, int combo, int type, int value, bool firstRow, int grade)
    {
        placements.push_back({position, combo, type, value, firstRow, grade});
    }
    void SetComboNumLastPang(int combo) { lastPangs.push_back(combo); }
    void SetComboInvisible() { ++invisibles; }
    void PlayAddCoinEffect(int coins) { coinEffects.push_back(coins); }
    // The login's combo configuration: the pairs appended in order (a
    // repeated configuration leaves the lookup unchanged), then T1, T2, P.
    void SetComboConfig(const CSProto::ComboConfig& config)
    {
        const int count = std::min<int>(config.wCount, int(std::size(config.astPair)));
        for (int i = 0; i < count; ++i)
            comboTimes.emplace_back(config.astPair[i].bComboCount, config.astPair[i].bComboTime);
        fastMargin = config.wValue1;
        restartMargin = config.wValue2;
        gradePoints = config.wValue3;
    }

    int inits = 0;
    std::vector<std::pair<int, int>> comboTimes;
    uint16_t fastMargin = 300;     // T1, milliseconds
    uint16_t restartMargin = 3400; // T2, milliseconds
    uint16_t gradePoints = 30;     // P, points per tenth of a second
    std::vector<Placement> placements;
    std::vector<int> lastPangs;
    std::vector<int> coinEffects;
    int invisibles = 0;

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
