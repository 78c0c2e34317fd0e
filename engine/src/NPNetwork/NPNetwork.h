#pragma once

// Starts and stops the HTTP library for the whole process.
class NPNetwork
{
public:
    // Global start of the HTTP library with every feature selected.
    static void Init();
    // Nothing to do: the library keeps its global state until the process ends.
    static void ShutDown();
};
