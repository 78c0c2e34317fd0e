/*
 * Forwards play and stop requests to two callables kept in function-local statics, which Set
 * replaces together; while a callable is empty, as before the first Set, its requests are dropped
 * without any effect.
 */
#include "PairlinkSound.h"

#include <utility>

namespace Lumora {

namespace {

PairlinkSound::Player& PlayerSlot()
{
    static PairlinkSound::Player player;
    return player;
}

PairlinkSound::Stopper& StopperSlot()
{
    static PairlinkSound::Stopper stopper;
    return stopper;
}

} // namespace

void PairlinkSound::Set(Player play, Stopper stop)
{
    PlayerSlot() = std::move(play);
    StopperSlot() = std::move(stop);
}

void PairlinkSound::Play(Vezaz::Entity* entity, int soundId, bool loop)
{
    if (PlayerSlot())
        PlayerSlot()(entity, soundId, loop);
}

void PairlinkSound::Stop(Vezaz::Entity* entity, int soundId)
{
    if (StopperSlot())
        StopperSlot()(entity, soundId);
}

} // namespace Lumora
