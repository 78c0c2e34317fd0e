#pragma once

#include <string>
#include <vector>

#include "PairlinkConfigEndlessMode.h"
#include "PairlinkConfigQuickMode.h"
#include "PairlinkModeConfig.h"
#include "Singleton.h"

namespace Lumora {


// The two game modes.
enum PairlinkMode
{
    PAIRLINK_MODE_QUICK = 1,
    PAIRLINK_MODE_ENDLESS = 2,
};

// One tile sprite set in one of the three layers: its frame file, its
// sprite index and the number of frames (appearances) it holds.
struct BlockSprite
{
    int id = -1;
    int spriteIndex = 0;
    int frames = 0;
};

struct BlockTeam
{
    int index = 0;
    int sprite[3] = {-1, -1, -1};
};

struct NormalTeamBg
{
    int index = 0;
    int bgIndex = -1;
    int particleIndex = -1;
};

struct NormalTeamSprite
{
    int index = 0;
    int spriteIndex = -1;
};

struct LinkEffect
{
    int index = 0;
    ArtDataInfo line;
    ArtDataInfo start;
    ArtDataInfo end;
};

// One appearance of the current game: a frame of a tile sprite set.
struct BlockShow
{
    int sprite = -1;
    int frame = -1;
};

// A copy of the normal tile's actor file showing one appearance; free (for
// any appearance) while sprite and frame are -1, which needs inuse 0.
struct BlockClone
{
    int id = -1; // actor file id of the copy
    int sprite = -1;
    int frame = -1;
    int inuse = 0; // tiles showing it
};

// The single-line Gameplay table.
struct GameplayInfo
{
    float touchTolerance1 = 0.0f;
    float touchTolerance2 = 0.0f;
    float preparedAlphaStart = 0.0f;
    float preparedAlphaEnd = 0.0f;
    float hintDelay = 0.0f; // idle seconds before the automatic hint
    int value6 = 0;
    int value7 = 0;
};

// Everything the tile game reads from "Config/Game/Pairlink/GameCfg.xml"
// and the files it names: tile, bomb, star, background and link art, tile
// teams, gameplay numbers, map folders and the two mode configurations.
class PairlinkConfig : public Vezaz::Singleton<PairlinkConfig>
{
public:
    static constexpr const char* GAME_CONFIG_PATH = "Config/Game/Pairlink/GameCfg.xml";
    // A game's total score never exceeds the cap; the server may set another.
    static constexpr int SCORE_CAP = 2500000;
    static constexpr int DEFAULT_QUICK_BOMB_INTERVAL = 20;
    static constexpr int LAYER_COUNT = 3;

    PairlinkConfig();
    virtual ~PairlinkConfig();

    // Reads the main file and everything it names; stops when the document
    // cannot be loaded. False when it stopped or a table was refused.
    bool CreateGameConfig(const std::string& path);
    // False, the values kept, when a cell is refused (ConfigTable).
    bool CreateGameplayConfig(const std::string& path);
    bool CreateGameEffectConfig(const std::string& path);
    // The special kinds -1 .. -N, N the frames of sprite 1 of layer 1.
    void CalculateTesselPangIndex();

    void SetMode(int mode);
    PairlinkModeConfig* GetCurrentModeConfig() const { return m_pCurrentMode; }
    PairlinkConfigQuickMode& GetQuickMode() { return m_QuickMode; }
    PairlinkConfigEndlessMode& GetEndlessMode() { return m_EndlessMode; }

    const ArtDataInfo* GetBackGround(int index) const;
    const NormalTeamBg* GetNormalTeamBg(int index) const;

    void SetUsingInviteReward(int flag) { m_bUsingInviteReward = flag != 0; }
    bool IsUsingInviteReward() const { return m_bUsingInviteReward; }
    void SetOffline(bool offline) { m_bOffline = offline; }
    bool IsOffline() const { return m_bOffline; }
    void SetQuickBombInterval(int removals) { m_iQuickBombInterval = removals; }
    int GetQuickBombInterval() const { return m_iQuickBombInterval; }
    void SetScoreCap(uint32_t cap) { m_uScoreCap = cap; }
    uint32_t GetScoreCap() const { return m_uScoreCap; }

