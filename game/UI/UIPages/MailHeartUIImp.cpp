/*
 * Runs a page with two tabs: one lists reward mails and hearts, the other activity mails and
 * notices, with a paper invitation on top while its reminder is set. GameData holds the records;
 * rows refer to them by an index worked out from their list position, so a change in the store is
 * met by rebuilding the list. InitMailHeartUI posts the body's show animation, and the lists are
 * filled once its end sets m_bLoaded. From then on Update polls the store's changed flags, while
 * sender names and icons that arrive late are patched into live rows. Taps that unfold an activity
 * row go through the page, which tracks the open row.
 */
#include "MailHeartUIImp.h"

#include <algorithm>

#include "DesignBind.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameHelper.h"
#include "LBSFriendListData.h"
#include "LBSPaperUIImp.h"
#include "MailHeartUI.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIMsg.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPGUITabPage.h"
#include "NPStringUtil.h"
#include "NoticeManager.h"
#include "PanelCenter.h"
#include "StringHelper.h"
#include "SystemUtil.h"
#include "TextFit.h"
#include "TextFormat.h"
#include "TimeWraper.h"
#include "UIBackgroundAnime.h"
#include "UIFunction.h"
#include "UserImageMgr.h"

NP_IMPLEMENT_RTTI(Lumora::HeartVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(Lumora::ActivityVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(Lumora::MailHeartUIImp, MailHeartUIDesign)

namespace Lumora {

namespace {

// The empty heart list's words: none came yet, or every one was taken.
constexpr const char* kMailKeyNoHearts = "mail_empty_hearts";
constexpr const char* kMailKeyHeartsTaken = "mail_hearts_taken";

constexpr int kMailDots = 3;
constexpr size_t kMailTextBytes = 128;
// Frames of a row's arrow: shut and open.
constexpr unsigned long kMailArrowShut = 0;
constexpr unsigned long kMailArrowOpen = 1;

// Null is passed over because callers hand in bound controls unchecked. SetVisible runs on a real
// change alone, so the frequent refreshes do not repeat it on a control that is already right.
void MailShow(NPGUIControl* control, bool show)
{
    if (control != nullptr && control->m_bVisible != show)
        control->SetVisible(show);
}

void MailEnable(NPGUIControl* control, bool enable)
{
    if (control != nullptr && control->m_bEnable != enable)
        control->SetEnable(enable);
}

void MailText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr && label->GetTextA() != text)
        label->SetTextA(text);
}

void MailArrow(NPGUIPictureCondition* arrow, unsigned long index)
{
    if (arrow != nullptr)
        arrow->SetIndex(index);
}

// The text cut with three dots to the label's text width; cut tells whether
// it was cut.
std::string MailFit(NPGUILabel& label, const std::string& text, bool* cut)
{
    // The width is read from the label at the time of the call, so a text fitted here is not
    // refitted if the label is resized later.
    const NPRect rect = label.GetRenderTextRTAbs();
    return NPStringUtil::UnicodeToUTF8(AddDotStringSet(label, text, rect.right - rect.left, kMailDots, nullptr, cut));
}

float MailHeight(NPGUIControl* control)
{
    // A missing control counts as height 0, which keeps the sums in ActivityVisual::OnLoadChildren
    // defined when a panel is not in the layout.
    return control != nullptr ? control->m_RenderSZ.ToReal(control->m_bAcceptSZLS).y : 0.0f;
}

float MailY(NPGUIControl* control)
{
    return control != nullptr ? control->m_RenderPT.ToReal(control->m_bAcceptPTLS).y : 0.0f;
}

bool MailContains(const std::vector<std::string>& ids, const std::string& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The picture only decides whether to ask at all. The answer comes to PlayerIconCall with the
// sender's id and the rows are searched again then, so the request holds no pointer to a row that
// may meanwhile show someone else.
void MailRequestIcon(NPGUIRemotePicture* picture, const std::string& senderId, const std::string& iconUrl)
{
    if (picture == nullptr)
        return;
    if (UserImageMgr::self != nullptr && !senderId.empty())
        UserImageMgr::self->SetContent(&MailHeartUIImp::PlayerIconCall, senderId, GetUrl(iconUrl, false, false));
}

} // namespace

// ---- HeartVisual ----

NPOwned<NPGUIListBoxAdvItem> HeartVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new HeartVisual());
}

void HeartVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    m_pMail_Panel = BindControl<NPGUIControl>(this, "Mail_Panel");
    m_pAccept_Button = BindControl<NPGUIButton>(this, "Accept_Button");
    // Both panels hold a child named Date_Label, so each is looked up from its own panel; a search
    // from the row could not tell the two apart.
    m_pDate_Label = BindControl<NPGUILabel>(m_pMail_Panel, "Date_Label");
    m_pPlayer_Label = BindControl<NPGUILabel>(this, "Player_Label");
    m_pMessage_Label = BindControl<NPGUILabel>(this, "Message_Label");
    m_pPlayer_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Player_RemotePicture");
    m_pReward_Panel = BindControl<NPGUIControl>(this, "Reward_Panel");
    m_pGet_Button = BindControl<NPGUIButton>(this, "Get_Button");
    m_pTitle_Label = BindControl<NPGUILabel>(this, "Title_Label");
    m_pContent_Label = BindControl<NPGUILabel>(this, "Content_Label");
    m_pRewardDate_Label = BindControl<NPGUILabel>(m_pReward_Panel, "Date_Label");
}

// The visible panel is the row's record of what it shows: m_iDataIndex counts hearts when this is
// true and reward mails when it is false. InitVisual sets both together.
bool HeartVisual::IsHeartFace() const
{
    return m_pMail_Panel != nullptr && m_pMail_Panel->m_bVisible;
}

