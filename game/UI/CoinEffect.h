#pragma once

class NPGUIControl;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPicture;

namespace Lumora {

// The coin counter a combo shows when it pays extra coins: "CoinEffect_Panel"
// with its animated "Anim_Picture" and the "CoinNum_Label" whose show
// animation's end hides the panel again.
class CoinEffect
{
public:
    // Binds the three controls under the game page and hides the panel.
    void InitWidget(NPGUIControl* page);
    // Forgets the controls (the page goes away).
    void Release();
    // Shows "<coins>C" and restarts the animations.
    void Play(int coins);
    // True (and the panel hidden) when the control is the coin label.
    bool IsAnimStop(const NPGUIControl* control);
    // The coins of the last Play, 0 before any.
    int GetCoins() const { return m_iCoins; }
    NPGUILabel* GetLabel() const { return m_pLabel; }

private:
    NPGUIPanel* m_pPanel = nullptr;
    NPGUIPicture* m_pAnim = nullptr;
    NPGUILabel* m_pLabel = nullptr;
    int m_iCoins = 0;
};

} // namespace Lumora
