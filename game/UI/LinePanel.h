#pragma once

#include "NPGUIControl.h"

namespace Lumora {

// The transparent control of the link-line overlay, covering its window.
// Its name is reserved: the game's touch rule treats a focused control of
// this name like the desktop, so touches on it reach the board.
class LinePanel : public NPGUIControl
{
    NP_DECLARE_RTTI
public:
    static constexpr const char* NAME = "EmptyCrossPanel";

    LinePanel();
};

} // namespace Lumora
