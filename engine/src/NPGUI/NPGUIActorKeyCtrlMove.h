/*
 * Keeps one value array per animated property beside the base's key frames; the base's Update
 * moves the tick and calls UpdateControl to apply them.
 */
#pragma once

#include <vector>

#include "NPColor.h"
#include "NPGUIActorKeyCtrlBase.h"
#include "NPGUIUnit.h"
#include "NPVector2.h"
#include "NPVector3.h"

class NPGUIActorKeyData;

// Animates a control's position, colour, opacity, scale and angle.
class NPGUIActorKeyCtrlMove : public NPGUIActorKeyCtrlBase
{
public:
    explicit NPGUIActorKeyCtrlMove(NPGUIControl* control) : NPGUIActorKeyCtrlBase(control) {}

    void SetActorKeyVec(const NPGUIActorKeyData& data);
    void Clear() override;
    void UpdateControl() override;

    // An array is applied only while it holds exactly one value per key.
    std::vector<NPGUIUnitVec2> m_trans;
    std::vector<NPColor> m_color;
    std::vector<NPVector2> m_scale;
    std::vector<float> m_alpha;
    std::vector<NPVector3> m_angle;
};
