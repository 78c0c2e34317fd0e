/*
 * Finds the device's position, reports it and fetches the players nearby. StartLocating begins a
 * search whose outcome comes back through OnEvent: a position leads to RequestLBS, a failure to a
 * message box whose answer arrives in MsgBoxCall. The retry count ties these together, as it picks
 * the box's words and limits the searches. Replies fill LBSFriendListData first and refresh the
 * page afterwards.
 */
#include "LBSUI.h"

#include <cmath>

#include "Event.h"
#include "EventDefs.h"
#include "GameSave.h"
#include "GameSocketService.h"
#include "LBSFriendListData.h"
#include "MenuReturn.h"
#include "MessageBoxUI.h"
#include "PlayerData.h"
#include "ShellNavigation.h"
#include "SoundManager.h"
#include "GameHelper.h"
#include "StoreRequest.h"
#include "SystemUtil.h"
#include "TextFormat.h"
#include "TimerManager.h"

namespace Lumora {

namespace {
constexpr int kLBSResultClose = 2;
constexpr int kLBSResultCancel = 1;
constexpr double kLBSUnitsPerDegree = 1000000.0;
// The widest longitude, 180 degrees, is 180000000 in millionths, well below this offset, so the
// sum stays positive for -180 as well.
constexpr int64_t kLBSDegreeOffset = 1000000000;
constexpr size_t kLBSBoxTextBytes = 512;
constexpr const char* kLBSTextSearchFailed = "location_fail_search"; // search %d of %d
constexpr const char* kLBSTextSearchesFailed = "location_fail_last"; // none of the %d
} // namespace

const Vezaz::RTTI LBSUI::sRTTI("LBSUI", &Vezaz::GUIComponent::sRTTI);

LBSUI::~LBSUI()
{
    // The delayed failure box and the list request both call back into this object, so both are
    // withdrawn before it goes.
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
    if (m_uListRequest != 0)
        if (GameSocketService* service = GameSocketService::GetExisting())
            service->RemoveRequest(m_uListRequest);
    m_uListRequest = 0;
}

uint64_t LBSUI::LocationValue(double degrees)
{
    // NaN and infinity have no defined rounding to an integer, so they count as 0 degrees and give
    // 1000000000. For ordinary input, 31.5 gives 1031500000 and -74.25 gives 925750000.
    if (!std::isfinite(degrees))
        degrees = 0.0;
    return static_cast<uint64_t>(std::llround(degrees * kLBSUnitsPerDegree) + kLBSDegreeOffset);
}

int LBSUI::WantedGender()
{
    const int saved = GameSave::self != nullptr ? GameSave::self->GetInt(GENDER_KEY, -1) : -1;
    return saved < 0 ? ANY_GENDER : saved;
}

void LBSUI::InitLBSUI()
{
    if (m_pPage != nullptr)
        m_pPage->InitUI(1);
    m_iRetryCount = 0;
    StartLocating();
}

void LBSUI::StartLocating()
{
    if (m_pPage != nullptr)
        m_pPage->ShowLoading(true, false);
    // Raised before the search starts, so a failure already sees the number that belongs to this
    // search.
    ++m_iRetryCount;
    SystemUtil::Locating();
}

void LBSUI::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr || event->category != Vezaz::EVENT_CATEGORY_ENTITY)
        return;
    if (event->type == Vezaz::EVENT_ENTITY_LOCATION_FOUND) {
        event->Heard();
        RequestLBS(true);
    } else if (event->type == Vezaz::EVENT_ENTITY_LOCATION_FAILED) {
        event->Heard();
        // A search that fails at once still shows the page looking for the
        // whole of its loading sign's hold: the box comes when that ends.
        const float hold = m_pPage != nullptr ? m_pPage->GetLoadingHold() : 0.0f;
        if (hold > 0.0f && TimerManager::self != nullptr)
            TimerManager::self->ScheduleNewTimer(hold, this, &LBSUI::ShowLocationFailBox);
        else
            ShowLocationFailBox();
    }
}

int LBSUI::SearchNumber(int retryCount)
{
    // Each search raises the count once, each OK once more: 1, 3, 5.
    return (retryCount + 1) / 2;
}

std::string LBSUI::LocationFailText(int retryCount)
{
    const int search = SearchNumber(retryCount);
    // Counts 1 and 3 are searches 1 and 2 and get the numbered text. Count 5 is search 3, which
    // equals SEARCHES and gets the closing text.
    if (search < SEARCHES)
        return FormatText(GetTranslation(kLBSTextSearchFailed), {search, SEARCHES}, kLBSBoxTextBytes);
    return FormatText(GetTranslation(kLBSTextSearchesFailed), {SEARCHES}, kLBSBoxTextBytes);
}

