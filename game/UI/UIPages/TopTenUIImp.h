#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CatBG.h"
#include "EventMAPEntry.h"
#include "NPGUIListBoxAdvItem.h"
#include "TopTenUIDesign.h"
#include "gs_client_proto.h"

class NPGUILabel;
class NPGUIPictureCondition;
class NPGUIRemotePicture;

namespace Vezaz {
class Entity;
}

namespace Lumora {

class UIBackgroundAnime;

// One row of a top-ten list: medal or rank number, and the player's avatar,
// name and score, drawn as the own row or another player's. The row keeps
// only its index and mode; the entry comes from the game data.
class TopTenVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;

    void Flush();
    // Loads the cached avatar when the row shows that player.
    void ShowPlayerIcon(const std::string& id);

    int m_iIndex = -1;
    int m_iMode = 1;

    NPGUIPictureCondition* m_pBG_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pMedal_PictureCondition = nullptr;
    NPGUILabel* m_pRank_Label = nullptr;
    NPGUIControl* m_pIn_Friend_Panel = nullptr;
    NPGUIRemotePicture* m_pIcon_Friend_RemotePicture = nullptr;
    NPGUILabel* m_pName_Friend_Label = nullptr;
    NPGUILabel* m_pScore_Friend_Label = nullptr;
    NPGUIControl* m_pIn_Self_Panel = nullptr;
    NPGUIRemotePicture* m_pIcon_Self_RemotePicture = nullptr;
    NPGUILabel* m_pName_Self_Label = nullptr;
    NPGUILabel* m_pScore_Self_Label = nullptr;
    NPGUIControl* m_pReward_Panel = nullptr;
    NPGUIControl* m_pCoin_Label = nullptr;

private:
    void SetName(NPGUILabel* label, const std::string& name);
};

// The top ten and medals (page type 25). After login: the player's crowns
// (first to third of a mode's top ten), one screen per placing or one
// double-crown screen, then both modes' top-ten lists, then the main menu.
// After a game: the medal just won, then the caller's callback. Gold and
// double-crown screens offer sharing.
class TopTenUIImp : public TopTenUIDesign
{
    NP_DECLARE_RTTI
public:
    using MedalCallback = void (*)(void* argument);

    static constexpr unsigned int CMD_ARBOR_SHARE = 146;
    static constexpr uint16_t ARBOR_SHARE_TYPE_MEDAL = 6;
    // The share text's field holds this many bytes before its terminator.
    static constexpr size_t SHARE_TEXT_MAX = sizeof(CSProto::ArborShareReq::szText) - 1;
    static constexpr int SOUND_MEDAL = 4;
    static constexpr int PLATFORM_TESSEL = 1;
    // Share message row of the share configuration for a crown.
    static constexpr int SHARE_MSG_CROWN = 1;
    static constexpr int SHARE_IMAGE_CAPACITY = 32768; // bytes
    static constexpr const char* MEDIA_TAG_FRIEND = "MSG_SHARE_FRIEND_CROWN";
    static constexpr const char* MEDIA_TAG_MOMENT = "MSG_SHARE_MOMENT_CROWN";
    // Display texts.
    static constexpr int TEXT_ENDLESS = 8;
    static constexpr int TEXT_QUICK = 9;
    static constexpr int TEXT_LEAVE = 60;
    static constexpr int TEXT_SHARE_FAILED = 66;
    static constexpr int TEXT_SHARE_DONE = 67;
    static constexpr int TEXT_DOUBLE = 74;
    static constexpr int TEXT_SHARE_TITLE = 226;
    static constexpr int TEXT_SHARE = 227;
    static constexpr int TEXT_NO_SHARE_LEFT = 236;
    static constexpr int TEXT_INVITE_ERROR = 238;

    // Which crown screen is up.
    enum MedalProcess : int
    {
        PROCESS_NONE = -1,
        PROCESS_DOUBLE = 0,
        PROCESS_QUICK = 1,
        PROCESS_ENDLESS = 2,
    };
    // The screenshot wait of a chat-app share.
    enum ShareState : int
    {
        SHARE_IDLE = 0,
        SHARE_SHOT_REQUESTED = 1,
        SHARE_SHOT_FRAME_PASSED = 2,
    };

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    // The open page, made when asked.
    static TopTenUIImp* Find(bool create);
    TopTenUIImp();
    ~TopTenUIImp() override;

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventShow(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    // The entry after login: the crowns of the game data's placings.
    void ShowTopTen();
    // The entry after a game: medal type 0-2 won in mode 1 (quick) or 2;
    // the entity plays the medal sound; callback(argument) runs on leaving.
    void ShowMedal(int medalType, int mode, Vezaz::Entity* entity, void* argument, MedalCallback callback);
    void Quit();
    void PressMedalToNextProcess();
    void ShowDoubleCrown(int placing);
    void ShowQuickCrown(int placing);
    void ShowEndlessCrown(int placing);
    void InitMedalByMode(int medalType, int mode);
    void EnterTopTenRankList(bool quickTab);
    void InitTopTen();
    void SetTopTenToggleSelect();
    // The mode's name for a medal process (texts 74, 9, 8); empty otherwise.
    static std::string GetMedalModeString(int process);
    void ShowInviteError();

    static void PlayerIconCall(const char* id, int result);
    void PlayerIconShow(const std::string& id);

    // Sharing.
    void ShowShareSelectPanel(int platform, bool show);
    void OnTouchShowBtn();
    void OnTouchTesselFndShareBtn();
    void OnTouchTesselMomentShareBtn();
    void OnTouchMivoFndShareBtn();
    void OnTouchMivoMomentShareBtn();
    void OnTouchShareSelectCloseBtn();
    static void MedalShareCallback(void* target, int code, void* context);
    void SendArborShare();
    void HandleArborShareSucess(const CSProto::ArborShareRes& reply, unsigned int sequenceId);
    void HandleArborShareFailure(int code, unsigned int sequenceId);
    // Text 227 (format) with the mode's name, cut to the request's field at
    // a character boundary.
    static std::string ArborShareText(const std::string& format, const std::string& modeName);

    bool IsMedalMode() const { return m_bMedalMode; }
    bool IsQuickTab() const { return m_bQuickTab; }
    int GetMedalProcess() const { return m_iMedalProcess; }
    int GetShareState() const { return m_iShareState; }
    unsigned int GetShareRequest() const { return m_uShareRequest; }
    NPGUIListBoxCol* SelectedList() const;

private:
    void ShowCrownScreen(int process, int placing);
    void SetButtonsEnable(bool enable);
    static int SignInPlatform();

    bool m_bMedalMode = false;
    bool m_bQuickTab = false;
    bool m_bQuickPlaced = false;
    bool m_bEndlessPlaced = false;
    void* m_pCallbackArgument = nullptr;    // not owned
    Vezaz::Entity* m_pEntity = nullptr;     // not owned
    MedalCallback m_pCallback = nullptr;
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    CatBG m_Cat;
    int m_iQuickPlacing = -1;
    int m_iEndlessPlacing = -1;
    int m_iMedalProcess = PROCESS_NONE;
    int m_iShareState = SHARE_IDLE;
    unsigned int m_uShareRequest = 0;
    std::vector<EventMAPEntry<TopTenUIImp>> m_EventMap;
};

} // namespace Lumora
