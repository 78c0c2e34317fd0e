/*
 * Ties the type record of NPRenderTexture to its base class, NPCommonTexture.
 */
#include "NPRenderTexture.h"

NP_IMPLEMENT_RTTI(NPRenderTexture, NPCommonTexture)
