/*
 * Shows the popup notices one after another, highest priority first, each as a text or as a
 * downloaded JPEG, with an optional link button. InitBoardUI sorts NoticeManager's list in place
 * and shows the entry at m_iCurrent; each close click moves on to the next entry until the last
 * one ends the page. A picture takes a detour: the HTTP callback only stores the bytes under
 * m_PicLock and raises m_bPicReady, and the next Update decodes them and fills the control.
 * m_iCurrent indexes the sorted list, so the list must keep its order while the page is open.
 */
#include "BoardUIImp.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "BoardUI.h"
#include "DeploySettings.h"
#include "DesignBind.h"
#include "KestrelPlatformUtil.h"
#include "NPBinaryStream.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIScrollPanel.h"
#include "NPHTTPClient.h"
#include "NPImageReaderJPG.h"
#include "NPPixelBuffer.h"
#include "NPPixelFormat.h"
#include "NoticeManager.h"
#include "PanelCenter.h"
#include "StringHelper.h"
#include "SystemUtil.h"
#include "UIBackgroundAnime.h"

NP_IMPLEMENT_RTTI(Lumora::BoardUIImp, BoardUIDesign)

namespace Lumora {

namespace {

constexpr uint8_t kBoardKindText = 0;
constexpr uint8_t kBoardKindPicture = 1;
constexpr int kBoardPlatformChatApp = 1;
constexpr int kBoardPlatformMessagingApp = 2;
constexpr const char* kBoardTextTemplate = "tipstext_Panel";
constexpr const char* kBoardTextLabel = "tipstext_Label";

// The notice fields are fixed char arrays that may be filled to the last byte without a
// terminator, so the length is capped at N.
template <size_t N>
std::string BoardField(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// RFC 3986 percent-encoding of a query value: unreserved characters stay.
std::string BoardPercentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps std::isalnum defined for bytes above 127 and both hex indexes within
    // 0-15. For example '+' (0x2B) becomes %2B.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// The host of an http(s) address, lower-cased, without user info or port.
std::string BoardHost(const std::string& address)
{
    const size_t start = address.find("://");
    if (start == std::string::npos)
        return std::string();
    // Without a path, query or fragment the find returns npos; the count is then still huge and
    // substr simply runs to the end.
    std::string authority = address.substr(start + 3, address.find_first_of("/?#", start + 3) - (start + 3));
    // User info is cut before the port because it may contain a colon itself. The last '@' counts,
    // as the host follows it.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    authority = authority.substr(0, authority.find(':'));
    std::transform(authority.begin(), authority.end(), authority.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return authority;
}

// True only for an exact match with a string in the configured list. BoardHost lower-cases its
// result, so entries must be lower case, and a subdomain needs an entry of its own. A setting that
// is not an array, or an empty host, gives false.
bool BoardCredentialHost(const std::string& host)
{
    DeploySettings::EnsureLoaded();
    const nlohmann::json hosts = DeploySettings::GetJson(BoardUIImp::CREDENTIAL_HOSTS_SETTING);
    if (!hosts.is_array() || host.empty())
        return false;
    for (const nlohmann::json& allowed : hosts)
        if (allowed.is_string() && allowed.get<std::string>() == host)
            return true;
    return false;
}

// Ignores the case of text only, so prefix must be given in lower case.
bool BoardStartsWith(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

NPGUIWindow* BoardUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_BOARD, &BoardUIImp::Create);
}

NPOwned<NPGUIWindow> BoardUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new BoardUIImp());
}

// The client exists for the whole life of the page, which is why m_pHttp is used without null
// checks.
BoardUIImp::BoardUIImp() : m_pHttp(new NPHTTPClient()) {}

BoardUIImp::~BoardUIImp() = default;

void BoardUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    BoardUIDesign::OnLoadChildren(args);
    // The text panel is a copy of a shared template, with its template mark cleared before it
    // joins the scroll panel. release() hands ownership to the scroll panel, and the returned
    // pointer serves to find the label inside. Without the template m_pNoticeLabel is not bound
    // here, so its users check it for null.
    if (m_ptext_ScrollPanel != nullptr)
        if (NPGUIControl* source = NPGUIPanel::sGetTemplate(kBoardTextTemplate)) {
            NPOwned<NPGUIPanel> copy = NPMakeOwned<NPGUIPanel>();
            copy->CloneFrom(source);
            copy->m_bTemplate = false;
            NPGUIControl* panel = m_ptext_ScrollPanel->AddChild(NPGUIControlOwned(copy.release()), true);
            m_pNoticeLabel = BindControl<NPGUILabel>(panel, kBoardTextLabel);
        }
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    // Cleared first so that loading again does not register the buttons twice. Two buttons close:
    // m_pOK1_Button appears beside the link button, m_pOK3_Button alone when there is no link.
    m_EventMap.clear();
    m_EventMap.push_back({m_pOK1_Button, &BoardUIImp::OnClickClose});
    m_EventMap.push_back({m_pOK3_Button, &BoardUIImp::OnClickClose});
    m_EventMap.push_back({m_pOK2_Button, &BoardUIImp::OnClickLink});
}

