#pragma once

class NPGUIControl;

namespace Lumora {

// Plays the post-game spark particle (18) at one of four random places
// around the control: just outside its left or right side, lowRise above its
// bottom, or 60 in from either side, highRise above its bottom (pixels of
// the design, times the global scale). Nothing without a control or a
// particle manager. The sparks play under the GUI, so the page's captions
// stay in front of them.
void PlayPostGameSpark(NPGUIControl* control, int lowRise, int highRise);

} // namespace Lumora
