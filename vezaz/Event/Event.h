#pragma once

#include "AllocObject.h"
#include "EventLedger.h"
#include "RTTI.h"

namespace Vezaz {

// The one event record of the framework. Events live on the sender's stack
// and are delivered by direct calls; nothing queues them, so `data` is only
// valid for the duration of the delivery. Each event made is counted in the
// ledger, and a receiver that acts on one says so with Heard().
class Event : public AllocObject<>
{
public:
    static const RTTI sRTTI;

    Event(int category, int type, void* data = nullptr) : category(category), type(type), data(data)
    {
        EventLedger::Posted(category, type);
    }
    virtual ~Event() = default;
    virtual const RTTI* GetRTTI() const { return &sRTTI; }
    // The receiver acts on this event (counted in the ledger).
    void Heard() const { EventLedger::Heard(category, type); }

    int category;
    int type;
    // A receiver clears it to stop delivery to further receivers.
    bool propagate = true;
    // Set by every sender and copied by forwarders; the framework never reads it.
    bool extra = true;
    void* data;
};

} // namespace Vezaz
