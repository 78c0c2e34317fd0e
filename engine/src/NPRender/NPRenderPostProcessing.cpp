#include "NPRenderPostProcessing.h"

#include "NPMesh.h"

NP_IMPLEMENT_RTTI(NPRenderPostProcessing, NPObjectRef)

NPRenderPostProcessing* gPostprocessing[2] = {nullptr, nullptr};
int gPostProcessIndex = -1;

NPRenderPostProcessing::NPRenderPostProcessing() : m_pMesh(new NPMesh()) {}

NPRenderPostProcessing::~NPRenderPostProcessing()
{
    NPObjectRef::DeleteThis(m_pMesh);
}

void NPRenderPostProcessing::DeleteAll()
{
    for (NPRenderPostProcessing*& pass : gPostprocessing) {
        NPObjectRef::DeleteThis(pass);
        pass = nullptr;
    }
}
