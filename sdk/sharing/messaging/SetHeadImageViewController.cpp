/*
 * Drives the head-picture screen as plain state: loading lays out the bars and hides the status
 * bar, a picture is scaled to fit the square, and confirming cuts out the part under the frame and
 * hands it to the delegate. The delegate's sequence number stays in m_seq until a reply arrives,
 * which becomes a toast; when the toast goes, m_cancelled decides whether the delegate is told to
 * close the screen. One timer slot serves both the crop delay and the toast's removal. The flag
 * m_upload tells a return to the foreground whether to start the crop again.
 */
#include "SetHeadImageViewController.h"

#include "LinuxPaths.h"
#include "SdkClock.h"
#include "SharingImage.h"
#include "SharingText.h"
#include "VarnholtApiTool.h"
#include "VarnholtApplication.h"
#include "VarnholtDataReport.h"
#include "VarnholtReachability.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* kBundleFolder = "VarnholtOpenApi_IOS_Bundle.bundle";
constexpr double kShadeHeightDivisor = 2;
constexpr double kNickY = 25;
constexpr double kIconGap = 3.5;
constexpr double kTitleWidth = 90;
constexpr double kTitleHeight = 30;
constexpr size_t kMaxBundleImageBytes = 4u << 20;

// One flag for the whole process, so a screen has to put back the value it found at load.
bool g_statusBarHidden = false;

// The crop starts only while the maker's web host can be reached.
bool Reachable()
{
    return VarnholtReachability::reachabilityWithHostName(VarnholtApiTool::webHostName())
               ->currentReachabilityStatus() != VarnholtReachability::NotReachable;
}

// UTF-8 to UTF-16 units and back, for the nickname's budget.
std::u16string ToUtf16(const std::string& text)
{
    // A byte that cannot start a sequence, or a sequence cut short by the end of the text, becomes
    // one unit with the byte's own value, so the loop always moves on and never reads past the
    // end.
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        if (i + length > text.size())
            length = 1;
        uint32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
        for (size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        // Characters beyond the basic plane become a surrogate pair: U+1F600 leaves 0xF600 after
        // the subtraction and gives 0xD83D, 0xDE00. Each half later costs 2 in the nickname's
        // budget, so such a character costs 4.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

// A surrogate half cut off from its partner is dropped.
std::string ToUtf8(const std::u16string& units)
{
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // Truncation cuts between units and can split a pair; a lone half has no valid UTF-8 form.
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
                SharingText::AppendUtf8(out, 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00));
                ++i;
            }
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000)
            continue;
        SharingText::AppendUtf8(out, unit);
    }
    return out;
}

} // namespace

void SetHeadImageViewController::ScrollView::setZoomScale(double zoom)
{
    // std::clamp is undefined when its upper bound is below the lower one, so a maximum under the
    // minimum is raised to it and the zoom then stays at the minimum.
    zoomScale = std::clamp(zoom, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
}

void SetHeadImageViewController::setStatusBarHidden(bool hidden)
{
    g_statusBarHidden = hidden;
}

bool SetHeadImageViewController::isStatusBarHidden()
{
    return g_statusBarHidden;
}

std::optional<VarnholtImage> SetHeadImageViewController::bundleImage(const std::string& name, const std::string& type)
{
    // Returns nothing when the file is missing, too large or undecodable. Callers pass that on,
    // and a toast then shows its text without a picture.
    const std::string path =
        LinuxPaths::Join(LinuxPaths::Join(LinuxPaths::BundleDir(), kBundleFolder), name + "." + type);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes;
    // The buffer is one byte larger than the limit, so a file that fills it is known to be too big
    // without reading the rest. A shorter file ends the read early, and gcount gives its real
    // length.
    bytes.resize(kMaxBundleImageBytes + 1);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    if (bytes.size() > kMaxBundleImageBytes)
        return std::nullopt;
    std::optional<SharingImage> decoded =
        SharingImage::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!decoded)
        return std::nullopt;
    VarnholtImage image;
    if (!image.Assign(static_cast<int>(decoded->width()), static_cast<int>(decoded->height()),
                      std::vector<uint8_t>(decoded->pixels().begin(), decoded->pixels().end())))
        return std::nullopt;
    return image;
}

