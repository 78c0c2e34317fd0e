/*
 * Counts a label up by equal whole steps, one per Update, and lands exactly on the target; Init
 * has to run first, and Finish skips to the end.
 */
#include "ScoreLabelAnimator.h"

#include "NPGUILabel.h"
#include "StringHelper.h"

namespace Lumora {

void ScoreLabelAnimator::Init(NPGUILabel* label, int from, int to, int steps)
{
    m_pLabel = label;
    m_iTarget = to;
    m_iCurrent = from;
    m_iDone = 0;
    m_iSteps = to < steps ? to : steps;
    // A target of 0 or less leaves no steps: the label stays at from.
    if (m_iSteps < 0)
        m_iSteps = 0;
    // Integer division drops the remainder and the last step makes it up: 0 to 100 in 30 steps
    // adds 3 each time, stands at 87 after 29 updates, then shows 100.
    m_iStep = m_iSteps != 0 ? (to - from) / m_iSteps : 0;
    Show();
}

void ScoreLabelAnimator::Update()
{
    if (m_iDone >= m_iSteps)
        return;
    ++m_iDone;
    if (m_iDone == m_iSteps)
        m_iCurrent = m_iTarget;
    else
        m_iCurrent += m_iStep;
    Show();
}

void ScoreLabelAnimator::Finish()
{
    if (m_iDone >= m_iSteps)
        return;
    m_iDone = m_iSteps - 1;
    Update();
}

void ScoreLabelAnimator::Show() const
{
    if (m_pLabel != nullptr)
        m_pLabel->SetTextA(NumberFormat(m_iCurrent));
}

} // namespace Lumora
