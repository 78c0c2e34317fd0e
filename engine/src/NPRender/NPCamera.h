#pragma once

#include "NPMatrix4x4.h"
#include "NPNode.h"
#include "NPVector3.h"

// A scene node whose world translation is the eye. The 2D drawing paths
// read that translation as the scroll of the view.
class NPCamera : public NPNode
{
    NP_DECLARE_RTTI

public:
    static NPCamera* sDefault2DCamera;
    static void Init();
    static void ShutDown();

    NPCamera() = default;

    // Updates the node, then rebuilds the view matrix from the eye (world
    // translation), the look point and the up vector.
    void Update(float dt) override;

    NPVector3& GetLookPoint() { return m_look; }
    NPVector3& GetUpVector() { return m_up; }
    const NPMatrix4x4& GetViewMatrix() const { return m_view; }
    NPMatrix4x4& GetOrthoProjection() { return m_ortho; }
    // The projection in use (the orthographic one).
    const NPMatrix4x4& GetProjection() const { return *m_pProjection; }

private:
    NPVector3 m_look = NPVector3(0.0f, 0.0f, -1.0f);
    NPVector3 m_up = NPVector3(0.0f, 1.0f, 0.0f);
    NPMatrix4x4 m_view = NPMatrix4x4::Identity;
    NPMatrix4x4 m_ortho = NPMatrix4x4::Identity;
    const NPMatrix4x4* m_pProjection = &m_ortho;
};
