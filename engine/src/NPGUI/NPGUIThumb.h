#pragma once

#include <string>

#include "NPGUIFrameRef.h"

class NPGUIButton;
class NPGUIControl;

// What the slider and the switch share about their thumb, an inner button
// moved along the owner's x axis.
namespace NPGUIThumb {
// Dresses the thumb from the named button template (nothing for an
// unknown name); the thumb is then clipped by its owner's clip only.
void LoadTemplate(NPGUIButton& thumb, const std::string& name);
// Draws `fill` in white over the owner's view (its inner rectangle with
// DrawInner), cut at the thumb's centre.
void RenderFill(NPGUIControl& owner, NPGUIButton& thumb, const NPGUIFrameRef& fill);
// The thumb's x and width in the owner's pixels.
float X(const NPGUIButton& thumb);
float Width(const NPGUIButton& thumb);
} // namespace NPGUIThumb
