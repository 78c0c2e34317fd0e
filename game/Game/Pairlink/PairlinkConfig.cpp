/*
 * Loads the game's XML configuration into lists of art, tile teams, backgrounds and link effects,
 * then the mode configurations and two small tables it names. Sprite and actor files are
 * registered through PairlinkArtRegistry on the way, and what is kept here is their ids. The order
 * matters at the end: the list of negative indexes is worked out from the sprite lists, so those
 * must be filled first. Afterwards the object mainly answers lookups, with one of its two modes
 * selected as current.
 */
#include "PairlinkConfig.h"

#include <cstdio>

#include "ConfigTable.h"
#include "Debug.h"
#include "EncryptTiXmlDocument.h"
#include "PairlinkArtRegistry.h"
#include "XmlConfigHelper.h"

namespace Lumora {

namespace {


// "tiles.png" with k = 2 gives "tiles_2.png": the suffix goes before the first ".".
std::string LayerFileName(const std::string& file, int k)
{
    const std::string suffix = "_" + std::to_string(k);
    const size_t dot = file.find('.');
    // A name without a dot gets the suffix at its end, so "tiles" becomes "tiles_2". With several
    // dots the first one counts: "a.b.png" becomes "a_2.b.png".
    if (dot == std::string::npos)
        return file + suffix;
    return file.substr(0, dot) + suffix + file.substr(dot);
}

ArtDataInfo Art(const TiXmlElement* element, const char* actionAttribute)
{
    ArtDataInfo info;
    info.path = XmlConfigHelper::Attribute(element, "Path");
    info.file = XmlConfigHelper::Attribute(element, "File");
    if (actionAttribute != nullptr)
        info.action = XmlConfigHelper::Attribute(element, actionAttribute);
    return info;
}

int ActorFileID(const TiXmlElement* element)
{
    // A missing element gives -1, the same value the registry returns for a file that does not
    // exist.
    if (element == nullptr)
        return -1;
    return PairlinkArtRegistry::Get().GetActorFileID(XmlConfigHelper::Attribute(element, "Path"),
                                                     XmlConfigHelper::Attribute(element, "File"));
}

} // namespace

// The current mode points at a member of this same object, so it is never null, but a memberwise
// copy would still point into the object it was copied from.
PairlinkConfig::PairlinkConfig()
    : m_pCurrentMode(&m_QuickMode), m_iBombActorId(-1), m_iStarActorId(-1), m_NormalBlockLayer{-1, -1, -1},
      m_iBombIdleMin(0), m_iBombIdleMax(0), m_iQuickBombInterval(DEFAULT_QUICK_BOMB_INTERVAL), m_bOffline(false),
      m_bUsingInviteReward(false)
{}

PairlinkConfig::~PairlinkConfig() = default;

// A document that cannot be loaded or has no Data element returns false with everything held
// before untouched. Later failures also return false, but by then the lists have been replaced.
bool PairlinkConfig::CreateGameConfig(const std::string& path)
{
    EncryptTiXmlDocument doc(path);
    if (!doc.LoadFile())
        return false;
    const TiXmlElement* data = doc.FirstChildElement("Data");
    Debug::Assert(data != nullptr, "PairlinkConfig::CreateGameConfig NULL != xmlData");
    // The test repeats the assertion because execution may continue after it, and the lines below
    // need the element.
    if (data == nullptr)
        return false;

    m_iBombActorId = ActorFileID(data->FirstChildElement("BombBlock"));
    m_iStarActorId = ActorFileID(data->FirstChildElement("StarBlock"));
    m_NormalBlock = Art(data->FirstChildElement("NormalBlock"), nullptr);

    const TiXmlElement* layers = data->FirstChildElement("NormalBlockLayer");
    for (int k = 0; k < LAYER_COUNT; ++k) {
        char name[16];
        std::snprintf(name, sizeof(name), "Layer%d", k + 1);
        // Layer numbers in the attribute names start at 1 and the array at 0, so "Layer1" fills
        // entry 0. A layer that is not given becomes -1.
        m_NormalBlockLayer[k] = XmlConfigHelper::IntAttribute(layers, name, -1);
    }

    // The lists are emptied before they are filled, so a second load replaces the sprites instead
    // of adding to them.
    for (std::vector<BlockSprite>& list : m_BlockSprites)
        list.clear();
    const TiXmlElement* sprites = data->FirstChildElement("NormalBlockSprite");
    int spriteIndex = 0;
    for (const TiXmlElement* e = sprites ? sprites->FirstChildElement("Sprite") : nullptr; e != nullptr;
         e = e->NextSiblingElement("Sprite"), ++spriteIndex) {
        // Each Sprite element adds one entry to every layer's list, so the same position in each
        // list belongs to the same element. For the element at position 4, layer 2 is
        // m_BlockSprites[1][4].
        for (int k = 1; k <= LAYER_COUNT; ++k) {
            BlockSprite sprite;
            sprite.spriteIndex = spriteIndex;
            PairlinkArtRegistry& art = PairlinkArtRegistry::Get();
            sprite.id = art.GetFrameFileID(XmlConfigHelper::Attribute(e, "Path"),
                                           LayerFileName(XmlConfigHelper::Attribute(e, "File"), k));
            Debug::Assert(sprite.id != -1, "PairlinkConfig::CreateGameConfig -1 != kBlockSprite.id");
            const int frames = sprite.id != -1 ? art.GetFrameCount(sprite.id) : -1;
            Debug::Assert(frames >= 0, "PairlinkConfig::CreateGameConfig NULL != pFrameFile");
            // A file that failed to load is still pushed, with id -1 and 0 frames. Leaving it out
            // would shift the later entries of that layer against the other layers.
            sprite.frames = frames > 0 ? frames : 0;
            m_BlockSprites[k - 1].push_back(sprite);
        }
    }

    m_BlockTeams.clear();
    const TiXmlElement* teams = data->FirstChildElement("NormalBlockTeam");
    for (const TiXmlElement* e = teams ? teams->FirstChildElement("BlockTeam") : nullptr; e != nullptr;
         e = e->NextSiblingElement("BlockTeam")) {
        BlockTeam team;
        // The size before the push is the position the new team gets, so indexes run 0, 1, 2 in
        // file order. The background and team lists below number their entries in the same way.
        team.index = static_cast<int>(m_BlockTeams.size());
        team.sprite[0] = XmlConfigHelper::IntAttribute(e, "Sprite_1", -1);
        team.sprite[1] = XmlConfigHelper::IntAttribute(e, "Sprite_2", -1);
        team.sprite[2] = XmlConfigHelper::IntAttribute(e, "Sprite_3", -1);
        m_BlockTeams.push_back(team);
    }

    m_BackGrounds.clear();
    const TiXmlElement* backgrounds = data->FirstChildElement("NormalBackGround");
    for (const TiXmlElement* e = backgrounds ? backgrounds->FirstChildElement("BackGround") : nullptr; e != nullptr;
         e = e->NextSiblingElement("BackGround")) {
        ArtDataInfo info = Art(e, "Action");
        info.id = static_cast<int>(m_BackGrounds.size());
        m_BackGrounds.push_back(info);
    }

    m_NormalTeamBgs.clear();
    const TiXmlElement* teamBgs = data->FirstChildElement("NormalTeamBg");
    for (const TiXmlElement* e = teamBgs ? teamBgs->FirstChildElement("Team") : nullptr; e != nullptr;
         e = e->NextSiblingElement("Team")) {
        NormalTeamBg bg;
        bg.index = static_cast<int>(m_NormalTeamBgs.size());
        bg.bgIndex = XmlConfigHelper::IntAttribute(e, "BGIndex", -1);
        bg.particleIndex = XmlConfigHelper::IntAttribute(e, "ParticleIndex", -1);
        m_NormalTeamBgs.push_back(bg);
    }

    m_NormalTeamSprites.clear();
    const TiXmlElement* teamSprites = data->FirstChildElement("NormalTeamSprite");
    for (const TiXmlElement* e = teamSprites ? teamSprites->FirstChildElement("Team") : nullptr; e != nullptr;
         e = e->NextSiblingElement("Team")) {
        NormalTeamSprite sprite;
        sprite.index = static_cast<int>(m_NormalTeamSprites.size());
        sprite.spriteIndex = XmlConfigHelper::IntAttribute(e, "SpriteIndex", -1);
        m_NormalTeamSprites.push_back(sprite);
    }

    m_LinkEffectArt = Art(data->FirstChildElement("LinkEffect"), nullptr);
    m_LinkEffects.clear();
    const TiXmlElement* linkTypes = data->FirstChildElement("LinkTypes");
    for (const TiXmlElement* e = linkTypes ? linkTypes->FirstChildElement("LinkType") : nullptr; e != nullptr;
         e = e->NextSiblingElement("LinkType")) {
        LinkEffect link;
        // Unlike the lists above, the index comes from the file and is 0 when absent, so it need
        // not match the position in the list.
        link.index = XmlConfigHelper::IntAttribute(e, "Index", 0);
        // Line, start and end share one path and file and differ only in the action set next.
        link.line = link.start = link.end = m_LinkEffectArt;
        link.line.action = XmlConfigHelper::Attribute(e, "LinkLine");
        link.start.action = XmlConfigHelper::Attribute(e, "LinkStart");
        link.end.action = XmlConfigHelper::Attribute(e, "LinkEnd");
        m_LinkEffects.push_back(link);
    }
    // At least one link type is required. Returning here leaves the modes, the gameplay and effect
    // tables, the map paths and the negative indexes as they were.
    if (m_LinkEffects.empty()) {
        Debug::Assert(false, "[PairlinkConfig]LinkEffect config error\n");
        return false;
    }

    m_StarEffect = Art(data->FirstChildElement("StarEffect"), "ActionName");
    const std::string quick = XmlConfigHelper::Attribute(data->FirstChildElement("QuickModeConfig"), "Path");
    bool loaded = m_QuickMode.CreateModeConfig(quick);
    const std::string endless = XmlConfigHelper::Attribute(data->FirstChildElement("EndlessModeConfig"), "Path");
    // The call stands left of && so that it runs even after an earlier failure. If the quick mode
    // fails, the endless mode and both tables are still loaded, and the result is false all the
    // same.
    loaded = m_EndlessMode.CreateModeConfig(endless) && loaded;
    loaded = CreateGameplayConfig(XmlConfigHelper::Text(data->FirstChildElement("Gameplay"))) && loaded;
    loaded = CreateGameEffectConfig(XmlConfigHelper::Text(data->FirstChildElement("GameEffectConfig"))) && loaded;
    m_strMapPathLandscape = XmlConfigHelper::Attribute(data->FirstChildElement("MapPathLandscape"), "Path");
    m_strMapPathPortrait = XmlConfigHelper::Attribute(data->FirstChildElement("MapPathPortrait"), "Path");
    // The paths must be read from the document before they are handed on; only the quick mode
    // receives them here.
    m_QuickMode.SetMapPaths(m_strMapPathLandscape, m_strMapPathPortrait);

    Debug::Trace("[PairlinkConfig] CreateGameConfig over \n");
    // Runs even when one of the loads above failed, as it depends on the sprite lists alone.
    CalculateTesselPangIndex();
    return loaded;
}

bool PairlinkConfig::CreateGameplayConfig(const std::string& path)
{
    ConfigTable table = ConfigTable::ReadFirstRow(path);
    // Works on a copy and stores it back only when every cell was accepted, so a bad cell cannot
    // leave a mix of old and new values. A column missing from the line sets its value to 0
    // without refusing the table.
    GameplayInfo gameplay = m_Gameplay;
    gameplay.touchTolerance1 = table.Float(0, 0);
    gameplay.touchTolerance2 = table.Float(0, 1);
    gameplay.preparedAlphaStart = table.Float(0, 2);
    gameplay.preparedAlphaEnd = table.Float(0, 3);
    gameplay.hintDelay = table.Float(0, 4);
    gameplay.value6 = table.Int(0, 5);
    gameplay.value7 = table.Int(0, 6);
    if (table.Refused())
        return false;
    m_Gameplay = gameplay;
    Debug::Trace("[Pairlink config] gameplay config file loaded\n");
    return true;
}

bool PairlinkConfig::CreateGameEffectConfig(const std::string& path)
{
    ConfigTable table = ConfigTable::ReadFirstRow(path);
    // Both limits are held in locals until the table is accepted, so they change together or not
    // at all.
    const int idleMin = table.Int(0, 0);
    const int idleMax = table.Int(0, 1);
    if (table.Refused())
        return false;
    m_iBombIdleMin = idleMin;
    m_iBombIdleMax = idleMax;
    Debug::Trace("[Pairlink config] game effect config file loaded\n");
    return true;
}

// Fills the list from the frame count of the second Sprite element in the first layer. With 3
// frames it holds -1, -2, -3; with fewer than two sprites, or no frames, it stays empty.
void PairlinkConfig::CalculateTesselPangIndex()
{
    m_TesselPangIndexes.clear();
    const std::vector<BlockSprite>& layer1 = m_BlockSprites[0];
    if (layer1.size() < 2)
        return;
    for (int n = 1; n <= layer1[1].frames; ++n)
        m_TesselPangIndexes.push_back(-n);
}

// A value that is neither mode leaves the current one selected, so the pointer stays valid.
void PairlinkConfig::SetMode(int mode)
{
    if (mode == PAIRLINK_MODE_QUICK)
        m_pCurrentMode = &m_QuickMode;
    else if (mode == PAIRLINK_MODE_ENDLESS)
        m_pCurrentMode = &m_EndlessMode;
}

// The pointer leads into the list and is invalid after the next CreateGameConfig that refills it,
// so it should not be kept across a reload. An index of -1, the value used for absent attributes,
// gives null.
const ArtDataInfo* PairlinkConfig::GetBackGround(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_BackGrounds.size())
        return nullptr;
    return &m_BackGrounds[static_cast<size_t>(index)];
}

// The index is the team's position in the file, counted from 0. Callers must expect null for a
// team that has no entry, and the pointer lasts no longer than the list's current contents.
const NormalTeamBg* PairlinkConfig::GetNormalTeamBg(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_NormalTeamBgs.size())
        return nullptr;
    return &m_NormalTeamBgs[static_cast<size_t>(index)];
}

} // namespace Lumora
