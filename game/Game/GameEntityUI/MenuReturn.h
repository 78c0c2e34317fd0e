#pragma once

namespace Lumora {

// The main menu page (type 3) shown again with its show animation: where
// the menu pages return to. With create false a missing menu stays so.
void ShowMainMenuAgain(bool create = false);

} // namespace Lumora