// Reward mails come first and hearts follow, each with its own index from 0. With 2 reward mails,
// position 1 is reward mail 1 and position 5 is heart 5 - 2 = 3.
void HeartVisual::InitVisual(int position)
{
    const int rewards = GameData::self != nullptr ? GameData::self->GetSystemMailProNum() : 0;
    const bool reward = position < rewards;
    // The panels are switched before Flush, because Flush asks IsHeartFace which store to read
    // m_iDataIndex from.
    MailShow(m_pReward_Panel, reward);
    MailShow(m_pMail_Panel, !reward);
    m_iDataIndex = reward ? position : position - rewards;
    Flush();
}

void HeartVisual::Flush()
{
    GameData* data = GameData::self;
    if (data == nullptr)
        return;
    if (!IsHeartFace()) {
        const MailInfo* mail = data->GetRewardMailInfoByIndex(m_iDataIndex);
        if (mail == nullptr)
            return;
        MailText(m_pTitle_Label, mail->text);
        MailText(m_pContent_Label, mail->content);
        MailText(m_pRewardDate_Label, MailHeartUIImp::DateText(mail->time));
        return;
    }
    const HeartData* heart = data->GetHeartDataByIndex(m_iDataIndex);
    if (heart == nullptr)
        return;
    // The date stands only on hearts the store marks with a date change; on the others the label
    // is hidden, since a reused row may still show an earlier date.
    MailShow(m_pDate_Label, heart->IsDateChange());
    if (heart->IsDateChange())
        MailText(m_pDate_Label, MailHeartUIImp::DateText(heart->time));
    MailText(m_pMessage_Label, MailHeartUIImp::DaysLeftText(TimeWraper::GetDaysAgo(time_t(heart->time))));

    // A reused row still carries the former sender's picture. It is dropped before the lookup, so
    // an unknown sender does not appear with someone else's face.
    if (m_pPlayer_RemotePicture != nullptr)
        m_pPlayer_RemotePicture->DeleteTexture();
    // Asking the stores queues an unknown id for fetching; the observers
    // fill the name in when it arrives.
    if (FriendListData::self != nullptr)
        if (const FriendListData::FriendInfo* info = FriendListData::self->AddFriend(heart->senderId);
            info != nullptr && info->base.name != FriendListData::FRIEND_NO_NAME) {
            ShowSender(info->base.name, info->base.iconUrl, heart->senderId);
            return;
        }
    // Reached only when the friend store gave no usable name, so a friend's entry wins over a
    // stranger's for the same id.
    if (LBSFriendListData::self != nullptr)
        if (const LBSFriendListData::StrangerData* stranger = LBSFriendListData::self->AddStrangerDataByID(heart->senderId);
            stranger != nullptr && !stranger->name.empty()) {
            ShowSender(stranger->name, stranger->iconUrl, heart->senderId);
            return;
        }
    // Neither store has the name yet. The label is hidden so that it does not keep the former
    // sender's name; ShowSenderNames brings it back when the data arrives.
    MailShow(m_pPlayer_Label, false);
}

void HeartVisual::ShowSender(const std::string& name, const std::string& iconUrl, const std::string& senderId)
{
    if (m_pPlayer_Label != nullptr) {
        MailText(m_pPlayer_Label, MailFit(*m_pPlayer_Label, name, nullptr));
        MailShow(m_pPlayer_Label, true);
    }
    MailRequestIcon(m_pPlayer_RemotePicture, senderId, iconUrl);
}

// Called on live rows when one of the stores has received data for ids; friends tells which store.
// The sender is read again through m_iDataIndex because the row may have been given another heart
// since the data was asked for. A name still missing leaves the row as it is.
void HeartVisual::ShowSenderNames(const std::vector<std::string>& ids, bool friends)
{
    if (!IsHeartFace() || GameData::self == nullptr)
        return;
    const HeartData* heart = GameData::self->GetHeartDataByIndex(m_iDataIndex);
    if (heart == nullptr || !MailContains(ids, heart->senderId))
        return;
    if (friends) {
        const FriendListData::FriendInfo* info =
            FriendListData::self != nullptr ? FriendListData::self->GetFriendInfo(heart->senderId) : nullptr;
        if (info != nullptr && info->base.name != FriendListData::FRIEND_NO_NAME)
            ShowSender(info->base.name, info->base.iconUrl, heart->senderId);
        return;
    }
    const LBSFriendListData::StrangerData* stranger =
        LBSFriendListData::self != nullptr ? LBSFriendListData::self->GetStrangerDataByID(heart->senderId) : nullptr;
    if (stranger != nullptr && !stranger->name.empty())
        ShowSender(stranger->name, stranger->iconUrl, heart->senderId);
}

// The id is compared with the row's present sender, so an icon that arrives after the row was
// reused is ignored. Several hearts from one sender all match and all get the picture.
void HeartVisual::ShowPlayerIcon(const std::string& senderId)
{
    if (!IsHeartFace() || GameData::self == nullptr)
        return;
    const HeartData* heart = GameData::self->GetHeartDataByIndex(m_iDataIndex);
    if (heart != nullptr && heart->senderId == senderId)
        UIFunction::SetIcon(m_pPlayer_RemotePicture, senderId.c_str());
}

// The face is checked along with the sender, because m_iDataIndex means a heart or a reward mail
// depending on it. The index is turned into an id at the moment of the click. Nothing in the row
// changes here: the list is rebuilt by the page's Update once the store reports a change.
void HeartVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    GameData* data = GameData::self;
    if (args.sender == nullptr || data == nullptr)
        return;
    if (args.sender == m_pAccept_Button && IsHeartFace())
        data->RequestAcceptHeart(int(data->GetHeartIDByOrderIndex(m_iDataIndex)));
    else if (args.sender == m_pGet_Button && !IsHeartFace())
        data->RequestGetMailAttach(data->GetRewardMailIDByOrderIndex(m_iDataIndex));
}

// ---- ActivityVisual ----

