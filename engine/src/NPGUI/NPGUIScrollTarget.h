#pragma once

// What the scroll key-frame controllers drive on a scrollable control: the
// two scroll values and the two bar opacities. The scrollable control class
// implements it; the controllers find it on their control by a cross-cast.
class NPGUIScrollTarget
{
public:
    virtual ~NPGUIScrollTarget() = default;
    virtual void SetVScrollValue(long value) = 0;
    virtual void SetHScrollValue(long value) = 0;
    virtual float GetVScrollBarAlpha() const = 0;
    virtual float GetHScrollBarAlpha() const = 0;
    virtual void SetVScrollBarAlpha(float alpha) = 0;
    virtual void SetHScrollBarAlpha(float alpha) = 0;
};
