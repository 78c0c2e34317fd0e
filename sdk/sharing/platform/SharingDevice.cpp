/*
 * Keeps one process-wide record of version text and screen scale, created on first use. Getters
 * and setters go straight to it, and Reset assigns defaults in place, so a reference from
 * systemVersion() stays valid but shows the new text.
 */
#include "SharingDevice.h"

namespace {

const char* const kDefaultVersion = "7.0";

struct SharingDeviceState
{
    std::string version = kDefaultVersion;
    double scale = 1.0;
};

SharingDeviceState& CurrentDevice()
{
    static SharingDeviceState state;
    return state;
}

} // namespace

const std::string& SharingDevice::systemVersion()
{
    return CurrentDevice().version;
}

void SharingDevice::SetSystemVersion(const std::string& text)
{
    CurrentDevice().version = text;
}

double SharingDevice::screenScale()
{
    return CurrentDevice().scale;
}

void SharingDevice::SetScreenScale(double scale)
{
    CurrentDevice().scale = scale;
}

void SharingDevice::Reset()
{
    CurrentDevice() = SharingDeviceState();
}
