#pragma once

#include <string>

class NPGUIControl;
class NPGUILabel;

// The small control steps every page takes, each doing nothing for a control
// the layout lacks. Flags and texts change only when they differ (the
// control's own setters keep that rule and run the hooks).
namespace Lumora::PageSteps {

void ShowAtOnce(NPGUIControl* control, bool visible);
void SetText(NPGUILabel* label, const std::string& utf8);
void PlayShowAnim(NPGUIControl* control);
void PlayHideAnim(NPGUIControl* control);
// Puts the panel just beyond the right edge of the GUI desktop and posts its
// show animation to the desktop, so that it slides in from the right.
void SlideInFromRight(NPGUIControl* panel);
// The horizontal extent of the GUI desktop in GUI pixels (the screen's width
// in landscape, its height in portrait).
float GuiWidth();

} // namespace Lumora::PageSteps