    const std::vector<int>& GetTesselPangIndexes() const { return m_TesselPangIndexes; }
    const GameplayInfo& GetGameplay() const { return m_Gameplay; }
    int GetBombIdleMin() const { return m_iBombIdleMin; }
    int GetBombIdleMax() const { return m_iBombIdleMax; }
    int GetBombActorId() const { return m_iBombActorId; }
    int GetStarActorId() const { return m_iStarActorId; }
    const ArtDataInfo& GetNormalBlock() const { return m_NormalBlock; }
    int GetNormalBlockLayer(int k) const { return k >= 0 && k < LAYER_COUNT ? m_NormalBlockLayer[k] : -1; }
    const std::vector<BlockSprite>& GetBlockSprites(int layer) const { return m_BlockSprites[layer]; }
    const std::vector<BlockTeam>& GetBlockTeams() const { return m_BlockTeams; }
    const std::vector<NormalTeamSprite>& GetNormalTeamSprites() const { return m_NormalTeamSprites; }
    const std::vector<LinkEffect>& GetLinkEffects() const { return m_LinkEffects; }
    const ArtDataInfo& GetStarEffect() const { return m_StarEffect; }
    const std::string& GetMapPathLandscape() const { return m_strMapPathLandscape; }
    const std::string& GetMapPathPortrait() const { return m_strMapPathPortrait; }

    // Tile appearance. Picks the next tile team for mode 1 or 2 (never the
    // previous one when there are two or more) and deals its frames, in
    // random order, as the game's appearance list; gives the team index.
    int InitBlockTeamSprite(int mode);
    // The team InitBlockTeamSprite last chose (-1 before the first game):
    // the game data's selected tile team.
    int GetSelectedTileTeam() const { return m_iBlockTeam; }
    // Quick- plus endless-mode best results of the player: below
    // FULL_TEAM_RESULTS the last tile team is held back.
    void SetBestPlayTotal(int total) { m_iBestPlayTotal = total; }
    static constexpr int FULL_TEAM_RESULTS = 11;
    const std::vector<BlockShow>& GetBlockShows() const { return m_BlockShowVec; }
    const std::vector<BlockClone>& GetBlockClones() const { return m_BlockCloneVec; }

    // Index of the new clone record.
    int AddBlockClone(int sprite, int frame);
    // Clone of entry `index` of the appearance list; -1 when out of range.
    int LoginBlockClone(int index);
    // The clone showing (sprite, frame), reusing one that shows it, else a
    // free one, else a new one; gives its actor file id. Without drawing
    // (no copy from the sprite system, PairlinkArtRegistry) the id is
    // -2 - record index: unique, never a file, so tiles still share and
    // free clones by id.
    int LoginBlockClone(int sprite, int frame);
    void LogoutBlockClone(int cloneId);

private:
    PairlinkConfigQuickMode m_QuickMode;
    PairlinkConfigEndlessMode m_EndlessMode;
    PairlinkModeConfig* m_pCurrentMode;

    int m_iBombActorId;
    int m_iStarActorId;
    ArtDataInfo m_NormalBlock;
    int m_NormalBlockLayer[LAYER_COUNT];
    std::vector<BlockSprite> m_BlockSprites[LAYER_COUNT];
    std::vector<BlockTeam> m_BlockTeams;
    std::vector<ArtDataInfo> m_BackGrounds;
    std::vector<NormalTeamBg> m_NormalTeamBgs;
    std::vector<NormalTeamSprite> m_NormalTeamSprites;
    ArtDataInfo m_LinkEffectArt;
    std::vector<LinkEffect> m_LinkEffects;
    ArtDataInfo m_StarEffect;
    GameplayInfo m_Gameplay;
    int m_iBombIdleMin;
    int m_iBombIdleMax;
    std::string m_strMapPathLandscape;
    std::string m_strMapPathPortrait;

    int m_iQuickBombInterval;
    uint32_t m_uScoreCap = SCORE_CAP;
    bool m_bOffline;
    bool m_bUsingInviteReward;
    std::vector<int> m_TesselPangIndexes;

    bool CalculateBlockClone(BlockClone& clone);

    int m_iBlockTeam = -1;
    int m_iBestPlayTotal = 0;
    std::vector<BlockShow> m_BlockShowVec;
    std::vector<BlockClone> m_BlockCloneVec;
};

} // namespace Lumora
