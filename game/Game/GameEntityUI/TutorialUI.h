#pragma once

#include <cstdint>
#include <vector>

#include "PageWrapper.h"

namespace Lumora {

class TutorialUIImp;

// The tutorial overlay's entity component (page type 19).
class TutorialUI : public PageWrapper<TutorialUI, TutorialUIImp, PT_TUTORIAL>
{
public:
    struct TutorialData
    {
        int32_t id = 0;
    };
    static const Vezaz::RTTI sRTTI;

    // Readies the tutorial's textures and its three steps.
    void InitTutorialUI();
    // Starts the tutorial's quick game.
    void StartGame();

    const std::vector<TutorialData>& GetSteps() const { return m_Steps; }

private:
    std::vector<TutorialData> m_Steps;
};

} // namespace Lumora

// The page class completes the wrapper; it needs TutorialData, defined above.
#include "TutorialUIImp.h"
