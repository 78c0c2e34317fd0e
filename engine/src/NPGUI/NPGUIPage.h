#pragma once

#include "NPGUIPanel.h"

// A panel under its own class name; its templates are the panel's.
class NPGUIPage : public NPGUIPanel
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIPage(NPGUIWindow* window = nullptr) : NPGUIPanel(window) {}
    static NPGUIControlOwned NewControl();
};
