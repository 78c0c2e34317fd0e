#pragma once

namespace Lumora {

class PanelCenter;

// Makes the registry build the game's pages whose behaviour classes live in
// the game shell.
void InstallGamePages(PanelCenter& registry);

} // namespace Lumora
