#pragma once

// Root of the analytics objects that are handed around by shared ownership:
// payloads of requests and responses, mixed-package entries, stored records.
// Optional behaviour (coding itself, reading itself) is asked for with
// dynamic_cast to the protocol interfaces.
class AnaObject
{
public:
    virtual ~AnaObject() = default;
};
