/*
 * Gives a pass a mesh of its own and empties the two global slots.
 */
#include "NPRenderPostProcessing.h"

#include "NPMesh.h"

NP_IMPLEMENT_RTTI(NPRenderPostProcessing, NPObjectRef)

NPRenderPostProcessing* gPostprocessing[2] = {nullptr, nullptr};
int gPostProcessIndex = -1;

NPRenderPostProcessing::NPRenderPostProcessing() : m_pMesh(NPMakeOwned<NPMesh>()) {}

NPRenderPostProcessing::~NPRenderPostProcessing() = default;

void NPRenderPostProcessing::DeleteAll()
{
    // The slot is taken by reference, so the null reaches the array and no deleted pass stays in
    // it.
    for (NPRenderPostProcessing*& pass : gPostprocessing) {
        NPObjectRef::DeleteThis(pass);
        pass = nullptr;
    }
}
