/*
 * Scrolls the front entry of the shared notice list across a strip, one pass at a time. Each frame
 * RefreshUI asks for a new list when due, runs down the pause, starts or continues a pass and
 * moves the label by a timed step. When the text has left the strip, FinishCurrRolling reports the
 * pass and either drops the notice or sets the pause before its repeat. The clock, the refresh
 * signal and the last position are static and so shared by all strips, while the pass and pause
 * state belongs to each one.
 */
#include "RollingInfoPanelUITemplate.h"

#include <cstring>

#include "NPFontImpl.h"
#include "NPGUILabel.h"
#include "NPGUIPicture.h"
#include "NPGUIWindow.h"
#include "PanelData.h"
#include "PanelType.h"

namespace Lumora {

// Last X the label was scrolled to; ReinitUI puts the label of a newly refreshed strip there, so
// the text can go on from where another strip left it.
float RollingInfoPanelUITemplate::FLOAT_ROLLING_POS = 0.0f;
bool RollingInfoPanelUITemplate::BOOL_NEED_REFRESH = true;
int64_t RollingInfoPanelUITemplate::currTime = 0;
int64_t RollingInfoPanelUITemplate::lastTime = 0;

namespace {
// The notice board page; while it is visible no pass starts.
constexpr int kBoardPage = PT_BOARD;
// Speed of a notice: level * kSpeedPerLevel + kBaseSpeed pixels per step.
constexpr float kSpeedPerLevel = 3.0f;
constexpr float kBaseSpeed = 4.0f;

float RealX(const NPGUIControl* control)
{
    return control->m_RenderPT.ToReal(control->m_bAcceptPTLS).x;
}
} // namespace

RollingInfoPanelUITemplate::RollingInfoPanelUITemplate(NPGUIControl* panel, bool bind) : m_pPanel(panel)
{
    if (bind)
        InitWidgets();
}

RollingInfoPanelUITemplate::~RollingInfoPanelUITemplate()
{
    m_pComponent = nullptr;
    m_pPanel = nullptr;
}

void RollingInfoPanelUITemplate::ResetStatics()
{
    FLOAT_ROLLING_POS = 0.0f;
    BOOL_NEED_REFRESH = true;
    currTime = 0;
    lastTime = 0;
}

float RollingInfoPanelUITemplate::PanelWidth() const
{
    return m_pPanel != nullptr ? m_pPanel->m_RenderSZ.ToReal(m_pPanel->m_bAcceptSZLS).x : 0.0f;
}

float RollingInfoPanelUITemplate::GetLabelX() const
{
    return m_pLabel != nullptr ? RealX(m_pLabel) : 0.0f;
}

void RollingInfoPanelUITemplate::InitWidgets()
{
    if (m_pPanel == nullptr)
        return;
    m_pLabel = NPObjectRef::DynamicCast<NPGUILabel>(m_pPanel->RecChildByName("toptips_Label"));
    if (m_pLabel != nullptr) {
        // Starts at the right edge, just outside the strip, so that the text scrolls in.
        m_pLabel->SetRenderRealX(PanelWidth());
        m_pLabel->SetTextA("");
    }
    m_pDecoration = NPObjectRef::DynamicCast<NPGUIPicture>(m_pPanel->RecChildByName("dec_Picture"));
}

void RollingInfoPanelUITemplate::Update(float dt)
{
    RefreshUI(dt);
}

void RollingInfoPanelUITemplate::RefreshData()
{
    ReinitUI();
}

// The panel is hidden on every call, but the pass is reset only once per refresh signal, which is
// used up here.
void RollingInfoPanelUITemplate::ReinitUI()
{
    if (m_pPanel != nullptr)
        m_pPanel->SetVisible(false);
    if (!BOOL_NEED_REFRESH)
        return;
    BOOL_NEED_REFRESH = false;
    if (m_pLabel != nullptr)
        m_pLabel->SetRenderRealX(FLOAT_ROLLING_POS);
    m_bRolling = false;
    m_fSpeed = DEFAULT_SPEED;
    m_bPauseOver = false;
    m_fPauseLength = 0.0f;
    m_fPauseClock = 0.0f;
}

void RollingInfoPanelUITemplate::SetUIVisible(bool visible)
{
    // SetVisible runs a control's hook only when its state changes.
    if (m_pPanel != nullptr)
        m_pPanel->SetVisible(visible);
    if (m_pDecoration != nullptr)
        m_pDecoration->SetVisible(visible);
    if (m_pLabel != nullptr)
        m_pLabel->SetVisible(visible);
}

void RollingInfoPanelUITemplate::SetCurrRollingState()
{
    if (!m_bRolling)
        return;
    // Cleared first, so a second call does not report the same pass again.
    m_bRolling = false;
    FinishCurrRolling();
}

void RollingInfoPanelUITemplate::RefreshUI(float dt)
{
    PanelData& services = PanelData::Get();

    currTime = services.NowMs();
    // Zero means not started, so the first request comes a whole interval after the first update.
    if (lastTime == 0)
        lastTime = currTime;
    // While logged out lastTime stays put, so an overdue request goes out on the first update
    // after login.
    if (currTime - lastTime >= REFRESH_INTERVAL_MS && services.IsLoggedIn()) {
        services.RequestNoticeList(REFRESH_REASON);
        lastTime = currTime;
    }

    // A length other than zero means that a pause is running; it is cleared at the end, so a new
    // pass can start in this same call.
    if (m_fPauseLength != 0.0f) {
        m_fPauseClock += dt;
        if (m_fPauseLength <= m_fPauseClock) {
            m_bPauseOver = true;
            m_fPauseLength = 0.0f;
            m_fPauseClock = 0.0f;
        }
    }

    const size_t notices = services.GetRollingNoticeList().size();
    NPGUIWindow* board = services.FindPanel(kBoardPage);
    const bool boardShown = board != nullptr && board->m_bVisible;
    const bool pausing = m_fPauseLength != 0.0f && !m_bPauseOver;
    // These conditions hold back only the start and the reloading of the label: a pass already
    // rolling moves on below even while the board is visible.
    if (notices > 0 && !boardShown && !pausing) {
        // Receives the flag's old value: the first frame only marks the pass as rolling, and later
        // frames load the text, width and speed.
        InitRollingLabel(m_bRolling);
        m_bRolling = true;
    }

    if (!m_bRolling) {
        SetUIVisible(false);
        return;
    }

    // One step at most per call, and the clock restarts from zero, so a slow frame delays the text
    // instead of making it jump.
    if (m_fStepClock > STEP_TIME && m_pLabel != nullptr) {
        const float x = RealX(m_pLabel) - m_fSpeed;
        const float width = m_pLabel->m_RenderSZ.ToReal(m_pLabel->m_bAcceptSZLS).x;
        // The label's X is in the panel's own frame, whose left edge is 0: the
        // pass ends once the whole text has left that edge, wherever the page
        // puts the panel.
        if (x + width < 0.0f) {
            m_bRolling = false;
            FinishCurrRolling();
        } else {
            SetUIVisible(true);
            m_pLabel->SetRenderRealX(x);
            FLOAT_ROLLING_POS = x;
        }
        m_fStepClock = 0.0f;
    }
    m_fStepClock += dt;
}

void RollingInfoPanelUITemplate::InitRollingLabel(bool load)
{
    std::vector<CSProto::NoticeEntry>& list = PanelData::Get().GetRollingNoticeList();
    if (!load || list.empty() || m_pLabel == nullptr)
        return;
    const CSProto::NoticeEntry& notice = list.front();
    // The content is a fixed wire field: read it bounded, whatever its end.
    const std::string text(notice.szContent, strnlen(notice.szContent, sizeof(notice.szContent)));
    m_pLabel->SetTextA(text);
    // The label is made as wide as its measured text, because the end of a pass is judged by the
    // label's width.
    if (NPFontImpl::sInstance != nullptr) {
        NPFontDraw draw = m_pLabel->GetRealFontDraw();
        const int32_t width =
            NPFontImpl::sInstance->MearsureSizeW(m_pLabel->m_strText, m_pLabel->GetRealFontInfo(), draw);
        m_pLabel->SetRenderRealW(static_cast<float>(width));
    }
    // A bValue5 of 2 gives 2 * 3 + 4 = 10 pixels per step.
    m_fSpeed = static_cast<float>(notice.bValue5) * kSpeedPerLevel + kBaseSpeed;
}

void RollingInfoPanelUITemplate::FinishCurrRolling()
{
    // Done even with an empty list, so the next pass enters from the right again.
    if (m_pLabel != nullptr)
        m_pLabel->SetRenderRealX(PanelWidth());
    PanelData& services = PanelData::Get();
    std::vector<CSProto::NoticeEntry>& list = services.GetRollingNoticeList();
    if (list.empty())
        return;
    // Copied before the count below changes, so the report carries the notice as it was during the
    // pass.
    const CSProto::NoticeEntry shown = list.front();
    services.SendNoticeStatus(shown);
    // dwValue7 counts the repeats still to come: 2 gives three passes, with 2, 1 and 0 left, and
    // the notice is removed after the third. Testing for zero first keeps the count from going
    // below it.
    if (list.front().dwValue7 == 0) {
        list.erase(list.begin());
        m_fPauseLength = 0.0f;
    } else {
        --list.front().dwValue7;
        // Must be reset here: left true from an earlier pause, it would make RefreshUI skip this
        // one.
        m_bPauseOver = false;
        m_fPauseLength = static_cast<float>(list.front().dwValue6);
    }
}

} // namespace Lumora
