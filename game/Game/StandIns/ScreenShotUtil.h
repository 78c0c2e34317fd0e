#pragma once

// Stand-in of the screenshot that is being built beside this shell: the
// frame driver's call before a frame is presented, counted. Delete this
// header when the real one lands.
class ScreenShotUtil
{
public:
    static void TryShotScreen2Jpg() { ++tries; }
    static inline int tries = 0;
};
