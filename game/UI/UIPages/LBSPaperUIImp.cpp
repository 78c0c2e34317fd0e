/*
 * Shows the received papers as a list, opens a sender's card from a row, and deletes the whole set
 * through a server request. Rows hold an index and read the paper from GameData when they are
 * filled. InitUI starts the panel's show animation; its end enables the clear button, and the end
 * of the hide animation runs Back, which returns to the nearby page. Update rebuilds the list when
 * the store flags a change. Sender pictures arrive later through a static callback and are matched
 * by player id.
 */
#include "LBSPaperUIImp.h"

#include <ctime>

#include "Debug.h"
#include "DesignBind.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSocketService.h"
#include "LBSFriendListData.h"
#include "LBSInformationUIImp.h"
#include "LBSUIImp.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIEvent.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIRemotePicture.h"
#include "NPStringUtil.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "StoreRequest.h"
#include "TextFit.h"
#include "TextFormat.h"
#include "TimeWraper.h"
#include "UIBackgroundAnime.h"
#include "UIFunction.h"
#include "UserImageMgr.h"

NP_IMPLEMENT_RTTI(Lumora::LBSPaperVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(Lumora::LBSPaperUIImp, LBSPaperUIDesign)

namespace Lumora {

namespace {

constexpr int kPapersDots = 3;
constexpr size_t kPapersFormatBytes = 64;

void PapersEnable(NPGUIControl* c, bool enable)
{
    if (c != nullptr && c->m_bEnable != enable)
        c->SetEnable(enable);
}

// The text shortened to the label's width with dots, set when it differs.
void PapersFitText(NPGUILabel* label, const std::string& text)
{
    SetTextCutToLabel(label, text, kPapersDots);
}

// Returns null for a negative index or before GameData exists, so a row still at its initial index
// of -1 finds no paper.
const PaperInfo* PapersAt(int index)
{
    return GameData::self != nullptr && index >= 0 ? GameData::self->GetPaperInfoByIndex(index) : nullptr;
}

int PapersCount()
{
    return GameData::self != nullptr ? GameData::self->GetPaperCount() : 0;
}

} // namespace

// ---- LBSPaperVisual ----

NPOwned<NPGUIListBoxAdvItem> LBSPaperVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new LBSPaperVisual());
}

void LBSPaperVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    m_pNew_Label = BindControl<NPGUIControl>(this, "New_Label");
    m_parrow_Button = BindControl<NPGUIButton>(this, "arrow_Button");
    m_pDate_Label = BindControl<NPGUILabel>(this, "Date_Label");
    m_pPlayer_Label = BindControl<NPGUILabel>(this, "Player_Label");
    m_ppaperwords_Label = BindControl<NPGUILabel>(this, "paperwords_Label");
    m_pPlayer_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Player_RemotePicture");
}

void LBSPaperVisual::Flush()
{
    const PaperInfo* paper = PapersAt(m_iIndex);
    if (paper == nullptr)
        return;
    m_strPlayerId = paper->senderId;
    const std::string name = LBSFriendListData::self != nullptr
                                 ? LBSFriendListData::self->GetPlayerNameByID(paper->senderId, paper->senderName)
                                 : paper->senderName;
    PapersFitText(m_pPlayer_Label, name);
    const bool unread = !paper->HasRead();
    PageSteps::ShowAtOnce(m_pNew_Label, unread);
    PageSteps::ShowAtOnce(m_ppaperwords_Label, unread);
    if (unread)
        PapersFitText(m_ppaperwords_Label, GetTranslation(LBSPaperUIImp::TEXT_UNREAD, 0));
    PageSteps::SetText(m_pDate_Label, LBSPaperUIImp::DateText(paper->time));
    // A reused row may still hold another sender's picture, so it is dropped before the new one is
    // asked for. PlayerIconCall hands the picture over later.
    if (m_pPlayer_RemotePicture != nullptr)
        m_pPlayer_RemotePicture->DeleteTexture();
    if (UserImageMgr::self != nullptr && !m_strPlayerId.empty())
        UserImageMgr::self->SetContent(&LBSPaperUIImp::PlayerIconCall, m_strPlayerId,
                                       GetUrl(paper->senderIconUrl, false, false));
}

void LBSPaperVisual::ShowPlayerIcon(const std::string& id)
{
    // The sender is read again from the store by index, so a picture that arrives after the row
    // moved to another paper is ignored.
    const PaperInfo* paper = PapersAt(m_iIndex);
    if (paper != nullptr && paper->senderId == id && m_pPlayer_RemotePicture != nullptr)
        UIFunction::SetIcon(m_pPlayer_RemotePicture, id.c_str());
}

void LBSPaperVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    if (args.sender == nullptr || args.sender != m_parrow_Button)
        return;
    const PaperInfo* paper = PapersAt(m_iIndex);
    if (paper == nullptr)
        return;
    // GameData::self needs no test of its own here, since PapersAt returns null without it. The
    // marks are then hidden directly, because OnEventListBoxItemShow skips Flush for a row that
    // keeps its index.
    GameData::self->RequestFlagPaper(m_iIndex);
    PageSteps::ShowAtOnce(m_pNew_Label, false);
    PageSteps::ShowAtOnce(m_ppaperwords_Label, false);
    LBSPaperUIImp* page = LBSPaperUIImp::Find(false);
    LBSInformationUIImp* card = LBSInformationUIImp::Find(true);
    if (card == nullptr)
        return;
    card->BringToFront();
    card->Show(true);
    // The paper is looked up anew after the read request, so the card gets the store's present
    // entry instead of the earlier pointer. page is null when the papers page is not loaded.
    card->InitUI(PapersAt(m_iIndex), m_iMode, page);
}

// ---- LBSPaperUIImp ----

NPGUIWindow* LBSPaperUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_LBS_PAPER, &LBSPaperUIImp::Create);
}

NPOwned<NPGUIWindow> LBSPaperUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new LBSPaperUIImp());
}

LBSPaperUIImp* LBSPaperUIImp::Find(bool create)
{
    return PanelCenter::self != nullptr
               ? dynamic_cast<LBSPaperUIImp*>(PanelCenter::self->GetPanel(PT_LBS_PAPER, create))
               : nullptr;
}

LBSPaperUIImp::LBSPaperUIImp() = default;

// No reply may reach a page that has gone.
LBSPaperUIImp::~LBSPaperUIImp()
{
    CancelPending();
    MessageBoxUI::CloseBoxesIn(this);
}

void LBSPaperUIImp::CancelPending()
{
    if (m_uPendingRequest != 0)
        if (GameSocketService* service = GameSocketService::GetExisting())
            service->RemoveRequest(m_uPendingRequest);
    m_uPendingRequest = 0;
}

std::string LBSPaperUIImp::DateText(uint64_t seconds)
{
    int month = 0;
    int day = 0;
    // The time is narrowed to 32 bits, enough for seconds up to 4294967295. Month and day are the
    // two parts asked for; the rest are passed as null.
    TimeWraper::GetTimeInfo(time_t(uint32_t(seconds)), nullptr, &month, &day, nullptr, nullptr, nullptr);
    return FormatText(GetTranslation(TEXT_DATE, 0), {month, day}, kPapersFormatBytes);
}

void LBSPaperUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    LBSPaperUIDesign::OnLoadChildren(args);
    if (m_ppaper_ListBoxCol != nullptr) {
        // Old items go before the factory is set, so rows made from now on are LBSPaperVisual, the
        // type the dynamic_casts in this class look for.
        m_ppaper_ListBoxCol->DelItemAll();
        m_ppaper_ListBoxCol->SetItemFactory(&LBSPaperVisual::CreateItem);
    }
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
}

void LBSPaperUIImp::InitUI(int mode)
{
    m_iMode = mode;
    ShowLoading(false);
    RefreshPaper();
    // RefreshPaper has just enabled the clear button, so this must come after it. The button is
    // switched on again when the show animation ends.
    PapersEnable(m_pclear_Button, false);
    if (m_ppaper_Panel != nullptr) {
        // Starting at x equal to the GUI width puts the panel's left edge just past the right side
        // of the view before it is animated in.
        m_ppaper_Panel->SetRenderRealX(PageSteps::GuiWidth());
        m_ppaper_Panel->SetShowAnimPlay();
    }
    m_pBackground.reset();
}

void LBSPaperUIImp::ShowLoading(bool loading)
{
    PageSteps::ShowAtOnce(m_pLoading_Panel, loading);
}

void LBSPaperUIImp::ShowClearButton()
{
    const bool any = PapersCount() >= 1;
    PageSteps::ShowAtOnce(m_pclear_Button, any);
    PapersEnable(m_pclear_Button, true);
}

void LBSPaperUIImp::RefreshPaper()
{
    // The change flag is cleared before the papers are counted; left set, Update would rebuild the
    // list every frame. With 5 papers the list gets 5 rows and the clear button shows; with 0 it
    // stays empty and NoPaper_Label shows.
    if (GameData::self != nullptr)
        GameData::self->SetPaperInfoUnchanged();
    const int n = PapersCount();
    if (m_ppaper_ListBoxCol != nullptr) {
        m_ppaper_ListBoxCol->DelItemAll();
        if (n >= 1)
            m_ppaper_ListBoxCol->AddItem(0, uint32_t(n));
    }
    PageSteps::ShowAtOnce(m_pclear_Button, n >= 1);
    PapersEnable(m_pclear_Button, true);
    PageSteps::ShowAtOnce(m_pNoPaper_Label, n < 1);
}

void LBSPaperUIImp::Update(float dt)
{
    LBSPaperUIDesign::Update(dt);
    if (GameData::self != nullptr && GameData::self->IsPaperInfoChanged())
        RefreshPaper();
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
}

void LBSPaperUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    LBSPaperUIDesign::OnEventListBoxItemShow(args);
    auto* row = dynamic_cast<LBSPaperVisual*>(args.other);
    // A row that already has this index is left alone, which saves refilling it and asking for its
    // picture again.
    if (row == nullptr || row->m_iIndex == int(args.param1))
        return;
    row->m_iIndex = int(args.param1);
    row->m_iMode = m_iMode;
    row->Flush();
}

void LBSPaperUIImp::PlayerIconCall(const char* id, int result)
{
    (void)result;
    if (id == nullptr)
        return;
    if (LBSPaperUIImp* page = Find(false))
        page->PlayerIconShow(id);
}

void LBSPaperUIImp::PlayerIconShow(const std::string& id)
{
    if (m_ppaper_ListBoxCol == nullptr)
        return;
    // No stop at the first match: several papers can come from one sender, and each of their rows
    // needs the picture.
    for (NPGUIListBoxAdvItem* item : m_ppaper_ListBoxCol->GetItemPool())
        if (auto* row = dynamic_cast<LBSPaperVisual*>(item))
            row->ShowPlayerIcon(id);
}

void LBSPaperUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    LBSPaperUIDesign::OnEventButtonClick(args);
    if (args.sender == nullptr)
        return;
    if (args.sender == m_pback_Button) {
        // Leaving drops the delete's reply: neither slot runs.
        CancelPending();
        if (m_ppaper_Panel != nullptr)
            m_ppaper_Panel->SetHideAnimPlay();
    } else if (args.sender == m_pclear_Button) {
        RequestDelPaperAll();
    }
}

void LBSPaperUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    LBSPaperUIDesign::OnEventAnimStop(args);
    if (args.sender == nullptr || args.sender != m_ppaper_Panel)
        return;
    if (args.fireEvent == NPGUIEvent::Show)
        ShowClearButton();
    else if (args.fireEvent == NPGUIEvent::Hide)
        Back();
}

void LBSPaperUIImp::Back()
{
    Hide(true);
    if (PanelCenter::self == nullptr)
        return;
    // DelPanel gives up this very page, so the lines after it use statics and locals and must not
    // touch members.
    PanelCenter::self->DelPanel(PT_LBS_PAPER);
    if (LBSUIImp* nearby = LBSUIImp::Find(true)) {
        nearby->Show(true);
        nearby->RefreshPaper();
        nearby->SetShow();
    }
}

void LBSPaperUIImp::RequestDelPaperAll()
{
    ShowLoading(true);
    // m_uPendingRequest has room for one id, so the button is disabled to hold back a second
    // delete while the first waits for its reply.
    PapersEnable(m_pclear_Button, false);
    CSProto::RemoveMailByTypeReq request{};
    request.value = MAIL_TYPE_PAPER;
    m_uPendingRequest = SendStoreRequest(CMD_REMOVE_MAILS, request, this, &LBSPaperUIImp::ResponseDelPaperAllSuccess,
                                         &LBSPaperUIImp::ResponseDelPaperAllFailure);
}

void LBSPaperUIImp::ResponseDelPaperAllSuccess(const CSProto::RemoveMailByTypeRes& reply, unsigned int sequenceId)
{
    (void)sequenceId;
    ShowLoading(false);
    // The reply has used up the id, so CancelPending must find 0 and not try to remove it later.
    m_uPendingRequest = 0;
    if (reply.nResult != 0) {
        Debug::Trace("LBSPaperUIImp::ResponseDelPaperAllSuccess failed %d\n", int(reply.nResult));
        CallClearFailMsgBox();
        return;
    }
    if (reply.bMailType == MAIL_TYPE_PAPER) {
        // The local papers and the friend list's paper record are dropped after the server has
        // confirmed result 0 for the paper type, so a failed delete leaves them in place.
        if (GameData::self != nullptr)
            GameData::self->RequestDelPaperInfoAll();
        if (LBSFriendListData::self != nullptr)
            LBSFriendListData::self->ClearPaperRecord();
        return;
    }
    Debug::Assert(false, "LBSPaperUIImp::ResponseDelPaperAllSuccess del type invalid");
    ShowClearButton();
}

void LBSPaperUIImp::ResponseDelPaperAllFailure(int code, unsigned int sequenceId)
{
    (void)code;
    (void)sequenceId;
    Debug::Trace("LBSPaperUIImp::ResponseDelPaperAllFailure\n");
    ShowLoading(false);
    m_uPendingRequest = 0;
    ShowClearButton();
    CallClearFailMsgBox();
}

void LBSPaperUIImp::CallClearFailMsgBox()
{
    // The box has one button and no callback, so it only informs; trying again takes another press
    // of the clear button.
    MessageBoxUI::ShowMessageBox(this, nullptr, GetTranslation(TEXT_FAILED_TITLE, 0), GetTranslation(TEXT_FAILED, 0),
                                 nullptr, nullptr, -1.0f, false, MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

} // namespace Lumora
