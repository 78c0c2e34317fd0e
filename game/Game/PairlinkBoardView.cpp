/*
 * Keeps a state and a validity flag for each board index in two vectors of equal size; an index
 * that is off the board or invalidated reads as -1 and ignores writes until Resize starts a new
 * board.
 */
#include "PairlinkBoardView.h"

namespace Lumora {

void PairlinkBoardView::Resize(int count)
{
    m_States.assign(static_cast<size_t>(count > 0 ? count : 0), -1);
    m_Valid.assign(m_States.size(), true);
}

bool PairlinkBoardView::IsItemValid(int index) const
{
    return InRange(index) && m_Valid[static_cast<size_t>(index)];
}

int PairlinkBoardView::GetItemState(int index) const
{
    return IsItemValid(index) ? m_States[static_cast<size_t>(index)] : -1;
}

void PairlinkBoardView::SetItemState(int index, int state, int)
{
    if (IsItemValid(index))
        m_States[static_cast<size_t>(index)] = state;
}

void PairlinkBoardView::InvalidateItem(int index)
{
    if (InRange(index)) {
        m_Valid[static_cast<size_t>(index)] = false;
        m_States[static_cast<size_t>(index)] = -1;
    }
}

} // namespace Lumora
