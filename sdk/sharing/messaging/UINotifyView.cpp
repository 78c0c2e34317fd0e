/*
 * Lays out a small notice of a picture beside a text and runs its fade in, hold and fade out. Each
 * phase is a timer whose callback starts the next, and m_step holds the one pending, so cancelling
 * it stops the whole chain. Opacity is not stepped but computed from the shared clock whenever it
 * is asked for.
 */
#include "UINotifyView.h"

#include "PerformBlockAfterDelay.h"
#include "SdkClock.h"
#include "SharingText.h"

#include <algorithm>

namespace {

constexpr double kDefaultWidth = 280;
constexpr double kDefaultHeight = 45;
constexpr uint32_t kFirstWideCharacter = 256;

} // namespace

std::unique_ptr<UINotifyView> UINotifyView::notifyViewWithImage(const std::optional<VarnholtImage>& image,
                                                                const std::string& text)
{
    return std::make_unique<UINotifyView>(image, text);
}

VarnholtRect UINotifyView::defaultFrame()
{
    return VarnholtRect{0, 0, kDefaultWidth, kDefaultHeight};
}

UINotifyView::UINotifyView(const std::optional<VarnholtImage>& image, const std::string& text)
    : m_image(image), m_text(text), m_frame(defaultFrame())
{
    ajustTextAndImagePosition();
}

UINotifyView::~UINotifyView()
{
    // The pending step holds a raw pointer to this view.
    cancelSteps();
}

double UINotifyView::TextWidth(const std::string& text, double size)
{
    double width = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t codePoint = lead;
        // A two-byte character may fall on either side of 256, so it is decoded; longer ones are
        // always above it and need no exact value.
        if (length == 2)
            codePoint = ((lead & 0x1Fu) << 6) | (i + 1 < text.size() ? text[i + 1] & 0x3F : 0);
        else if (length > 2)
            codePoint = kFirstWideCharacter;
        // Characters beyond the basic plane are two UTF-16 units.
        width += codePoint < kFirstWideCharacter ? size / 2 : (length == 4 ? 2 * size : size);
        i += length;
    }
    return width;
}

void UINotifyView::ajustTextAndImagePosition()
{
    const double textWidth = TextWidth(m_text, kFontSize);
    // Pictures are drawn at two pixels per point. Picture and text are centred as one row: in a
    // 280 wide frame, a 40 pixel picture and 100 points of text start at x = 80, with the text at
    // 100.
    const double imageWidth = m_image ? m_image->width() / 2.0 : 0;
    const double imageHeight = m_image ? m_image->height() / 2.0 : 0;
    m_imageFrame = VarnholtRect{(m_frame.width - imageWidth - textWidth) / 2, (m_frame.height - imageHeight) / 2,
                                imageWidth, imageHeight};
    m_textFrame = VarnholtRect{m_imageFrame.x + m_imageFrame.width, 0, textWidth, m_frame.height};
}

void UINotifyView::setImage(const std::optional<VarnholtImage>& image)
{
    m_image = image;
    ajustTextAndImagePosition();
}

void UINotifyView::setText(const std::string& text)
{
    m_text = text;
    ajustTextAndImagePosition();
}

void UINotifyView::setCenter(double x, double y)
{
    m_frame.x = x - m_frame.width / 2;
    m_frame.y = y - m_frame.height / 2;
}

double UINotifyView::currentOpacity() const
{
    // During a fade m_opacity holds the target, not the present value. The second test also avoids
    // dividing by zero.
    if (!m_fading || m_fadeSeconds <= 0)
        return m_opacity;
    const double t = std::clamp((SdkClock::SharedNow() - m_fadeStart) / m_fadeSeconds, 0.0, 1.0);
    return m_fadeFrom + (m_opacity - m_fadeFrom) * t;
}

void UINotifyView::setCurrentOpacity(double opacity)
{
    // Ends the fade first, or the new value would be read as the fade's target.
    m_fading = false;
    m_opacity = opacity;
}

void UINotifyView::setIsAnimating(bool animating)
{
    m_isAnimating = animating;
    if (!animating)
        cancelSteps();
}

void UINotifyView::cancelSteps()
{
    if (m_step)
        SdkRunLoop::Main().CancelTimer(m_step);
    m_step = 0;
    if (m_fading) {
        // An interrupted fade stays where it got to.
        m_opacity = currentOpacity();
        m_fading = false;
    }
}

void UINotifyView::animateOpacity(double to, double seconds, std::function<void()> then)
{
    // Freezes a running fade, so the new one starts from the opacity reached and not from the old
    // target.
    cancelSteps();
    m_fadeFrom = currentOpacity();
    m_fadeStart = SdkClock::SharedNow();
    m_fadeSeconds = seconds;
    m_opacity = to;
    m_fading = true;
    m_step = SdkRunLoop::Main().AddTimer(seconds, false, [this, then] {
        // State is settled before the callback, which may start another step or destroy this view;
        // nothing of the view is touched after it.
        m_step = 0;
        m_fading = false;
        if (then)
            then();
    });
}

void UINotifyView::presentWithDuration(double duration, double speed, Completion completion)
{
    // `speed` is the length of each fade in seconds. With a duration of 1 and a speed of 0.5, the
    // view is fully shown at 0.5, starts to fade at 1.5 and is gone at 2. The completion runs only
    // if the chain reaches its end.
    m_isAnimating = true;
    animateOpacity(m_destinationOpacity, speed,
                   [this, duration, speed, completion] { fadeAfter(duration, speed, completion); });
}

void UINotifyView::fadeAfter(double delay, double speed, Completion completion)
{
    cancelSteps();
    m_step = performBlockAfterDelay(
        [this, speed, completion] {
            m_step = 0;
            animateOpacity(0.0, speed, [this, completion] {
                // Cleared first, so the completion sees a finished view and may release it.
                m_isAnimating = false;
                if (completion)
                    completion();
            });
        },
        delay);
}
