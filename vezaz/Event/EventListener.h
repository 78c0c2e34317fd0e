#pragma once

#include "AllocObject.h"

namespace Vezaz {

class Event;

// Receives events: entities, components and component managers.
class EventListener : public AllocObject<>
{
public:
    virtual ~EventListener() = default;
    virtual void OnEvent(Event* event) = 0;
};

// Receives the frame's elapsed time in seconds.
class Updater : public AllocObject<>
{
public:
    virtual ~Updater() = default;
    virtual void Update(float dt) = 0;
};

} // namespace Vezaz
