#pragma once

#include "NPBase.h"
#include "NPMatrix4x4.h"
#include "NPQuaternion.h"
#include "NPVector3.h"

// Scale, rotation and translation with a cached matrix. The owner sets
// `dirty` whenever it changes one of the three; GetMatrix rebuilds the cache
// then. The matrix scales, then rotates, then translates a point.
class NPTransform : public NPBase
{
public:
    NPVector3 scale = NPVector3(1.0f, 1.0f, 1.0f);
    NPQuaternion rotation = NPQuaternion(1.0f, 0.0f, 0.0f, 0.0f);
    NPVector3 translation;
    NPMatrix4x4 matrix =
        NPMatrix4x4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    bool dirty = true;

    const NPMatrix4x4& GetMatrix();
};
