#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SdkRunLoop.h"
#include "VarnholtImage.h"
#include "VarnholtWindow.h"

// A small rounded toast with an icon and a text, as a headless model on the
// shared clock: it fades in over `speed` seconds, stays `duration` seconds
// and fades out over `speed` seconds. `isAnimating` holds from the start of
// the fade-in to the end of the fade-out; stopping it (isAnimating := false,
// or the view going away) cancels the steps still to come. Main thread only.
class UINotifyView
{
public:
    using Completion = std::function<void()>;

    static constexpr double kRoundness = 10;
    static constexpr double kDestinationOpacity = 0.75;
    static constexpr double kFontSize = 14;

    static std::unique_ptr<UINotifyView> notifyViewWithImage(const std::optional<VarnholtImage>& image,
                                                             const std::string& text);
    // (0, 0, 280, 45)
    static VarnholtRect defaultFrame();

    UINotifyView(const std::optional<VarnholtImage>& image, const std::string& text);
    ~UINotifyView();
    UINotifyView(const UINotifyView&) = delete;
    UINotifyView& operator=(const UINotifyView&) = delete;

    // The view argument of the phone's call is not used; neither is it here.
    void presentWithDuration(double duration, double speed, Completion completion);
    void fadeAfter(double delay, double speed, Completion completion);
    void ajustTextAndImagePosition();

    const std::optional<VarnholtImage>& image() const { return m_image; }
    void setImage(const std::optional<VarnholtImage>& image);
    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    double roundness() const { return m_roundness; }
    void setRoundness(double roundness) { m_roundness = roundness; }
    bool bordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    double destinationOpacity() const { return m_destinationOpacity; }
    void setDestinationOpacity(double opacity) { m_destinationOpacity = opacity; }
    // The opacity at the shared clock's time (moving while a fade runs).
    double currentOpacity() const;
    void setCurrentOpacity(double opacity);
    bool isAnimating() const { return m_isAnimating; }
    // False also cancels the steps still to come.
    void setIsAnimating(bool animating);

    VarnholtRect frame() const { return m_frame; }
    void setCenter(double x, double y);
    VarnholtRect imageViewFrame() const { return m_imageFrame; }
    VarnholtRect textLabelFrame() const { return m_textFrame; }
    // Icon and label show (alpha 1) exactly while the opacity is above 0.
    double contentAlpha() const { return currentOpacity() > 0 ? 1.0 : 0.0; }

    // The label's measure of a text in the bold system font of `size` within
    // (unlimited, height): a model font, half the size per Latin character
    // and the whole size per other UTF-16 unit.
    static double TextWidth(const std::string& text, double size);

private:
    // Fades to `to` over `seconds`; `then` runs at the end unless cancelled.
    void animateOpacity(double to, double seconds, std::function<void()> then);
    void cancelSteps();

    std::optional<VarnholtImage> m_image;
    std::string m_text;
    double m_roundness = kRoundness;
    bool m_bordered = false;
    double m_destinationOpacity = kDestinationOpacity;
    double m_opacity = 0;
    bool m_isAnimating = false;
    VarnholtRect m_frame;
    VarnholtRect m_imageFrame;
    VarnholtRect m_textFrame;

    // The running fade.
    double m_fadeFrom = 0;
    double m_fadeStart = 0;
    double m_fadeSeconds = 0;
    bool m_fading = false;
    SdkRunLoop::TimerId m_step = 0;
};
