#pragma once

// Start and stop of the text-drawing library.
class NPFTDraw
{
public:
    static void Init();
    static void ShutDown();
};
