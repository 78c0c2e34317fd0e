/*
 * Combines an object's base and local transforms with its parent's world values, and holds the
 * render states it owns. Update reads what the parent last stored, so a parent has to be updated
 * before its children if they are to follow it in the same pass. World rotation and scale are
 * multiplied up beside the matrix, not extracted from it.
 */
#include "NPRenderObject.h"

#include "NPNode.h"

NP_IMPLEMENT_RTTI(NPRenderObject, NPObjectNEK)

NPRenderObject::~NPRenderObject() = default;

NPRenderObject* NPRenderObject::GetObjectByName(const std::string& name)
{
    return GetName() == name ? this : nullptr;
}

void NPRenderObject::GetObjectByType(const NPRTTI* type, std::vector<NPRenderObject*>& result)
{
    if (GetRTTI() == type)
        result.push_back(this);
}

// Name, parent, program and render states are not copied; they stay this object's own.
void NPRenderObject::Clone(NPObjectRef* source)
{
    auto* other = NPObjectRef::DynamicCast<NPRenderObject>(source);
    if (!other || other == this)
        return;
    m_uEnabled = other->m_uEnabled;
    NPTransform* mine[2] = {&m_local, &m_base};
    NPTransform* theirs[2] = {&other->m_local, &other->m_base};
    for (int i = 0; i < 2; ++i) {
        mine[i]->scale = theirs[i]->scale;
        mine[i]->rotation = theirs[i]->rotation;
        mine[i]->translation = theirs[i]->translation;
        // The matrix is fetched through GetMatrix and matches the parts copied above, so nothing
        // is left to rebuild and the dirty flag can be cleared.
        mine[i]->matrix = theirs[i]->GetMatrix();
        mine[i]->dirty = false;
    }
}

// The constructor takes w first, then x, y, z. The order of the factors matters: (0,1,0,0) times
// (0,0,1,0) gives (0,0,0,1), while the swapped product gives (0,0,0,-1).
NPQuaternion NPRenderObject::Multiply(const NPQuaternion& a, const NPQuaternion& b)
{
    return NPQuaternion(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
}

void NPRenderObject::Update(float)
{
    const NPQuaternion rotation = Multiply(m_base.rotation, m_local.rotation);
    // Scales multiply axis by axis: parent 0.5, base 2 and local 3 give 3. Shear from a rotated,
    // uneven scale shows only in the matrix.
    const NPVector3 scale(m_base.scale.x * m_local.scale.x, m_base.scale.y * m_local.scale.y,
                          m_base.scale.z * m_local.scale.z);
    // The matrix product keeps the order of the rotations: parent, then base, then local from left
    // to right.
    const NPMatrix4x4 matrix = m_base.GetMatrix() * m_local.GetMatrix();
    if (m_pParent) {
        m_worldRotation = Multiply(m_pParent->GetWorldRotation(), rotation);
        const NPVector3& ps = m_pParent->GetWorldScale();
        m_worldScale = NPVector3(ps.x * scale.x, ps.y * scale.y, ps.z * scale.z);
        m_worldMatrix = m_pParent->GetWorldMatrix() * matrix;
    } else {
        m_worldRotation = rotation;
        m_worldScale = scale;
        m_worldMatrix = matrix;
    }
}

void NPRenderObject::SetParent(NPNode* node)
{
    if (node && m_pParent)
        m_pParent->UnlinkChild(this);
    m_pParent = node;
}

void NPRenderObject::SetProperty(NPProperty::Kind kind, NPProperty* property)
{
    // Outside the table nothing is taken over; the same object stays.
    if (kind < 0 || kind >= NPProperty::kKindCount || m_properties[kind].get() == property)
        return;
    // The early return for an unchanged pointer keeps the slot from deleting the very object it is
    // being given.
    m_properties[kind].reset(property);
}

void NPRenderObject::SetProperty(NPProperty::Kind kind, NPOwned<NPProperty> property)
{
    // A kind outside the table has no slot; the object goes with `property`.
    if (kind >= 0 && kind < NPProperty::kKindCount)
        m_properties[kind] = std::move(property);
}

NPVector3 NPRenderObject::GetWorldTranslation() const
{
    // Elements 12 to 14 hold the translation; it is as old as the last Update.
    return NPVector3(m_worldMatrix.m[12], m_worldMatrix.m[13], m_worldMatrix.m[14]);
}
