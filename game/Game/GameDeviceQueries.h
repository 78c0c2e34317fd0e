#pragma once

#include "DeviceQueries.h"

namespace Lumora {

// The platform's answers: the system's memory level (the highest while the
// system object does not exist) and the font system's large glyph atlases.
class GameDeviceQueries final : public DeviceQueries
{
public:
    int MemoryLevel() const override;
    void UseLargeScreenFonts() override;
};

} // namespace Lumora
