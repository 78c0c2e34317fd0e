#pragma once

#include "NPGUIControl.h"

class NPGUIPicture : public NPGUIControl
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIPicture(NPGUIWindow* window = nullptr) : NPGUIControl(window) {}
    static NPGUIControlOwned NewControl();
};
