/*
 * Mirrors the player's heart and coin numbers on the strip and leads its buttons to the shop.
 * Update polls the store each frame: RefreshUI redraws just what differs from the last values
 * shown, then RefreshEffect advances a timed cycle of sparkles that picks hearts by the count
 * RefreshUI has stored. A button click, or a confirmed message box about a lacking currency, ends
 * in OnClickShop, which hands over to the page's callback or opens the shop itself. The controls
 * have to be bound by the constructor for anything to be drawn, as null controls are skipped.
 */
#include "PlayerInfoPanelUITemplate.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "NPConfig.h"
#include "NPGUIButton.h"
#include "MessageBoxUI.h"
#include "NPGUILabel.h"
#include "PanelData.h"
#include "PanelType.h"
#include "RandomGenerator.h"
#include "ShellNavigation.h"
#include "StringHelper.h"
#include "TimeWraper.h"

namespace Lumora {

// Second of the cycle at which each slot becomes due.
const float PlayerInfoPanelUITemplate::EFFECT_SHOW_TIME[EFFECT_SLOTS] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
// Heart index a slot falls back to when no heart is full; -1 means that the slot passes without a
// sparkle.
const int PlayerInfoPanelUITemplate::EFFECT_SHOW_CONTROL_INDEX[EFFECT_SLOTS] = {-1, -1, -1, -1, -1, 5};

namespace {
// Hearts above this are shown as a count next to full hearts.
constexpr int kFullHearts = 5;
// The extra-heart count and the coin count are capped on screen.
constexpr int kExtraHeartsShown = 1000;
constexpr int kCoinsShown = 10000000;
// The slot of the panel's own sparkle.
constexpr int kPanelEffectSlot = 5;

// The pages the shop opens over, first existing wins: item selection,
// information, main menu.
constexpr int kShopHostPages[] = {PT_ITEM_SELECT, PT_INFORMATION, PT_SPLASH};

void ShowPanelPartNow(NPGUIControl* control, bool visible)
{
    if (control != nullptr)
        control->SetVisible(visible);
}

void SetPanelText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr)
        label->SetTextA(text);
}

// A null root gives null, so Bind also works without a panel.
template <class T>
T* Find(NPGUIControl* root, const char* name)
{
    return root != nullptr ? NPObjectRef::DynamicCast<T>(root->RecChildByName(name)) : nullptr;
}
} // namespace

PlayerInfoPanelUITemplate::PlayerInfoPanelUITemplate(NPGUIControl* panel, bool bind) : m_pPanel(panel)
{
    if (bind)
        Bind();
}

// Drops the pointers without deleting anything, since the controls belong to the page.
PlayerInfoPanelUITemplate::~PlayerInfoPanelUITemplate()
{
    m_pComponent = nullptr;
    m_pPanel = nullptr;
}

void PlayerInfoPanelUITemplate::Bind()
{
    m_pLoading = Find<NPGUIControl>(m_pPanel, "PInfoLoading_Picture");
    m_pMax = Find<NPGUIControl>(m_pPanel, "Max_Picture");
    m_pEffect6 = Find<NPGUIControl>(m_pPanel, "PInfoEffect6_Picture");
    m_pHeartButton = Find<NPGUIButton>(m_pPanel, "PInfoHeart_Button");
    m_pCoinButton = Find<NPGUIButton>(m_pPanel, "PInfoCoin_Button");
    m_pTimeLabel = Find<NPGUILabel>(m_pPanel, "PInfoTime_Label");
    m_pCoinLabel = Find<NPGUILabel>(m_pPanel, "PInfoCoinNum_Label");
    for (int i = 0; i < HEART_COUNT; ++i) {
        char name[32];
        // The panels are numbered from 1: PInfo1_Panel is m_hearts[0] and PInfo5_Panel is
        // m_hearts[4].
        std::snprintf(name, sizeof(name), "PInfo%d_Panel", i + 1);
        m_hearts[i].InitWidget(Find<NPGUIControl>(m_pPanel, name), i);
    }
    ShowPanelPartNow(m_pEffect6, false);
}

