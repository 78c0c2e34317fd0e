/*
 * Rebuilds the cached matrix lazily and returns a reference into the transform itself.
 */
#include "NPTransform.h"

const NPMatrix4x4& NPTransform::GetMatrix()
{
    if (dirty) {
        NPMatrix4x4 rotate;
        rotation.ToRotationMatrix(rotate);
        NPMatrix4x4 scaling = NPMatrix4x4::Identity;
        scaling.m[0] = scale.x;
        scaling.m[5] = scale.y;
        scaling.m[10] = scale.z;
        matrix = rotate * scaling;
        // Written after the product, so neither scale nor rotation alters the translation.
        matrix.m[12] = translation.x;
        matrix.m[13] = translation.y;
        matrix.m[14] = translation.z;
        dirty = false;
    }
    return matrix;
}
