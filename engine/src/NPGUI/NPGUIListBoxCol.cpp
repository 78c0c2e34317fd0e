/*
 * Sets up the list box whose lanes run vertically, with horizontal scrolling switched off.
 */
#include "NPGUIListBoxCol.h"

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIListBoxCol, NPGUIListBoxBase)

template class NPGUIControlOf<NPGUIListBoxCol, NPGUIListBoxBase>;

NPGUIListBoxCol::NPGUIListBoxCol(NPGUIWindow* window) : NPGUIControlOf(window)
{
    m_bHScroll = false;
}
