#pragma once

#include "DeviceQueries.h"

namespace Lumora {

// The platform's answers: the system's memory level (the highest while the
// system object does not exist), the font system's large glyph atlases, the
// platform bridge's signed-in platform and the game socket service's
// network.
class GameDeviceQueries final : public DeviceQueries
{
public:
    int MemoryLevel() const override;
    void UseLargeScreenFonts() override;
    int LoginPlatform() const override;
    bool IsOnWifi() const override;
};

} // namespace Lumora
