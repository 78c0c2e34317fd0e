#pragma once

#include <cstdint>

class NPGUIControl;
class NPGUIPanel;
class NPGUIPicture;
struct NPGUIEventArgs;

namespace Lumora {

// A cat that pops up at one of two places of a menu page's background and
// goes when its appear animation ends. Owned by its page, which decides
// when it shows and forwards its animation-stop events. Positions come from
// the game's seeded random source, and one place is used at most four times
// in a row across all cats.
class CatBG
{
public:
    // How often in a row the same position was drawn, shared by all cats.
    static int SAME_POS_COUNT;
    static constexpr int MAX_SAME_POS = 3;

    void Init(NPGUIControl* root);
    // Shows a hidden cat at a new random position (its appear animation
    // plays); false hides it. A showing cat ignores another true.
    void SetShow(bool show);
    void SetNotShowWhenInit();
    // True when the event ended an appear animation (the cat goes), or
    // without a root.
    bool OnEventAnimStop(const NPGUIEventArgs& args);
    bool IsFinish() const { return true; }

    uint8_t GetPosition() const { return m_uPosition; }
    NPGUIControl* GetRoot() const { return m_pRoot; }
    NPGUIPanel* GetPosPanel(int i) const { return i == 0 || i == 1 ? m_pPosPanel[i] : nullptr; }
    NPGUIPicture* GetAppear(int i) const { return i == 0 || i == 1 ? m_pAppear[i] : nullptr; }

private:
    void SetRandomPos();
    void HideAll();

    bool m_bFinished = false;
    uint8_t m_uPosition = 0;
    NPGUIControl* m_pRoot = nullptr; // not owned, all of them
    NPGUIPanel* m_pPosPanel[2] = {};
    NPGUIPicture* m_pAppear[2] = {};
    NPGUIPicture* m_pExist = nullptr;
    NPGUIPicture* m_pDisappear = nullptr;
};

} // namespace Lumora
