/*
 * Declares a control that adds no properties or behaviour of its own.
 */
#pragma once

#include "NPGUIControl.h"
#include "NPGUIControlOf.h"

class NPGUIPanel : public NPGUIControlOf<NPGUIPanel, NPGUIControl>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIPanel(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}
};