float ActivityVisual::s_fOrgShowHeight = -1.0f;
float ActivityVisual::s_fOrgOpenHeight = 0.0f;
float ActivityVisual::s_fOrgOpenBtnHeight = 0.0f;
float ActivityVisual::s_fOrgOpenPanelPosYDif = 0.0f;
float ActivityVisual::s_fOrgMoreBtnPosY = 0.0f;

NPOwned<NPGUIListBoxAdvItem> ActivityVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new ActivityVisual());
}

void ActivityVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    m_pOpen_Button = BindControl<NPGUIButton>(this, "Open_Button");
    m_pMoreButton = BindControl<NPGUIButton>(this, "MoreButton");
    m_pOpen_Panel = BindControl<NPGUIControl>(this, "Open_Panel");
    m_pNotopen_Panel = BindControl<NPGUIControl>(this, "Notopen_Panel");
    m_pTitle_Label = BindControl<NPGUILabel>(this, "Title_Label");
    m_pContent_Label = BindControl<NPGUILabel>(this, "Content_Label");
    m_pMail_Label = BindControl<NPGUILabel>(this, "Mail_Label");
    m_parrow_PictureCondition = BindControl<NPGUIPictureCondition>(this, "arrow_PictureCondition");
    m_pLBS_Panel = BindControl<NPGUIControl>(this, "LBS_Panel");
    m_pWelcome_Label = BindControl<NPGUILabel>(this, "Welcome_Label");
    m_pLBS_Button = BindControl<NPGUIButton>(this, "LBS_Button");
    // The first row to load measures the designed sizes for all rows, before a row has been
    // stretched; the starting -1 means not measured yet. Measuring again later could take an
    // opened row's height for the designed one.
    if (s_fOrgShowHeight < 0.0f) {
        s_fOrgShowHeight = MailHeight(this);
        s_fOrgOpenHeight = MailHeight(m_pOpen_Panel);
        s_fOrgOpenBtnHeight = MailHeight(m_pOpen_Button);
        // The part of an open row that its open panel does not cover: the space above that panel
        // plus the space below the closed one. With a row of 100, the open panel at y 30 and the
        // closed one at y 40 with height 50, it is 100 + 30 - 40 - 50 = 40.
        s_fOrgOpenPanelPosYDif = s_fOrgShowHeight + MailY(m_pOpen_Panel) - MailY(m_pNotopen_Panel) - MailHeight(m_pNotopen_Panel);
        s_fOrgMoreBtnPosY = MailY(m_pMoreButton);
    }
}

// Puts the row back into its closed, designed shape before choosing what it shows, because the
// same object serves different positions as the list scrolls.
void ActivityVisual::InitVisual(int position)
{
    m_iPosition = position;
    // A pooled row may have shown the paper invitation or been open before.
    MailShow(m_pLBS_Panel, false);
    MailShow(m_pTitle_Label, true);
    MailEnable(m_pOpen_Button, true);
    // The heights are applied only when the measured value is positive; a 0 from a missing control
    // would collapse the button or the row.
    if (m_pOpen_Button != nullptr && s_fOrgOpenBtnHeight > 0.0f)
        m_pOpen_Button->SetRenderRealH(s_fOrgOpenBtnHeight);
    if (s_fOrgShowHeight > 0.0f)
        SetRenderRealH(s_fOrgShowHeight);
    MailArrow(m_parrow_PictureCondition, kMailArrowShut);

    const bool remind = GameData::self != nullptr && GameData::self->IsLBSPaperRemind();
    // The invitation has no record in the mail or notice stores, so the index is -1 and Flush,
    // which would look one up, is not reached.
    if (remind && position == 0) {
        m_iDataIndex = -1;
        m_bNotice = false;
        FlushLBSPaperRemind();
        return;
    }
    bool notice = false;
    m_iDataIndex = MailHeartUIImp::ActivityIndex(position, notice);
    m_bNotice = notice;
    Flush();
}

// Fills the row in its closed state and works out what ShowOpen needs later: m_bTruncated, m_bRead
// and m_fContentHeight. If the record is gone, it returns before changing the row.
void ActivityVisual::Flush()
{
    GameData* data = GameData::self;
    if (data == nullptr)
        return;
    std::string content;
    std::string link;
    std::string caption;
    if (!m_bNotice) {
        const MailInfo* mail = data->GetMailInfoByIndex(m_iDataIndex);
        if (mail == nullptr)
            return;
        MailText(m_pTitle_Label, mail->text);
        m_bTruncated = false;
        m_bRead = mail->HasRead();
        content = mail->content;
    } else {
        const GameData::NoticeMailInfo* notice = data->GetNoticeMailInfoByIndex(m_iDataIndex);
        if (notice == nullptr)
            return;
        // The notice's texts are, in order, the title, the content, the link and the caption of
        // the link button. A notice has no read state, so m_bRead stays false for it.
        MailText(m_pTitle_Label, notice->texts[0]);
        m_bTruncated = false;
        m_bRead = false;
        content = notice->texts[1];
        link = notice->texts[2];
        caption = notice->texts[3];
    }
    MailShow(m_pLBS_Panel, false);
    MailShow(m_pNotopen_Panel, true);
    MailShow(m_pTitle_Label, true);
    if (m_pContent_Label != nullptr)
        MailText(m_pContent_Label, MailFit(*m_pContent_Label, content, &m_bTruncated));
    MailText(m_pMail_Label, content);
    // The full text's height is measured now, while the row is closed, so that opening needs no
    // new layout. The open panel grows by it: a designed height of 60 and a text of 80 give 140.
    m_fContentHeight =
        m_pMail_Label != nullptr ? float(GetLabelRealHeight(*m_pMail_Label, NPStringUtil::UTF8ToUnicode(content))) : 0.0f;
    if (m_pMail_Label != nullptr && m_fContentHeight > 0.0f)
        m_pMail_Label->SetRenderRealH(m_fContentHeight);
    if (m_pOpen_Panel != nullptr)
        m_pOpen_Panel->SetRenderRealH(s_fOrgOpenHeight + m_fContentHeight);
    MailShow(m_pOpen_Panel, false);
    MailShow(m_pNotopen_Panel, true);

    // A notice with a long enough link can be opened even when its text fits, as the link button
    // belongs to its opened view. The click handler applies the same length test before it uses
    // the link.
    const bool hasLink = m_bNotice && link.size() >= MailHeartUIImp::MIN_LINK_LENGTH;
    if (hasLink) {
        MailShow(m_parrow_PictureCondition, true);
        MailArrow(m_parrow_PictureCondition, kMailArrowShut);
        MailShow(m_pOpen_Button, true);
        MailShow(m_pMoreButton, true);
        if (m_pMoreButton != nullptr) {
            if (m_pMoreButton->GetTextA() != caption)
                m_pMoreButton->SetTextA(caption);
            // Computed from the designed y and not from the present one, so repeated refreshes do
            // not push the button further down. A designed y of 20 and a text of 80 give 100 each
            // time.
            m_pMoreButton->SetRenderRealY(s_fOrgMoreBtnPosY + m_fContentHeight);
        }
        return;
    }
    if (m_bTruncated) {
        MailShow(m_parrow_PictureCondition, true);
        MailArrow(m_parrow_PictureCondition, kMailArrowShut);
        MailShow(m_pOpen_Button, true);
    } else {
        // The whole text is already readable, so there is nothing to unfold and no arrow.
        MailShow(m_parrow_PictureCondition, false);
        // A short unread mail keeps its button: tapping it marks it read.
        MailShow(m_pOpen_Button, !m_bNotice && !m_bRead);
    }
    MailShow(m_pMoreButton, false);
}

