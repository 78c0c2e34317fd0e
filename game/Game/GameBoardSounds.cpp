/*
 * Forwards the board's sound requests to the sound manager, testing for it per call so that a
 * missing one is ignored.
 */
#include "GameBoardSounds.h"

#include "SoundManager.h"

namespace Lumora {

void GameBoardSounds::Play(Vezaz::Entity* entity, int soundId, bool loop)
{
    if (SoundManager::self != nullptr)
        SoundManager::self->PlaySoundEffect(entity, soundId, loop);
}

void GameBoardSounds::Stop(Vezaz::Entity* entity, int soundId)
{
    if (SoundManager::self != nullptr)
        SoundManager::self->StopSoundEffect(entity, soundId);
}

} // namespace Lumora
