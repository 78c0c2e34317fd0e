#pragma once

#include <cstdint>
#include <string>

#include "MessageBoxUI.h"

class NPGUIControl;

namespace Lumora {

// Button rows of the general box.
constexpr int BOX_ONE_BUTTON = MessageBoxUI::FLAG_BUTTON1;
constexpr int BOX_TWO_BUTTONS = MessageBoxUI::FLAG_BUTTON1 | MessageBoxUI::FLAG_BUTTON2;

// The general message box of the game's own flows, with no time-out and no
// closing by tap: on `parent`, or on the waiting page when there is no page
// to attach it to (the page it belongs to is gone or not built), so that a
// box whose answer the game waits for is always seen. Empty captions leave
// their slot's standard button.
void ShowGameBox(NPGUIControl* parent, const std::string& title, const std::string& text, void* userData,
                 MessageBoxUI::Callback callback, int flags, const std::string& btn1 = std::string(),
                 const std::string& btn2 = std::string());

// A user-data value that carries an entity id instead of a pointer.
inline void* IdAsUserData(unsigned int id)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}
inline unsigned int UserDataAsId(void* userData)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(userData));
}

} // namespace Lumora