void ActivityVisual::FlushLBSPaperRemind()
{
    MailShow(m_pLBS_Panel, true);
    MailShow(m_pOpen_Panel, false);
    MailShow(m_pNotopen_Panel, false);
    MailShow(m_pTitle_Label, false);
    MailShow(m_parrow_PictureCondition, false);
    MailShow(m_pMoreButton, false);
    // There is no record to open behind this row, so the large button must not send a tap to
    // ShowActivityOpenPanel. InitVisual enables it again when the row is reused.
    MailEnable(m_pOpen_Button, false);
}

// Opens or closes the row and returns whether it is open afterwards, which the page uses to decide
// what to remember as its open row. If the panel is already in the wanted state nothing is
// changed, and without a panel the result is false.
bool ActivityVisual::ShowOpen(bool open, NPGUIListBoxCol* list)
{
    GameData* data = GameData::self;
    // The whole text of this mail is visible already, so a tap only marks it read. m_bRead is set
    // here at once, without waiting for the store to confirm, and the button has no further use.
    if (open && !m_bNotice && !m_bTruncated && !m_bRead) {
        if (data != nullptr)
            data->RequestFlagMailByIndex(m_iDataIndex);
        MailShow(m_pOpen_Button, false);
        m_bRead = true;
        return false;
    }
    if (m_pOpen_Panel == nullptr || m_pOpen_Panel->m_bVisible == open)
        return m_pOpen_Panel != nullptr && m_pOpen_Panel->m_bVisible;
    // Clamped because the list takes an unsigned position, in which -1 would become a huge number.
    const uint32_t position = uint32_t(std::max(m_iPosition, 0));
    if (!open) {
        MailArrow(m_parrow_PictureCondition, kMailArrowShut);
        MailShow(m_pOpen_Panel, false);
        MailShow(m_pNotopen_Panel, true);
        SetRenderRealH(s_fOrgShowHeight);
        if (m_pOpen_Button != nullptr)
            m_pOpen_Button->SetRenderRealH(s_fOrgOpenBtnHeight);
        // The list keeps its own height for the position, so it is told as well; otherwise the
        // rows below would keep the distance of the open row.
        if (list != nullptr)
            list->SetItemPixel(position, int32_t(s_fOrgShowHeight));
        return false;
    }
    MailArrow(m_parrow_PictureCondition, kMailArrowOpen);
    MailShow(m_pOpen_Panel, true);
    MailShow(m_pNotopen_Panel, false);
    // With a text of 80, a designed open panel of 60 and 40 for the space around it, the row
    // becomes 180 high, while the button covers the panel's 140.
    const float height = m_fContentHeight + s_fOrgOpenHeight + s_fOrgOpenPanelPosYDif;
    SetRenderRealH(height);
    if (m_pOpen_Button != nullptr)
        m_pOpen_Button->SetRenderRealH(m_fContentHeight + s_fOrgOpenHeight);
    // Both values are taken before SetItemPixel, after which m_iDataIndex may belong to another
    // record. The flag must also be worked out before the next assignment, which sets m_bRead for
    // a mail and would make it false every time.
    const bool flag = !m_bNotice && !m_bRead;
    const int32_t index = m_iDataIndex;
    // An opened mail counts as read from now on; a notice keeps false.
    m_bRead = m_bRead || !m_bNotice;
    // Last: the list may hand this row to another record when it re-lays.
    if (list != nullptr)
        list->SetItemPixel(position, int32_t(height));
    // Sent only at the first opening of an unread mail; opening a read mail or a notice sends
    // nothing.
    if (flag && data != nullptr)
        data->RequestFlagMailByIndex(index);
    return true;
}

void ActivityVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    if (args.sender == nullptr)
        return;
    if (args.sender == m_pOpen_Button) {
        // The row does not open itself: the page first closes the row that was open, and closes
        // this one if it is the open row.
        if (MailHeartUIImp* page = MailHeartUIImp::Find(true))
            page->ShowActivityOpenPanel(m_iPosition);
    } else if (args.sender == m_pMoreButton) {
        const GameData::NoticeMailInfo* notice =
            m_bNotice && GameData::self != nullptr ? GameData::self->GetNoticeMailInfoByIndex(m_iDataIndex) : nullptr;
        if (notice != nullptr && notice->texts[2].size() >= MailHeartUIImp::MIN_LINK_LENGTH)
            SystemUtil::OpenWebView(checkHttpHead(notice->texts[2]));
    } else if (args.sender == m_pLBS_Button) {
        // The received papers page takes over from here.
        if (PanelCenter::self != nullptr)
            if (NPGUIWindow* papers = PanelCenter::self->GetPanel(PT_LBS_PAPER, true)) {
                papers->BringToFront();
                papers->Show(true);
                if (auto* paperPage = dynamic_cast<LBSPaperUIImp*>(papers))
                    paperPage->InitUI(1);
            }
        // The page's Update sees the changed flag, or a reminder that differs from m_bListRemind,
        // and rebuilds the activity list without the invitation. The mails and notices then move
        // up by one position.
        if (GameData::self != nullptr) {
            GameData::self->SetPaperInfoChanged();
            GameData::self->SetLBSPaperRemind(false);
        }
    }
}

// ---- MailHeartUIImp ----

NPGUIWindow* MailHeartUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_MAIL_HEART, &MailHeartUIImp::Create);
}

NPOwned<NPGUIWindow> MailHeartUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new MailHeartUIImp());
}

// Gives null when there is no panel center or the panel is not of this type. The data callbacks
// pass false, so an answer that arrives after the page has gone does not create it anew.
MailHeartUIImp* MailHeartUIImp::Find(bool create)
{
    return PanelCenter::self != nullptr ? dynamic_cast<MailHeartUIImp*>(PanelCenter::self->GetPanel(PT_MAIL_HEART, create))
                                        : nullptr;
}

// Both registrations are keyed by this page and are undone in the destructor. Names can arrive at
// any time from here on, even before a list is filled; the handlers cope by going through live
// rows only.
MailHeartUIImp::MailHeartUIImp()
{
    if (FriendListData::self != nullptr)
        FriendListData::self->RegisterObserver(
            std::make_unique<FriendListDataObserverHandler<MailHeartUIImp>>(this, &MailHeartUIImp::FriendStaticDataCall));
    if (LBSFriendListData::self != nullptr)
        LBSFriendListData::self->RegisterStrangerDataCallback(this, &MailHeartUIImp::StrangerStaticDataCall);
}

// The observers hold this page's address, so they must be removed before it goes, or the next
// batch of names would be delivered to a destroyed object. Both layout flags are cleared as
// neither list is on show any more.
MailHeartUIImp::~MailHeartUIImp()
{
    if (LBSFriendListData::self != nullptr)
        LBSFriendListData::self->UnregisterStrangerDataCallback(this);
    if (FriendListData::self != nullptr)
        FriendListData::self->UnregisterObserver(this);
    m_pComponent = nullptr;
    if (GameData::self != nullptr) {
        GameData::self->SetInMailLayout(false);
        GameData::self->SetInHeartLayout(false);
    }
}

void MailHeartUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    MailHeartUIDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    // Rows already in the list are removed before the factory is set, so that the rows shown later
    // are of the type the dynamic casts in this page look for.
    if (m_pMail_ListBoxCol != nullptr) {
        m_pMail_ListBoxCol->DelItemAll();
        m_pMail_ListBoxCol->SetItemFactory(&HeartVisual::CreateItem);
    }
    if (m_pActivity_ListBoxCol != nullptr) {
        m_pActivity_ListBoxCol->DelItemAll();
        m_pActivity_ListBoxCol->SetItemFactory(&ActivityVisual::CreateItem);
    }
}

// Words for today and yesterday, and month and day for everything else; the year is not asked for
// and does not appear.
std::string MailHeartUIImp::DateText(uint64_t time)
{
    const int daysAgo = TimeWraper::GetDaysAgo(time_t(time));
    if (daysAgo == 0)
        return GetTranslation(TEXT_TODAY);
    if (daysAgo == 1)
        return GetTranslation(TEXT_YESTERDAY);
    int month = 0;
    int day = 0;
    TimeWraper::GetTimeInfo(time_t(time), nullptr, &month, &day, nullptr, nullptr, nullptr);
    return FormatText(GetTranslation(TEXT_DATE), {month, day}, kMailTextBytes);
}

// The result never falls below 1, so an entry past its term still reads as one day left. If
// KEEP_DAYS were 7, an entry 2 days old would give 5, and one 9 days old would give -2, raised to
// 1.
std::string MailHeartUIImp::DaysLeftText(int daysAgo)
{
    return FormatText(GetTranslation(TEXT_DAYS_LEFT), {std::max(KEEP_DAYS - daysAgo, 1)}, kMailTextBytes);
}

// The inverse of ActivityIndex. With the invitation showing and 3 mails, mail 1 is at 1 + 1 = 2
// and notice 0 at 1 + 0 + 3 = 4. A negative index, meaning a record that was not found, gives -1.
int MailHeartUIImp::ActivityPosition(int index, bool notice)
{
    const GameData* data = GameData::self;
    if (data == nullptr || index < 0)
        return -1;
    const int remind = data->IsLBSPaperRemind() ? 1 : 0;
    return remind + (notice ? index + data->GetActivityMailProNum() : index);
}

int MailHeartUIImp::ActivityIndex(int position, bool& notice)
{
    const GameData* data = GameData::self;
    notice = false;
    if (data == nullptr)
        return -1;
    // The paper invitation takes position 0 while it shows; the mails and
    // notices follow it.
    const int p = position - (data->IsLBSPaperRemind() ? 1 : 0);
    // With the invitation and 3 mails, position 4 gives p = 3, which is not below 3, so it is
    // notice 0. The invitation's own position gives p = -1 and comes back as -1 with notice false;
    // InitVisual deals with that row before it calls here.
    const int mails = data->GetActivityMailProNum();
    if (p < mails)
        return p;
    notice = true;
    return p - mails;
}