void LBSUI::ShowLocationFailBox()
{
    if (m_pPage != nullptr)
        m_pPage->ShowLoading(false, false);
    MessageBoxUI::ShowMessageBoxGetLocationFail(m_pPage, nullptr, this, &LBSUI::MsgBoxCall,
                                                LocationFailText(m_iRetryCount));
}

void LBSUI::MsgBoxCall(void* userData, int result, void* owner)
{
    (void)owner;
    auto* self = static_cast<LBSUI*>(userData);
    if (self == nullptr)
        return;
    if (result == kLBSResultClose) {
        // Without a page to lead back to the main menu, the component closes itself and shows the
        // menu.
        if (self->m_pPage != nullptr)
            self->m_pPage->BacktoSplash();
        else
            self->Back();
    } else if (result == kLBSResultCancel) {
        // Set before the screen changes, so that the music does not stop when this entity is
        // destroyed.
        if (SoundManager::self != nullptr && self->owner != nullptr)
            SoundManager::self->SetEnableStopBGMWhenDestroyEntity(self->owner, false);
        ShellNavigation::Get().EnterHelp(self->m_pPage, true);
    } else if (result == MessageBoxUI::RESULT_CONFIRM) {
        // At the limit a confirmation starts no search and only brings the box back, so the player
        // leaves by one of the other two answers.
        if (self->m_iRetryCount >= MAX_RETRY_COUNT) {
            self->ShowLocationFailBox();
        } else {
            // This step counts the confirmation and StartLocating counts the search, so the count
            // goes from 1 to 3 and then to 5. Dropping either one would change both the search
            // number and the limit.
            ++self->m_iRetryCount;
            self->StartLocating();
        }
    }
}

void LBSUI::RequestLBS(bool refresh)
{
    double longitude = 0.0;
    double latitude = 0.0;
    SystemUtil::GetLocation(longitude, latitude);

    CSProto::ReportScoreAndLocationReq report{};
    report.bValue1 = PlayerData::self != nullptr ? PlayerData::self->GetGender() : 0;
    report.bValue2 = refresh ? 1 : 0;
    report.ullValue1 = LocationValue(latitude);
    report.ullValue2 = LocationValue(longitude);
    // Sent as a notice with no callbacks. Only the list request below has a reply to wait for, and
    // it reuses the same encoded coordinates.
    SendStoreNotice(CMD_REPORT_LOCATION, report);

    CSProto::GetPlayerListByLocationReq list{};
    list.bValue1 = static_cast<uint8_t>(WantedGender());
    list.bValue2 = refresh ? 1 : 0;
    list.ullValue1 = report.ullValue1;
    list.ullValue2 = report.ullValue2;
    // The id is kept so that the destructor can withdraw the request; both response handlers set
    // it back to 0.
    m_uListRequest = SendStoreRequest(CMD_PLAYERS_NEARBY, list, this, &LBSUI::ResponseLBSSuccess,
                                      &LBSUI::ResponseLBSFailure);
}

void LBSUI::ResponseLBSSuccess(const CSProto::GetPlayerListByLocationRes& reply, unsigned int sequenceId)
{
    (void)sequenceId;
    // The list data is set before RefreshUI, which would otherwise run ahead of the new reply.
    if (LBSFriendListData::self != nullptr)
        LBSFriendListData::self->SetData(&reply, WantedGender());
    m_uListRequest = 0;
    if (m_pPage != nullptr) {
        m_pPage->ShowLoading(false, false);
        m_pPage->RefreshUI();
    }
}

void LBSUI::ResponseLBSFailure(int code, unsigned int sequenceId)
{
    (void)code;
    (void)sequenceId;
    // A failure hands over a null reply in place of a list, and the page is still refreshed so
    // that it follows.
    if (LBSFriendListData::self != nullptr)
        LBSFriendListData::self->SetData(nullptr, WantedGender());
    m_uListRequest = 0;
    if (m_pPage != nullptr) {
        m_pPage->ShowLoading(false, true);
        m_pPage->RefreshUI();
    }
}

void LBSUI::RequestLBSAgainByGender(int gender)
{
    // Choosing the gender already saved skips the file write but still searches again, with the
    // count back at its start.
    if (GameSave::self != nullptr && gender != GameSave::self->GetInt(GENDER_KEY, -1)) {
        GameSave::self->SetInt(GENDER_KEY, gender);
        GameSave::self->SaveFile(false);
    }
    m_iRetryCount = 0;
    StartLocating();
}

void LBSUI::Back()
{
    // This has to come before RemoveSelf, which asks for the owner entity to be removed.
    if (SoundManager::self != nullptr && owner != nullptr)
        SoundManager::self->SetEnableStopBGMWhenDestroyEntity(owner, false);
    RemoveSelf();
    ShowMainMenuAgain(true);
}

} // namespace Lumora
