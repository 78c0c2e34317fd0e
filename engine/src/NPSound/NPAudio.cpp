#include "NPAudio.h"

#include "NPAudioLoader.h"
#include "NPAudioManager.h"
#include "v3oSound.h"

void NPAudio::Init()
{
    // A missing device leaves the game silent, not stopped.
    v3oSoundInitialize();
    NPAudioManager::Init();
    NPAudioLoader::Init();
}

void NPAudio::ShutDown()
{
    NPAudioManager::ShutDown();
    NPAudioLoader::ShutDown();
    v3oSoundTerminate();
}
