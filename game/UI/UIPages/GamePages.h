#pragma once

namespace Lumora {

class PanelCenter;

// Makes the registry build the pages whose behaviour classes have landed as
// those classes (the layout classes build the others).
void InstallGamePages(PanelCenter& registry);

} // namespace Lumora
