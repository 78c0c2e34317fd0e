/*
 * Holds the one pointer through which panels reach the game's services, with a quiet fallback
 * behind it. Get chooses between the two on every call, so an Install takes effect from the next
 * Get, while a reference obtained earlier still points to the previous object.
 */
#include "PanelServices.h"

#include "PanelCenter.h"
#include "v3oTimer.h"

namespace Lumora {

namespace {
// The page registry when it exists; the stores answer empty until they land.
class QuietServices : public PanelServices
{
public:
    int GetDisplayTotalHeartNumber() const override { return 0; }
    int GetAutoHeartRecoverTime() const override { return 0; }
    int GetHeartRecoverTotalTime() const override { return 0; }
    int GetDisplayItemCoinNumber() const override { return 0; }
    bool IsLoggedIn() const override { return false; }
    bool IsVIP() const override { return false; }
    bool GetLoginRewardByIndex(int, uint16_t&) const override { return false; }
    // Hands out the member itself and does not clear it, so entries a caller adds stay for later
    // calls.
    std::vector<CSProto::NoticeEntry>& GetRollingNoticeList() override { return m_notices; }
    void RequestNoticeList(int) override {}
    void SendNoticeStatus(const CSProto::NoticeEntry&) override {}
    NPGUIWindow* FindPanel(int type) override
    {
        // Passing false keeps this a pure lookup: a page not yet open gives null and is not
        // created.
        return PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(type, false) : nullptr;
    }
    void SetClickShopItemType(char) override {}
    void EnterShop(short, NPGUIWindow*) override {}
    int64_t NowMs() const override { return static_cast<int64_t>(v3oTimerGetMonotonic()); }

private:
    std::vector<CSProto::NoticeEntry> m_notices;
};

QuietServices g_quiet;
PanelServices* g_installed = nullptr;
} // namespace

PanelServices& PanelServices::Get()
{
    return g_installed != nullptr ? *g_installed : g_quiet;
}

void PanelServices::Install(PanelServices* services)
{
    g_installed = services;
}

} // namespace Lumora