NPGUIListBoxCol* MailHeartUIImp::CurrentList() const
{
    return m_uTab == 0 ? m_pMail_ListBoxCol : m_pActivity_ListBoxCol;
}

// Resets the page to the heart tab and starts its show animation. The lists stay empty until that
// animation has ended, so the records are read and the rows built only then.
void MailHeartUIImp::InitMailHeartUI()
{
    if (GameData::self != nullptr) {
        GameData::self->SetInMailLayout(false);
        GameData::self->SetInHeartLayout(true);
    }
    m_iListScroll = 0;
    if (m_pMail_ListBoxCol != nullptr)
        m_pMail_ListBoxCol->DelItemAll();
    MailEnable(m_pRecieve_Button, false);
    MailEnable(m_pCancel_Button, true);
    // The tab is set before the Show functions below, which all depend on it or on the reset
    // flags. m_bLoaded must be false before the tab page is shown further down, or OnEventShow
    // would fill the list before the animation.
    m_uTab = 0;
    m_bLoaded = false;
    m_bHadHearts = false;
    ShowTip();
    ShowTitle();
    ShowNumber();
    ShowEmpty();
    // Hidden first so that the following Show is a real change even if this tab page was already
    // the visible one.
    if (m_pMail_TabPage1 != nullptr) {
        m_pMail_TabPage1->Hide(false);
        m_pMail_TabPage1->Show(false);
    }
    // The body is hidden and its show animation is posted as a message, so it starts after this
    // call returns. Its end reaches OnEventAnimStop, which sets m_bLoaded.
    if (m_pMail_Panel != nullptr && NPGUIDesktop::sInstance != nullptr) {
        m_pMail_Panel->SetVisible(false);
        NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(m_pMail_Panel, NPGUIMsg::kShowAnim));
    }
}

// Handles a change of tab once the page is loaded. The scroll position is reset and m_uTab set
// before the list is filled, because filling applies the former and OnEventListBoxItemShow picks
// the row type by the latter.
void MailHeartUIImp::OnEventShow(NPGUIEventArgs& args)
{
    MailHeartUIDesign::OnEventShow(args);
    if (!m_bLoaded || args.sender == nullptr || GameData::self == nullptr)
        return;
    if (args.sender == m_pMail_TabPage1) {
        GameData::self->SetInMailLayout(false);
        GameData::self->SetInHeartLayout(true);
        m_iListScroll = 0;
        m_uTab = 0;
        ShowTitle();
        ShowHeart();
    } else if (args.sender == m_pMail_TabPage2) {
        GameData::self->SetInMailLayout(true);
        GameData::self->SetInHeartLayout(false);
        m_iListScroll = 0;
        m_uTab = 1;
        ShowTitle();
        ShowActivity();
    }
}

void MailHeartUIImp::ShowHeart()
{
    GameData* data = GameData::self;
    if (data == nullptr)
        return;
    // The flags are cleared with each rebuild; if they stayed set, Update would rebuild the list
    // on every frame.
    data->SetHeartDataUnchanged();
    data->SetRewardMailInfoUnchanged();
    const int n = data->GetSystemMailNum();
    if (m_pMail_ListBoxCol != nullptr) {
        m_pMail_ListBoxCol->DelItemAll();
        if (n > 0) {
            m_pMail_ListBoxCol->AddItem(0, uint32_t(n));
            // The list was emptied, so the last scroll position is put back to keep the player's
            // place after a refresh. After a change of tab it is 0.
            m_pMail_ListBoxCol->SetVScrollValue(m_iListScroll);
        }
    }
    MailShow(m_pRecieve_Button, n > 0);
    // InitMailHeartUI and the cancel button switch this button off, so it is enabled again once
    // there is a fresh list to act on.
    MailEnable(m_pRecieve_Button, true);
    ShowTip();
    ShowNumber();
    ShowEmpty();
}

void MailHeartUIImp::ShowActivity()
{
    GameData* data = GameData::self;
    if (data == nullptr)
        return;
    data->SetActivityUnchanged();
    data->SetMailInfoUnchanged();
    data->SetPaperInfoUnchanged();
    // Remembers whether this list was built with the invitation, for Update to compare with the
    // store.
    m_bListRemind = data->IsLBSPaperRemind();
    MailShow(m_pRecieve_Button, false);
    ShowTip();
    ShowNumber();
    const int n = data->GetActivityMailNum();
    if (m_pActivity_ListBoxCol != nullptr) {
        m_pActivity_ListBoxCol->DelItemAll();
        if (n > 0) {
            m_pActivity_ListBoxCol->AddItem(0, uint32_t(n));
            m_pActivity_ListBoxCol->SetVScrollValue(m_iListScroll);
        }
    }
    // The open row is found again by its record's id, as its position may have moved: a mail at
    // position 1 is at 2 once another is placed before it. A record that no longer exists gives no
    // row to open.
    if (m_iOpenRow >= 0) {
        const int index = m_bOpenIsNotice ? data->GetNoticeMailInfoIndexByID(m_ullOpenMailId)
                                          : data->GetMailOrderIndexByID(m_ullOpenMailId);
        const int position = ActivityPosition(index, m_bOpenIsNotice);
        // Must come before the call: with the old value, ShowActivityOpenPanel would take an
        // unchanged position for a second tap and close the row, or close whatever row now stands
        // at the old position.
        m_iOpenRow = -1;
        ShowActivityOpenPanel(position);
    }
    ShowEmpty();
}

