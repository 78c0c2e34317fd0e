#pragma once

namespace Lumora {

class PanelCenter;

// Makes the registry build each page of the page list whose class lives
// above the page framework with that class (the page table names the
// framework's own).
void InstallGamePages(PanelCenter& registry);

} // namespace Lumora
