/*
 * Drives the pictures of a single heart, which its owner moves between full, empty and refilling
 * through the Set methods. InitWidget has to run first to look the pictures up; a null picture is
 * skipped by every step that would touch it. Nothing is remembered besides the pointers, so
 * SetRecoverShow reads the visibility of the stage pictures themselves to tell how far the refill
 * has got.
 */
#include "PlayerInfoHeartUIControl.h"

#include <cstdio>

#include "NPGUIControl.h"
#include "NPGUIEventArgs.h"
#include "PanelData.h"

namespace Lumora {

namespace {
void ShowNow(NPGUIControl* control, bool visible)
{
    if (control != nullptr)
        control->SetVisible(visible);
}

// Hidden at once, then shown through its show animation, so the animation
// restarts even on a visible control.
void Replay(NPGUIControl* control)
{
    if (control == nullptr)
        return;
    control->SetVisible(false);
    control->Show(true);
}
} // namespace

void PlayerInfoHeartUIControl::InitWidget(NPGUIControl* heartPanel, int index)
{
    (void)index;
    if (heartPanel == nullptr)
        return;
    m_pFull = heartPanel->RecChildByName("PInfoH_Picture");
    m_pEffect = heartPanel->RecChildByName("PInfoEffect_Picture");
    m_pEmpty = heartPanel->RecChildByName("EMPTY_Picture");
    for (int i = 0; i < STAGE_COUNT; ++i) {
        char name[32];
        // Index i holds stage i + 1, so the names run from PInfoEffect11_Picture to
        // PInfoEffect14_Picture.
        std::snprintf(name, sizeof(name), "PInfoEffect1%d_Picture", i + 1);
        m_pStage[i] = heartPanel->RecChildByName(name);
        ShowNow(m_pStage[i], false);
    }
    ShowNow(m_pFull, true);
    ShowNow(m_pEffect, false);
    ShowNow(m_pEmpty, false);
}

NPGUIControl* PlayerInfoHeartUIControl::GetStage(int stage) const
{
    return stage >= 1 && stage <= STAGE_COUNT ? m_pStage[stage - 1] : nullptr;
}

void PlayerInfoHeartUIControl::SetFullShow()
{
    ShowNow(m_pFull, true);
    ShowNow(m_pEmpty, false);
    for (NPGUIControl* stage : m_pStage)
        ShowNow(stage, false);
    if (m_pStage[3] != nullptr)
        m_pStage[3]->Show(true);
}

void PlayerInfoHeartUIControl::SetEmptyShow()
{
    ShowNow(m_pEmpty, true);
    ShowNow(m_pFull, false);
    ShowNow(m_pEffect, false);
    for (NPGUIControl* stage : m_pStage)
        ShowNow(stage, false);
}

void PlayerInfoHeartUIControl::SetEffectShow()
{
    Replay(m_pEffect);
}

// With a total of 1800 the quarter is 450. At 800 left and no stage up, stage 2 is shown; a next
// call at 799 finds it up and adds stage 1. From 1350 upwards nothing changes, so the empty
// picture stays.
void PlayerInfoHeartUIControl::SetRecoverShow(int left)
{
    if (left < 1)
        left = PanelData::Get().GetHeartRecoverTotalTime();
    const int quarter = PanelData::Get().GetHeartRecoverTotalTime() / 4;
    // Threshold i * quarter shows stage 4 - i; a stage already up is passed
    // over, so the last quarter builds stage 3, then 2, then 1.
    for (int i = 1; i <= 3; ++i) {
        NPGUIControl* taken = m_pStage[STAGE_COUNT - i - 1];
        if (left >= i * quarter || (taken != nullptr && taken->m_bVisible))
            continue;
        if (i < 3)
            ShowNow(m_pStage[STAGE_COUNT - i - 2], false);
        ShowNow(m_pEmpty, false);
        Replay(taken);
        return;
    }
}

int PlayerInfoHeartUIControl::OnEventAnimStop(NPGUIEventArgs& args)
{
    // Without the null test, a null sender would match a missing stage picture.
    if (m_pStage[3] == nullptr || args.sender != m_pStage[3])
        return 0;
    ShowNow(m_pStage[3], false);
    return 1;
}

} // namespace Lumora