void MailHeartUIImp::ShowEmpty()
{
    const GameData* data = GameData::self;
    if (data == nullptr)
        return;
    if (m_uTab == 0) {
        if (data->GetSystemMailNum() > 0) {
            // Kept until InitMailHeartUI, so a list that empties while the page is up says that
            // the hearts were taken and not that none came.
            m_bHadHearts = true;
            MailShow(m_pEmpty_Panel, false);
            return;
        }
        MailShow(m_pEmpty_Panel, true);
        MailShow(m_pempty2_Label, false);
        // After a failed fetch an empty list does not prove that there are no hearts, so the
        // failure label takes the place of the usual words.
        const bool failed = data->IsHeartDataGetFailed();
        MailShow(m_pempty4_Label, failed);
        MailShow(m_pEmpty_Label, !failed);
        MailText(dynamic_cast<NPGUILabel*>(m_pEmpty_Label),
                 GetTranslation(std::string(m_bHadHearts ? kMailKeyHeartsTaken : kMailKeyNoHearts)));
        return;
    }
    if (data->GetActivityMailNum() > 0) {
        MailShow(m_pEmpty_Panel, false);
        return;
    }
    MailShow(m_pEmpty_Panel, true);
    MailShow(m_pEmpty_Label, false);
    // On this tab it is the notice fetch whose failure is reported; the heart fetch plays no part.
    const bool failed = NoticeManager::self != nullptr && NoticeManager::self->IsGetDataFailed();
    MailShow(m_pempty4_Label, failed);
    MailShow(m_pempty2_Label, !failed);
}

// The tip about how long entries are kept appears on the heart tab alone, when there are at least
// TIP_ENTRIES entries or one is from before today. Both loops stop at the first such entry.
void MailHeartUIImp::ShowTip()
{
    const GameData* data = GameData::self;
    bool show = false;
    if (m_uTab == 0 && data != nullptr) {
        const int count = data->GetSystemMailNum();
        const int rewards = data->GetSystemMailProNum();
        show = count >= TIP_ENTRIES;
        // Earlier than today by the local calendar, also across New Year.
        for (int i = 0; !show && i < count - rewards; ++i)
            if (const HeartData* heart = data->GetHeartDataByIndex(i))
                show = TimeWraper::GetDaysAgo(time_t(heart->time)) > 0;
        // The total covers both kinds: with 5 entries of which 2 are reward mails, the loop above
        // looks at hearts 0 to 2 and this one at reward mails 0 and 1.
        for (int i = 0; !show && i < rewards; ++i)
            if (const MailInfo* mail = data->GetRewardMailInfoByIndex(i))
                show = TimeWraper::GetDaysAgo(time_t(mail->time)) > 0;
    }
    MailShow(m_pValidity_Panel, show);
}

// The digits in the label names do not stand for the tabs: with hearts on show, mail1 and active2
// are the visible pair, and the other two belong to the activity tab.
void MailHeartUIImp::ShowTitle()
{
    const bool hearts = m_uTab == 0;
    MailShow(m_pTitlemail1_Label, hearts);
    MailShow(m_pTitleactive2_Label, hearts);
    MailShow(m_pTitlemail2_Label, !hearts);
    MailShow(m_pTitleactive1_Label, !hearts);
}

// Shows the counts of new entries on both tabs, whichever is open. A count of 0, or a missing
// store, hides the number with its picture, and the old text then stays unseen.
void MailHeartUIImp::ShowNumber()
{
    const GameData* data = GameData::self;
    const int hearts = data != nullptr ? data->GetNewSystemMailNum() : 0;
    const int activities = data != nullptr ? data->GetNewActivityMailNum() : 0;
    MailShow(m_pNumber1_Picture, hearts > 0);
    MailShow(m_pNumber1_Label, hearts > 0);
    if (hearts > 0)
        MailText(m_pNumber1_Label, std::to_string(hearts));
    MailShow(m_pNumber2_Picture, activities > 0);
    MailShow(m_pNumber2_Label, activities > 0);
    if (activities > 0)
        MailText(m_pNumber2_Label, std::to_string(activities));
}

// Opens the row at position after closing the one open before; the same position again closes it.
// With row 2 open, a tap on 5 closes 2 and opens 5, and another tap on 5 leaves none open. An
// earlier row that the list does not return is skipped.
void MailHeartUIImp::ShowActivityOpenPanel(int position)
{
    NPGUIListBoxCol* list = m_pActivity_ListBoxCol;
    const int before = m_iOpenRow;
    if (position != before) {
        if (before >= 0 && list != nullptr)
            if (auto* row = dynamic_cast<ActivityVisual*>(list->GetItem(uint32_t(before))))
                row->ShowOpen(false, list);
        auto* row = position >= 0 && list != nullptr ? dynamic_cast<ActivityVisual*>(list->GetItem(uint32_t(position)))
                                                     : nullptr;
        // A row that only got marked read is not the open one: a refresh
        // would otherwise open it.
        if (row != nullptr) {
            // Copied before ShowOpen, since the new height can make the list give this row object
            // to another record. The id looked up below would then be that of the wrong mail.
            const bool notice = row->m_bNotice;
            const int index = row->m_iDataIndex;
            if (!row->ShowOpen(true, list)) {
                ShowNumber();
                m_iOpenRow = -1;
                m_ullOpenMailId = 0;
                m_bOpenIsNotice = false;
                return;
            }
            m_bOpenIsNotice = notice;
            ShowNumber();
            const GameData* data = GameData::self;
            const MailInfo* mail = !notice && data != nullptr ? data->GetMailInfoByIndex(index) : nullptr;
            const GameData::NoticeMailInfo* info =
                notice && data != nullptr ? data->GetNoticeMailInfoByIndex(index) : nullptr;
            // The id, together with m_bOpenIsNotice, lets ShowActivity find the record again after
            // a rebuild; mails and notices are looked up separately, so the id alone would not do.
            // It is 0 if the record has gone.
            m_ullOpenMailId = mail != nullptr ? mail->id : info != nullptr ? info->id : 0;
            m_iOpenRow = position;
            return;
        }
    } else if (list != nullptr) {
        if (auto* row = dynamic_cast<ActivityVisual*>(list->GetItem(uint32_t(position))))
            row->ShowOpen(false, list);
    }
    // Reached when the open row was closed by a second tap, or when there is no row at the
    // position: nothing is open now.
    m_iOpenRow = -1;
    m_ullOpenMailId = 0;
    m_bOpenIsNotice = false;
}

