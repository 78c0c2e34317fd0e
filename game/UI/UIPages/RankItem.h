#pragma once

#include <cstdint>
#include <string>

#include "SplashUI.h"

class NPGUIListBoxBase;

namespace CSProto {
struct GiveHeartRes;
struct SetToggleBitRes;
} // namespace CSProto

namespace Lumora {

// One row of a main-menu ranking list as the list shows it: the row's data
// (owned by the main menu's component), the list item it is drawn in while
// visible, and the heart requests it has in flight. Its replies are bound to
// the row, which withdraws them when it goes.
class RankItem
{
public:
    using RankData = SplashUI::RankData;

    static constexpr unsigned int CMD_GIVE_HEART = 132;
    static constexpr unsigned int CMD_SET_TOGGLE = 134;
    // Send kinds of a heart: sent without asking, after the share prompt's
    // confirm, after its second button.
    static constexpr uint32_t SEND_PLAIN = 1;
    static constexpr uint32_t SEND_SHARE = 2;
    static constexpr uint32_t SEND_NO_SHARE = 3;
    // Heart reply results the row takes; 17 means the friend refuses hearts.
    static constexpr int RESULT_SENT = 0;
    static constexpr int RESULT_COOLING = 13;
    static constexpr int RESULT_REFUSED = 17;
    static constexpr int TOGGLE_HEART = 0;

    explicit RankItem(RankData* data = nullptr) : m_pRankData(data) {}
    // Rows are not copied; a moved row withdraws the requests bound to its
    // old address (the page reserves its rows, so a fill never moves one).
    RankItem(const RankItem&) = delete;
    RankItem& operator=(const RankItem&) = delete;
    RankItem(RankItem&& other) noexcept;
    RankItem& operator=(RankItem&& other) noexcept;
    ~RankItem();

    void Update(float dt);
    void ShowHeartTime();
    void SyncItem(const RankData* data);
    void ShowPlayerIcon(const std::string& playerId);
    void RequestSendHeart(uint32_t kind);
    void RequestSelfHeart();

    void HandleSendHeartSucess(const CSProto::GiveHeartRes& reply, unsigned int sequenceId);
    void HandleSendHeartFailure(int code, unsigned int sequenceId);
    void HandleSelfHeartSucess(const CSProto::SetToggleBitRes& reply, unsigned int sequenceId);
    void HandleSelfHeartFailure(int code, unsigned int sequenceId);

    // The list item showing this row, or null when it is not on screen.
    class RankItemVisual* BoundVisual() const;
    void Redraw();

    RankData* m_pRankData = nullptr;     // not owned
    NPGUIListBoxBase* m_pListBox = nullptr; // not owned; null until shown
    int m_nIndex = -1;
    uint32_t m_nSendHeartSeq = 0;
    uint32_t m_nSelfHeartSeq = 0;

private:
    void DropRequests();
    void SendRowChanged();
    // The own row's heart switch back to what it was before the request
    // (the server refused it or never answered).
    void RevertSelfHeart();
};

} // namespace Lumora
