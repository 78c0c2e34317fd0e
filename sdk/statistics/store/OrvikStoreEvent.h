#pragma once

#include <cstdint>
#include <string>

// Row status of a stored event.
constexpr uint32_t kOrvikEventWaiting = 1;
constexpr uint32_t kOrvikEventSending = 2;

// One events row read back from the store.
struct OrvikStoreEvent
{
    uint32_t ts = 0; // creation time, seconds since 1970
    uint32_t eventId = 0;
    std::string content; // the event's JSON text
    uint32_t status = kOrvikEventWaiting;
    uint32_t sendCount = 0; // failed send attempts so far
};

// What the store needs of an event: its JSON text, made inside the storing
// task, and its creation time.
class OrvikStorableEvent
{
public:
    virtual ~OrvikStorableEvent() = default;
    virtual std::string toJsonString() const = 0;
    virtual uint32_t ts() const = 0;
};
