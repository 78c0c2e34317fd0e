#pragma once

#include "NPGUIPanel.h"
#include "NPVector2.h"

class NPGUILabel;

namespace Lumora {

// One floating combo label of the in-game combo effects: a clone of the
// panel template "ActiveComboPanel" holding a combo-letter label and the
// score, super, time and boom labels, each in a normal and a top size. The
// combo effects keep a pool of them and set one up where a link scored.
class ComboEffectPanel : public NPGUIPanel
{
    NP_DECLARE_RTTI
public:
    // Which label a set-up shows, by bit.
    enum ComboEffectType
    {
        TYPE_SCORE = 1,
        TYPE_SUPER = 2,
        TYPE_TIME = 4,
        TYPE_BOOM = 8,
    };
    enum LabelIndex
    {
        COMBO_NORMAL,
        COMBO_TOP,
        SCORE_NORMAL,
        SCORE_TOP,
        SUPER_NORMAL,
        SUPER_TOP,
        TIME_NORMAL,
        TIME_TOP,
        BOOM_NORMAL,
        BOOM_TOP,
        LABEL_COUNT
    };
    static const char* const kLabelNames[LABEL_COUNT];

    // A clone of the template, its labels bound; null without the template.
    static NPOwned<ComboEffectPanel> CreateFromTemplate();

    // Shows the combo letter (n above 0 with a combo type, or n 0 with
    // combo type 3) and the label of `type` with its value, centred on
    // `position`. False, leaving the panel alone, when neither shows.
    bool Setup(const NPVector2& position, int n, int type, int value, bool top, int comboType);

    NPGUILabel* GetLabel(LabelIndex index) const { return m_pLabels[index]; }
    // The combo or score label (either size): its show animation's end
    // hides the panel.
    bool IsEndingLabel(const NPGUIControl* control) const;

private:
    void BindLabels();

    NPGUILabel* m_pLabels[LABEL_COUNT] = {};
};

} // namespace Lumora
