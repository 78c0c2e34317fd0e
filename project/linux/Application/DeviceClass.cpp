/*
 * Keeps the table of screen sizes and the one class chosen from it. A choice stays open until the
 * first GetDeviceType, which fixes it and copies its size into DEVICE_SCREEN_W and
 * DEVICE_SCREEN_H. The rectangle, size and touch conversions make that call themselves, so using
 * one of them also ends the time for choosing.
 */
#include "DeviceClass.h"

#include <cstdlib>
#include <cstring>

int DEVICE_SCREEN_W = 960;
int DEVICE_SCREEN_H = 640;

namespace {

const DeviceClassInfo kClasses[] = {
    {1, "phone", 480, 320, 1.0f},           {2, "phone-retina", 960, 640, 2.0f}, {3, "tablet", 1024, 768, 1.0f},
    {4, "tablet-retina", 2048, 1536, 2.0f}, {5, "phone-tall", 1136, 640, 2.0f},
};

constexpr int kDefaultClass = 2;

int g_selected = kDefaultClass;
int g_deviceType = 0; // 0 until computed

} // namespace

const DeviceClassInfo* FindDeviceClass(int id)
{
    for (const DeviceClassInfo& info : kClasses) {
        if (info.id == id)
            return &info;
    }
    return nullptr;
}

const DeviceClassInfo* ParseDeviceClass(const char* text)
{
    if (!text || !*text)
        return nullptr;
    for (const DeviceClassInfo& info : kClasses) {
        if (std::strcmp(info.name, text) == 0)
            return &info;
    }
    char* end = nullptr;
    long id = std::strtol(text, &end, 10);
    // The whole text must be a number: "2x" stops at the x and gives null, while "2" goes on to
    // the table.
    if (*end != '\0')
        return nullptr;
    return FindDeviceClass(static_cast<int>(id));
}

bool SelectDeviceClass(int id)
{
    // Once the size has been handed out, a later choice would disagree with it.
    if (g_deviceType != 0 || !FindDeviceClass(id))
        return false;
    g_selected = id;
    return true;
}

int GetDeviceType()
{
    if (g_deviceType == 0) {
        const DeviceClassInfo* info = FindDeviceClass(g_selected);
        g_deviceType = info->id;
        DEVICE_SCREEN_W = info->width;
        DEVICE_SCREEN_H = info->height;
    }
    return g_deviceType;
}

void GetRenderRectInPixels(DeviceRect& out)
{
    const DeviceClassInfo* info = FindDeviceClass(GetDeviceType());
    if (info)
        out = DeviceRect{0.0f, 0.0f, static_cast<float>(info->width), static_cast<float>(info->height)};
}

void GetScreenSizeInPixels(DeviceSize& out)
{
    const DeviceClassInfo* info = FindDeviceClass(GetDeviceType());
    if (info)
        out = DeviceSize{static_cast<float>(info->width), static_cast<float>(info->height)};
}

DevicePoint ToGamePoint(float x, float y, float viewWidth, float viewHeight)
{
    // Called for its side effect: the scaling below reads DEVICE_SCREEN_W and DEVICE_SCREEN_H.
    GetDeviceType();
    if (viewWidth <= 0.0f || viewHeight <= 0.0f)
        return DevicePoint{x, y};
    // With class 2 and a 480 x 320 view, (240, 160) becomes (480, 320).
    return DevicePoint{x * static_cast<float>(DEVICE_SCREEN_W) / viewWidth,
                       y * static_cast<float>(DEVICE_SCREEN_H) / viewHeight};
}

void ResetDeviceClass()
{
    g_deviceType = 0;
    g_selected = kDefaultClass;
    DEVICE_SCREEN_W = 960;
    DEVICE_SCREEN_H = 640;
}
