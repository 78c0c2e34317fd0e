/*
 * Wraps the web view controller in a navigation bar and picks the bar's background image when the
 * view loads. The image is named by the app's "NavigationBar" entry or is the default one, and is
 * taken only if the file starts like a PNG. Appearing and disappearing are passed on to the root,
 * which starts its page load on viewDidLoad and reports its closing on viewDidDisappear.
 */
#include "VarnholtWebNavigationController.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"
#include "SharingAppInfo.h"
#include "SharingDevice.h"
#include "VarnholtApiTool.h"
#include "VarnholtApplication.h"
#include "VarnholtWebViewController.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

// The first bytes of every PNG file.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr size_t kMaxBarImageBytes = 4u << 20;
// The system version from which bars take a background image.
constexpr double kBackgroundImageSince = 5.0;

// A file shorter than eight bytes, even an empty one, compares unequal and is refused. The
// explicit length 8 leaves out the array's closing zero.
bool IsImageFile(const std::string& path)
{
    std::string bytes;
    return AtomicFile::Read(path, bytes, kMaxBarImageBytes) && bytes.compare(0, 8, kPngSignature, 8) == 0;
}

} // namespace

VarnholtWebNavigationController::VarnholtWebNavigationController(VarnholtWebViewController* root) : m_root(root) {}

void VarnholtWebNavigationController::viewDidLoad()
{
    loadBarImage();
    if (m_root)
        m_root->viewDidLoad();
}

void VarnholtWebNavigationController::viewDidDisappear()
{
    if (m_root)
        m_root->viewDidDisappear();
}

std::string VarnholtWebNavigationController::barTitle() const
{
    return m_root ? m_root->title() : std::string();
}

void VarnholtWebNavigationController::setLeftBarButton(const std::string& title, bool bordered,
                                                       std::function<void()> action)
{
    m_leftTitle = title;
    m_leftBordered = bordered;
    m_leftAction = std::move(action);
}

void VarnholtWebNavigationController::tapLeftBarButton()
{
    if (m_leftAction) {
        // The action may close the window holding this controller.
        std::function<void()> action = m_leftAction;
        action();
    }
}

// On every early return the mode stays None and the caps stay 0, as set in the class.
void VarnholtWebNavigationController::loadBarImage()
{
    const std::string resources = SharingAppInfo::bundlePath();
    std::string path;
    const nlohmann::json define = VarnholtApiTool::getAppDefinePath();
    // A definition that is no object, a missing key and an explicit null all end as null here and
    // select the default image. An entry of another type, such as a number, means no image.
    const nlohmann::json entry =
        define.is_object() && define.contains("NavigationBar") ? define["NavigationBar"] : nlohmann::json();
    if (entry.is_string()) {
        const std::string name = entry.get<std::string>();
        // A path into a resource bundle, or a resource of the main bundle;
        // both live in the bundle folder here.
        path = LinuxPaths::Join(resources, name);
    } else if (entry.is_null()) {
        path = LinuxPaths::Join(resources, kDefaultBarImage);
    } else {
        return;
    }
    if (!IsImageFile(path))
        return;
    m_barImagePath = path;
    m_leftCap = static_cast<int>(VarnholtApplication::screenBounds().width);
    m_topCap = static_cast<int>(kBarHeight);
    // strtod stops at the second dot: "4.3.1" reads as 4.3 and gives LowestSubview, "10.2.1" as
    // 10.2 and gives BackgroundImage. Text without a leading number reads as 0.
    const double version = std::strtod(SharingDevice::systemVersion().c_str(), nullptr);
    m_barImageMode = version >= kBackgroundImageSince ? BarImageMode::BackgroundImage : BarImageMode::LowestSubview;
}
