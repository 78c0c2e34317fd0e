#pragma once

#include <cstdint>

class NPGUIControl;
class NPGUILabel;
class NPGUIPicture;

namespace Vezaz {
class GUIComponent;
}

namespace Lumora {

// The notice ticker of the main menu and the item selection page: scrolls
// the first rolling notice from right to left, repeats it as often as the
// notice asks with a pause between passes, reports every finished pass and
// asks for a fresh notice list every ten minutes. The page owns the strip
// and calls Update every frame; the notices are the notice manager's.
// Positions are in the strip's real pixels.
class RollingInfoPanelUITemplate
{
public:
    static constexpr float DEFAULT_SPEED = 3.0f;
    // Seconds between two scroll steps.
    static constexpr float STEP_TIME = 0.05f;
    // Milliseconds between two notice-list requests.
    static constexpr int64_t REFRESH_INTERVAL_MS = 600000;
    // Reason of the periodic notice-list request.
    static constexpr int REFRESH_REASON = 1;

    RollingInfoPanelUITemplate(NPGUIControl* panel, bool bind);
    ~RollingInfoPanelUITemplate();
    RollingInfoPanelUITemplate(const RollingInfoPanelUITemplate&) = delete;
    RollingInfoPanelUITemplate& operator=(const RollingInfoPanelUITemplate&) = delete;

    void SetComponent(Vezaz::GUIComponent* component) { m_pComponent = component; }
    void Update(float dt);
    void RefreshData();
    void SetUIVisible(bool visible);
    // Leaving the page counts a rolling notice as shown.
    void SetCurrRollingState();

    static void SetRefreshSignal(bool signal) { BOOL_NEED_REFRESH = signal; }
    static bool GetRefreshSignal() { return BOOL_NEED_REFRESH; }
    // Back to the start-up values (tests build several games per process).
    static void ResetStatics();

    NPGUILabel* GetLabel() const { return m_pLabel; }
    NPGUIPicture* GetDecoration() const { return m_pDecoration; }
    bool IsRolling() const { return m_bRolling; }
    float GetSpeed() const { return m_fSpeed; }
    float GetLabelX() const;

    static float FLOAT_ROLLING_POS;
    static bool BOOL_NEED_REFRESH;
    static int64_t currTime;
    static int64_t lastTime;

private:
    void InitWidgets();
    void ReinitUI();
    void RefreshUI(float dt);
    void InitRollingLabel(bool load);
    void FinishCurrRolling();
    float PanelWidth() const;

    Vezaz::GUIComponent* m_pComponent = nullptr;
    NPGUIControl* m_pPanel = nullptr;
    NPGUILabel* m_pLabel = nullptr;
    NPGUIPicture* m_pDecoration = nullptr;
    bool m_bRolling = false;
    float m_fSpeed = DEFAULT_SPEED;
    float m_fStepClock = 0.0f;
    bool m_bPauseOver = false;
    float m_fPauseLength = 0.0f;
    float m_fPauseClock = 0.0f;
};

} // namespace Lumora
