/*
 * Creates and deletes the single shared texture cache.
 */
#include "NP2DSTextureCache.h"

NP2DSTextureCache* NP2DSTextureCache::sInstance = nullptr;

void NP2DSTextureCache::Init()
{
    if (!sInstance)
        sInstance = new NP2DSTextureCache();
}

void NP2DSTextureCache::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    // Null lets a later Init build a new cache.
    sInstance = nullptr;
}
