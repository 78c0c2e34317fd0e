/*
 * Instantiates the control template and run-time type for list items.
 */
#include "NPGUIListBoxAdvItem.h"

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIListBoxAdvItem, NPGUIPanel)

template class NPGUIControlOf<NPGUIListBoxAdvItem, NPGUIPanel>;
