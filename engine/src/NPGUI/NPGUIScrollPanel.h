#pragma once

#include "NPGUIControlOf.h"
#include "NPGUIScrollable.h"

// A scrollable whose content size is the extent of its children (never
// smaller than its view). Scrolls vertically only.
class NPGUIScrollPanel : public NPGUIControlOf<NPGUIScrollPanel, NPGUIScrollable>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIScrollPanel(NPGUIWindow* window = nullptr);

    void UpdateInvalid() override;
};
