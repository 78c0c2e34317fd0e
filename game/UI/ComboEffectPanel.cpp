#include "ComboEffectPanel.h"

#include <cstdio>
#include <string>

#include "DesignBind.h"
#include "GameHelper.h"
#include "NPGUILabel.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(ComboEffectPanel, NPGUIPanel)

const char* const ComboEffectPanel::kLabelNames[LABEL_COUNT] = {
    "ComboNormal_Label", "ComboTop_Label", "ScoreNormal_Label", "ScoreTop_Label", "SuperNormal_Label",
    "SuperTop_Label",    "TimeNormal_Label", "TimeTop_Label",   "BoomNormal_Label", "BoomTop_Label"};

namespace {
const char kComboPanelTemplate[] = "ActiveComboPanel";

// The word of a combo type, from the language table: 3 great, 2 excellent,
// 1 perfect. (A lone letter, G, X or P, tells a player nothing.)
std::string ComboWord(int comboType)
{
    switch (comboType) {
    case 3: return GetTranslation("combo_great");
    case 2: return GetTranslation("combo_excellent");
    case 1: return GetTranslation("combo_perfect");
    default: return std::string();
    }
}

// The label's key-frame show animation (rise, then fade out): its end is
// what hides the panel again. Show(true) would only start fire animations,
// which these labels have none of, so the letter would stay on the board.
void ComboShowLabel(NPGUILabel* label, const std::string& text)
{
    if (label == nullptr)
        return;
    label->SetTextA(text);
    label->Show(false);
    label->SetShowAnimPlay();
}
} // namespace

NPOwned<ComboEffectPanel> ComboEffectPanel::CreateFromTemplate()
{
    NPGUIControl* source = NPGUIPanel::sGetTemplate(kComboPanelTemplate);
    if (source == nullptr)
        return nullptr;
    NPOwned<ComboEffectPanel> panel = NPMakeOwned<ComboEffectPanel>();
    panel->CloneFrom(source);
    panel->m_bTemplate = false;
    panel->BindLabels();
    return panel;
}

void ComboEffectPanel::BindLabels()
{
    for (int i = 0; i < LABEL_COUNT; ++i)
        m_pLabels[i] = BindControl<NPGUILabel>(this, kLabelNames[i]);
}

bool ComboEffectPanel::IsEndingLabel(const NPGUIControl* control) const
{
    if (control == nullptr)
        return false;
    for (int i : {COMBO_NORMAL, COMBO_TOP, SCORE_NORMAL, SCORE_TOP})
        if (m_pLabels[i] == control)
            return true;
    return false;
}

bool ComboEffectPanel::Setup(const NPVector2& position, int n, int type, int value, bool top, int comboType)
{
    for (NPGUILabel* label : m_pLabels)
        if (label != nullptr && label->m_bVisible)
            label->SetVisible(false);
    bool shown = false;
    if ((n > 0 && comboType != 0) || (n == 0 && comboType == 3)) {
        ComboShowLabel(m_pLabels[top ? COMBO_TOP : COMBO_NORMAL], ComboWord(comboType));
        shown = true;
    }
    const int pair = top ? 1 : 0;
    char number[16];
    std::snprintf(number, sizeof(number), "+%d", value);
    switch (type) {
    case TYPE_SCORE: ComboShowLabel(m_pLabels[SCORE_NORMAL + pair], number); shown = true; break;
    case TYPE_TIME: ComboShowLabel(m_pLabels[TIME_NORMAL + pair], number); shown = true; break;
    case TYPE_SUPER: ComboShowLabel(m_pLabels[SUPER_NORMAL + pair], ""); shown = true; break;
    case TYPE_BOOM: ComboShowLabel(m_pLabels[BOOM_NORMAL + pair], ""); shown = true; break;
    default: break;
    }
    if (!shown)
        return false;
    const NPRect rect = GetRenderRealRTAbs();
    SetRenderRealX(position.x - static_cast<float>(rect.right - rect.left) * 0.5f);
    SetRenderRealY(position.y - static_cast<float>(rect.bottom - rect.top) * 0.5f);
    Show(false);
    return true;
}

} // namespace Lumora
