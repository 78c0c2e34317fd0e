/*
 * Tracks the touches that are down and offers input to the interaction components from front to
 * back. The mouse methods update the touch list first and then, unless paused, broadcast an event
 * that stops once a handler clears its propagate flag. Update sorts the component list when
 * flagged. The list holds plain pointers it does not own, so a component must be removed before it
 * is deleted; its OnDetached does that.
 */
#include "IAManager.h"

#include <algorithm>

#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"

namespace Vezaz {

namespace {

InputData MakeInput(int id, const Vec2D<int>& position, const Vec2D<int>& second)
{
    InputData input;
    input.x2 = second.x;
    input.y2 = second.y;
    input.x = position.x;
    input.y = position.y;
    input.id = id;
    return input;
}

} // namespace

void IAManager::AddComponent(IAComponent* component)
{
    if (component == nullptr || component->GetOwner() == nullptr)
        return;
    const unsigned int id = component->GetOwner()->id;
    for (IAComponent* listed : m_Components) {
        if (listed->GetOwner() != nullptr && listed->GetOwner()->id == id)
            return;
    }
    m_Components.push_back(component);
    // Until the next Update sorts the list, the new component stays at the back whatever its
    // depth.
    m_bResort = true;
}

void IAManager::RemoveComponent(IAComponent* component)
{
    // The remaining components keep their order, so no new sort is needed.
    m_Components.erase(std::remove(m_Components.begin(), m_Components.end(), component), m_Components.end());
}

void IAManager::Update(float dt)
{
    if (m_bResort) {
        // Stable, so components of equal depth keep their order from one sort to the next.
        std::stable_sort(m_Components.begin(), m_Components.end(), IASortPredicate);
        m_bResort = false;
    }
    // Indexed: an update may create entities, whose components append.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        IAComponent* component = m_Components[i];
        if (component->GetOwner() != nullptr && component->GetOwner()->IsActive())
            component->OnUpdate(dt);
    }
}

void IAManager::OnEvent(Event* event)
{
    if (event == nullptr)
        return;
    // Indexed as in Update, because handlers may append components; those get this event too.
    // Depth changes just set the flag, so the order holds during the walk.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        if (!event->propagate)
            break;
        DispatchEventToComponent(m_Components[i], event);
    }
}

void IAManager::Broadcast(int type, InputData& input)
{
    Event event(EVENT_CATEGORY_INPUT, type, &input);
    OnEvent(&event);
}

void IAManager::OnMouseDown(int id, const Vec2D<int>& position, const Vec2D<int>& second, bool paused)
{
    InputData input = MakeInput(id, position, second);
    if (!AdjustInputID(input, false))
        m_Touches.push_back(input);
    if (!paused)
        Broadcast(EVENT_INPUT_DOWN, input);
}

void IAManager::OnMouseMove(int id, const Vec2D<int>& position, const Vec2D<int>& second, bool paused)
{
    InputData input = MakeInput(id, position, second);
    // AdjustInputID must come first in the condition: it keeps the record current even while
    // paused. A move for an id that is not down is dropped.
    if (AdjustInputID(input, false) && !paused)
        Broadcast(EVENT_INPUT_MOVE, input);
}

void IAManager::OnMouseUp(int id, const Vec2D<int>& position, const Vec2D<int>& second, bool paused)
{
    InputData input = MakeInput(id, position, second);
    // The record is removed even while paused, so no touch stays listed after its finger has
    // risen.
    if (AdjustInputID(input, true) && !paused)
        Broadcast(EVENT_INPUT_UP, input);
}

bool IAManager::AdjustInputID(const InputData& input, bool remove)
{
    auto found = std::find_if(m_Touches.begin(), m_Touches.end(),
                              [&input](const InputData& touch) { return touch.id == input.id; });
    if (found == m_Touches.end())
        return false;
    *found = input;
    if (remove)
        m_Touches.erase(found);
    return true;
}

} // namespace Vezaz
