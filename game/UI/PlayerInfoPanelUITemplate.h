#pragma once

#include "PlayerInfoHeartUIControl.h"

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
struct NPGUIEventArgs;

namespace Vezaz {
class GUIComponent;
}

namespace Lumora {

// The hearts-and-coins strip that the main menu, the item selection page and
// the information page embed: five hearts with their recovery countdown, the
// coin count and the two shop buttons. The page owns the panel object and
// calls Update every frame; the controls belong to the page's tree. Reads the
// player store and writes nothing back.
class PlayerInfoPanelUITemplate
{
public:
    static constexpr int HEART_COUNT = 5;
    static constexpr int EFFECT_SLOTS = 6;
    static const float EFFECT_SHOW_TIME[EFFECT_SLOTS];
    static const int EFFECT_SHOW_CONTROL_INDEX[EFFECT_SLOTS];
    // Seconds after which the sparkle cycle starts over.
    static constexpr float EFFECT_CYCLE = 7.0f;
    // Shop tabs of the buttons and of a lacking currency.
    static constexpr char LACK_COIN = 1;
    static constexpr char LACK_HEART = 2;

    using ShopClickCallback = void (*)(void*);

    PlayerInfoPanelUITemplate(NPGUIControl* panel, bool bind);
    ~PlayerInfoPanelUITemplate();
    PlayerInfoPanelUITemplate(const PlayerInfoPanelUITemplate&) = delete;
    PlayerInfoPanelUITemplate& operator=(const PlayerInfoPanelUITemplate&) = delete;

    void SetComponent(Vezaz::GUIComponent* component) { m_pComponent = component; }
    void SetFake(bool fake) { m_bFake = fake; }
    void SetClickShopCallbackFunc(void* user, ShopClickCallback callback);

    void Update(float dt);
    void RefreshUI();
    void RefreshEffect(float dt);
    // Absolute render position of the full-heart picture of `heart`, clamped
    // to 1..5; unchanged when the picture is missing.
    void GetHeartStartPos(float& x, float& y, int heart);

    // Remembers the shop tab and asks through the message box whether to
    // open the shop on it (1 coins lacking, 2 hearts).
    void ShowLackMsgBox(char kind);
    // Answer of the lacking-currency box: confirm (0) opens the shop on the
    // remembered tab; `user` is the panel.
    static void OnClickMessageBox(void* user, int button, void* owner);
    void OnEventButtonClick(NPGUIEventArgs& args);
    void OnClickShop(short kind);
    int OnEventAnimStop(NPGUIEventArgs& args);
    void SetButtonEnable(bool enable);
    void SetLackKind(char kind) { m_cLackKind = kind; }

    PlayerInfoHeartUIControl& GetHeart(int index) { return m_hearts[index]; }
    NPGUIControl* GetPanel() const { return m_pPanel; }
    NPGUIControl* GetLoadingPicture() const { return m_pLoading; }
    NPGUIControl* GetMaxPicture() const { return m_pMax; }
    NPGUIControl* GetPanelEffect() const { return m_pEffect6; }
    NPGUIButton* GetHeartButton() const { return m_pHeartButton; }
    NPGUIButton* GetCoinButton() const { return m_pCoinButton; }
    NPGUILabel* GetTimeLabel() const { return m_pTimeLabel; }
    NPGUILabel* GetCoinLabel() const { return m_pCoinLabel; }
    bool IsRecovering() const { return m_bRecovering; }

private:
    void Bind();

    char m_cLackKind = 0;
    bool m_bRecovering = false;
    bool m_bFake = false;
    bool m_bEffectPending[EFFECT_SLOTS] = {true, true, true, true, true, true};
    float m_fEffectClock = 0.0f;
    int m_iShownHearts = -1;
    int m_iShownRecover = -1;
    int m_iShownCoins = -1;
    // The display language the coins were written in: a switch regroups
    // them ("1,500" becomes "1.500").
    int m_iShownLanguage = -1;
    Vezaz::GUIComponent* m_pComponent = nullptr;
    NPGUIControl* m_pPanel = nullptr;
    NPGUIControl* m_pLoading = nullptr;
    NPGUIControl* m_pMax = nullptr;
    NPGUIControl* m_pEffect6 = nullptr;
    NPGUIButton* m_pHeartButton = nullptr;
    NPGUIButton* m_pCoinButton = nullptr;
    NPGUILabel* m_pTimeLabel = nullptr;
    NPGUILabel* m_pCoinLabel = nullptr;
    void* m_pShopUser = nullptr;
    ShopClickCallback m_pShopCallback = nullptr;
    PlayerInfoHeartUIControl m_hearts[HEART_COUNT];
};

} // namespace Lumora
