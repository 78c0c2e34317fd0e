#pragma once

#include <functional>
#include <string>

#include "SdkRunLoop.h"

struct VarnholtRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const VarnholtRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const VarnholtRect& o) const { return !(*this == o); }
};

class VarnholtViewController;

// A window of the headless window model, in screen points. Its frame is the
// model value: an animated move sets it at once to where the move ends,
// while `presentationFrame` says where the window shows at the shared
// clock's time (a linear move). Every window is listed by
// VarnholtApplication from construction to destruction. Main thread only.
class VarnholtWindow
{
public:
    // Called when a move ends: finished is true after its full duration.
    using AnimationDone = std::function<void(bool finished)>;

    explicit VarnholtWindow(const VarnholtRect& frame, std::string description = "<UIWindow>");
    ~VarnholtWindow();
    VarnholtWindow(const VarnholtWindow&) = delete;
    VarnholtWindow& operator=(const VarnholtWindow&) = delete;

    const VarnholtRect& frame() const { return m_frame; }
    // Moves at once; a move running stops without reporting.
    void setFrame(const VarnholtRect& frame);
    // Moves over `duration` seconds; a move running is replaced and does not
    // report.
    void animateFrame(const VarnholtRect& to, double duration, const std::string& name, AnimationDone done);
    VarnholtRect presentationFrame() const;
    bool isAnimating() const { return m_animationTimer != 0; }
    const std::string& animationName() const { return m_animationName; }
    double animationDuration() const { return m_animationDuration; }

    // The platform's description text, which names the window's class.
    const std::string& description() const { return m_description; }
    int windowLevel() const { return m_windowLevel; }
    void setWindowLevel(int level) { m_windowLevel = level; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // Not owned: whoever made the controller keeps it.
    VarnholtViewController* rootViewController() const { return m_root; }
    void setRootViewController(VarnholtViewController* root) { m_root = root; }

private:
    void stopAnimation();

    VarnholtRect m_frame;
    std::string m_description;
    int m_windowLevel = 0;
    bool m_hidden = true;
    VarnholtViewController* m_root = nullptr;

    VarnholtRect m_animationFrom;
    double m_animationStart = 0;
    double m_animationDuration = 0;
    std::string m_animationName;
    SdkRunLoop::TimerId m_animationTimer = 0;
};
