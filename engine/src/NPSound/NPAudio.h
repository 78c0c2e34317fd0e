#pragma once

// Starts and stops the audio library: the device, the managers, the loader.
class NPAudio
{
public:
    static void Init();
    static void ShutDown();
};
