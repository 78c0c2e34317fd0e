#pragma once

#include "AllocObject.h"
#include "Vec2D.h"

namespace Vezaz {

// An entity's placement: position in screen points, rotation in degrees,
// scale per axis.
struct Transform
{
    Vec2D<float> position;
    float rotation = 0.0f;
    Vec2D<float> scale{1.0f, 1.0f};

    bool operator==(const Transform& o) const
    {
        return position == o.position && rotation == o.rotation && scale == o.scale;
    }
    bool operator!=(const Transform& o) const { return !(*this == o); }
};

// The data of a transform-changed event (10, 1) and of an apply event (3, 3).
class TransformChangeData : public AllocObject<>
{
public:
    TransformChangeData() = default;
    TransformChangeData(const Transform& oldLocal, const Transform& newLocal, const Transform& oldWorld,
                        const Transform& newWorld)
        : oldLocal(oldLocal), newLocal(newLocal), oldWorld(oldWorld), newWorld(newWorld)
    {}
    virtual ~TransformChangeData() = default;

    Transform oldLocal;
    Transform newLocal;
    Transform oldWorld;
    Transform newWorld;
};

} // namespace Vezaz
