#pragma once

#include <cstdint>
#include <string>

#include "LBSUIImp.h"
#include "PageWrapper.h"
#include "gs_client_proto.h"

namespace Lumora {

// The nearby players' entity component (page type 26): it finds the
// device's location, reports it with the player's score (request 176) and
// asks for the players near it (request 180). A failed fix offers to retry
// (at most three fixes per opening), the help page or leaving. The page's
// loading state and lists follow the requests.
class LBSUI : public PageWrapper<LBSUI, LBSUIImp, PT_LBS>
{
public:
    static constexpr unsigned int CMD_REPORT_LOCATION = 176;
    static constexpr unsigned int CMD_PLAYERS_NEARBY = 180;
    // The saved gender the list asks for; negative (or none) asks for 2.
    static constexpr const char* GENDER_KEY = "LBSGender";
    static constexpr int ANY_GENDER = 2;
    // Confirming the failure box locates again only below this count.
    static constexpr int MAX_RETRY_COUNT = 5;
    // The searches of one opening that count allows.
    static constexpr int SEARCHES = (MAX_RETRY_COUNT + 1) / 2;
    static const Vezaz::RTTI sRTTI;

    ~LBSUI() override;

    void InitLBSUI();
    void OnEvent(Vezaz::Event* event) override;
    // Saves the gender when it changed and locates again.
    void RequestLBSAgainByGender(int gender);
    // Closes the page and shows the main menu again; the music plays on.
    void Back();
    // The failure box's answer: 0 retry, 1 help page, 2 close.
    static void MsgBoxCall(void* userData, int result, void* owner);

    void RequestLBS(bool refresh);
    void ResponseLBSSuccess(const CSProto::GetPlayerListByLocationRes& reply, unsigned int sequenceId);
    void ResponseLBSFailure(int code, unsigned int sequenceId);

    // The wire form of a coordinate: millionths of a degree, offset by
    // 10^9 so that it is never negative.
    static uint64_t LocationValue(double degrees);

    int GetRetryCount() const { return m_iRetryCount; }
    // The failure box's words after the search the retry count has reached:
    // which of the searches failed, and after the last that none is left.
    static std::string LocationFailText(int retryCount);
    static int SearchNumber(int retryCount);
    unsigned int GetPendingRequest() const { return m_uListRequest; }

private:
    void StartLocating();
    void ShowLocationFailBox();
    static int WantedGender();

    int m_iRetryCount = 0;
    unsigned int m_uListRequest = 0; // 0: none pending
};

} // namespace Lumora
