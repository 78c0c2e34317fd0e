#pragma once

class NPGUIScrollable;

// The mouse wheel over the GUI, as a desktop player expects it: the
// innermost control under the point (game pixels) that scrolls vertically
// and has more to show glides by `notches` wheel steps, up (towards the
// top of its content) for positive notches. The control that moved, or
// null when nothing under the point can move.
NPGUIScrollable* ScrollUnderPoint(int x, int y, int notches);
