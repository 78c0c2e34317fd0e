#pragma once

#include <vector>

#include "NPGUIListBoxAdvItem.h"
#include "NPVector2.h"
#include "TutorialUIDesign.h"
#include "TutorialUI.h"
#include "gs_client_proto.h"

class NPGUIListBoxRow;
class NPGUIPanel;

namespace Lumora {

// One introduction page of the tutorial overlay's list: its entry of the
// wrapper's steps, and where it shows (list and item index, -1 until shown).
struct TutorialItem
{
    const TutorialUI::TutorialData* data = nullptr;
    NPGUIListBoxRow* listBox = nullptr;
    int index = -1;

    // Shows the item's panel for the entry value 0 and hides it otherwise.
    void FlushTutorialItems(int value);
};

// The row of the introduction list: one panel, "Panel1".
class TutorialItemVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override { (void)args; }

    NPGUIPanel* m_pPanel1 = nullptr;
    TutorialItem* m_pItem = nullptr;
};

// The tutorial overlay (page type 19): every guided step outside the board
// and the banner of newly reached achievements. The tutorial manager brings
// it to the front, calls HideAll and one step, and lets it catch touches;
// the step's button stores the step as done and lets touches through again.
class TutorialUIImp : public TutorialUIDesign
{
    NP_DECLARE_RTTI
public:
    // Seconds a banner stays after its slide-in ended.
    static constexpr float ACHIEVE_SHOW_SECONDS = 3.0f;
    static constexpr float BEAN_GROW_DELAY = 1.0f;
    static constexpr int TEXT_ACHIEVE_FIRST = 271;

    struct TutorialInfo
    {
        int state = 0;
        NPGUIListBoxRow* listBox = nullptr;
        std::vector<TutorialItem> items;
        void Reset()
        {
            state = 0;
            items.clear();
        }
    };

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    TutorialUIImp() = default;
    ~TutorialUIImp() override;

    void SetComponent(TutorialUI* component) { m_pComponent = component; }

    // The introduction before the first game.
    void InitTutorialUI();
    void SetTutorialData(const std::vector<TutorialUI::TutorialData>& entries);

    void HideAll();
    void TutorialInSplashSendCarrot(const NPVector2& position);
    void TutorialInSplashCarrotHint();
    void TutorialInSplashStartBtn(bool on) { (void)on; }
    void TutorialInSplashStealHeart();
    void TutorialInInformationStealHeart();
    void TutorialInItemSelectUnlock(int slot);
    void TutorialInviteFriend(int forMessagingApp);

    // The achievement banner: one banner per newly reached achievement.
    void AchieveShow();
    void StopAchieveShow();
    void ShowSingleAchieve();
    void SetAchieveName(int panel);
    void ShowDetailAchievePicCond(int panel, int frame);

    static void UserImageMgrCallback(const char* playerId, int result);
    void ShowBeanGrow();

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventMouseDrag(NPGUIEventArgs& args) override { (void)args; }
    void OnEventMouseRise(NPGUIEventArgs& args) override { (void)args; }

    int GetUnlockItemIndex() const { return m_nUnlockItemIndex; }
    const std::vector<CSProto::AchieveID>& GetPendingAchieves() const { return m_Achieves; }
    bool IsAchieveTimerOn() const { return m_bAchieveTimerOn; }

private:
    // Ends a step: the overlay lets touches through.
    void ReleaseTouches();
    // Puts the step's confirming buttons on its hint box: the OK centred in
    // the box's foot, the second confirm over the whole box (a tap on the
    // tip confirms it too).
    void PlaceConfirmIn(NPGUIControl* box);
    void EndIntroduction();
    void EndHintStep();

    TutorialUI* m_pComponent = nullptr; // not owned
    TutorialInfo m_Info;
    int m_nUnlockItemIndex = -1;
    NPVector2 m_CarrotPoint; // where the send-carrot hand points, screen pixels
    bool m_bAchieveTimerOn = false;
    float m_fAchieveTime = 0.0f; // seconds
    std::vector<CSProto::AchieveID> m_Achieves;
};

} // namespace Lumora
