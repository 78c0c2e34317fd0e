#pragma once

#include <string>
#include <vector>

#include "EventMAPEntry.h"
#include "FriendListData.h"
#include "NPGUIListBoxAdvItem.h"
#include "PairlinkUILink.h"
#include "PairlinkUIShowScoreDesign.h"

class NPGUILabel;
class NPGUIPicture;
class NPGUIRemotePicture;

namespace Lumora {

class PairlinkUIBase;
class PairlinkUIShowScoreFriendItemVisual;

// One friend row of the show score list: the friend and where it shows.
struct PairlinkUIShowScoreFriendItem
{
    std::string friendId;
    FriendListData::FriendInfo info;
    NPGUIListBoxCol* listBox = nullptr; // not owned
    unsigned int row = 0;

    // Fills the row's control, when the row has one, from the friend.
    void SetData(const FriendListData::FriendInfo& friendInfo);
    // The show-off box's answer: confirming only ends the sounds.
    static void OnClick(void* userData, int result, void* owner);
};

// A row control of the friend list: the friend's picture and name and the
// selected and normal backgrounds, found among the row's own children.
class PairlinkUIShowScoreFriendItemVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs&) override {}
    void SetSelected(bool selected);

    NPGUIRemotePicture* m_pFriendImage_RemotePicture = nullptr;
    NPGUILabel* m_pFriendName_Label = nullptr;
    NPGUIPicture* m_pMyRankBG_Picture = nullptr;
    NPGUIPicture* m_pNormal_Picture = nullptr; // the child named "NPGUIPicture"
    PairlinkUIShowScoreFriendItem* m_pItem = nullptr; // not owned
    std::string m_strFriendId;

private:
    void BindChildren();
};

// The show score page (type 13): a friend list and a message that shows the
// game off to the chosen friend. Nothing fills the list, so the message is
// only reached through a row that a list would hold; Close leaves the
// post-game pages.
class PairlinkUIShowScoreImp : public PairlinkUIShowScoreDesign
{
    NP_DECLARE_RTTI
public:
    static constexpr int TEXT_TITLE = 221;
    static constexpr int TEXT_OVERTAKEN = 223;
    static constexpr int TEXT_IMPROVED = 225;
    static constexpr int BOX_FLAGS = 3; // the close button and one button
    // The longest title or text the box takes.
    static constexpr size_t MESSAGE_BYTES = 255;

    struct ShowScoreInfo
    {
        ~ShowScoreInfo();
        NPGUIListBoxCol* listBox = nullptr; // not owned
        std::vector<PairlinkUIShowScoreFriendItem> items;
    };

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    void SetComponent(PairlinkUIBase* component) { m_pComponent = component; }
    void RefreshUI() {}

    // The box's title and text for a friend of the given name, from the
    // last game's record and the player's ranking score of the mode.
    static void ComposeMessage(const std::string& friendName, std::string& title, std::string& text);

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventListBoxSelection(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    PairlinkUIShowScoreFriendItemVisual* GetSelected() const { return m_pSelected; }

private:
    void OnClose();
    void OnOK();

    PairlinkUILink m_pComponent; // null once the component went
    PairlinkUIShowScoreFriendItemVisual* m_pSelected = nullptr; // a row control of the list
    ShowScoreInfo m_Info;
    std::vector<EventMAPEntry<PairlinkUIShowScoreImp>> m_EventMap;
};

} // namespace Lumora
