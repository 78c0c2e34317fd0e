#pragma once

#include "NPMesh.h"
#include "NPObjectRef.h"
#include "NPOwned.h"

// A full-screen pass run around the application's display. The engine
// keeps two slots (gPostprocessing) and the index of the active one
// (gPostProcessIndex, -1 for none); nothing fills them, so the passes stay
// dormant unless a caller installs one.
class NPRenderPostProcessing : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    NPRenderPostProcessing();
    ~NPRenderPostProcessing() override;

    // Before the application's display.
    virtual void BeginFrame() {}
    // After the batcher's flush, before the mesh's update.
    virtual void EndFrame() {}
    // After the mesh's update.
    virtual void Present() {}

    NPMesh* GetMesh() const { return m_pMesh.get(); }

    // Deletes both slots (the frame driver at the end of its run).
    static void DeleteAll();

private:
    NPOwned<NPMesh> m_pMesh;
};

extern NPRenderPostProcessing* gPostprocessing[2];
extern int gPostProcessIndex;
