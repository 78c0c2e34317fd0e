#pragma once

#include "FenwickTlv_0x17.h"

// Server time; the same layout as 0x17.
class FenwickTlv_0x130 : public FenwickTlv_0x17
{
public:
    FenwickTlv_0x130() : FenwickTlv_0x17(0x130) {}
};
