#include "SharingDevice.h"

namespace {

const char* const kDefaultVersion = "7.0";

struct State
{
    std::string version = kDefaultVersion;
    double scale = 1.0;
};

State& Current()
{
    static State state;
    return state;
}

} // namespace

const std::string& SharingDevice::systemVersion()
{
    return Current().version;
}

void SharingDevice::SetSystemVersion(const std::string& text)
{
    Current().version = text;
}

double SharingDevice::screenScale()
{
    return Current().scale;
}

void SharingDevice::SetScreenScale(double scale)
{
    Current().scale = scale;
}

void SharingDevice::Reset()
{
    Current() = State();
}
