#pragma once

#include <string>
#include <vector>

#include "EventMAPEntry.h"
#include "FriendInvitationUIDesign.h"
#include "NPGUIListBoxAdvItem.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIPicture;
class NPGUIRemotePicture;

namespace Lumora {

class FriendInvitationUI;
struct FriendItem;

// One friend of the invitation list: an invited flag and a name.
struct FriendInvitationData
{
    bool invited = false;
    std::string name;
};

// A row of the invitation list: the friend's picture and name, the invite
// button and the marker of an invited friend. Its controls come from the
// list's row template and are found when the row is first filled.
class FriendItemVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    // Shows the friend of the item (kept, not owned).
    void InitVisual(FriendItem* item);
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    // The confirmation box's answer: code 0 (confirm) invites.
    static void MessageBoxCall(void* userData, int result, void* owner);
    // Marks the friend invited when control is this row's invite button.
    void AcceptButton(NPGUIControl* control);

    FriendItem* GetItem() const { return m_pItem; }

    NPGUIRemotePicture* m_pFriendImage_RemotePicture = nullptr;
    NPGUILabel* m_pFriendName_Label = nullptr;
    NPGUIButton* m_pInvite_Button = nullptr;
    NPGUIPicture* m_pInviteMarker_Picture = nullptr;

private:
    void Bind();
    // The invite button takes presses only while the friend is not invited.
    void ShowInviteOffered(bool offered);
    FriendItem* m_pItem = nullptr;
};

// A row's data: the friend, the list and the row index.
struct FriendItem
{
    FriendInvitationData* data = nullptr; // not owned
    NPGUIListBoxCol* listBox = nullptr;   // not owned
    int index = -1;
};

// The friend invitation page (type 6): friends with an invite button each;
// inviting asks for confirmation, marks the friend invited and shows a
// short notice. Nothing is sent.
class FriendInvitationUIImp : public FriendInvitationUIDesign
{
    NP_DECLARE_RTTI
public:
    // Display texts of the boxes: title, question (a format with the
    // friend's name) and the notice after inviting.
    static constexpr unsigned long TEXT_TITLE = 154;
    static constexpr unsigned long TEXT_CONFIRM = 157;
    static constexpr unsigned long TEXT_SENT = 158;

    struct FriendInvitationInfo
    {
        int count = 0;
        std::string text;
        NPGUIListBoxCol* listBox = nullptr;
        std::vector<FriendItem> items;
        void Reset();
    };

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    FriendInvitationUIImp();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    void SetComponent(FriendInvitationUI* component) { m_pComponent = component; }
    // The friends to list (not owned; they outlive the page's rows).
    void SetFriends(std::vector<FriendInvitationData>* friends);

    FriendInvitationInfo& GetInfo() { return m_Info; }

private:
    void OnClickCancel();

    FriendInvitationUI* m_pComponent = nullptr;
    FriendInvitationInfo m_Info;
    std::vector<EventMAPEntry<FriendInvitationUIImp>> m_EventMap;
};

} // namespace Lumora
