/*
 * Fills a list box with friends and carries an invitation from button press to marked row.
 * SetFriends turns the caller's data into items that hold pointers to it, then adds the rows; the
 * list's show event hands each row its item by index. A press travels from the row through a
 * confirmation box back to the same row, which sets the flag in the caller's data. OnLoadChildren
 * has to run before SetFriends, because it supplies the list box and the row factory.
 */
#include "FriendInvitationUIImp.h"

#include "DesignBind.h"
#include "FriendInvitationUI.h"
#include "GameHelper.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPicture.h"
#include "NPGUIRemotePicture.h"
#include "PageSteps.h"
#include "PageText.h"
#include "PanelCenter.h"

NP_IMPLEMENT_RTTI(Lumora::FriendItemVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(Lumora::FriendInvitationUIImp, FriendInvitationUIDesign)

namespace Lumora {

namespace {

// Confirmation: close button and one-button panel; notice: one-button
// panel, gone after three seconds (long enough to read it) or a tap.
constexpr int kInviteConfirmFlags = 3;
constexpr int kInviteNoticeFlags = 2;
constexpr float kInviteNoticeSeconds = 3.0f;

NPGUIControl* InvitationPage()
{
    // Null while there is no panel center; the message boxes are then opened with a null first
    // argument.
    return PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(PT_FRIEND_INVITATION, false) : nullptr;
}

} // namespace

NPOwned<NPGUIListBoxAdvItem> FriendItemVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new FriendItemVisual());
}

void FriendItemVisual::Bind()
{
    // The invite button doubles as the mark of a finished lookup, so filling the row again skips
    // the search by name.
    if (m_pInvite_Button != nullptr)
        return;
    m_pFriendImage_RemotePicture = BindControl<NPGUIRemotePicture>(this, "FriendImage_RemotePicture");
    m_pFriendName_Label = BindControl<NPGUILabel>(this, "FriendName_Label");
    m_pInvite_Button = BindControl<NPGUIButton>(this, "Invite_Button");
    m_pInviteMarker_Picture = BindControl<NPGUIPicture>(this, "InviteMarker_Picture");
}

void FriendItemVisual::InitVisual(FriendItem* item)
{
    Bind();
    // Stored before the null test, so a row given no item forgets its former friend and its button
    // press is ignored.
    m_pItem = item;
    if (item == nullptr || item->data == nullptr)
        return;
    if (m_pFriendName_Label != nullptr)
        m_pFriendName_Label->SetTextA(item->data->name);
    if (m_pInviteMarker_Picture != nullptr) {
        // Both cases are set, because the same row can be filled again for a friend with the other
        // state.
        if (item->data->invited)
            m_pInviteMarker_Picture->Show(true);
        else
            m_pInviteMarker_Picture->Hide(true);
    }
    ShowInviteOffered(!item->data->invited);
}

void FriendItemVisual::ShowInviteOffered(bool offered)
{
    // A friend invited already is asked for no more: the button says so by
    // taking no press (drawn dimmed) beside the marker.
    if (m_pInvite_Button != nullptr && m_pInvite_Button->m_bEnable != offered)
        m_pInvite_Button->SetEnable(offered);
}

void FriendItemVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    Bind();
    if (args.sender != m_pInvite_Button || m_pItem == nullptr || m_pItem->data == nullptr || m_pItem->data->invited)
        return;
    // The row goes along as user data and the button as owner; MessageBoxCall gets both back and
    // uses them to reach AcceptButton.
    MessageBoxUI::ShowMessageBox(InvitationPage(), m_pInvite_Button,
                                 GetTranslation(FriendInvitationUIImp::TEXT_TITLE),
                                 FormatOneString(GetTranslation(FriendInvitationUIImp::TEXT_CONFIRM), m_pItem->data->name),
                                 this, &FriendItemVisual::MessageBoxCall, -1.0f, false, kInviteConfirmFlags, nullptr,
                                 nullptr, false);
}

void FriendItemVisual::MessageBoxCall(void* userData, int result, void* owner)
{
    if (userData == nullptr || result != MessageBoxUI::RESULT_CONFIRM)
        return;
    // The cast holds because the user data was passed as a FriendItemVisual pointer; passing a
    // base class pointer instead could break it.
    static_cast<FriendItemVisual*>(userData)->AcceptButton(static_cast<NPGUIControl*>(owner));
}

