#pragma once

#include <vector>

#include "Component.h"
#include "Transform.h"

namespace Vezaz {

// Places an entity: a local transform relative to an optional parent and
// the derived world transform. Offsets add, rotations add and scales
// multiply; the parent's rotation and scale do not turn or stretch the
// child's offset. A parent's change does not reach its children until their
// own transform is applied again. Every applied change is announced to the
// owner as event (10, 1).
class TransformComponent : public Component
{
public:
    static const RTTI sRTTI;
    static constexpr const char* FAMILY = "Transform";

    const RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<TransformComponent>(); }
    const char* GetFamily() const override { return FAMILY; }

    // Settings: Position "x,y", Rotation, Scale "x,y" (a missing number is 1)
    // and Parent (an entity id).
    void OnCreate(const TiXmlElement* element) override;
    bool OnUpdateData(const TiXmlElement* element) override;
    void OnFinalize() override;
    void OnDetached() override;
    // (3, 3) applies the data's new local transform.
    void OnEvent(Event* event) override;

    // Applies t when it differs from the local transform.
    void SetTransform(const Transform& t);
    void SetPosition(const Vec2D<float>& position);
    // Applies t unconditionally and announces the change.
    void UpdateTransform(const Transform& t);
    void ComputeWorldTransform();
    // Keeps the child's world placement; a child shallower than this
    // component + 1 is moved to that depth and told by event (10, 2).
    void AddChild(TransformComponent* child);
    void RemoveChild(TransformComponent* child);

    TransformComponent* GetParent() const { return parent; }

    Transform local;
    Transform world;
    TransformComponent* parent = nullptr;
    std::vector<TransformComponent*> children;
    float depth = 0.0f;
    unsigned int parentId = 0;

private:
    void ReadSettings(const TiXmlElement* element, bool withParent);
};

} // namespace Vezaz
