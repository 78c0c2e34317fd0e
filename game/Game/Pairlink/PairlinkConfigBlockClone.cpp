// The tile-appearance pool of PairlinkConfig: the tile team of a game, its
// appearance list and the shared copies of the normal tile's actor file.
#include "Debug.h"
#include "PairlinkArtRegistry.h"
#include "PairlinkConfig.h"
#include "RandomGenerator.h"

namespace Lumora {

// The choice adds 1 plus a random step to the previous team and wraps round. With 5 teams and a
// best play total under 11, 4 are offered; after team 2 the steps 0 to 2 give 3, 4 and 5, which
// wrap to 3, 0 and 1, so 2 cannot come up. With one team the remainder by 1 is 0 whatever the
// step.
int PairlinkConfig::InitBlockTeamSprite(int mode)
{
    if (mode != PAIRLINK_MODE_QUICK && mode != PAIRLINK_MODE_ENDLESS)
        return m_iBlockTeam;
    int teams = static_cast<int>(m_NormalTeamSprites.size());
    if (teams > 1 && m_iBestPlayTotal < FULL_TEAM_RESULTS)
        --teams;
    if (teams <= 0)
        return m_iBlockTeam;
    // Before the first game (team -1) this is simply a random team.
    m_iBlockTeam = (m_iBlockTeam + 1 + RandomGenerator::Rand(teams - 1)) % teams;
    // A negative sum would leave a negative remainder in C++, and the value indexes
    // m_NormalTeamSprites below.
    if (m_iBlockTeam < 0)
        m_iBlockTeam += teams;

    // Only the appearance list starts over; clone records and their use counts stay as they are.
    m_BlockShowVec.clear();
    const int sprite = m_NormalTeamSprites[static_cast<size_t>(m_iBlockTeam)].spriteIndex;
    const std::vector<BlockSprite>& layer1 = m_BlockSprites[0];
    // A sprite index outside layer 1 counts as zero frames, so the list stays empty and
    // LoginBlockClone(index) gives -1.
    const int frames =
        sprite >= 0 && static_cast<size_t>(sprite) < layer1.size() ? layer1[static_cast<size_t>(sprite)].frames : 0;
    std::vector<int> left;
    for (int frame = 0; frame < frames; ++frame)
        left.push_back(frame);
    // Drawing without putting back lists each frame once: from 0, 1, 2 a pick of 1 takes frame 1
    // and leaves 0, 2.
    while (!left.empty()) {
        const auto pick = static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(left.size())));
        m_BlockShowVec.push_back({sprite, left[pick]});
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return m_iBlockTeam;
}

// The new record starts with inuse 0, so the caller must count the first use.
int PairlinkConfig::AddBlockClone(int sprite, int frame)
{
    const int index = static_cast<int>(m_BlockCloneVec.size());
    BlockClone clone;
    clone.sprite = sprite;
    clone.frame = frame;
    PairlinkArtRegistry& art = PairlinkArtRegistry::Get();
    const int normal = art.GetActorFileID(m_NormalBlock.path, m_NormalBlock.file);
    clone.id = normal >= 0 ? art.CloneActorFile(normal) : -1;
    // Record 0 gets -2 and record 3 gets -5, which keeps -1 free as the failure result.
    if (clone.id < 0)
        clone.id = -2 - index;
    m_BlockCloneVec.push_back(clone);
    return index;
}

int PairlinkConfig::LoginBlockClone(int index)
{
    const bool inRange = index >= 0 && index < static_cast<int>(m_BlockShowVec.size());
    Debug::Assert(inRange, "PairlinkConfig::LoginBlockClone index >= 0 && index < (int)m_BlockShowVec.size()");
    if (!inRange)
        return -1;
    const BlockShow& show = m_BlockShowVec[static_cast<size_t>(index)];
    return LoginBlockClone(show.sprite, show.frame);
}

int PairlinkConfig::LoginBlockClone(int sprite, int frame)
{
    BlockClone* chosen = nullptr;
    for (BlockClone& clone : m_BlockCloneVec) {
        if (clone.sprite == sprite && clone.frame == frame && clone.inuse > 0) {
            ++clone.inuse;
            return clone.id;
        }
    }
    // Free records are tried only after the whole pool was searched for a match, or one appearance
    // could end up in two clones.
    for (BlockClone& clone : m_BlockCloneVec) {
        if (clone.sprite == -1 && clone.frame == -1) {
            Debug::Assert(clone.inuse == 0, "PairlinkConfig::LoginBlockClone 0 == m_BlockCloneVec[i].inuse");
            chosen = &clone;
            break;
        }
    }
    // The address is taken after the record is added, because growing the vector can move its
    // elements.
    if (chosen == nullptr)
        chosen = &m_BlockCloneVec[static_cast<size_t>(AddBlockClone(sprite, frame))];
    chosen->sprite = sprite;
    chosen->frame = frame;
    ++chosen->inuse;
    CalculateBlockClone(*chosen);
    return chosen->id;
}

// An id that matches no record, such as -1 from a failed login, changes nothing.
void PairlinkConfig::LogoutBlockClone(int cloneId)
{
    for (BlockClone& clone : m_BlockCloneVec) {
        if (clone.id != cloneId)
            continue;
        --clone.inuse;
        Debug::Assert(clone.inuse >= 0, "PairlinkConfig::LogoutBlockClone");
        // The last logout frees the record but keeps its id, so the next login can take over the
        // same copy.
        if (clone.inuse <= 0) {
            clone.inuse = 0;
            clone.sprite = -1;
            clone.frame = -1;
        }
        return;
    }
}

// The same sprite index and frame are applied to each layer, but looked up in that layer's own
// list. A layer without that sprite is skipped and does not count as a failure.
bool PairlinkConfig::CalculateBlockClone(BlockClone& clone)
{
    PairlinkArtRegistry& art = PairlinkArtRegistry::Get();
    if (clone.id < 0) {
        Debug::Assert(false, "PairlinkConfig::CalculateBlockClone NULL != pClone");
        return false;
    }
    bool ok = true;
    for (int k = 0; k < LAYER_COUNT; ++k) {
        const std::vector<BlockSprite>& sprites = m_BlockSprites[k];
        if (clone.sprite < 0 || static_cast<size_t>(clone.sprite) >= sprites.size())
            continue;
        const BlockSprite& variant = sprites[static_cast<size_t>(clone.sprite)];
        if (!art.SetCloneLayerFrame(clone.id, m_NormalBlockLayer[k], variant.id, clone.frame)) {
            Debug::Assert(false, "PairlinkConfig::CalculateBlockClone NULL != pLayer");
            ok = false;
        }
    }
    return ok;
}

} // namespace Lumora
