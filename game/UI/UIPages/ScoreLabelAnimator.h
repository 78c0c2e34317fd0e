#pragma once

class NPGUILabel;

namespace Lumora {

// One count-up of a label: from a start value to a target in a number of
// updates, the value shown with thousands separators after every step.
class ScoreLabelAnimator
{
public:
    // A target below the number of steps takes that many steps instead, so
    // each step adds at least 1; the last step shows the target exactly.
    void Init(NPGUILabel* label, int from, int to, int steps);
    // One step; nothing once done.
    void Update();
    // Jumps to the last step, as a skip does.
    void Finish();
    bool IsDone() const { return m_iDone >= m_iSteps; }

    int GetCurrent() const { return m_iCurrent; }
    int GetStep() const { return m_iStep; }
    int GetSteps() const { return m_iSteps; }
    int GetDone() const { return m_iDone; }

private:
    void Show() const;

    NPGUILabel* m_pLabel = nullptr; // not owned; may be null
    int m_iTarget = 0;
    int m_iStep = 0;
    int m_iCurrent = 0;
    int m_iSteps = 0;
    int m_iDone = 0;
};

} // namespace Lumora
