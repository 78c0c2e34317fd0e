#pragma once

#include "NPBase.h"

// A colour of four floats, each 0 to 1. A default colour is opaque white.
class NPColor : public NPBase
{
public:
    constexpr NPColor() : r(1.0f), g(1.0f), b(1.0f), a(1.0f) {}
    constexpr NPColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    bool operator==(const NPColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const NPColor& o) const { return !(*this == o); }

    float r;
    float g;
    float b;
    float a;

    static const NPColor White;
    static const NPColor Black;
    static const NPColor Red;
    static const NPColor Green;
    static const NPColor Blue;
    static const NPColor Yellow;
    static const NPColor Gray;
    static const NPColor Purple; // a grey of 0.63, not a red-blue mix
    static const NPColor Golden;
    static const NPColor Orange;
    static const NPColor Transparent;
};
