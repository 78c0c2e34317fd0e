#pragma once

#include <cstdint>
#include <vector>

#include "NPBase.h"
#include "NPColor.h"
#include "NPGUIUnit.h"
#include "NPVector2.h"
#include "NPVector3.h"

// A key-frame animation of a control. Frame holds the keys in 33 ms ticks,
// ascending from 0; each value array is empty (not animated) or holds one
// value per key.
class NPGUIActorKeyData : public NPBase
{
public:
    static constexpr uint32_t kFrameMs = 33;

    bool Soft = false;
    bool Loop = false;
    std::vector<uint32_t> Frame;
    std::vector<NPGUIUnitVec2> Trans;
    std::vector<NPVector2> Scale;
    std::vector<float> Alpha;
    std::vector<NPColor> Color;
    std::vector<NPVector3> Angle;

    bool IsEmpty() const { return Frame.empty(); }
    bool operator==(const NPGUIActorKeyData& o) const;
    bool operator!=(const NPGUIActorKeyData& o) const { return !(*this == o); }

    static const NPGUIActorKeyData Zero;
};
