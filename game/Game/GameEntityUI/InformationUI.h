#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GameEvents.h"
#include "InformationUIImp.h"
#include "PageWrapper.h"

namespace Lumora {

// A player's information page's entity component (page type 23): opens the
// card, hands it the achievement rows, the cell events and the seconds of a
// pause, and closes it (the way back may pass through the thief's card).
class InformationUI : public PageWrapper<InformationUI, InformationUIImp, PT_INFORMATION>
{
public:
    using AchieveData = AchieveRowData;
    // The information page's next state after the thief's card opens.
    static constexpr int NEXT_STATE_THIEF = 4;
    static const Vezaz::RTTI sRTTI;

    void InitInformationUI(const std::string& playerId);
    void InitInformationUI(int page);
    void OnEvent(Vezaz::Event* event) override;
    // Closes the card (pop: the information stack forgets its top too);
    // back on the own card with a thief being looked at, the thief's card
    // opens.
    void Back(bool pop);

    // Whole seconds since the pause (ms_iPauseTime), which is cleared; -1
    // without a pause. `now` in milliseconds of v3oTimerGetUST.
    static int TakePauseSeconds(uint64_t now);

    const std::vector<AchieveData>& GetAchieveData() const { return m_AchieveData; }

    // When the game paused (milliseconds of v3oTimerGetUST), 0 when no pause
    // is pending; one value for every information wrapper.
    static uint64_t ms_iPauseTime;

private:
    std::vector<AchieveData> m_AchieveData;
};

} // namespace Lumora
