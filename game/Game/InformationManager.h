#pragma once

#include <deque>
#include <string>

#include "Singleton.h"

namespace Lumora {

enum Thief_Status
{
    THIEF_NONE = 0,
    THIEF_LOOKING = 1, // the page was opened to look at the heart thief
    THIEF_LOOKED = 2,
};

// The players whose information pages were opened one after the other
// (newest at the back), and the look at a heart thief in progress.
class InformationManager : public Vezaz::Singleton<InformationManager>
{
public:
    InformationManager();
    virtual ~InformationManager();

    void Push(const std::string& playerID) { m_Stack.push_back(playerID); }
    // Does nothing on an empty stack.
    void Pop();
    int GetSize() const { return static_cast<int>(m_Stack.size()); }
    // The newest id; the empty id on an empty stack.
    std::string Top() const;
    // Drops the newest id only (not the whole stack) and forgets the thief.
    void Clear();

    void SetThiefInfo(Thief_Status status, const std::string& id);
    Thief_Status GetThiefStatus() const { return m_ThiefStatus; }
    const std::string& GetThiefID() const { return m_strThiefID; }

private:
    std::deque<std::string> m_Stack;
    Thief_Status m_ThiefStatus = THIEF_NONE;
    std::string m_strThiefID;
};

} // namespace Lumora
