#pragma once

#include "InstalledPort.h"

namespace Lumora {

class QuietDeviceQueries;

// What the game's libraries ask of the device and the engine above them:
// the device's memory level, the font atlases of a large screen, the
// platform the player signed in with and the network the game server's
// connection was made on. The game installs the platform's answers.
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
    // The platform bridge's signed-in platform (PLATFORM_TESSEL for the
    // chat app), 0 for none.
    virtual int LoginPlatform() const = 0;
    // Whether the game server's connection was made over Wi-Fi (an unknown
    // network is not).
    virtual bool IsOnWifi() const = 0;
};

// Without the platform the device has memory to spare, fonts keep their
// atlases, nobody is signed in and the network is not Wi-Fi.
class QuietDeviceQueries final : public DeviceQueries
{
public:
    int MemoryLevel() const override { return HIGH_MEMORY_LEVEL; }
    void UseLargeScreenFonts() override {}
    int LoginPlatform() const override { return 0; }
    bool IsOnWifi() const override { return false; }
};

} // namespace Lumora
