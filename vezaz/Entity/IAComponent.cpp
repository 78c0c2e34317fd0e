/*
 * Translates input events into touch events on the owning entity and recognises taps. Input comes
 * from the interaction manager and is sent on through the owner together with the current
 * rectangles. Entity events come back through the same OnEvent, where transform and depth changes
 * update this component. OnUpdate ages the pending touches, so a tap needs both its time limit and
 * the distance check on release.
 */
#include "IAComponent.h"

#include <cstdio>

#include <tinyxml.h>

#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "IAManager.h"
#include "Transform.h"

namespace Vezaz {

const RTTI IAComponent::sRTTI("IAComponent", &Component::sRTTI);

void IAComponent::OnCreate(const TiXmlElement* element)
{
    const TiXmlElement* rect = element != nullptr ? element->FirstChildElement("LocalRect") : nullptr;
    const char* text = rect != nullptr ? rect->GetText() : nullptr;
    if (text == nullptr)
        return;
    // Read into a temporary so that incomplete text such as "10,20,30" leaves localRect as it was.
    IARect read;
    if (std::sscanf(text, "%d,%d,%d,%d", &read.x1, &read.y1, &read.x2, &read.y2) == 4)
        localRect = read;
}

void IAComponent::OnFinalize()
{
    if (IAManager::self != nullptr)
        IAManager::self->AddComponent(this);
}

void IAComponent::OnDetached()
{
    if (IAManager::self != nullptr)
        IAManager::self->RemoveComponent(this);
}

void IAComponent::OnUpdate(float dt)
{
    for (auto it = pendingTaps.begin(); it != pendingTaps.end();) {
        it->second += dt;
        // Expiry ends the chance of a tap, not the touch: its up event is still sent. With updates
        // of 0.1 seconds a touch survives two and is dropped at the third.
        if (it->second > TAP_SECONDS) {
            downPositions.erase(it->first);
            it = pendingTaps.erase(it);
        } else {
            ++it;
        }
    }
}

void IAComponent::SendTouch(int type, TouchData& touch)
{
    if (owner == nullptr)
        return;
    // The event and its touch data live on the stack, so handlers must not keep pointers to them.
    Event event(EVENT_CATEGORY_ENTITY, type, &touch);
    owner->OnEvent(&event);
}

void IAComponent::OnEvent(Event* event)
{
    if (event == nullptr)
        return;
    if (event->category == EVENT_CATEGORY_ENTITY) {
        if (event->type == EVENT_ENTITY_TRANSFORM_CHANGED && event->data != nullptr) {
            const Vec2D<float>& p = static_cast<TransformChangeData*>(event->data)->newWorld.position;
            // Moves the local rectangle by the position and truncates towards zero: 10 at 5.7
            // gives 15, and -10 at 3.5 gives -6.
            worldRect.x1 = static_cast<int>(static_cast<float>(localRect.x1) + p.x);
            worldRect.y1 = static_cast<int>(static_cast<float>(localRect.y1) + p.y);
            worldRect.x2 = static_cast<int>(static_cast<float>(localRect.x2) + p.x);
            worldRect.y2 = static_cast<int>(static_cast<float>(localRect.y2) + p.y);
        } else if (event->type == EVENT_ENTITY_DEPTH_CHANGED && event->data != nullptr) {
            depth = *static_cast<float*>(event->data);
            if (IAManager::self != nullptr)
                IAManager::self->SetResort();
        }
        return;
    }
    if (event->category != EVENT_CATEGORY_INPUT || event->data == nullptr)
        return;
    TouchData touch{localRect, worldRect, *static_cast<InputData*>(event->data)};
    const int id = touch.input.id;
    switch (event->type) {
    case EVENT_INPUT_DOWN:
        SendTouch(EVENT_ENTITY_TOUCH_DOWN, touch);
        // A second down with the same id restarts the clock and, below, the start position.
        pendingTaps[id] = 0.0f;
        downPositions[id] = {touch.input.x, touch.input.y};
        break;
    case EVENT_INPUT_MOVE: SendTouch(EVENT_ENTITY_TOUCH_MOVE, touch); break;
    case EVENT_INPUT_UP: {
        SendTouch(EVENT_ENTITY_TOUCH_UP, touch);
        auto pending = pendingTaps.find(id);
        if (pending != pendingTaps.end()) {
            auto down = downPositions.find(id);
            if (down != downPositions.end()) {
                // 64-bit: positions are 16-bit game pixels, but the square of
                // an int difference must not overflow on any input.
                const long long dx = static_cast<long long>(touch.input.x) - down->second.first;
                const long long dy = static_cast<long long>(touch.input.y) - down->second.second;
                // Compares squares to avoid a root. A finger moved by (18, 23) gives 853, below
                // 900, and taps; (18, 24) gives exactly 900 and does not.
                if (dx * dx + dy * dy < static_cast<long long>(TAP_DISTANCE) * TAP_DISTANCE)
                    SendTouch(EVENT_ENTITY_TAP, touch);
            }
            pendingTaps.erase(id);
            downPositions.erase(id);
        }
        break;
    }
    default: break;
    }
}

} // namespace Vezaz