void BoardUIImp::Update(float dt)
{
    BoardUIDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
    // exchange reads and clears the flag in one step, so one download is shown once. Its acquire
    // pairs with the release store in CopyPicData, and bytes that arrive later raise the flag
    // again for the next Update.
    if (m_bPicReady.exchange(false, std::memory_order_acquire))
        SetPicDataToControl();
    // Short texts are held at the top by resetting the scroll value on each update; ShowBoardUI
    // decides which texts may scroll.
    if (!m_bFreeScroll && m_ptext_ScrollPanel != nullptr)
        m_ptext_ScrollPanel->SetVScrollValue(0);
}

void BoardUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIWindow::OnEventButtonClick(args);
    DispatchButton(*this, m_EventMap, args.sender);
}

void BoardUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
}

// Higher bPriority comes first. The comparison must stay strict, since std::stable_sort requires
// that equal entries compare false both ways.
bool BoardUIImp::SortByPriority(const CSProto::NoticeEntry& a, const CSProto::NoticeEntry& b)
{
    return b.bPriority < a.bPriority;
}

void BoardUIImp::Reorder(std::vector<CSProto::NoticeEntry>& notices)
{
    // A stable sort keeps notices of equal priority in their given order: priorities 1, 3, 3
    // become 3, 3, 1 with the two 3s not swapped.
    std::stable_sort(notices.begin(), notices.end(), &BoardUIImp::SortByPriority);
}

void BoardUIImp::InitBoardUI()
{
    if (NoticeManager::self == nullptr)
        return;
    Reorder(NoticeManager::self->GetPopupNoticeList());
    ShowBoardUI(m_iCurrent);
}

// Does not store index, while OnClickLink works from m_iCurrent, so callers must pass m_iCurrent
// for the link to match the notice on screen. An index outside the list changes nothing.
void BoardUIImp::ShowBoardUI(int index)
{
    if (NoticeManager::self == nullptr)
        return;
    const std::vector<CSProto::NoticeEntry>& notices = NoticeManager::self->GetPopupNoticeList();
    if (index < 0 || static_cast<size_t>(index) >= notices.size())
        return;
    const CSProto::NoticeEntry& notice = notices[static_cast<size_t>(index)];
    const std::string content = BoardField(notice.szContent);
    if (notice.bValue3 == kBoardKindPicture) {
        if (m_ptext_ScrollPanel != nullptr)
            m_ptext_ScrollPanel->SetVisible(false);
        if (m_ptitle_Label != nullptr)
            m_ptitle_Label->SetVisible(false);
        if (m_pNoticeLabel != nullptr)
            m_pNoticeLabel->Hide(true);
        if (m_pDownload_Picture != nullptr)
            m_pDownload_Picture->Hide(true);
        // Lowered before the new request so that an earlier picture still waiting for Update is
        // not shown under this notice. For this kind szContent holds the address of the picture,
        // and the control stays hidden until SetPicDataToControl shows it.
        m_bPicReady.store(false, std::memory_order_release);
        m_pHttp->ResetData();
        m_pHttp->HttpGet(content.c_str(), &BoardUIImp::HTTP_CallBack, this, "");
    } else if (notice.bValue3 == kBoardKindText) {
        m_pHttp->ResetData();
        if (m_ptext_ScrollPanel != nullptr)
            m_ptext_ScrollPanel->SetVisible(true);
        if (m_ptitle_Label != nullptr) {
            m_ptitle_Label->SetVisible(true);
            m_ptitle_Label->SetTextA(BoardField(notice.szText1));
        }
        // The limit counts bytes, not characters, so a text in a multi-byte encoding reaches it
        // with fewer characters.
        m_bFreeScroll = content.size() > FREE_SCROLL_BYTES;
        if (m_pNoticeLabel != nullptr) {
            m_pNoticeLabel->SetTextA(content);
            m_pNoticeLabel->Show(true);
        }
        if (m_pDownload_Picture != nullptr)
            m_pDownload_Picture->Hide(true);
    }

    const bool hasLink = notice.szPicUrl[0] != '\0';
    if (m_pOK3_Button != nullptr)
        m_pOK3_Button->SetVisible(!hasLink);
    if (m_pOK1_Button != nullptr)
        m_pOK1_Button->SetVisible(hasLink);
    if (m_pOK2_Button != nullptr) {
        m_pOK2_Button->SetVisible(hasLink);
        if (notice.szText4[0] != '\0')
            m_pOK2_Button->SetTextA(BoardField(notice.szText4));
    }
    // Sent when the notice is displayed, not when it is closed, and for whichever kind it has.
    NoticeManager::self->SendNoticeStatus(notice);
}

