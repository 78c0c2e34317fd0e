#pragma once

#include "AllocObject.h"
#include "RTTI.h"

namespace Vezaz {

// The one event record of the framework. Events live on the sender's stack
// and are delivered by direct calls; nothing queues them, so `data` is only
// valid for the duration of the delivery.
class Event : public AllocObject<>
{
public:
    static const RTTI sRTTI;

    Event(int category, int type, void* data = nullptr) : category(category), type(type), data(data) {}
    virtual ~Event() = default;
    virtual const RTTI* GetRTTI() const { return &sRTTI; }

    int category;
    int type;
    // A receiver clears it to stop delivery to further receivers.
    bool propagate = true;
    // Set by every sender and copied by forwarders; the framework never reads it.
    bool extra = true;
    void* data;
};

} // namespace Vezaz
