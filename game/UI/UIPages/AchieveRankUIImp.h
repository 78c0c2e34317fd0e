#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AchieveRankUIDesign.h"
#include "CatBG.h"
#include "gs_client_proto.h"

namespace Lumora {

class AchieveRankUI;
class UIBackgroundAnime;

// The achievement ranking (page type 29): per mode six achievements and
// who among the player and the friends holds the best value of each, from
// request 206 (list type 2, twelve holders).
class AchieveRankUIImp : public AchieveRankUIDesign
{
    NP_DECLARE_RTTI
public:
    static constexpr int ROWS = 6;
    static constexpr int ANSWER_ENTRIES = 12;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    AchieveRankUIImp();
    ~AchieveRankUIImp() override;

    static void AchieveRankDataCall(void* object);
    void InitUI(int mode);
    void SetComponent(AchieveRankUI* component) { m_pComponent = component; }
    void SetShow();
    void AchieveRankToInfoPlayer(const std::string& id);
    void AchieveRankToInfoAchieve(int index);
    void RequestAchieveData();
    void ResponseAchieveDataSuccess(const CSProto::GetRankListRes& reply, unsigned int sequenceId);
    void ResponseAchieveDataFailure(int code, unsigned int sequenceId);
    void RefreshAchieveRankData();
    void ShowQuick();
    void ShowEndless();
    void SetListBoxBtnEnable(bool enable);
    void ProcessNextState();
    // The value of answer entry k (0-11) for its mode and row; 0 otherwise.
    static int32_t GetAchieveMaxData(const CSProto::CltFriendEntry& entry, int k);

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventShow(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventVScrollChanged(NPGUIEventArgs&) override {}
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    bool m_bLoadFailed = false;
    uint8_t m_cNextState = 0;
    uint8_t m_cWaitState = 0;
    int m_eMode = 1;
    int m_iShowIndex = -1;
    std::string m_InfoPlayerID;
    int m_iInfoAchieveIndex = -1;

private:
    void ShowMode(int mode);
    // Starts the close animation; the card opens with cardState when it ends.
    void CloseTowardsInformation(signed char cardState);
    NPGUIListBoxCol* ListOf(int mode) const;

    AchieveRankUI* m_pComponent = nullptr;
    std::unique_ptr<UIBackgroundAnime> m_pBGAnime;
    CatBG m_CatBG;
};

} // namespace Lumora
