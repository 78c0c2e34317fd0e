#pragma once

namespace Lumora {

class PanelCenter;

// Makes the registry build the menu pages of this library (the notice
// board, traffic, about, friend invitation and GM console pages) as their
// behaviour classes.
void InstallMenuPages(PanelCenter& registry);

} // namespace Lumora
