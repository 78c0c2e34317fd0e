/*
 * Thin steps over the GUI controls' own setters, so that a page can pass on a control pointer
 * without checking it first. Sliding a panel in also needs the desktop, which plays the animation
 * from a posted message.
 */
#include "PageSteps.h"

#include "NPConfig.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIMsg.h"

namespace Lumora::PageSteps {

void ShowAtOnce(NPGUIControl* control, bool visible)
{
    if (control != nullptr)
        control->SetVisible(visible);
}

void SetText(NPGUILabel* label, const std::string& utf8)
{
    if (label != nullptr)
        label->SetTextA(utf8);
}

void PlayShowAnim(NPGUIControl* control)
{
    if (control != nullptr)
        control->SetShowAnimPlay();
}

void PlayHideAnim(NPGUIControl* control)
{
    if (control != nullptr)
        control->SetHideAnimPlay();
}

float GuiWidth()
{
    return NPConfig::mGUIDesktop.x;
}

void SlideInFromRight(NPGUIControl* panel)
{
    if (panel == nullptr)
        return;
    // Placed before the post, so the animation starts from the edge; without a desktop the panel
    // is still moved but nothing is posted.
    panel->SetRenderRealX(GuiWidth());
    if (NPGUIDesktop* desktop = NPGUIDesktop::sInstance)
        desktop->PostGUIMsg(NPGUIMsg(panel, NPGUIMsg::kShowAnim));
}

} // namespace Lumora::PageSteps
