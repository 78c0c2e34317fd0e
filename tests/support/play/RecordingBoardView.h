#pragma once

#include <string>
#include <utility>
#include <vector>

#include "PairlinkBoardView.h"

namespace Lumora {
class PairlinkAI;
}

namespace PlayTest {

// Keeps the tiles' states like the plain view, records every call, and
// holds each state's end event until Flush delivers it to the rules, so a
// test decides when animations end.
class RecordingBoardView : public Lumora::PairlinkBoardView
{
public:
    struct StateCall
    {
        int index;
        int state;
        int eventId;
    };
    struct TypeCall
    {
        int index;
        int type;
        int attach;
    };

    void SetItemState(int index, int state, int eventId) override;
    void SetItemType(int index, int type, int attach) override { typeCalls.push_back({index, type, attach}); }
    void PlayItemAttachEffect(int index, const std::string& action) override;
    void DrawPathEx(const Pos& a, const Pos& b) override;
    void DrawGlow(const Pos& a, const Pos& b) override;
    void SetTimeOver(bool over) override;
    void SetFever(bool on) override { fevers.push_back(on); }

    // Delivers the held end events in order, including those the deliveries
    // cause, until none is left; returns how many were delivered.
    int Flush(Lumora::PairlinkAI& rules);
    // Delivers only the oldest held end event; false when none is held.
    bool DeliverOldest(Lumora::PairlinkAI& rules);
    // The last state call of a tile, or {-1, -2, 0} when none was made.
    StateCall LastCall(int index) const;

    std::vector<StateCall> stateCalls;
    std::vector<TypeCall> typeCalls;
    std::vector<std::pair<int, std::string>> attachEffects;
    std::vector<std::pair<Pos, Pos>> segments;
    std::vector<std::pair<Pos, Pos>> glows;
    std::vector<bool> timeOvers;
    std::vector<bool> fevers; // the board's fever display, each switch

private:
    std::vector<std::pair<int, int>> m_Pending; // (index, event id)
};

} // namespace PlayTest
