/*
 * Provides the panel's type information and instantiates its property base.
 */
#include "NPGUIPanel.h"

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIPanel, NPGUIControl)

template class NPGUIControlOf<NPGUIPanel, NPGUIControl>;
