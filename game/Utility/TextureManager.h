#pragma once

#include <cstdint>
#include <list>

#include "Singleton.h"
#include "TextureFileTable.h"

namespace Lumora {

// Frees the textures of the screens the player has left and loads the main
// game's textures ahead of the first game, as the game moves between its
// phases. A phase only queues texture slots of the 2D texture cache; Update
// handles one slot a frame, every pending deletion before any pending load.
// Main thread only.
class TextureManager : public Vezaz::Singleton<TextureManager>
{
public:
    static constexpr TextureFile LOGO = TEXTURE_FILE_TABLE[TEX_LOGO];
    static constexpr TextureFile TUTORIAL1 = TEXTURE_FILE_TABLE[TEX_TUTORIAL1];
    static constexpr TextureFile TUTORIAL2 = TEXTURE_FILE_TABLE[TEX_TUTORIAL2];
    static constexpr TextureFile TUTORIAL3 = TEXTURE_FILE_TABLE[TEX_TUTORIAL3];
    static constexpr TextureFile TUTORIAL4 = TEXTURE_FILE_TABLE[TEX_TUTORIAL4];
    static constexpr TextureFile TUTORIAL5 = TEXTURE_FILE_TABLE[TEX_TUTORIAL5];
    static constexpr TextureFile TUTORIAL6 = TEXTURE_FILE_TABLE[TEX_TUTORIAL6];
    static constexpr TextureFile LOGIN1 = TEXTURE_FILE_TABLE[TEX_LOGIN1];
    static constexpr TextureFile LOGIN2 = TEXTURE_FILE_TABLE[TEX_LOGIN2];
    static constexpr TextureFile PAIRLINK_BG1 = TEXTURE_FILE_TABLE[TEX_PAIRLINK_BG1];
    static constexpr TextureFile PAIRLINK_BG2 = TEXTURE_FILE_TABLE[TEX_PAIRLINK_BG2];
    static constexpr TextureFile PAIRLINK_BG3 = TEXTURE_FILE_TABLE[TEX_PAIRLINK_BG3];
    static constexpr TextureFile PAIRLINK_BG4 = TEXTURE_FILE_TABLE[TEX_PAIRLINK_BG4];
    static constexpr TextureFile PAIRLINK_SQUARE = TEXTURE_FILE_TABLE[TEX_PAIRLINK_SQUARE];
    static constexpr TextureFile PAIRLINK_ABOUT = TEXTURE_FILE_TABLE[TEX_PAIRLINK_ABOUT];
    static constexpr TextureFile PAIRLINK_ACTION = TEXTURE_FILE_TABLE[TEX_PAIRLINK_ACTION];
    static constexpr TextureFile PAIRLINK_EFFECT = TEXTURE_FILE_TABLE[TEX_PAIRLINK_EFFECT];
    static constexpr TextureFile PAIRLINK_HUD = TEXTURE_FILE_TABLE[TEX_PAIRLINK_HUD];
    static constexpr TextureFile PAIRLINK_NUMBER = TEXTURE_FILE_TABLE[TEX_PAIRLINK_NUMBER];
    static constexpr TextureFile PAIRLINK_TUTORIAL = TEXTURE_FILE_TABLE[TEX_PAIRLINK_TUTORIAL];
    static constexpr TextureFile PAIRLINK_ACHIEVE = TEXTURE_FILE_TABLE[TEX_PAIRLINK_ACHIEVE];
    static constexpr TextureFile PAIRLINK_COMMON = TEXTURE_FILE_TABLE[TEX_PAIRLINK_COMMON];
    static constexpr TextureFile PAIRLINK_LBS = TEXTURE_FILE_TABLE[TEX_PAIRLINK_LBS];
    static constexpr TextureFile PAIRLINK_MAIN = TEXTURE_FILE_TABLE[TEX_PAIRLINK_MAIN];
    static constexpr TextureFile PAIRLINK_COUNT = TEXTURE_FILE_TABLE[TEX_PAIRLINK_COUNT];
    static constexpr TextureFile PAIRLINK_COUNT2 = TEXTURE_FILE_TABLE[TEX_PAIRLINK_COUNT2];
    static constexpr TextureFile PAIRLINK_EN = TEXTURE_FILE_TABLE[TEX_PAIRLINK_EN];

    TextureManager() = default;
    virtual ~TextureManager() = default;

    void BeforeLogin();
    void AfterLogin();
    void Login();
    void BeforeTutorialStage();
    void EnterTutorialStage();
    void LeaveTutorialProc();
    void Logout();
    void AfterItemIntro();
    void EnterMainMenu();
    void RemoveAbout();
    void LeaveMedalProc();

    // Every frame, also while the game is paused: at most one slot.
    void Update(float dt);


    const std::list<unsigned long>& GetLoadQueue() const { return m_LoadQueue; }
    const std::list<unsigned long>& GetDeleteQueue() const { return m_DeleteQueue; }

private:
    // Appends the slot of each texture (registering unknown ones) in order.
    static void Queue(std::list<unsigned long>& queue, std::initializer_list<TextureFile> textures);

    std::list<unsigned long> m_LoadQueue;
    std::list<unsigned long> m_DeleteQueue;
};

} // namespace Lumora
