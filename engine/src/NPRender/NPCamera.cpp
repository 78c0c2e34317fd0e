/*
 * Holds one shared 2D camera from Init to ShutDown; each camera rebuilds its view matrix after its
 * node has been updated.
 */
#include "NPCamera.h"

NP_IMPLEMENT_RTTI(NPCamera, NPRenderObject)

NPCamera* NPCamera::sDefault2DCamera = nullptr;

void NPCamera::Init()
{
    if (!sDefault2DCamera)
        sDefault2DCamera = new NPCamera();
}

void NPCamera::ShutDown()
{
    NPObjectRef::DeleteThis(sDefault2DCamera);
    sDefault2DCamera = nullptr;
}

void NPCamera::Update(float dt)
{
    NPNode::Update(dt);
    m_view.LookAt(GetWorldTranslation(), m_look, m_up);
}
