#pragma once

class NPGUIControl;
class NPGUIPicture;
struct NPGUIEventArgs;

namespace Lumora {

// The twinkling-star background of the menu pages: one of three stars shows
// at a time, playing its show animation (its twinkle); each time a star's
// animation stops that star goes and the next one is one of the two others,
// with even odds. A star without a show animation shows and stays. Owned by
// its page; the panel and stars belong to the page's control tree.
class UIBackgroundAnime
{
public:
    // useControl: animate `control` itself; otherwise a panel cloned from
    // the template "UIActive_Panel" is added to it and animated. A panel
    // without the three star pictures binds null stars and stays still.
    UIBackgroundAnime(NPGUIControl* control, bool useControl);
    ~UIBackgroundAnime();
    UIBackgroundAnime(const UIBackgroundAnime&) = delete;
    UIBackgroundAnime& operator=(const UIBackgroundAnime&) = delete;

    // The page passes on every animation-stop event it receives.
    void OnEventAnimStop(NPGUIEventArgs& args);
    void Update(float dt);

    NPGUIControl* GetPanel() const { return m_pPanel; }
    NPGUIPicture* GetStar(int i) const { return i >= 0 && i < 3 ? m_pStar[i] : nullptr; }
    int GetCurrent() const { return m_iCurrent; }

private:
    NPGUIControl* m_pPanel = nullptr; // not owned
    NPGUIPicture* m_pStar[3] = {};    // not owned
    int m_iCurrent = 0;               // 0 to 2
};

} // namespace Lumora