// The background moves from the start, while the store is polled only after the show animation.
// Only the visible tab's flags are looked at; the other list is rebuilt in any case when its tab
// is shown.
void MailHeartUIImp::Update(float dt)
{
    MailHeartUIDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
    const GameData* data = GameData::self;
    if (!m_bLoaded || data == nullptr)
        return;
    if (m_uTab == 1) {
        // The papers page may take the paper flag first; the invitation row
        // follows the store's reminder all the same.
        if (data->IsActivityDataChanged() || data->IsMailInfoChanged() || data->IsPaperInfoChanged() ||
            data->IsLBSPaperRemind() != m_bListRemind)
            ShowActivity();
    } else if (data->IsHeartDataChanged() || data->IsRewardMailInfoChanged()) {
        ShowHeart();
    }
}

// Sent when a row comes into use for a position, also on reuse while scrolling: args.other is the
// row and args.param1 the position. The cast passes over a row that does not fit the current tab.
void MailHeartUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    MailHeartUIDesign::OnEventListBoxItemShow(args);
    if (m_uTab == 0) {
        if (auto* row = dynamic_cast<HeartVisual*>(args.other))
            row->InitVisual(int(args.param1));
    } else if (auto* row = dynamic_cast<ActivityVisual*>(args.other)) {
        row->InitVisual(int(args.param1));
    }
}

// Hearts and reward mails share the list but are taken by separate requests, so the button sends
// both. The rows stay until the store reports a change and Update rebuilds the list.
void MailHeartUIImp::Accept()
{
    if (GameData::self == nullptr)
        return;
    GameData::self->RequestAcceptHeart(GameData::ACCEPT_ALL_HEARTS);
    GameData::self->RequestAcceptRewardMail();
}

void MailHeartUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    MailHeartUIDesign::OnEventButtonClick(args);
    if (args.sender == nullptr)
        return;
    if (args.sender == m_pCancel_Button) {
        // Both buttons are switched off for the length of the hide animation, so that a second
        // press cannot restart it or ask for the hearts while the page is closing.
        MailEnable(m_pCancel_Button, false);
        MailEnable(m_pRecieve_Button, false);
        // The body's hide animation (key frames, not a fire animation):
        // its end, event 336, is what closes the page.
        if (m_pMail_Panel != nullptr)
            m_pMail_Panel->SetHideAnimPlay();
    } else if (args.sender == m_pRecieve_Button) {
        Accept();
    }
}

void MailHeartUIImp::OnEventVScrollChanged(NPGUIEventArgs& args)
{
    MailHeartUIDesign::OnEventVScrollChanged(args);
    // Only the visible list may set the stored position; an event from the other one would make
    // the next rebuild jump to a foreign place.
    NPGUIListBoxCol* list = CurrentList();
    if (list != nullptr && args.sender == list)
        m_iListScroll = int32_t(list->GetVScrollValue());
}

void MailHeartUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    MailHeartUIDesign::OnEventAnimStop(args);
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    // The null test is needed besides the comparison: with both the sender and the panel missing
    // the two would be equal, and the end of some other animation would count as the body's.
    if (args.sender == nullptr || args.sender != m_pMail_Panel)
        return;
    if (args.fireEvent == NPGUIEvent::Show) {
        // From here on OnEventShow and Update take part too; this is the first filling of the list
        // after InitMailHeartUI.
        m_bLoaded = true;
        if (m_uTab == 1)
            ShowActivity();
        else
            ShowHeart();
    } else if (args.fireEvent == NPGUIEvent::Hide && m_pComponent != nullptr) {
        // Last: the wrapper closes this page.
        m_pComponent->Back();
    }
}

// Only live rows are asked, as idle ones in the pool hold an index left from earlier use. On the
// activity tab there is nothing to do: ShowHeart looks the names up again when the player returns.
void MailHeartUIImp::FriendStaticDataCall(const std::vector<std::string>& ids)
{
    if (m_uTab != 0 || m_pMail_ListBoxCol == nullptr)
        return;
    for (NPGUIListBoxAdvItem* item : m_pMail_ListBoxCol->GetItemPool())
        if (auto* row = dynamic_cast<HeartVisual*>(item); row != nullptr && item->IsLive())
            row->ShowSenderNames(ids, true);
}

// A static function because the stranger store takes a plain callback. The page is looked up anew
// instead of using the pointer passed in, so a page that is gone is simply not found.
void MailHeartUIImp::StrangerStaticDataCall(void*, const std::vector<std::string>& ids)
{
    if (MailHeartUIImp* page = Find(false))
        page->StrangerStaticDataShow(ids);
}

void MailHeartUIImp::StrangerStaticDataShow(const std::vector<std::string>& ids)
{
    if (m_uTab != 0 || m_pMail_ListBoxCol == nullptr)
        return;
    for (NPGUIListBoxAdvItem* item : m_pMail_ListBoxCol->GetItemPool())
        if (auto* row = dynamic_cast<HeartVisual*>(item); row != nullptr && item->IsLive())
            row->ShowSenderNames(ids, false);
}

// Receives the icons asked for by MailRequestIcon. The request names no page, so the present one
// is looked up, and an icon that comes after it has closed is dropped here.
void MailHeartUIImp::PlayerIconCall(const char* playerId, int)
{
    if (playerId == nullptr)
        return;
    if (MailHeartUIImp* page = Find(false))
        page->PlayerIconShow(playerId);
}

void MailHeartUIImp::PlayerIconShow(const std::string& playerId)
{
    if (m_uTab != 0 || m_pMail_ListBoxCol == nullptr)
        return;
    for (NPGUIListBoxAdvItem* item : m_pMail_ListBoxCol->GetItemPool())
        if (auto* row = dynamic_cast<HeartVisual*>(item); row != nullptr && item->IsLive())
            row->ShowPlayerIcon(playerId);
}

} // namespace Lumora
