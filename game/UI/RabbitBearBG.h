#pragma once

#include <cstdint>

class NPGUIControl;
class NPGUIPicture;
struct NPGUIEventArgs;

namespace Lumora {

// A rabbit and a bear that appear together on a menu page's background,
// stay, and leave. Owned by its page, which decides when they show and
// forwards its animation-stop events. Index 0 is the rabbit, 1 the bear.
class RabbitBearBG
{
public:
    enum State : int32_t
    {
        HIDDEN = 0,
        APPEARING = 1, // both appear animations playing
        ONE_STAYS = 2, // one has finished appearing
        BOTH_STAY = 3,
        LEAVING = 4,  // both disappear animations playing
        ONE_LEFT = 5, // one disappear animation has finished
    };

    void Init(NPGUIControl* root);
    // True: Appear; false: Disappear. Nothing without a root.
    void SetShow(bool show);
    // True when both have left (or without a root).
    bool OnEventAnimStop(const NPGUIEventArgs& args);
    bool IsFinish() const { return true; }
    void Hide();

    int32_t GetState() const { return m_iState; }
    NPGUIPicture* GetAppear(int i) const { return i == 0 || i == 1 ? m_pAppear[i] : nullptr; }
    NPGUIPicture* GetStay(int i) const { return i == 0 || i == 1 ? m_pStay[i] : nullptr; }
    NPGUIPicture* GetDisappear(int i) const { return i == 0 || i == 1 ? m_pDisappear[i] : nullptr; }

private:
    void Appear();
    void Disappear();
    void Show(int i);

    int32_t m_iState = HIDDEN;
    NPGUIControl* m_pRoot = nullptr; // not owned, all of them
    NPGUIPicture* m_pAppear[2] = {};
    NPGUIPicture* m_pStay[2] = {};
    NPGUIPicture* m_pDisappear[2] = {};
};

} // namespace Lumora