void FriendItemVisual::AcceptButton(NPGUIControl* control)
{
    // The item is tested again, since the answer arrives later than the press that was checked.
    if (control == nullptr || control != m_pInvite_Button || m_pItem == nullptr || m_pItem->data == nullptr)
        return;
    // This writes into the caller's record, not the row, so a later InitVisual for this friend
    // still shows the marker and a disabled button.
    m_pItem->data->invited = true;
    if (m_pInviteMarker_Picture != nullptr)
        m_pInviteMarker_Picture->Show(true);
    ShowInviteOffered(false);
    MessageBoxUI::ShowMessageBox(InvitationPage(), nullptr, std::string(),
                                 GetTranslation(FriendInvitationUIImp::TEXT_SENT), nullptr, nullptr,
                                 kInviteNoticeSeconds, true, kInviteNoticeFlags, nullptr, nullptr, false);
}

void FriendInvitationUIImp::FriendInvitationInfo::Reset()
{
    count = 0;
    text.clear();
    // Rows keep pointers into items, so the list is emptied before the vector is cleared.
    if (listBox != nullptr)
        listBox->DelItemAll();
    items.clear();
}

NPGUIWindow* FriendInvitationUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_FRIEND_INVITATION, &FriendInvitationUIImp::Create);
}

NPOwned<NPGUIWindow> FriendInvitationUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new FriendInvitationUIImp());
}

FriendInvitationUIImp::FriendInvitationUIImp()
{
    // The list box is still null here, so this only resets the plain fields.
    m_Info.Reset();
}

void FriendInvitationUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    FriendInvitationUIDesign::OnLoadChildren(args);
    m_Info.listBox = m_pNPGUIListBoxCol;
    if (m_pNPGUIListBoxCol != nullptr) {
        // Earlier items go first, so that the rows come from the factory and pass the cast in
        // OnEventListBoxItemShow.
        m_pNPGUIListBoxCol->DelItemAll();
        m_pNPGUIListBoxCol->SetItemFactory(&FriendItemVisual::CreateItem);
    }
    // Cleared so that loading the children again doesn't leave entries for the former controls.
    m_EventMap.clear();
    m_EventMap.push_back({m_pCancel_Button, &FriendInvitationUIImp::OnClickCancel});
}

void FriendInvitationUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIWindow::OnEventButtonClick(args);
    DispatchButton(*this, m_EventMap, args.sender);
}

void FriendInvitationUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    auto* row = dynamic_cast<FriendItemVisual*>(args.other);
    // The index is checked against items, so with three friends 0 to 2 are filled and 3 is
    // ignored.
    if (row == nullptr || args.param1 >= m_Info.items.size())
        return;
    // The row keeps the address of this element, so items must not grow or shrink while rows are
    // using it.
    FriendItem& item = m_Info.items[args.param1];
    item.listBox = m_Info.listBox;
    item.index = static_cast<int>(args.param1);
    row->InitVisual(&item);
}

void FriendInvitationUIImp::SetFriends(std::vector<FriendInvitationData>* friends)
{
    // Runs before the null test below, so passing null also clears the friends listed before.
    m_Info.Reset();
    // An empty list says why it is empty instead of showing a blank dialog.
    PageSteps::ShowAtOnce(RecChildByName("Empty_Label"), friends == nullptr || friends->empty());
    if (friends == nullptr || m_Info.listBox == nullptr)
        return;
    // The size before each insertion is the index, so the first friend gets 0 and the second 1.
    // The item stores the element's address, so the caller must not resize its vector while the
    // page lists it.
    for (FriendInvitationData& data : *friends)
        m_Info.items.push_back(FriendItem{&data, m_Info.listBox, static_cast<int>(m_Info.items.size())});
    m_Info.count = static_cast<int>(m_Info.items.size());
    // Rows are added only once items is complete: showing one takes an element's address, which a
    // later push_back could invalidate.
    m_Info.listBox->AddItem(0, static_cast<uint32_t>(m_Info.items.size()));
}

void FriendInvitationUIImp::OnClickCancel()
{
    if (m_pComponent != nullptr)
        m_pComponent->Back();
}

} // namespace Lumora