// Static because the client takes a plain function; page is the this pointer that ShowBoardUI
// passed to HttpGet. On failure nothing is stored and the picture stays hidden.
void BoardUIImp::HTTP_CallBack(unsigned int status, const void* data, unsigned int length, void* page)
{
    if (status != NPHTTPClient::kSuccess || page == nullptr)
        return;
    auto* board = static_cast<BoardUIImp*>(page);
    board->CopyPicData(data, length);
}

void BoardUIImp::CopyPicData(const void* data, size_t length)
{
    if (data == nullptr || length == 0)
        return;
    {
        // The bytes are copied because decoding waits for Update. The lock keeps
        // SetPicDataToControl from reading a half-replaced buffer, and the flag is raised only
        // once the data is complete.
        std::lock_guard<std::mutex> lock(m_PicLock);
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_PicData.assign(bytes, bytes + length);
    }
    m_bPicReady.store(true, std::memory_order_release);
}

// Smallest power of two that is at least n, and never below 2: 300 gives 512, 512 stays 512, 0
// gives 2. The stop at 1u << 31 prevents a further shift from turning side into 0 and looping
// forever.
uint32_t BoardUIImp::TextureSide(uint32_t n)
{
    uint32_t side = 2;
    while (side < n && side < (1u << 31))
        side <<= 1;
    return side;
}

void BoardUIImp::SetPicDataToControl()
{
    std::vector<uint8_t> bytes;
    {
        // Copied out so that the lock is not held during decoding.
        std::lock_guard<std::mutex> lock(m_PicLock);
        bytes = m_PicData;
    }
    // Only a JPEG (it starts with the start-of-image marker) is shown.
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8 || m_pDownload_Picture == nullptr)
        return;
    NPBinaryStream stream(static_cast<uint32_t>(bytes.size()));
    std::memcpy(stream.m_pBuffer, bytes.data(), bytes.size());
    NPImageReaderJPG reader;
    NPOwned<NPPixelBuffer> image(reader.ReadFile(&stream));
    if (!image || !image->IsValid() || image->GetData() == nullptr)
        return;
    const uint32_t w = image->GetWidth();
    const uint32_t h = image->GetHeight();
    const uint32_t unit = NPPixelFormat::GetUnitSize(image->GetFormat());
    // Computed in 64 bits so that large sides cannot wrap. The row copy below reads exactly w * h
    // * unit bytes, so the decoded data must hold at least that many.
    if (w == 0 || h == 0 || unit == 0 || static_cast<uint64_t>(w) * h * unit > image->GetDataSize())
        return;
    const uint32_t W = TextureSide(w);
    const uint32_t H = TextureSide(h);
    // Padded, never scaled: each row of the image starts a row of the
    // texture.
    std::vector<uint8_t> pixels(static_cast<size_t>(W) * H * unit, 0);
    // For 300 x 200 pixels of 3 bytes the texture is 512 x 256: image rows start every 900 bytes,
    // texture rows every 1536, and the rest stays zero.
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * W * unit], image->GetData() + static_cast<size_t>(y) * w * unit,
                    static_cast<size_t>(w) * unit);

    NPGUIRemotePicture& picture = *m_pDownload_Picture;
    picture.DeleteTexture();
    if (NPGUIControl* parent = picture.GetParent()) {
        const NPRect area = parent->GetRenderRealRTAbs();
        // Centred by the padded texture size, not the image size: a 512 wide texture in an 800
        // wide parent gives (800 - 512) * 0.5 = 144. A texture larger than the parent gives a
        // negative offset.
        picture.SetRenderRealX((static_cast<float>(area.right - area.left) - static_cast<float>(W)) * 0.5f);
        picture.SetRenderRealY((static_cast<float>(area.bottom - area.top) - static_cast<float>(H)) * 0.5f);
    }
    picture.SetRenderRealW(static_cast<float>(W));
    picture.SetRenderRealH(static_cast<float>(H));
    picture.CreateTexture(W, H, static_cast<NPPixelFormat::Code>(image->GetFormat()), pixels.data());
    // Limits the source to the part of the texture that holds the image, leaving out the padding.
    picture.SetSrcRT(NPRect(0, 0, static_cast<int>(w), static_cast<int>(h)));
    picture.Show(true);
}

