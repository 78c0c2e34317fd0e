/*
 * Runs a friend list page whose OK button composes a message about the last game and shows it in a
 * message box. When the list box shows a row, the page links that row's control to the matching
 * entry of m_Info.items, and the entry writes the friend's name and id into the control. A
 * selection event then moves the highlight and keeps the chosen control in m_pSelected. OK reads
 * the id back from that control, looks the friend up and passes the texts to the box; without a
 * selected row that has an entry it does nothing.
 */
#include "PairlinkUIShowScoreImp.h"

#include "GameData.h"
#include "GameHelper.h"
#include "GameScoreView.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPicture.h"
#include "NPGUIRemotePicture.h"
#include "PairlinkUIBase.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "StringHelper.h"
#include "TextFormat.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(PairlinkUIShowScoreFriendItemVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(PairlinkUIShowScoreImp, PairlinkUIShowScoreDesign)

namespace {

// The first direct child of that name, of class T; null when missing.
template <class T>
T* ShowScoreDirectChild(NPGUIControl* parent, const char* name)
{
    // The search ends at the first child with the name, even if that child is of another class, so
    // a later namesake of class T is not found.
    for (size_t i = 0; i < parent->GetChildCount(); ++i) {
        NPGUIControl* child = parent->GetChild(i);
        if (child != nullptr && child->GetName() == name)
            return NPObjectRef::DynamicCast<T>(child);
    }
    return nullptr;
}

void ShowScoreVisible(NPGUIControl* control, bool show)
{
    if (control != nullptr)
        control->SetVisible(show);
}

} // namespace

// Rows ---------------------------------------------------------------------------

void PairlinkUIShowScoreFriendItem::SetData(const FriendListData::FriendInfo& friendInfo)
{
    // listBox and row must be set before this call, as they are the way from the entry to its
    // control. With no control there, nothing is stored, not even friendId.
    auto* visual = listBox != nullptr
                       ? dynamic_cast<PairlinkUIShowScoreFriendItemVisual*>(listBox->GetItem(row))
                       : nullptr;
    if (visual == nullptr)
        return;
    visual->SetSelected(false);
    friendId = friendInfo.id;
    if (visual->m_pFriendName_Label != nullptr)
        visual->m_pFriendName_Label->SetTextA(friendInfo.base.name);
    // OnOK looks the friend up by this copy of the id, not by the entry's own.
    visual->m_strFriendId = friendInfo.id;
}

void PairlinkUIShowScoreFriendItem::OnClick(void*, int result, void*)
{
    if (result == MessageBoxUI::RESULT_CONFIRM && SoundManager::self != nullptr)
        SoundManager::self->StopAllSoundEffect();
}

NPOwned<NPGUIListBoxAdvItem> PairlinkUIShowScoreFriendItemVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new PairlinkUIShowScoreFriendItemVisual());
}

void PairlinkUIShowScoreFriendItemVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    BindChildren();
}

void PairlinkUIShowScoreFriendItemVisual::BindChildren()
{
    m_pFriendImage_RemotePicture = ShowScoreDirectChild<NPGUIRemotePicture>(this, "FriendImage_RemotePicture");
    m_pFriendName_Label = ShowScoreDirectChild<NPGUILabel>(this, "FriendName_Label");
    m_pMyRankBG_Picture = ShowScoreDirectChild<NPGUIPicture>(this, "MyRankBG_Picture");
    m_pNormal_Picture = ShowScoreDirectChild<NPGUIPicture>(this, "NPGUIPicture");
}

void PairlinkUIShowScoreFriendItemVisual::SetSelected(bool selected)
{
    ShowScoreVisible(m_pMyRankBG_Picture, selected);
    ShowScoreVisible(m_pNormal_Picture, !selected);
}

// Page ---------------------------------------------------------------------------

PairlinkUIShowScoreImp::ShowScoreInfo::~ShowScoreInfo()
{
    // The list box is not owned, so its pointer is dropped without deleting anything.
    if (listBox != nullptr) {
        listBox = nullptr;
        items.clear();
    }
}

NPGUIWindow* PairlinkUIShowScoreImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_SHOW_SCORE, &PairlinkUIShowScoreImp::Create);
}

NPOwned<NPGUIWindow> PairlinkUIShowScoreImp::Create()
{
    return NPOwned<NPGUIWindow>(new PairlinkUIShowScoreImp());
}

void PairlinkUIShowScoreImp::OnLoadChildren(NPGUIEventArgs& args)
{
    PairlinkUIShowScoreDesign::OnLoadChildren(args);
    m_Info.listBox = m_pFriendList_BoxCol;
    // Entries and rows are emptied together, because a filled row points at its entry. The factory
    // makes the row class that the handlers below cast to; a row of another class would be passed
    // over.
    m_Info.items.clear();
    if (m_pFriendList_BoxCol != nullptr) {
        m_pFriendList_BoxCol->DelItemAll();
        m_pFriendList_BoxCol->SetItemFactory(&PairlinkUIShowScoreFriendItemVisual::CreateItem);
    }
    m_EventMap = {{m_pClose_Button, &PairlinkUIShowScoreImp::OnClose}, {m_pOK_Button, &PairlinkUIShowScoreImp::OnOK}};
}

void PairlinkUIShowScoreImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    PairlinkUIShowScoreDesign::OnEventButtonClick(args);
    DispatchButton(*this, m_EventMap, args.sender);
}

void PairlinkUIShowScoreImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    auto* visual = dynamic_cast<PairlinkUIShowScoreFriendItemVisual*>(args.other);
    // param1 is the row's index and must have an entry: with 3 entries, index 2 is filled and
    // index 3 is ignored.
    if (visual == nullptr || args.param1 >= m_Info.items.size())
        return;
    PairlinkUIShowScoreFriendItem& item = m_Info.items[args.param1];
    item.listBox = m_Info.listBox;
    item.row = static_cast<unsigned int>(args.param1);
    // The control keeps the address of an element of m_Info.items, so the vector must not be
    // resized while rows still use it.
    visual->m_pItem = &item;
    item.SetData(item.info);
}

void PairlinkUIShowScoreImp::OnEventListBoxSelection(NPGUIEventArgs& args)
{
    if (args.sender == nullptr || args.sender != m_pFriendList_BoxCol)
        return;
    if (m_pSelected != nullptr)
        m_pSelected->SetSelected(false);
    // Cleared before the search, so that a list with nothing selected leaves null here and OnOK
    // returns early. The first selected row found is taken.
    m_pSelected = nullptr;
    for (uint32_t i = 0; i < m_pFriendList_BoxCol->GetItemCount(); ++i) {
        const NPGUIListBoxBase::ItemInfo* info = m_pFriendList_BoxCol->GetItemInfo(i);
        if (info != nullptr && info->m_bSelected) {
            m_pSelected = dynamic_cast<PairlinkUIShowScoreFriendItemVisual*>(m_pFriendList_BoxCol->GetItem(i));
            break;
        }
    }
    if (m_pSelected != nullptr)
        m_pSelected->SetSelected(true);
}

void PairlinkUIShowScoreImp::OnClose()
{
    // The component is told before the panels go. The first panel deleted is of this page's own
    // type, so no member is used from there on.
    if (m_pComponent != nullptr)
        m_pComponent->QuitShowScore();
    if (PanelCenter::self != nullptr) {
        PanelCenter::self->DelPanel(PT_SHOW_SCORE);
        PanelCenter::self->DelPanel(PT_RANK_CHANGE);
    }
}

void PairlinkUIShowScoreImp::ComposeMessage(const std::string& friendName, std::string& title, std::string& text)
{
    const GameData::GameScoreData empty;
    const GameScoreView record(GameData::self != nullptr ? GameData::self->GetGameScoreData() : empty);
    // Without game data the mode falls back to 1, which also picks the quick mode score below;
    // other modes take the endless one.
    const int mode = GameData::self != nullptr ? GameData::self->GetGameMode() : 1;
    const std::string modeName = GameData::self != nullptr ? GameData::self->GetGameModeName(mode) : std::string();
    const std::string playerName = PlayerData::self != nullptr ? PlayerData::self->GetPlayerName() : std::string();
    const int score = PlayerData::self != nullptr ? (mode == 1 ? PlayerData::self->GetScoreQuickMode()
                                                               : PlayerData::self->GetScoreEndlessMode())
                                                  : 0;
    title = FormatText(GetTranslation(TEXT_TITLE), {friendName}, MESSAGE_BYTES);
    // Overtaking a friend takes precedence over a better score, so a game that did both gets the
    // overtaken text. That text names the friend who was passed, who need not be the one the title
    // addresses. If that friend is no longer in the list, the name is left blank.
    if (record.FriendOvertaken()) {
        const FriendListData::FriendInfo* overtaken =
            FriendListData::self != nullptr ? FriendListData::self->GetFriendInfo(record.FriendId()) : nullptr;
        text = FormatText(GetTranslation(TEXT_OVERTAKEN),
                          {playerName, modeName, NumberFormat(score),
                           overtaken != nullptr ? overtaken->base.name : std::string()},
                          MESSAGE_BYTES);
    } else if (record.ScoreImproved()) {
        text = FormatText(GetTranslation(TEXT_IMPROVED), {playerName, modeName, NumberFormat(score)}, MESSAGE_BYTES);
    } else {
        // With neither event to report, the box shows the title twice, as heading and as text.
        text = title;
    }
}

void PairlinkUIShowScoreImp::OnOK()
{
    if (m_pSelected == nullptr || m_pSelected->m_pItem == nullptr)
        return;
    // The friend is looked up afresh by id; one that can't be found gives an empty name, and the
    // box still opens.
    const FriendListData::FriendInfo* chosen =
        FriendListData::self != nullptr ? FriendListData::self->GetFriendInfo(m_pSelected->m_strFriendId) : nullptr;
    std::string title;
    std::string text;
    ComposeMessage(chosen != nullptr ? chosen->base.name : std::string(), title, text);
    NPGUIWindow* page = PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(PT_SHOW_SCORE, false) : nullptr;
    MessageBoxUI::ShowMessageBox(page, nullptr, title, text, m_pSelected->m_pItem,
                                 &PairlinkUIShowScoreFriendItem::OnClick, -1.0f, false, BOX_FLAGS, nullptr, nullptr,
                                 false);
}

} // namespace Lumora
