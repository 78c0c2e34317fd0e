#pragma once

#include "InstalledPort.h"

namespace Lumora {

class QuietDeviceQueries;

// What the game's libraries ask of the device and the engine above them:
// the device's memory level and the font atlases of a large screen. The game
// installs the platform's answers.
class DeviceQueries : public InstalledPort<DeviceQueries, QuietDeviceQueries>
{
public:
    // The memory level of a device with memory to spare (levels count up
    // from 0, the least).
    static constexpr int HIGH_MEMORY_LEVEL = 2;

    virtual ~DeviceQueries() = default;

    virtual int MemoryLevel() const = 0;
    // System text on a large screen is drawn from large glyph atlases.
    virtual void UseLargeScreenFonts() = 0;
};

// Without the platform the device has memory to spare and fonts keep their
// atlases.
class QuietDeviceQueries final : public DeviceQueries
{
public:
    int MemoryLevel() const override { return HIGH_MEMORY_LEVEL; }
    void UseLargeScreenFonts() override {}
};

} // namespace Lumora
