#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BoardUIDesign.h"
#include "EventMAPEntry.h"
#include "NPOwned.h"
#include "gs_client_proto.h"

class NPGUILabel;
class NPHTTPClient;

namespace Lumora {

class BoardUI;
class UIBackgroundAnime;

// The notice board (type 17): the server's pop-up notices after the first
// main menu of a login, the highest priority first and at most three per
// opening, each a titled text or a picture downloaded over HTTP, with a
// close (next) button and, for a notice with a link, a link button that
// opens it in the browser. Every notice shown is reported to the server.
class BoardUIImp : public BoardUIDesign
{
    NP_DECLARE_RTTI
public:
    // Texts longer than this (bytes) can be scrolled; shorter ones stay at
    // the top.
    static constexpr size_t FREE_SCROLL_BYTES = 216;
    // Notices shown per opening.
    static constexpr int MAX_SHOWN = 3;
    // Hosts whose notice links may carry the player's platform
    // credentials (a list of host names; none by default).
    static constexpr const char* CREDENTIAL_HOSTS_SETTING = "notice.credentialHosts";

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    BoardUIImp();
    ~BoardUIImp() override;

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;

    void SetComponent(BoardUI* component) { m_pComponent = component; }
    void InitBoardUI();

    // The download's end, on the HTTP client's thread: copies the bytes
    // and then publishes them to Update.
    static void HTTP_CallBack(unsigned int status, const void* data, unsigned int length, void* page);
    void CopyPicData(const void* data, size_t length);
    // On the main thread: decodes a JPEG download into the picture.
    void SetPicDataToControl();

    // Highest priority first.
    static void Reorder(std::vector<CSProto::NoticeEntry>& notices);
    static bool SortByPriority(const CSProto::NoticeEntry& a, const CSProto::NoticeEntry& b);
    // The address a notice link opens on the platform (1 chat app, 2
    // messaging app): https links to an allowed host carry the player's
    // open id and token (percent-encoded), other http(s) links open bare,
    // anything else (and other platforms) opens nothing ("").
    static std::string LinkAddress(const std::string& link, int platform, const std::string& openId,
                                   const std::string& token, const std::string& appId);
    // The smallest power of two not below n, at least 2.
    static uint32_t TextureSide(uint32_t n);

    int GetCurrentIndex() const { return m_iCurrent; }
    bool IsFreeScroll() const { return m_bFreeScroll; }
    NPGUILabel* GetNoticeLabel() const { return m_pNoticeLabel; }

private:
    void ShowBoardUI(int index);
    void OnClickClose();
    void OnClickLink();

    BoardUI* m_pComponent = nullptr;
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    int m_iCurrent = 0;
    std::mutex m_PicLock;               // guards m_PicData
    std::vector<uint8_t> m_PicData;     // the last download
    std::atomic<bool> m_bPicReady{false}; // set after the copy, consumed by Update
    bool m_bFreeScroll = false;
    NPGUILabel* m_pNoticeLabel = nullptr; // "tipstext_Label" of the cloned "tipstext_Panel"
    std::vector<EventMAPEntry<BoardUIImp>> m_EventMap;
    // Last: destroyed first, so a running download is aborted (and its
    // callback never called) before the buffer and flag go.
    NPOwned<NPHTTPClient> m_pHttp;
};

} // namespace Lumora