SetHeadImageViewController::SetHeadImageViewController() = default;

SetHeadImageViewController::~SetHeadImageViewController()
{
    // The timer and the observer both hold a raw pointer to this screen, so they must be removed
    // before it goes. Resetting the toast cancels its own pending steps as well.
    m_seq = -1;
    cancelTimer();
    stopObserving();
    m_toast.reset();
    delegate = nullptr;
}

void SetHeadImageViewController::stopObserving()
{
    // Zero stands for no observer, which makes a second call harmless.
    if (m_activeObserver)
        VarnholtApplication::removeDidBecomeActiveObserver(m_activeObserver);
    m_activeObserver = 0;
}

void SetHeadImageViewController::loadViewIfNeeded()
{
    if (!m_viewLoaded) {
        // Set before viewDidLoad runs, because loading may call setNick, which calls
        // loadViewIfNeeded again and would otherwise recurse without end.
        m_viewLoaded = true;
        viewDidLoad();
    }
}

void SetHeadImageViewController::viewDidLoad()
{
    // Repeated here for callers that run viewDidLoad directly. T is the height left above and
    // below the square: a 320 by 480 screen gives T = 80, so the top bar covers 0 to 80, the crop
    // frame 80 to 400 and the bottom bar 400 to 480.
    m_viewLoaded = true;
    m_view = VarnholtApplication::screenBounds();
    m_view.x = 0;
    m_view.y = 0;
    const double W = m_view.width;
    const double H = m_view.height;
    const double T = (H - W) / 2;

    m_seq = -1;
    // The old state must be saved before it is overwritten, since viewWillDisappear restores it
    // from here.
    m_lastStatusBarHidden = g_statusBarHidden;
    g_statusBarHidden = true;

    m_scrollView = ScrollView();
    m_scrollView.frame = VarnholtRect{0, 0, W, H};
    m_headImageView = VarnholtRect{0, 0, W, H};
    // Does nothing while no picture is set; otherwise it replaces the full-screen frames above
    // with ones fitted to the picture.
    resetImage();

    m_topBar = VarnholtRect{0, 0, W, T};
    m_bottomBar = VarnholtRect{0, W + T, W, T};
    m_cropFrame.frame = VarnholtRect{0, T, W, W};
    // The toolbar sits at the bottom of the bottom bar, in its coordinates.
    m_toolbar = VarnholtRect{0, T - kToolbarHeight, W, kToolbarHeight};

    m_icon = bundleImage("mivoicon", "png");
    m_iconView = VarnholtRect{30, 20, 18, 20};
    m_nickLabel.frame = VarnholtRect{0, kNickY, W, T / kShadeHeightDivisor};
    m_nickLabel.text = nick.value_or("");

    m_cancelButton = Button{kCancelTitle, true};
    m_selectButton = Button{kSelectTitle, true};
    m_titleLabel.text = kTitle;
    m_titleLabel.frame = VarnholtRect{(m_toolbar.width - kTitleWidth) / 2, (m_toolbar.height - kTitleHeight) / 2,
                                      kTitleWidth, kTitleHeight};

    m_upload = false;
    // Dropping an earlier registration first keeps a repeated load from leaving two observers,
    // each of which would call onClickApp.
    stopObserving();
    m_activeObserver = VarnholtApplication::addDidBecomeActiveObserver([this] { onClickApp(); });
    // Start of the elapsed time that the select and cancel reports carry.
    m_enterTime = SdkClock::SharedNow();
    // Runs until setImage supplies a picture.
    startSpinner();
    if (nick)
        setNick(*nick);
}

void SetHeadImageViewController::viewWillDisappear()
{
    g_statusBarHidden = m_lastStatusBarHidden;
}

void SetHeadImageViewController::viewDidUnload()
{
    stopObserving();
    m_upload = false;
}

void SetHeadImageViewController::startSpinner()
{
    // A running spinner is replaced by a new one at (centre x, 240).
    m_spinner = true;
}

