/*
 * Logs the calls made to the view and lets a test trigger the ends of animations by hand.
 * SetItemState queues an end event in m_Pending, and DeliverOldest sends the front one to the
 * rules, which may set new states and so extend the queue that Flush is draining.
 */
#include "RecordingBoardView.h"

#include "Event.h"
#include "EventDefs.h"
#include "PairlinkAI.h"

namespace PlayTest {

void RecordingBoardView::SetItemState(int index, int state, int eventId)
{
    PairlinkBoardView::SetItemState(index, state, eventId);
    stateCalls.push_back({index, state, eventId});
    // A new state replaces the animation whose end was still held.
    for (auto it = m_Pending.begin(); it != m_Pending.end();)
        it = it->first == index ? m_Pending.erase(it) : it + 1;
    // Event id 0 queues nothing. As older entries of the tile were just erased, it has at most one
    // here.
    if (eventId != 0 && IsItemValid(index))
        m_Pending.emplace_back(index, eventId);
}

void RecordingBoardView::PlayItemAttachEffect(int index, const std::string& action)
{
    attachEffects.emplace_back(index, action);
}

void RecordingBoardView::DrawPathEx(const Pos& a, const Pos& b)
{
    segments.emplace_back(a, b);
}

void RecordingBoardView::DrawGlow(const Pos& a, const Pos& b)
{
    glows.emplace_back(a, b);
}

void RecordingBoardView::SetTimeOver(bool over)
{
    timeOvers.push_back(over);
}

int RecordingBoardView::Flush(Lumora::PairlinkAI& rules)
{
    int delivered = 0;
    while (DeliverOldest(rules))
        ++delivered;
    return delivered;
}

bool RecordingBoardView::DeliverOldest(Lumora::PairlinkAI& rules)
{
    if (m_Pending.empty())
        return false;
    const std::pair<int, int> next = m_Pending.front();
    // Taken out before OnEvent, because the rules may change m_Pending during that call.
    m_Pending.erase(m_Pending.begin());
    int index = next.first;
    Vezaz::Event ended(Vezaz::EVENT_CATEGORY_GAME, next.second, &index);
    rules.OnEvent(&ended);
    return true;
}

RecordingBoardView::StateCall RecordingBoardView::LastCall(int index) const
{
    for (auto it = stateCalls.rbegin(); it != stateCalls.rend(); ++it)
        if (it->index == index)
            return *it;
    return {-1, -2, 0};
}

} // namespace PlayTest
