#pragma once

// A screen's controller in the headless window model: what a window shows
// as its root. The owner of a controller tells it when it leaves the screen.
class VarnholtViewController
{
public:
    virtual ~VarnholtViewController() = default;
    virtual void viewDidDisappear() {}
};
