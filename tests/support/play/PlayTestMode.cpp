/*
 * Extends the base rules with a stage board built from a map file, a win condition, and a log of
 * sounds and wins. Each override calls the base as well; OnEvent then takes ended removals off the
 * base's list and marks the stage cleared.
 */
#include "PlayTestMode.h"

#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "PairlinkConfig.h"
#include "PairlinkConfigQuickMode.h"
#include "PairlinkModeConfig.h"

namespace PlayTest {

const Vezaz::RTTI PlayTestMode::sRTTI("PlayTestMode", &Lumora::PairlinkAI::sRTTI);

void PlayTestMode::GenerateMap(int mode)
{
    Lumora::PairlinkAI::GenerateMap(mode);
    // In other modes, or without a configuration, the base's result stands.
    if (mode != Lumora::GENERATE_STAGE || Lumora::PairlinkConfig::self == nullptr)
        return;
    Lumora::PairlinkConfigQuickMode& quick = Lumora::PairlinkConfig::self->GetQuickMode();
    const std::vector<int> pairs = Lumora::PairlinkModeConfig::GetTypeInfo(quick.GetConfigFileStr(), m_iMap);
    m_bBuilt = Map().GenerateMapByIndex(quick.GetMapFilePath(m_iMap), KINDS, 0, pairs, {});
    m_iMapIndex = m_iMap;
}

void PlayTestMode::OnEvent(Vezaz::Event* event)
{
    Lumora::PairlinkAI::OnEvent(event);
    if (event == nullptr || event->category != Vezaz::EVENT_CATEGORY_GAME || event->data == nullptr)
        return;
    if (event->type != Lumora::EVENT_REMOVE_ENDED && event->type != Lumora::EVENT_REMOVE_ENDED_SHAKE)
        return;
    // The data is read as a pointer to an int, the tile index that
    // RecordingBoardView::DeliverOldest passes.
    m_RemovedList.remove(*static_cast<const int*>(event->data));
    if (m_iState == STATE_PLAY && m_RemovedList.empty() && m_RemoveData.empty() && Map().NormalBlocksEmpty())
        m_iState = STATE_CLEARED;
}

void PlayTestMode::Win()
{
    Lumora::PairlinkAI::Win();
    ++m_iWins;
}

} // namespace PlayTest

namespace PlayTest {

void PlayTestMode::PlaySound(int id)
{
    sounds.push_back(id);
    Lumora::PairlinkAI::PlaySound(id);
}

} // namespace PlayTest
