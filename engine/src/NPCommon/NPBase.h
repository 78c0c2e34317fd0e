#pragma once

// The empty root of the engine's value types and of NPObjectRef. It has no
// fields and no virtual operations, so deriving from it costs nothing.
class NPBase
{
public:
    constexpr NPBase() {}
};
