#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "LBSPaperUIDesign.h"
#include "NPGUIListBoxAdvItem.h"
#include "gs_client_proto.h"

class NPGUIRemotePicture;

namespace Lumora {

struct PaperInfo;
class UIBackgroundAnime;

// One received paper: sender, date, and the unread marks. The row keeps
// only its index; the paper is read from the game data store.
class LBSPaperVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    void Flush();
    void ShowPlayerIcon(const std::string& id);

    int m_iIndex = -1;
    int m_iMode = 1;
    std::string m_strPlayerId;

    NPGUIControl* m_pNew_Label = nullptr;
    NPGUIButton* m_parrow_Button = nullptr;
    NPGUILabel* m_pDate_Label = nullptr;
    NPGUILabel* m_pPlayer_Label = nullptr;
    NPGUILabel* m_ppaperwords_Label = nullptr;
    NPGUIRemotePicture* m_pPlayer_RemotePicture = nullptr;
};

// The received papers (page type 28), opened from the nearby players and
// returning there: the papers in the store's order, unread ones marked,
// each opening its sender's card, and deleting all of them (request 188).
class LBSPaperUIImp : public LBSPaperUIDesign
{
    NP_DECLARE_RTTI
public:
    static constexpr unsigned int CMD_REMOVE_MAILS = 188;
    static constexpr uint8_t MAIL_TYPE_PAPER = 3;
    static constexpr int TEXT_DATE = 31;
    static constexpr int TEXT_FAILED_TITLE = 62;
    static constexpr int TEXT_FAILED = 63;
    static constexpr int TEXT_UNREAD = 530;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    static LBSPaperUIImp* Find(bool create);
    LBSPaperUIImp();
    ~LBSPaperUIImp() override;

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    void InitUI(int mode);
    void ShowLoading(bool loading);
    void RefreshPaper();
    void Back();

    static void PlayerIconCall(const char* id, int result);
    void PlayerIconShow(const std::string& id);

    void RequestDelPaperAll();
    void ResponseDelPaperAllSuccess(const CSProto::RemoveMailByTypeRes& reply, unsigned int sequenceId);
    void ResponseDelPaperAllFailure(int code, unsigned int sequenceId);
    void CallClearFailMsgBox();

    // Date_Label's text for a paper's time (seconds, local calendar).
    static std::string DateText(uint64_t seconds);

    int GetMode() const { return m_iMode; }
    unsigned int GetPendingRequest() const { return m_uPendingRequest; }
    bool HasBackground() const { return m_pBackground != nullptr; }

private:
    void CancelPending();
    void ShowClearButton();

    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    unsigned int m_uPendingRequest = 0;
    int m_iMode = 1;
};

} // namespace Lumora
