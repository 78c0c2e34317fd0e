#pragma once

#include <array>
#include <string>
#include <vector>

#include "NPMatrix4x4.h"
#include "NPObjectNEK.h"
#include "NPOwned.h"
#include "NPProperty.h"
#include "NPQuaternion.h"
#include "NPTransform.h"
#include "NPVector3.h"

class NPNode;
class NPShaderProgram;

// A drawable object of the scene tree: name, enabled flag, program, five
// owned render states (A, C, S, T, Z) and a two-stage transform, base then
// local, whose world matrix follows the parent's.
class NPRenderObject : public NPObjectNEK
{
    NP_DECLARE_RTTI

public:
    NPRenderObject() = default;
    ~NPRenderObject() override;

    // Returns this object when its name matches, else null.
    virtual NPRenderObject* GetObjectByName(const std::string& name);
    // Appends this object when its own record is exactly `type`.
    virtual void GetObjectByType(const NPRTTI* type, std::vector<NPRenderObject*>& result);
    // Copies the enabled flag and both transforms (up to date) from a render
    // object; anything else is ignored.
    virtual void Clone(NPObjectRef* source);
    // Brings the world rotation, scale and matrix up to date from the
    // parent's last values; dt is not used.
    virtual void Update(float dt);
    virtual void Render() {}

    // With a node: unlinks from the present parent's child list first. It
    // does not append to the new parent's list (NPNode::AddChild does both).
    // With null: only forgets the parent.
    void SetParent(NPNode* node);
    NPNode* GetParent() const { return m_pParent; }

    bool IsEnabled() const { return m_uEnabled != 0; }
    void SetEnabled(bool enabled) { m_uEnabled = enabled ? 1 : 0; }

    void SetProgram(NPShaderProgram* program) { m_pProgram = program; }
    NPShaderProgram* GetProgram() const { return m_pProgram; }

    // Owned from here on; the previous object of the slot is deleted.
    void SetProperty(NPProperty::Kind kind, NPProperty* property);
    // The same for an owned object; one of a kind outside the table is deleted.
    void SetProperty(NPProperty::Kind kind, NPOwned<NPProperty> property);
    NPProperty* GetProperty(NPProperty::Kind kind) const { return m_properties[kind].get(); }

    NPTransform& GetLocalTransform() { return m_local; }
    NPTransform& GetBaseTransform() { return m_base; }
    const NPMatrix4x4& GetWorldMatrix() const { return m_worldMatrix; }
    const NPQuaternion& GetWorldRotation() const { return m_worldRotation; }
    const NPVector3& GetWorldScale() const { return m_worldScale; }
    NPVector3 GetWorldTranslation() const;

    // Quaternion product a x b (b's rotation applied first).
    static NPQuaternion Multiply(const NPQuaternion& a, const NPQuaternion& b);

protected:
    NPNode* m_pParent = nullptr;
    uint8_t m_uEnabled = 1;
    NPShaderProgram* m_pProgram = nullptr;
    std::array<NPOwned<NPProperty>, NPProperty::kKindCount> m_properties;
    NPTransform m_local;
    NPTransform m_base;
    NPMatrix4x4 m_worldMatrix = NPMatrix4x4::Identity;
    NPQuaternion m_worldRotation = NPQuaternion::Identity;
    NPVector3 m_worldScale = NPVector3(1.0f, 1.0f, 1.0f);
};
