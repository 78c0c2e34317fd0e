#pragma once

#include <vector>

namespace Lumora {

// Every port of the game (the InstalledPorts through which a lower floor
// asks or tells an upper one) and the game's object that answers it, in one
// ordered table: the game installs them all when it is made and removes
// them in reverse order when it goes. Each answer looks up what it needs
// when asked, so the ports may be installed before the managers exist and
// outlive them.
class GamePorts
{
public:
    struct Row
    {
        const char* port;
        void (*install)();
        void (*remove)();
    };
    static const std::vector<Row>& Order();

    // Every row's port installed with the game's answer, in order.
    static void InstallAll();
    // Every row's port back to its quiet object, in reverse order.
    static void RemoveAll();
};

} // namespace Lumora
