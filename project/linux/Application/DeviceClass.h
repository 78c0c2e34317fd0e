#pragma once

// The device classes that fix the game's screen size. On the phone the class
// came from the hardware; here the shell picks it from the command line
// (default: class 2, the 960 x 640 phone).
//
//   class  device          screen       scale
//   1      phone           480 x 320    1
//   2      phone           960 x 640    2
//   5      tall phone      1136 x 640   2
//   3      tablet          1024 x 768   1
//   4      tablet          2048 x 1536  2

extern int DEVICE_SCREEN_W;
extern int DEVICE_SCREEN_H;

struct DeviceClassInfo
{
    int id;
    const char* name; // command-line name
    int width;
    int height;
    float scale; // pixels per point on the device
};

struct DeviceRect
{
    float x, y, width, height;
};

struct DeviceSize
{
    float width, height;
};

struct DevicePoint
{
    float x, y;
};

// The class table; null for an unknown class.
const DeviceClassInfo* FindDeviceClass(int id);
// A class named by its number ("2") or its name ("phone-retina"); null when
// the text names none.
const DeviceClassInfo* ParseDeviceClass(const char* text);

// Chooses the class before the first GetDeviceType; false for an unknown
// class or once the class is fixed.
bool SelectDeviceClass(int id);

// The class, computed once (setting DEVICE_SCREEN_W/H) on the first call.
int GetDeviceType();
// (0, 0, W, H) and (W, H) of the class; untouched output for class 0.
void GetRenderRectInPixels(DeviceRect& out);
void GetScreenSizeInPixels(DeviceSize& out);

// A point in pixels of a view of the given size into game pixels.
DevicePoint ToGamePoint(float x, float y, float viewWidth, float viewHeight);

// Forgets the computed class (tests).
void ResetDeviceClass();
