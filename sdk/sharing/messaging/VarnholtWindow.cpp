/*
 * Models a window's place on the screen without drawing anything. A move stores its start, its end
 * and one timer; no steps run in between, and presentationFrame works out the position from the
 * clock when asked. The timer only marks the end of the move and calls the callback, so a stopped
 * move stays silent.
 */
#include "VarnholtWindow.h"

#include "SdkClock.h"
#include "VarnholtApplication.h"

#include <algorithm>

VarnholtWindow::VarnholtWindow(const VarnholtRect& frame, std::string description)
    : m_frame(frame), m_description(std::move(description))
{
    VarnholtApplication::addWindow(this);
}

VarnholtWindow::~VarnholtWindow()
{
    // The timer's callback holds a plain this pointer, so it must not outlive the window.
    stopAnimation();
    VarnholtApplication::removeWindow(this);
}

void VarnholtWindow::stopAnimation()
{
    if (m_animationTimer)
        SdkRunLoop::Main().CancelTimer(m_animationTimer);
    m_animationTimer = 0;
}

void VarnholtWindow::setFrame(const VarnholtRect& frame)
{
    stopAnimation();
    m_frame = frame;
}

void VarnholtWindow::animateFrame(const VarnholtRect& to, double duration, const std::string& name, AnimationDone done)
{
    // Read before stopAnimation, which clears the timer and would make this return the end frame.
    // A move replaced halfway from -320 to 0 thus goes on from -160.
    const VarnholtRect from = presentationFrame();
    stopAnimation();
    m_animationFrom = from;
    m_animationStart = SdkClock::SharedNow();
    m_animationDuration = std::max(duration, 0.0);
    m_animationName = name;
    m_frame = to;
    m_animationTimer = SdkRunLoop::Main().AddTimer(m_animationDuration, false, [this, done] {
        // Cleared before the callback, which may destroy this window; no member is touched after
        // it.
        m_animationTimer = 0;
        if (done)
            done(true);
    });
}

VarnholtRect VarnholtWindow::presentationFrame() const
{
    if (!m_animationTimer || m_animationDuration <= 0)
        return m_frame;
    // A move from x -320 to 0 over 0.2 seconds has t 0.25 after 0.05 seconds and shows at -240.
    // The clamp holds the end position if the timer fires late.
    const double t = std::clamp((SdkClock::SharedNow() - m_animationStart) / m_animationDuration, 0.0, 1.0);
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(m_animationFrom.x, m_frame.x), mix(m_animationFrom.y, m_frame.y),
            mix(m_animationFrom.width, m_frame.width), mix(m_animationFrom.height, m_frame.height)};
}

void VarnholtWindow::makeKeyAndVisible()
{
    m_hidden = false;
    makeKeyWindow();
}

void VarnholtWindow::makeKeyWindow()
{
    VarnholtApplication::setKeyWindow(this);
}

bool VarnholtWindow::isKeyWindow() const
{
    return VarnholtApplication::keyWindow() == this;
}
