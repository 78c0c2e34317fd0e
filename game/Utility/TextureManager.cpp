/*
 * Lists, phase by phase, which textures are dropped or brought in, and works those lists off
 * through the 2D texture cache. The phase methods pass file pairs to Queue, which turns them into
 * cache slots, and Update later takes the slots out again one by one. AfterLogin is the one phase
 * that queues loads; the others only queue deletions.
 */
#include "TextureManager.h"

#include "Debug.h"
#include "NP2DSTextureCache.h"
#include "StoreQueries.h"

namespace Lumora {

void TextureManager::Queue(std::list<unsigned long>& queue, std::initializer_list<TextureFile> textures)
{
    NP2DSTextureCache* cache = NP2DSTextureCache::sInstance;
    // Without a cache the request is dropped, not kept for later.
    if (cache == nullptr)
        return;
    // A full registry gives kNone; it is queued as it is and the cache
    // ignores a slot outside its table.
    for (const TextureFile& texture : textures)
        queue.push_back(cache->GetTextureID(texture.folder, texture.file, false, false));
}

void TextureManager::BeforeLogin()
{
    Queue(m_DeleteQueue,
          {LOGO, TUTORIAL1, TUTORIAL2, TUTORIAL3, TUTORIAL5, PAIRLINK_SQUARE, PAIRLINK_HUD, PAIRLINK_COMMON});
}

void TextureManager::AfterLogin()
{
    Queue(m_DeleteQueue, {PAIRLINK_EN});
    // With both queues empty before, the one deletion takes the first update and these thirteen
    // loads the next thirteen. SQUARE, HUD and COMMON are among the textures that BeforeLogin
    // queues for deletion.
    Queue(m_LoadQueue,
          {PAIRLINK_BG1, PAIRLINK_BG2, PAIRLINK_BG3, PAIRLINK_BG4, PAIRLINK_SQUARE, PAIRLINK_ACTION, PAIRLINK_EFFECT,
           PAIRLINK_HUD, PAIRLINK_LBS, PAIRLINK_COUNT, PAIRLINK_MAIN, PAIRLINK_NUMBER, PAIRLINK_COMMON});
}

void TextureManager::Login()
{
    Queue(m_DeleteQueue, {LOGIN1, LOGIN2});
}

void TextureManager::BeforeTutorialStage()
{
    Queue(m_DeleteQueue, {PAIRLINK_ACHIEVE, PAIRLINK_LBS, PAIRLINK_COUNT});
    // Adds the two login textures to the three above, so an empty queue needs five updates to
    // drain.
    Login();
}

void TextureManager::EnterTutorialStage()
{
    Queue(m_DeleteQueue, {TUTORIAL1, TUTORIAL3, TUTORIAL5, PAIRLINK_TUTORIAL});
}

void TextureManager::LeaveTutorialProc()
{
    Queue(m_DeleteQueue, {TUTORIAL1, TUTORIAL2, TUTORIAL3, TUTORIAL4, TUTORIAL5, TUTORIAL6, PAIRLINK_TUTORIAL});
}

// SQUARE, HUD and COMMON are left out here, though AfterLogin loads them; BeforeLogin is what
// queues their deletion.
void TextureManager::Logout()
{
    Queue(m_DeleteQueue, {PAIRLINK_BG1, PAIRLINK_BG2, PAIRLINK_ACTION, PAIRLINK_EFFECT, PAIRLINK_NUMBER, PAIRLINK_LBS,
                          PAIRLINK_COUNT, TUTORIAL4, TUTORIAL6, PAIRLINK_MAIN, PAIRLINK_BG3});
}

void TextureManager::AfterItemIntro()
{
    Queue(m_DeleteQueue, {TUTORIAL1, TUTORIAL4, TUTORIAL5});
}

void TextureManager::EnterMainMenu()
{
    Queue(m_DeleteQueue, {PAIRLINK_TUTORIAL});
    // The game data's flag: the main menu's one-time textures go once.
    StoreQueries& stores = StoreQueries::Get();
    // The flag lives in StoreQueries, so a new TextureManager does not repeat the deletions below.
    if (stores.IsMainMenuTextureLoaded())
        return;
    Queue(m_DeleteQueue, {PAIRLINK_ACHIEVE, PAIRLINK_COUNT2});
    stores.SetMainMenuTextureLoaded();
}

void TextureManager::RemoveAbout()
{
    Queue(m_DeleteQueue, {PAIRLINK_ABOUT});
}

void TextureManager::LeaveMedalProc()
{
    Queue(m_DeleteQueue, {PAIRLINK_COUNT2});
}

void TextureManager::Update(float)
{
    NP2DSTextureCache* cache = NP2DSTextureCache::sInstance;
    if (cache == nullptr)
        return;
    // A slot that waits in both queues is deleted first and loaded afterwards, whichever was
    // queued first.
    if (!m_DeleteQueue.empty()) {
        const unsigned long slot = m_DeleteQueue.front();
        m_DeleteQueue.pop_front();
        cache->DelTexture(static_cast<uint32_t>(slot));
    } else if (!m_LoadQueue.empty()) {
        const auto slot = static_cast<uint32_t>(m_LoadQueue.front());
        // Removed before the load is tried, so a file that fails is traced once and not tried
        // again in the next frame.
        m_LoadQueue.pop_front();
        const NPTexturePalette::TextureWrap* wrap = cache->GetWrap(slot);
        // A texture that is already loaded is left alone, but it still uses up this frame's turn.
        if (wrap == nullptr || wrap->texture)
            return;
        // A file that is missing or damaged leaves no texture or one of 0 x 0.
        const NPTexture* texture = cache->ResTexture(slot);
        if (texture == nullptr || texture->GetWidth() == 0)
            Debug::Trace("TextureManager: cannot load texture %s%s\n", cache->GetPath(slot).c_str(),
                         cache->GetFile(slot).c_str());
    }
}

} // namespace Lumora