void PlayerInfoPanelUITemplate::SetClickShopCallbackFunc(void* user, ShopClickCallback callback)
{
    m_pShopUser = user;
    m_pShopCallback = callback;
}

void PlayerInfoPanelUITemplate::Update(float dt)
{
    RefreshUI();
    RefreshEffect(dt);
}

// The values shown start at -1 while the store's numbers are clamped to 0 or more, so the first
// call fills in every part.
void PlayerInfoPanelUITemplate::RefreshUI()
{
    PanelData& data = PanelData::Get();
    const int hearts = std::max(0, data.GetDisplayTotalHeartNumber());
    const int recovery = std::max(0, data.GetAutoHeartRecoverTime());
    const int coins = std::max(0, data.GetDisplayItemCoinNumber());

    // The heart pictures are reset only when the count changes; doing it each frame would restart
    // the stage-4 flash over and over.
    if (hearts != m_iShownHearts) {
        m_iShownHearts = hearts;
        ShowPanelPartNow(m_pLoading, false);
        if (hearts > kFullHearts) {
            m_bRecovering = false;
            for (PlayerInfoHeartUIControl& heart : m_hearts)
                heart.SetFullShow();
            ShowPanelPartNow(m_pMax, false);
            const int extra = hearts - kFullHearts;
            // 1004 hearts leave 999 extra and show "999"; 1005 leave 1000 and show "999+".
            SetPanelText(m_pTimeLabel, extra >= kExtraHeartsShown ? "999+" : std::to_string(extra));
            ShowPanelPartNow(m_pTimeLabel, true);
        } else if (hearts == kFullHearts) {
            m_bRecovering = false;
            for (PlayerInfoHeartUIControl& heart : m_hearts)
                heart.SetFullShow();
            ShowPanelPartNow(m_pMax, true);
            ShowPanelPartNow(m_pTimeLabel, false);
        } else {
            m_bRecovering = true;
            // No clamped time equals -1, so the block below runs in this same call and writes the
            // countdown even if the seconds are the same as before the count changed.
            m_iShownRecover = -1;
            for (int i = 0; i < HEART_COUNT; ++i) {
                if (i < hearts)
                    m_hearts[i].SetFullShow();
                else
                    m_hearts[i].SetEmptyShow();
            }
            ShowPanelPartNow(m_pMax, false);
            ShowPanelPartNow(m_pTimeLabel, true);
        }
    }

    if (m_bRecovering && recovery != m_iShownRecover) {
        m_iShownRecover = recovery;
        SetPanelText(m_pTimeLabel, TimeWraper::GetFormatMinutesTimeStringBySeconds(recovery, ":"));
        // At zero seconds the loading picture is shown, until a new time or a new heart count
        // arrives.
        ShowPanelPartNow(m_pLoading, recovery < 1);
        // With h full hearts, index h refills and index h + 1 waits empty.
        const int h = m_iShownHearts;
        // The last heart has no neighbour: with 4 full, index 4 refills and index 5 would be
        // outside the array. With 2 full, index 2 refills and index 3 is emptied.
        if (h < 4)
            m_hearts[h + 1].SetEmptyShow();
        if (h < kFullHearts)
            m_hearts[h].SetRecoverShow(recovery);
    }

    const int language = int(NPConfig::mGlobalLang);
    if (coins != m_iShownCoins || language != m_iShownLanguage) {
        m_iShownCoins = coins;
        m_iShownLanguage = language;
        SetPanelText(m_pCoinLabel, BalanceText(coins, kCoinsShown));
    }
}

