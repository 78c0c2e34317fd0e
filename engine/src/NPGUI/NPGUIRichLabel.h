#pragma once

#include "NPGUIControlOf.h"
#include "NPGUILabelCondition.h"

// A condition label that draws nothing itself and keeps the label's text
// equal to all its prepared texts joined in order.
class NPGUIRichLabel : public NPGUIControlOf<NPGUIRichLabel, NPGUILabelCondition>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIRichLabel(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    // A rich label keeps the index it was loaded with.
    void SetIndex(unsigned long index) override;
    void UpdateSelf(float dt) override;
    void RenderFore() override {}
};