void BoardUIImp::OnClickClose()
{
    const size_t count = NoticeManager::self != nullptr ? NoticeManager::self->GetPopupNoticeListSize() : 0;
    // The cast to int comes before the subtraction, so an empty list gives -1 instead of a wrapped
    // size_t. With three notices and MAX_SHOWN at least 3, last is 2: clicks at 0 and 1 advance,
    // the click at 2 leaves the page.
    const int last = std::min(static_cast<int>(count) - 1, MAX_SHOWN - 1);
    if (m_iCurrent < last) {
        ++m_iCurrent;
        ShowBoardUI(m_iCurrent);
        return;
    }
    m_pHttp->ResetData();
    if (m_pComponent != nullptr)
        m_pComponent->Exit();
}

// Returns the address to open, or an empty string when nothing may open, which includes any
// platform other than the two known here. The account's open id and token are added only for an
// https link whose host is in the configured list; other web links are returned without them.
std::string BoardUIImp::LinkAddress(const std::string& link, int platform, const std::string& openId,
                                    const std::string& token, const std::string& appId)
{
    if (platform != kBoardPlatformChatApp && platform != kBoardPlatformMessagingApp)
        return std::string();
    std::string bare = link;
    TrimString(bare);
    // A link with a scheme of its own other than http(s) opens nothing.
    const size_t colon = bare.find(':');
    // A colon before the first slash may end a scheme or start a port. A digit right after it is
    // read as a port, so a host with a port and no scheme passes, while a mailto link is refused.
    const size_t slash = bare.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash) &&
        !BoardStartsWith(bare, "http://") && !BoardStartsWith(bare, "https://") &&
        !(colon + 1 < bare.size() && std::isdigit(static_cast<unsigned char>(bare[colon + 1]))))
        return std::string();
    bare = checkHttpHead(bare);
    if (!SystemUtil::IsWebAddress(bare))
        return std::string();
    if (!BoardStartsWith(bare, "https://") || !BoardCredentialHost(BoardHost(bare)))
        return bare;
    // The two platforms use different parameter names for the same token. Encoding keeps a value
    // from splitting the query: a token "a&b" is sent as a%26b.
    std::string query = platform == kBoardPlatformChatApp
                            ? "acctype=vellum&openid=" + BoardPercentEncode(openId) +
                                  "&access_token=" + BoardPercentEncode(token)
                            : "acctype=mivo&appid=" + BoardPercentEncode(appId) + "&openid=" +
                                  BoardPercentEncode(openId) + "&openkey=" + BoardPercentEncode(token);
    return bare + "?" + query;
}

void BoardUIImp::OnClickLink()
{
    if (NoticeManager::self == nullptr)
        return;
    const std::vector<CSProto::NoticeEntry>& notices = NoticeManager::self->GetPopupNoticeList();
    // The index is checked again because the list belongs to NoticeManager and is fetched anew on
    // each click.
    if (m_iCurrent < 0 || static_cast<size_t>(m_iCurrent) >= notices.size())
        return;
    KestrelPlatformUtil* bridge = KestrelPlatformUtil::GetIns();
    if (bridge == nullptr)
        return;
    const std::string address =
        LinkAddress(BoardField(notices[static_cast<size_t>(m_iCurrent)].szPicUrl), bridge->GetPlatform(),
                    bridge->GetOpenId(), bridge->GetTokenValue(kTokenSlotAccess), bridge->GetAppID());
    if (!address.empty())
        SystemUtil::OpenWebView(address);
}

} // namespace Lumora