// The clock is tested before dt is added, so slot 0 fires on the first call. A slot fires once per
// cycle, and a long frame can make several due together.
void PlayerInfoPanelUITemplate::RefreshEffect(float dt)
{
    for (int i = 0; i < EFFECT_SLOTS; ++i) {
        if (!m_bEffectPending[i] || m_fEffectClock < EFFECT_SHOW_TIME[i])
            continue;
        if (i == kPanelEffectSlot) {
            if (m_pEffect6 != nullptr) {
                m_pEffect6->SetVisible(false);
                m_pEffect6->Show(true);
            }
        } else {
            // Only full hearts sparkle: with 3 hearts the draw is made over 3, with one it is
            // index 0, and with none the table's -1 fails the range check below.
            const int n = m_iShownHearts;
            int heart = EFFECT_SHOW_CONTROL_INDEX[i];
            if (n >= kFullHearts)
                heart = RandomGenerator::Rand(kFullHearts);
            else if (n >= 2)
                heart = RandomGenerator::Rand(n);
            else if (n == 1)
                heart = 0;
            if (heart >= 0 && heart < HEART_COUNT)
                m_hearts[heart].SetEffectShow();
        }
        // Cleared even when nothing sparkled, so a slot is not tried again until the next cycle.
        m_bEffectPending[i] = false;
    }
    m_fEffectClock += dt;
    // Time beyond the cycle is dropped, and a slot the clock jumped over is lost: from 4.5, a dt
    // of 3 gives 7.5 and restarts the cycle before slot 5 has fired.
    if (m_fEffectClock >= EFFECT_CYCLE) {
        m_fEffectClock = 0.0f;
        for (bool& pending : m_bEffectPending)
            pending = true;
    }
}

void PlayerInfoPanelUITemplate::GetHeartStartPos(float& x, float& y, int heart)
{
    heart = std::min(std::max(heart, 1), HEART_COUNT);
    NPGUIControl* full = m_hearts[heart - 1].GetFull();
    if (full == nullptr)
        return;
    const NPVector2 at = full->GetRenderRealPTAbs();
    x = at.x;
    y = at.y;
}

void PlayerInfoPanelUITemplate::ShowLackMsgBox(char kind)
{
    // Kept in the member because the answer callback receives only the panel pointer and the
    // button. That pointer is this object, so it must still exist when the box is answered.
    m_cLackKind = kind;
    NPGUIControl* parent = m_pPanel != nullptr ? m_pPanel->GetParent() : nullptr;
    MessageBoxUI::ShowMessageBoxItemLack(parent, nullptr, kind, this, &PlayerInfoPanelUITemplate::OnClickMessageBox);
}

void PlayerInfoPanelUITemplate::OnClickMessageBox(void* user, int button, void* owner)
{
    (void)owner;
    if (user == nullptr || button != 0)
        return;
    auto* panel = static_cast<PlayerInfoPanelUITemplate*>(user);
    panel->OnClickShop(panel->m_cLackKind);
}

void PlayerInfoPanelUITemplate::OnEventButtonClick(NPGUIEventArgs& args)
{
    // An unbound button is null as well, so a null sender must be turned away before the
    // comparisons.
    if (args.sender == nullptr)
        return;
    if (args.sender == m_pHeartButton)
        OnClickShop(LACK_HEART);
    else if (args.sender == m_pCoinButton)
        OnClickShop(LACK_COIN);
}

// Two routes lead to the shop. With a callback set, the page opens it and finds the tab in the
// store; otherwise the shop is entered over the first page found in kShopHostPages, and nothing
// happens if none exists.
void PlayerInfoPanelUITemplate::OnClickShop(short kind)
{
    PanelData& services = PanelData::Get();
    if (m_pShopCallback != nullptr) {
        // Stored before the callback runs, since the callback is not given the tab.
        services.SetClickShopItemType(static_cast<char>(kind));
        m_pShopCallback(m_pShopUser);
        return;
    }
    for (int type : kShopHostPages) {
        if (NPGUIWindow* page = services.FindPanel(type)) {
            ShellNavigation::Get().EnterShop(kind, page);
            return;
        }
    }
}

int PlayerInfoPanelUITemplate::OnEventAnimStop(NPGUIEventArgs& args)
{
    // A stage picture belongs to one heart, so the search stops at the first that takes the event.
    for (PlayerInfoHeartUIControl& heart : m_hearts)
        if (heart.OnEventAnimStop(args) != 0)
            return 1;
    return 0;
}

void PlayerInfoPanelUITemplate::SetButtonEnable(bool enable)
{
    // SetEnable changes the flag and runs the hook only on a change.
    if (m_pHeartButton != nullptr)
        m_pHeartButton->SetEnable(enable);
    if (m_pCoinButton != nullptr)
        m_pCoinButton->SetEnable(enable);
}

} // namespace Lumora
