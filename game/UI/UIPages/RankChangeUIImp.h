#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EventMAPEntry.h"
#include "MailMessages.h"
#include "PairlinkUILink.h"
#include "RankChangeUIDesign.h"

namespace Lumora {

class PairlinkUIBase;
class UIBackgroundAnime;

// The rank change page (type 12): the player beside the friend the game
// overtook, their new places, and one message to the friend about it
// (request 200) before the player closes the page.
class RankChangeUIImp : public RankChangeUIDesign
{
    NP_DECLARE_RTTI
public:
    static constexpr int SOUND_RANK_CHANGE = 4;
    static constexpr unsigned int CMD_P2P_SHARE = 200;
    static constexpr int TEXT_SEND_FAILED = 66;
    static constexpr int TEXT_SENT = 67;
    // The title (the friend's name, %s) and the numbers' captions.
    static constexpr const char* TEXT_TITLE = "rank_change_title";
    static constexpr const char* TEXT_SCORE = "rank_change_score"; // %s, grouped
    static constexpr int TEXT_LEVEL = 5;                            // "Lv.%d"
    static constexpr const char* TEXT_PLACE = "rank_change_place";  // %d
    static constexpr size_t TEXT_BYTES = 256;
    // Dots that close a name cut to its label's width.
    static constexpr int NAME_DOTS = 3;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    RankChangeUIImp();
    ~RankChangeUIImp() override;

    void SetComponent(PairlinkUIBase* component);
    void Reset();
    void RefreshUI();
    void ShowUserImage(const std::string& userId);
    static void UserImageMgrCallback(const char* userId, int result);

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    bool IsFriendNPC() const { return m_bFriendNPC; }
    // The request 200 waiting for its reply, 0 when none.
    unsigned int GetPendingSend() const { return m_uSendSeq; }

private:
    void OnSend();
    void OnCancel();
    void SendTipToFriend();
    static void TipBoxCallback(void* userData, int result, void* owner);
    void OnSendReply(const CSProto::P2PShareRes& reply, unsigned int sequenceId);
    void OnSendFailed(int code, unsigned int sequenceId);
    void ShowResultBox(int textId);
    void DropRequest();

    PairlinkUILink m_pComponent; // null once the component went
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    std::vector<EventMAPEntry<RankChangeUIImp>> m_EventMap;
    bool m_bFriendNPC = false;
    unsigned int m_uSendSeq = 0;
};

} // namespace Lumora