void SetHeadImageViewController::setImage(const VarnholtImage& image)
{
    // The view must load first: resetImage needs the screen's size, and loading starts the spinner
    // that is stopped at the end.
    loadViewIfNeeded();
    const int w = image.width();
    const int h = image.height();
    // The limit is on the number of pixels, not on a side: 8000 by 500 stays as it is, while 4000
    // by 3000 becomes 2048 by 1536. The product is taken in 64 bits because two large int sides
    // could overflow.
    if (static_cast<int64_t>(w) * h > kMaxPixels) {
        if (w > h)
            m_image = imageWithImage(image, static_cast<int>(kMaxSide), static_cast<int>(h * kMaxSide / w));
        else
            m_image = imageWithImage(image, static_cast<int>(w * kMaxSide / h), static_cast<int>(kMaxSide));
    } else {
        m_image = image;
    }
    resetImage();
    stopSpinner();
}

std::pair<double, double> SetHeadImageViewController::ajustDisplaySize(double width, double height)
{
    if (width <= 0 || height <= 0)
        return {0, 0};
    // The shorter side becomes 320 and the longer one keeps the proportion, so the picture covers
    // the square: 1280 by 960 is shown at about 426.7 by 320.
    if (width <= height)
        return {kDisplaySide, height * kDisplaySide / width};
    return {width * kDisplaySide / height, kDisplaySide};
}

void SetHeadImageViewController::resetImage()
{
    if (m_image.empty())
        return;
    const auto [dw, dh] = ajustDisplaySize(m_image.width(), m_image.height());
    m_headImageView = VarnholtRect{0, 0, dw, dh};
    m_scrollView.contentWidth = dw;
    m_scrollView.contentHeight = dh;
    const double T = (m_view.height - m_view.width) / 2;
    // The insets let the picture's top and bottom edges be dragged as far as the crop frame, which
    // lies T below the top of the scroll view.
    m_scrollView.insetTop = T;
    m_scrollView.insetLeft = 0;
    m_scrollView.insetBottom = T + 1;
    m_scrollView.insetRight = 1;
    // Zoom is measured in points per picture pixel, so the minimum is the scale at which the
    // picture just covers the square. A 1280 by 960 picture gets 1/3 with a maximum of 1; a 200 by
    // 200 one starts at 1.6 and may reach 3.2.
    const double minimum = dw / m_image.width();
    m_scrollView.minimumZoomScale = minimum;
    m_scrollView.maximumZoomScale = minimum > 0.5 ? 2 * minimum : 1.0;
    m_scrollView.zoomScale = minimum;
    // Starts with the picture's middle under the frame. The vertical offset also subtracts T
    // because the frame begins that far down: at 426.7 by 320 the offsets are about 53.3 and -T.
    m_scrollView.contentOffsetX = (dw - kDisplaySide) / 2;
    m_scrollView.contentOffsetY = (dh - kDisplaySide) / 2 - T;
}

std::optional<std::string> SetHeadImageViewController::stringByVarnholtOSDKTruncateWithDotAtLimit(
    int limit, const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    const std::u16string units = ToUtf16(*text);
    int budget = limit;
    for (size_t i = 0; i < units.size(); ++i) {
        // Units below 256 cost 1 and others 2. With a limit of 24, 25 Latin letters keep 23 and
        // the dots, and 13 Chinese characters keep 11 and the dots. Text that fits comes back
        // unchanged.
        const int cost = units[i] < 256 ? 1 : 2;
        if (cost > budget) {
            // The last character that still fit goes as well, making room for the dots.
            const size_t kept = i == 0 ? 0 : i - 1;
            return ToUtf8(units.substr(0, kept)) + "…";
        }
        budget -= cost;
    }
    return text;
}

void SetHeadImageViewController::setNick(const std::string& text)
{
    loadViewIfNeeded();
    // The shortened text replaces the stored nick. The result always holds a value here, since an
    // absent text is the one case that returns nothing.
    nick = stringByVarnholtOSDKTruncateWithDotAtLimit(kNickLimit, text);
    m_nickLabel.text = *nick;
    const double textWidth = UINotifyView::TextWidth(*nick, kNickFontSize);
    // Icon, gap and label are placed in a row from the measured text width; the gap is left out of
    // the centring sum.
    m_iconView.x = (m_view.width - textWidth - m_iconView.width) / 2;
    m_iconView.y = kNickY;
    m_nickLabel.frame =
        VarnholtRect{m_iconView.x + m_iconView.width + kIconGap, kNickY, textWidth, m_nickLabel.frame.height};
}

