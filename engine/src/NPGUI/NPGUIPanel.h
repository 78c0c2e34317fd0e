#pragma once

#include "NPGUIControl.h"

class NPGUIPanel : public NPGUIControl
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIPanel(NPGUIWindow* window = nullptr) : NPGUIControl(window) {}
    static NPGUIControlOwned NewControl();
};
