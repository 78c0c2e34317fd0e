/*
 * Sets up the list box whose lanes run horizontally, with vertical scrolling switched off.
 */
#include "NPGUIListBoxRow.h"

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIListBoxRow, NPGUIListBoxBase)

template class NPGUIControlOf<NPGUIListBoxRow, NPGUIListBoxBase>;

NPGUIListBoxRow::NPGUIListBoxRow(NPGUIWindow* window) : NPGUIControlOf(window)
{
    m_bVScroll = false;
}