bool SetHeadImageViewController::setViewControllerData(const nlohmann::json& data)
{
    if (!data.is_object())
        return false;
    // A missing, non-string or empty nick is refused and the current one stays.
    auto it = data.find("nick");
    if (it == data.end() || !it->is_string() || it->get<std::string>().empty())
        return false;
    setNick(it->get<std::string>());
    return true;
}

bool SetHeadImageViewController::setViewControllerResponse(const APIResponse& response)
{
    setUserHeadPicResponse(&response);
    return true;
}

VarnholtImage SetHeadImageViewController::imageWithImage(const VarnholtImage& image, int width, int height)
{
    VarnholtImage out;
    if (image.empty() || width <= 0 || height <= 0)
        return out;
    // Source pixels per new pixel. Shrinking 1000 to 640 gives 1.5625, so column 0 reads source
    // column 0 and column 1 averages columns 1 and 2.
    const double sx = static_cast<double>(image.width()) / width;
    const double sy = static_cast<double>(image.height()) / height;
    const std::vector<uint8_t>& src = image.rgba();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // Each new pixel is the average of the source pixels it covers (at
    // least the one under it when enlarging).
    for (int y = 0; y < height; ++y) {
        // Holding the start to the last row keeps y0 + 1 within the height, which the clamp below
        // needs, and leaves at least one row to average, so count is never zero.
        const int y0 = std::min(image.height() - 1, static_cast<int>(y * sy));
        const int y1 = std::clamp(static_cast<int>((y + 1) * sy), y0 + 1, image.height());
        for (int x = 0; x < width; ++x) {
            const int x0 = std::min(image.width() - 1, static_cast<int>(x * sx));
            const int x1 = std::clamp(static_cast<int>((x + 1) * sx), x0 + 1, image.width());
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int yy = y0; yy < y1; ++yy) {
                const uint8_t* row = &src[(static_cast<size_t>(yy) * image.width() + x0) * 4];
                for (int xx = x0; xx < x1; ++xx, row += 4)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += row[c];
            }
            const uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            uint8_t* dst = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Adding half the count rounds to the nearest value instead of down.
            for (int c = 0; c < 4; ++c)
                dst[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    out.Assign(width, height, std::move(pixels));
    return out;
}

VarnholtImage SetHeadImageViewController::getSubImage(const VarnholtImage& image, const VarnholtRect& rect)
{
    VarnholtImage out;
    // Written as negated comparisons so that a NaN size is refused too.
    if (image.empty() || !(rect.width > 0) || !(rect.height > 0))
        return out;
    // The smallest whole-pixel rectangle holding `rect`, clipped to the bitmap.
    const double left = std::max(0.0, std::floor(rect.x));
    const double top = std::max(0.0, std::floor(rect.y));
    const double right = std::min<double>(image.width(), std::ceil(rect.x + rect.width));
    const double bottom = std::min<double>(image.height(), std::ceil(rect.y + rect.height));
    if (!(right > left) || !(bottom > top))
        return out;
    const int x0 = static_cast<int>(left);
    const int y0 = static_cast<int>(top);
    const int w = static_cast<int>(right) - x0;
    const int h = static_cast<int>(bottom) - y0;
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = y0; y < y0 + h; ++y) {
        const auto row = image.rgba().begin() + (static_cast<ptrdiff_t>(y) * image.width() + x0) * 4;
        pixels.insert(pixels.end(), row, row + static_cast<ptrdiff_t>(w) * 4);
    }
    out.Assign(w, h, std::move(pixels));
    return out;
}

setHeadImageDelegate* SetHeadImageViewController::screenDelegate() const
{
    // Gives null both when no delegate is set and when the one set does not implement the
    // head-image calls, so every caller checks the result.
    return dynamic_cast<setHeadImageDelegate*>(delegate);
}

void SetHeadImageViewController::scheduleTimer(double seconds, void (SetHeadImageViewController::*handler)())
{
    // Scheduling replaces whatever was pending: pressing select while a toast shows drops the
    // toast's removal timer, and the toast then only fades by its own steps.
    cancelTimer();
    m_timer = SdkRunLoop::Main().AddTimer(seconds, false, [this, handler] {
        // Cleared before the handler runs, so the handler can schedule a new timer and does not
        // cancel an id that has already fired.
        m_timer = 0;
        (this->*handler)();
    });
}

void SetHeadImageViewController::cancelTimer()
{
    if (m_timer)
        SdkRunLoop::Main().CancelTimer(m_timer);
    m_timer = 0;
}

void SetHeadImageViewController::cancelBtnClick()
{
    m_clickTime = SdkClock::SharedNow();
    VarnholtDataReport::reportDataWithTime(0, kActionCancelled, appId, m_clickTime - m_enterTime, std::nullopt);
    // Kept as the last step because the delegate may destroy the screen in this call. It receives
    // the running upload's number, or -1 when there is none.
    if (setHeadImageDelegate* target = screenDelegate())
        target->didCancelled(m_seq);
}

void SetHeadImageViewController::selectBtnClick()
{
    loadViewIfNeeded();
    // Disabled until the attempt fails or a reply comes, so the button does not offer a second
    // upload meanwhile.
    m_selectButton.enabled = false;
    m_clickTime = SdkClock::SharedNow();
    // The title doubles as state: a failure changes it to the retry title, and the press is then
    // reported as a retry without the elapsed time.
    if (m_selectButton.title == kRetryTitle)
        VarnholtDataReport::reportData(0, kActionRetried, appId, std::nullopt);
    else
        VarnholtDataReport::reportDataWithTime(0, kActionSelected, appId, m_clickTime - m_enterTime, std::nullopt);
    scheduleTimer(kCropDelay, &SetHeadImageViewController::onTimer);
}

void SetHeadImageViewController::scrollViewWillBeginDragging()
{
    VarnholtDataReport::reportData(0, kActionDragged, appId, std::nullopt);
}

VarnholtImage SetHeadImageViewController::cropUnderFrame() const
{
    const double z = m_scrollView.zoomScale;
    const double T = m_topBar.height;
    // Converts the frame from screen points to picture pixels by undoing offset and zoom, one
    // point inside the frame on each side. At zoom 1/3 with offsets 53.3 and -T, the square starts
    // at about (163, 3) and is 954 pixels wide, so it is reduced to 640.
    const VarnholtRect rect{(m_scrollView.contentOffsetX + kCropInset) / z,
                            (m_scrollView.contentOffsetY + T + kCropInset) / z, kCropSide / z, kCropSide / z};
    VarnholtImage crop = getSubImage(m_image, rect);
    // Smaller crops keep their size; nothing is enlarged.
    if (rect.width > kUploadSide)
        crop = imageWithImage(crop, kUploadSide, kUploadSide);
    return crop;
}

VarnholtImage SetHeadImageViewController::cropFromMiddle() const
{
    const int w = m_image.width();
    const int h = m_image.height();
    // Takes half the shorter side, starting a quarter in from the left and top: 1000 by 800 gives
    // a 400 pixel square at (250, 200). It ignores zoom and offset.
    const int side = std::min(w, h) / 2;
    VarnholtImage crop = getSubImage(m_image, VarnholtRect{w / 4.0, h / 4.0, double(side), double(side)});
    if (side > kUploadSide)
        crop = imageWithImage(crop, kUploadSide, kUploadSide);
    return crop;
}

bool SetHeadImageViewController::upload(const VarnholtImage& crop)
{
    setHeadImageDelegate* target = screenDelegate();
    if (!target)
        return false;
    if (fileName.empty())
        fileName = kDefaultFileName;
    // The delegate gets a pointer to the caller's temporary crop, which is gone once the calling
    // statement ends. A refusal shows as m_seq = -1 while this still returns true; false means
    // there was no delegate to ask.
    m_seq = target->didFinishedSetUserLocalPic(this, &crop, fileName);
    return true;
}

void SetHeadImageViewController::onTimer()
{
    cancelTimer();
    // Stays set while the upload runs, so that onClickApp can start it again after the application
    // was away.
    m_upload = true;
    if (!Reachable()) {
        m_selectButton.enabled = true;
        // Cleared so that removing the error toast leaves the screen open for a retry.
        m_cancelled = false;
        m_upload = false;
        m_selectButton.title = kRetryTitle;
        // An old toast that is still animating would only take the new text and keep its old
        // timing; dropping it gives the message a full showing.
        m_toast.reset();
        showNotify(bundleImage("error", "png"), kNetworkErrorText);
        return;
    }
    if (!upload(cropUnderFrame()))
        return;
    // The delegate refused the framed crop, so one more try is made with the smaller fallback
    // crop.
    if (m_seq == -1) {
        upload(cropFromMiddle());
        if (m_seq == -1) {
            m_selectButton.enabled = true;
            return;
        }
    }
    startSpinner();
}

void SetHeadImageViewController::setUserHeadPicResponse(const APIResponse* response)
{
    m_selectButton.enabled = true;
    m_seq = -1;
    m_upload = false;
    // Closing is the default outcome; the failure branches below clear the flag to keep the screen
    // open.
    m_cancelled = true;
    stopSpinner();
    // A null response ends the waiting state without a toast.
    if (!response)
        return;

    std::optional<VarnholtImage> image;
    std::string text;
    if (response->retCode != 0 || !response->jsonResponse.is_object()) {
        m_cancelled = false;
        image = bundleImage("error", "png");
        m_selectButton.title = kRetryTitle;
        VarnholtDataReport::reportData(0, kActionFailed, appId, std::nullopt);
        text = kNetworkErrorText;
    } else {
        auto ret = response->jsonResponse.find("ret");
        if (ret != response->jsonResponse.end() && ret->is_number()) {
            // Success path: the toast shows, its timer fires after 1.1 seconds, and
            // removeNotifyView then calls didCancelled with -1, as m_seq was reset above.
            if (ret->get<double>() == 0) {
                image = bundleImage("success", "png");
                text = kSuccessText;
                VarnholtDataReport::reportData(0, kActionSucceeded, appId, std::nullopt);
            } else {
                image = bundleImage("error", "png");
                m_cancelled = false;
                m_selectButton.title = kRetryTitle;
                text = kServerErrorText;
                VarnholtDataReport::reportData(0, kActionFailed, appId, std::nullopt);
            }
        }
    }
    m_toast.reset();
    showNotify(image, text);
}

void SetHeadImageViewController::showNotify(const std::optional<VarnholtImage>& image, const std::string& text)
{
    loadViewIfNeeded();
    if (m_toast) {
        m_toast->setImage(image);
        m_toast->setText(text);
    } else {
        m_toast = UINotifyView::notifyViewWithImage(image, text);
        m_toast->setCenter(m_view.width / 2, m_view.height / 2);
    }
    // A toast already on its way keeps its steps and its removal timer; only its contents have
    // changed.
    if (m_toast->isAnimating())
        return;
    m_toast->presentWithDuration(kToastHold, kToastFade, nullptr);
    // With a 0.5 second fade-in and a 1 second hold, this timer at 1.1 seconds falls within the
    // hold, so it normally removes the toast before the fade-out starts.
    scheduleTimer(kToastSeconds, &SetHeadImageViewController::onTimerNotifyView);
}

void SetHeadImageViewController::onTimerNotifyView()
{
    cancelTimer();
    removeNotifyView();
}

void SetHeadImageViewController::removeNotifyView()
{
    if (m_toast) {
        // Cancels the toast's pending steps. The toast is gone before the delegate is called,
        // because the screen may not exist afterwards.
        m_toast->setIsAnimating(false);
        m_toast.reset();
    }
    if (m_cancelled) {
        if (setHeadImageDelegate* target = screenDelegate())
            target->didCancelled(m_seq); // may destroy this screen: nothing follows
    }
}

void SetHeadImageViewController::onClickApp()
{
    if (m_upload) {
        // The upload under way when the application left is started afresh through the select
        // path, with a new crop and a new sequence number.
        stopSpinner();
        selectBtnClick();
    } else if (m_toast && m_toast->isAnimating()) {
        // The completion runs later on the main loop, so it checks this token before touching the
        // screen. If the removal timer fires first, the toast's steps are cancelled and the
        // completion never runs.
        std::weak_ptr<int> alive = m_alive;
        m_toast->presentWithDuration(kToastHold, kToastFade, [this, alive] {
            if (!alive.expired())
                removeNotifyView();
        });
    }
}
