/*
 * Declares a control that adds no properties or drawing code of its own.
 */
#pragma once

#include "NPGUIControl.h"
#include "NPGUIControlOf.h"

class NPGUIPicture : public NPGUIControlOf<NPGUIPicture, NPGUIControl>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIPicture(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}
};
