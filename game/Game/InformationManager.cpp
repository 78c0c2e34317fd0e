/*
 * Tracks opened player pages as a stack, with PLAYERID_NONE standing for no player.
 */
#include "InformationManager.h"

#include "CommonDefine.h"

namespace Lumora {

InformationManager::InformationManager()
{
    Clear();
}

InformationManager::~InformationManager()
{
    Clear();
}

void InformationManager::Pop()
{
    if (!m_Stack.empty())
        m_Stack.pop_back();
}

std::string InformationManager::Top() const
{
    return m_Stack.empty() ? std::string(PLAYERID_NONE) : m_Stack.back();
}

void InformationManager::Clear()
{
    // Pop's own empty test lets the constructor call this on an empty stack. With A, B and C
    // pushed, A and B remain.
    Pop();
    m_ThiefStatus = THIEF_NONE;
    m_strThiefID = PLAYERID_NONE;
}

void InformationManager::SetThiefInfo(Thief_Status status, const std::string& id)
{
    m_ThiefStatus = status;
    m_strThiefID = id;
}

} // namespace Lumora
