/*
 * Provides the picture's type information and instantiates its property base.
 */
#include "NPGUIPicture.h"

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIPicture, NPGUIControl)

template class NPGUIControlOf<NPGUIPicture, NPGUIControl>;
