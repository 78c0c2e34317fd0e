#pragma once

#include <vector>

#include "ComponentManager.h"
#include "IAComponent.h"
#include "InputData.h"
#include "Singleton.h"
#include "Vec2D.h"

namespace Vezaz {

// Keeps the touches that are down and the interaction components ordered
// front to back; the list, not the family map, is updated and broadcast to.
class IAManager : public ComponentManager<IAComponent>, public Singleton<IAManager>
{
public:
    // Appends unless a component of the same entity is listed.
    void AddComponent(IAComponent* component);
    void RemoveComponent(IAComponent* component);
    // Sorts front to back when asked, then updates components of active
    // entities.
    void Update(float dt) override;
    void OnEvent(Event* event) override;

    // A down is recorded also while paused, but only sent when not. A down
    // for an id already listed replaces that record: the mouse has one id
    // and lost ups must not grow the list.
    void OnMouseDown(int id, const Vec2D<int>& position, const Vec2D<int>& second, bool paused);
    void OnMouseMove(int id, const Vec2D<int>& position, const Vec2D<int>& second, bool paused);
    void OnMouseUp(int id, const Vec2D<int>& position, const Vec2D<int>& second, bool paused);
    // Overwrites the record of the input's id (removing it when asked);
    // false when the id is not down.
    bool AdjustInputID(const InputData& input, bool remove);

    void SetResort() { m_bResort = true; }
    static bool IASortPredicate(const IAComponent* a, const IAComponent* b) { return a->depth > b->depth; }

    const std::vector<InputData>& GetTouches() const { return m_Touches; }
    const std::vector<IAComponent*>& GetComponents() const { return m_Components; }

private:
    void Broadcast(int type, InputData& input);

    bool m_bResort = true;
    std::vector<InputData> m_Touches;
    std::vector<IAComponent*> m_Components;
};

} // namespace Vezaz
