#pragma once

#include <array>

#include "NPObjectRef.h"

class NPRenderState;

// A render-state object. Render objects hold one per kind in the order
// A (blending), C (culling), S (nothing), T (texture units), Z (depth) and
// apply them in that order before drawing.
class NPProperty : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    enum Kind
    {
        kA = 0,
        kC = 1,
        kS = 2,
        kT = 3,
        kZ = 4,
        kKindCount = 5,
    };

    // Applies the state through the render-state cache, which skips what
    // OpenGL already has; the base changes nothing.
    virtual void Apply(NPRenderState& state) { (void)state; }
    // Applies every setting straight to OpenGL, for callers outside the
    // cached draw path; the cache then forgets what it knew.
    void SetGLState();

    // One default object of each kind, in the order above.
    static std::array<NPProperty*, kKindCount> sDefProperties;
    static void Init();
    static void ShutDown();
};
