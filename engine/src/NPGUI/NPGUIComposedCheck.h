#pragma once

#include <string>
#include <vector>

#include "NPRect.h"

class NPGUIControl;

// The rules of what the GUI shows as composed: every window and box under a
// root (the desktop) as a frame draws them, one over another, with the
// positions, texts and visibility they have now, rather than each layout
// alone. A veil is a see-through control that covers the whole screen: it
// dims what lies under it.
//
//   inside  every shown control lies inside the box that holds it (a box
//           clips what it holds) and every window inside the screen, and
//           the letters of a caption are not clipped by the boxes around
//           it. The rows of a scrolling list or panel move through it, a
//           veil covers more than its box and a control its box does not
//           clip is not cut by it: none of them counts. Letters cut at the
//           edge of a list that shows its scroll bar belong to a row the
//           player sees there is more of.
//   cut     no caption is partly covered by a box drawn over it (a page's
//           label half under a box opened over the page), unless a veil
//           lies between the two: that box dims what it covers.
//   held    a box over a veil holds its buttons: every enabled button drawn
//           over a veil lies on a box drawn over that veil (a frame or a
//           colour, a tinted highlight too, but no other veil).
//
// Only what is drawn counts: a control hidden, faded out whole (its alpha or
// a holder's at 0) or clipped away whole by the boxes around it, and what it
// holds, are not looked at.
class NPGUIComposedCheck
{
public:
    struct Fault
    {
        NPGUIControl* control; // the control at fault
        const char* rule;      // "inside", "cut" or "held"
        std::string what;
    };

    // The faults of what `root` and the controls under it show now, on a
    // screen of `screen` (window pixels).
    static std::vector<Fault> Check(NPGUIControl& root, const NPRect& screen);

    // Whether the control draws something itself, a frame or its colour
    // (not counting what its children draw).
    static bool DrawsItself(const NPGUIControl& control);
    // Whether what the control draws lets what lies under it show through.
    static bool SeeThrough(const NPGUIControl& control);
    // A shown, see-through box over the whole screen.
    static bool IsVeil(NPGUIControl& control, const NPRect& screen);
};
