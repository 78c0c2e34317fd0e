/*
 * Runs the overlay page that walks a new player through the introduction and later hints, and that
 * also drops down achievement banners. Each hint entry point shows its box over a dimming picture,
 * and those with a confirm button fit it into the box. A tap then reaches EndHintStep, which reads
 * the tutorial manager's click condition to decide which bit to store and which page carries on.
 * Achievements wait in a queue that is worked off by a loop: show animation, timed wait in Update,
 * hide animation, next entry. Pages and managers are looked up when needed and tested for null, so
 * a step skips whatever is not there.
 */
#include "TutorialUIImp.h"

#include <string>

#include "AchieveManager.h"
#include "GameData.h"
#include "GameHelper.h"
#include "InformationUIImp.h"
#include "ItemSelectUIImp.h"
#include "KestrelPlatformUtil.h"
#include "MessageBoxUI.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEvent.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIMsg.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "RankItemVisual.h"
#include "ShellNavigation.h"
#include "SplashUIImp.h"
#include "TextFormat.h"
#include "TextureManager.h"
#include "TimerManager.h"
#include "TutorialManager.h"
#include "UIFunction.h"

NP_IMPLEMENT_RTTI(Lumora::TutorialItemVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(Lumora::TutorialUIImp, TutorialUIDesign)

namespace Lumora {

namespace {

// Tutorial bits of the steps this page ends (the manager's numbering).
constexpr int kTutorialIntroBit = 0;
// Slot 2, for example, has bit 5 + 2 = 7. EndHintStep sends it together with a setting bit 3
// higher, here 10.
constexpr int kTutorialUnlockFirstBit = 5; // + the item slot
constexpr int kTutorialAchieveTextMax = 256;
// The banner's panel of a quick achievement id, of an endless id less 3.
constexpr int kTutorialQuickAchievePanel[] = {0, 2, 3};
// The modes share panels 2 and 3 and differ in the first one: quick ids 0, 1, 2 give panels 0, 2,
// 3, and endless ids 3, 4, 5 give panels 1, 2, 3.
constexpr int kTutorialEndlessAchievePanel[] = {1, 2, 3};

// Whether an open message box lies over the screen point.
bool TutorialBoxOpenAt(const NPVector2& point)
{
    for (MessageBoxUI* box : MessageBoxUI::GetPool()) {
        // The pool also holds boxes that are free or hidden; these cover nothing and must not
        // count.
        if (box->IsFree() || !box->m_bVisible)
            continue;
        // The right and bottom edges lie outside the box: one reaching from x 100 to 200 covers
        // 199 but not 200.
        const NPRect r = box->GetRenderRealRTAbs();
        if (point.x >= float(r.left) && point.x < float(r.right) && point.y >= float(r.top) && point.y < float(r.bottom))
            return true;
    }
    return false;
}

// Pixels between a hint box's OK and the box's foot.
constexpr float kConfirmFoot = 12.0f;

// Looks up the setting bit that belongs to the tutorial bit and sends both as set. Without a
// manager nothing is stored. The item unlock in EndHintStep does not come through here, because it
// works out its setting bit from the slot.
void TutorialStoreBit(int bit)
{
    if (TutorialManager::self != nullptr)
        TutorialManager::self->SetBitToServer(TutorialManager::SettingBitOf(bit), bit, true);
}

// Calls SetVisible only on a real change and accepts null, so the steps can list their controls
// without checking each one.
void TutorialShowIfHidden(NPGUIControl* control)
{
    if (control != nullptr && !control->m_bVisible)
        control->SetVisible(true);
}

void TutorialHideIfVisible(NPGUIControl* control)
{
    if (control != nullptr && control->m_bVisible)
        control->SetVisible(false);
}

// The control must not be null; both callers check it first.
float TutorialRectHeight(NPGUIControl* control)
{
    const NPRect r = control->GetRenderRealRTAbs();
    return float(r.bottom - r.top);
}

// The banner panel of an achievement in the mode, or -1 when the id has no
// panel there (an id from the server is never used as an index unchecked).
int TutorialAchievePanel(int mode, int achieve)
{
    // The mode and the id must fit together: id 4 is panel 2 in endless mode, but gives -1 in
    // quick mode.
    if (mode == AchieveManager::MODE_QUICK && achieve >= 0 && achieve < 3)
        return kTutorialQuickAchievePanel[achieve];
    if (mode == AchieveManager::MODE_ENDLESS && achieve >= 3 && achieve < 6)
        return kTutorialEndlessAchievePanel[achieve - 3];
    return -1;
}

// The information page, created when missing.
InformationUIImp* TutorialInformationPage()
{
    // The cast also turns a missing panel centre, a missing page or a page of another type into
    // null, so callers have to test the result.
    NPGUIWindow* page = PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(PT_INFORMATION, true) : nullptr;
    return dynamic_cast<InformationUIImp*>(page);
}

} // namespace

// ---------------------------------------------------------------- rows

void TutorialItem::FlushTutorialItems(int value)
{
    // The index is -1 from SetTutorialData until the list box first shows the row, so before that
    // there is no visual to update.
    if (listBox == nullptr || index < 0)
        return;
    // The visual is fetched from the list by index each time, so the item keeps no pointer to a
    // row that the list may have deleted.
    auto* visual = NPObjectRef::DynamicCast<TutorialItemVisual>(static_cast<NPGUIControl*>(listBox->GetItem(uint32_t(index))));
    if (visual != nullptr && visual->m_pPanel1 != nullptr)
        visual->m_pPanel1->SetVisible(value == 0);
}

NPOwned<NPGUIListBoxAdvItem> TutorialItemVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new TutorialItemVisual());
}

// The panel stays null when the layout has no such child or it is of another type;
// FlushTutorialItems tests for that.
void TutorialItemVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    m_pPanel1 = dynamic_cast<NPGUIPanel*>(RecChildByName("Panel1"));
}

// ---------------------------------------------------------------- page

NPGUIWindow* TutorialUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_TUTORIAL, &TutorialUIImp::Create);
}

NPOwned<NPGUIWindow> TutorialUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new TutorialUIImp());
}

// TutorialInInformationStealHeart leaves a timer that calls back into this object. If the page
// goes before the timer fires, the timer must go too, or it would call ShowBeanGrow on a destroyed
// page.
TutorialUIImp::~TutorialUIImp()
{
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
}

void TutorialUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    TutorialUIDesign::OnLoadChildren(args);
    // The height from the layout is kept in the manager, and ShowSingleAchieve sets the panel back
    // to it before each banner.
    if (AchieveManager::self != nullptr && m_pAchive_Panel != nullptr)
        AchieveManager::self->SetAchievePanelHeight(TutorialRectHeight(m_pAchive_Panel));
    m_Info.listBox = m_pContentListBoxRow;
    if (m_pContentListBoxRow != nullptr) {
        // Rows already in the list are dropped before the factory is set, so the rows that
        // SetTutorialData adds are all TutorialItemVisual, as the casts in this page expect.
        m_pContentListBoxRow->DelItemAll();
        m_pContentListBoxRow->SetItemFactory(&TutorialItemVisual::CreateItem);
    }
}

void TutorialUIImp::Update(float dt)
{
    TutorialUIDesign::Update(dt);
    // Putting the scroll back to 0 each frame keeps the list on its first entry, whatever a drag
    // did to it.
    if (m_pContentListBoxRow != nullptr)
        m_pContentListBoxRow->SetHScrollValue(0);
    // A box that opens over the heart after the hand showed (the share
    // prompt comes with the heart's request) takes the hand away.
    if (m_pCarrotArrow_Picture != nullptr && m_pCarrotArrow_Picture->m_bVisible && TutorialBoxOpenAt(m_CarrotPoint))
        TutorialHideIfVisible(m_pCarrotArrow_Picture);
    // The wait runs between the end of the banner's show animation, which sets the flag in
    // OnEventAnimStop, and the hide animation started below.
    if (!m_bAchieveTimerOn)
        return;
    m_fAchieveTime += dt;
    if (m_fAchieveTime >= ACHIEVE_SHOW_SECONDS) {
        // Clearing the flag first makes the hide animation start once and not again in each
        // following frame. Its end is reported to OnEventAnimStop, which goes on with the queue.
        m_bAchieveTimerOn = false;
        m_fAchieveTime = 0.0f;
        PageSteps::PlayHideAnim(m_pActive1_Panel);
    }
}

// Clears the screen of all steps at once, so callers need not know which one was up. It leaves the
// touch flag, the pending unlock slot, the achievement queue and the banner timer as they are;
// ReleaseTouches, EndHintStep and StopAchieveShow look after those.
void TutorialUIImp::HideAll()
{
    if (m_pContinueButton != nullptr)
        m_pContinueButton->Hide(true);
    NPGUIControl* const atOnce[] = {m_pPanel, m_pAnim_Picture, m_pBG_Picture, m_pClick_Button, m_pClick2_Button,
                                    m_pButton_Panel, m_pCarrot_Panel, m_pBG2_Picture, m_pCarrot_Panel2, m_pRank_Panel6,
                                    m_pItem_Panel7, m_pTutorial2_Picture, m_pTutorial1_Picture, m_pAchive_Panel,
                                    m_pStealHeart_Panel, m_pBean_Panel};
    for (NPGUIControl* control : atOnce)
        TutorialHideIfVisible(control);
    for (NPGUIPanel* panel : m_pItem_Panel)
        TutorialHideIfVisible(panel);
    if (m_pCarrotArrow_Picture != nullptr)
        m_pCarrotArrow_Picture->Hide(true);
}

// Hiding the controls does not change this flag, so the paths that end a step with HideAll call
// this as well.
void TutorialUIImp::ReleaseTouches()
{
    m_bAcceptHits = false;
}

// ---------------------------------------------------------------- introduction

void TutorialUIImp::InitTutorialUI()
{
    TutorialShowIfHidden(m_pPanel);
    TutorialShowIfHidden(m_pBG_Picture);
    PageSteps::PlayShowAnim(m_pContinueButton);
    if (m_pTutorial2_Picture != nullptr)
        m_pTutorial2_Picture->Show(true);
    PageSteps::SlideInFromRight(m_pContent_Panel);
}

// Keeps the address of each entry, not a copy. The caller's vector must therefore outlive the rows
// and must not be resized while they are in use.
void TutorialUIImp::SetTutorialData(const std::vector<TutorialUI::TutorialData>& entries)
{
    // Rows go before the records, because each shown row holds a pointer into m_Info.items.
    if (m_pContentListBoxRow != nullptr)
        m_pContentListBoxRow->DelItemAll();
    m_Info.Reset();
    for (const TutorialUI::TutorialData& entry : entries)
        m_Info.items.push_back(TutorialItem{&entry, m_pContentListBoxRow, -1});
    if (m_pContentListBoxRow == nullptr || entries.empty())
        return;
    // The records are complete before the rows are added: a row's show event looks up its record
    // by index, and growing the container afterwards could leave the rows with stale pointers.
    m_pContentListBoxRow->AddItem(0, uint32_t(entries.size()));
    m_pContentListBoxRow->SetHScrollValue(0);
    m_pContentListBoxRow->Redraw();
}

// Ties a row to its record when the list shows it. From then on the record knows its index, and
// FlushTutorialItems can find the visual.
void TutorialUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    TutorialUIDesign::OnEventListBoxItemShow(args);
    if (args.sender == nullptr || args.sender != m_pContentListBoxRow)
        return;
    auto* visual = NPObjectRef::DynamicCast<TutorialItemVisual>(static_cast<NPGUIControl*>(args.other));
    // A negative parameter becomes a very large index here, so the one upper bound check below
    // rejects it too.
    const size_t index = size_t(args.param1);
    if (visual == nullptr || index >= m_Info.items.size())
        return;
    TutorialItem& item = m_Info.items[index];
    item.listBox = m_pContentListBoxRow;
    item.index = int(index);
    visual->m_pItem = &item;
    // The entry's id decides the look: id 0 shows Panel1, any other id hides it.
    if (item.data != nullptr)
        item.FlushTutorialItems(item.data->id);
}

// Closes the introduction: the step is recorded as done first, then the login is started and the
// component is told to start the game. Each part is skipped on its own if its object is missing.
void TutorialUIImp::EndIntroduction()
{
    TutorialHideIfVisible(m_pPanel);
    if (m_pTutorial2_Picture != nullptr)
        m_pTutorial2_Picture->Hide(true);
    TutorialStoreBit(kTutorialIntroBit);
    if (TextureManager::self != nullptr)
        TextureManager::self->Login();
    if (m_pComponent != nullptr)
        m_pComponent->StartGame();
}

// ---------------------------------------------------------------- hint steps

void TutorialUIImp::PlaceConfirmIn(NPGUIControl* box)
{
    // The box's rectangle is in screen coordinates, while the setters count from the overlay, so
    // the overlay's origin is taken off each position.
    if (box == nullptr)
        return;
    // The box's place on the screen, and the overlay's own (the buttons are
    // placed in the overlay).
    const NPRect r = box->GetRenderRealRTAbs();
    const NPVector2 page = GetRenderRealPTAbs();
    if (m_pButton_Panel != nullptr) {
        const NPRect b = m_pButton_Panel->GetRenderRealRTAbs();
        const float width = float(b.right - b.left);
        const float height = float(b.bottom - b.top);
        // Centres the button panel across the box and rests it 12 pixels above the box's foot.
        // With the overlay at 0,0, a box from x 100 to 300 with its bottom at 400, and a panel of
        // 80 by 40, x is 200 - 40 = 160 and y is 400 - 40 - 12 = 348.
        m_pButton_Panel->SetRenderRealX(float(r.left + r.right) / 2.0f - width / 2.0f - page.x);
        m_pButton_Panel->SetRenderRealY(float(r.bottom) - height - kConfirmFoot - page.y);
    }
    if (m_pClick2_Button != nullptr) {
        // The second click button is stretched over the whole box, so a tap anywhere in it counts
        // as confirming and not just one on the OK.
        m_pClick2_Button->SetRenderRealX(float(r.left) - page.x);
        m_pClick2_Button->SetRenderRealY(float(r.top) - page.y);
        m_pClick2_Button->SetRenderRealW(float(r.right - r.left));
        m_pClick2_Button->SetRenderRealH(float(r.bottom - r.top));
    }
}

void TutorialUIImp::TutorialInSplashCarrotHint()
{
    for (NPGUIControl* control : {static_cast<NPGUIControl*>(m_pCarrot_Panel2), static_cast<NPGUIControl*>(m_pBG2_Picture),
                                  static_cast<NPGUIControl*>(m_pClick_Button), static_cast<NPGUIControl*>(m_pClick2_Button),
                                  static_cast<NPGUIControl*>(m_pButton_Panel)})
        TutorialShowIfHidden(control);
    PlaceConfirmIn(m_pCarrot_Panel2);
    // Languages other than 0 and 1 leave the picture as it was.
    if (NPConfig::mGlobalLang == 1)
        TutorialHideIfVisible(m_pChineseHeart_Picture);
    else if (NPConfig::mGlobalLang == 0)
        TutorialShowIfHidden(m_pChineseHeart_Picture);
}

// The position is a screen point, the heart that the hand points at. The hand is placed from its
// own size and its parent's origin, and the box with its confirm button follows.
void TutorialUIImp::TutorialInSplashSendCarrot(const NPVector2& position)
{
    if (m_pCarrotArrow_Picture != nullptr) {
        const NPRect r = m_pCarrotArrow_Picture->GetRenderRealRTAbs();
        const NPVector2 parent = m_pCarrotArrow_Picture->GetParent() != nullptr
                                     ? m_pCarrotArrow_Picture->GetParent()->GetRenderRealPTAbs()
                                     : NPVector2(0.0f, 0.0f);
        // The middle of the hand's right edge lands on the point. For a point at 500,300, a hand
        // of 60 by 40 and a parent at 20,0, x is 500 - 60 - 20 = 420 and y is 300 - 20 - 0 = 280.
        m_pCarrotArrow_Picture->SetRenderRealX(position.x - float(r.right - r.left) - parent.x);
        m_pCarrotArrow_Picture->SetRenderRealY(position.y - float(r.bottom - r.top) / 2.0f - parent.y);
        // A box opened over the heart (the share prompt) hides what the
        // hand would point at: it then points at nothing.
        m_CarrotPoint = position;
        if (!TutorialBoxOpenAt(position))
            TutorialShowIfHidden(m_pCarrotArrow_Picture);
    }
    for (NPGUIControl* control : {static_cast<NPGUIControl*>(m_pCarrot_Panel), static_cast<NPGUIControl*>(m_pBG2_Picture),
                                  static_cast<NPGUIControl*>(m_pClick_Button), static_cast<NPGUIControl*>(m_pClick2_Button),
                                  static_cast<NPGUIControl*>(m_pButton_Panel)})
        TutorialShowIfHidden(control);
    PlaceConfirmIn(m_pCarrot_Panel);
}

// Slots count from 0 and panels from 1, so slot 2 shows panel 3, found at array index 2. In
// endless mode slot 1 has a box of its own, panel 6 at index 5. A slot without a panel still
// brings up the background and the buttons, so the step can be confirmed.
void TutorialUIImp::TutorialInItemSelectUnlock(int slot)
{
    // The slot itself is kept, not the panel number: EndHintStep derives the stored bits from it,
    // and those do not depend on the mode.
    m_nUnlockItemIndex = slot;
    int panel = slot + 1;
    if (slot == 1 && GameData::self != nullptr && GameData::self->GetGameMode() == AchieveManager::MODE_ENDLESS)
        panel = 6;
    if (panel >= 1 && panel <= 6)
        TutorialShowIfHidden(m_pItem_Panel[panel - 1]);
    for (NPGUIControl* control : {static_cast<NPGUIControl*>(m_pBG2_Picture), static_cast<NPGUIControl*>(m_pClick_Button),
                                  static_cast<NPGUIControl*>(m_pClick2_Button), static_cast<NPGUIControl*>(m_pButton_Panel)})
        TutorialShowIfHidden(control);
    if (panel >= 1 && panel <= 6)
        PlaceConfirmIn(m_pItem_Panel[panel - 1]);
}

void TutorialUIImp::TutorialInSplashStealHeart()
{
    TutorialShowIfHidden(m_pStealHeart_Panel);
    TutorialShowIfHidden(m_pBG2_Picture);
    // The bit is stored as soon as the prompt is shown, so cancelling it counts as seen too.
    TutorialStoreBit(TutorialManager::TSB_StealHeart);
}

// First stage of a chain: the panel appears, the timer calls ShowBeanGrow after the delay, and the
// end of that picture's animation closes the step in OnEventAnimStop.
void TutorialUIImp::TutorialInInformationStealHeart()
{
    TutorialShowIfHidden(m_pBean_Panel);
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(BEAN_GROW_DELAY, this, &TutorialUIImp::ShowBeanGrow);
}

void TutorialUIImp::ShowBeanGrow()
{
    PageSteps::PlayShowAnim(m_pBean_Picture);
    TutorialStoreBit(TutorialManager::TSB_StealHeart2);
}

// Any non-zero argument picks the messaging app's button and label, zero picks the other pair.
// Both buttons end in the same invitation call in OnEventButtonClick.
void TutorialUIImp::TutorialInviteFriend(int forMessagingApp)
{
    TutorialShowIfHidden(m_pItem_Panel7);
    TutorialShowIfHidden(m_pBG2_Picture);
    const bool mivo = forMessagingApp != 0;
    PageSteps::ShowAtOnce(m_pMivoInvite_Button, mivo);
    PageSteps::ShowAtOnce(m_pNo1_Mivo_Label, mivo);
    PageSteps::ShowAtOnce(m_pTesselInvite_Button, !mivo);
    PageSteps::ShowAtOnce(m_pNo1_Tessel_Label, !mivo);
    // Language 0 has its title as a picture, with one image per platform. Other languages use the
    // label, whose index is the language, so its text is the same for both platforms.
    if (NPConfig::mGlobalLang == 0) {
        PageSteps::ShowAtOnce(m_pTitle_PictureCondition, true);
        if (m_pTitle_PictureCondition != nullptr)
            m_pTitle_PictureCondition->SetIndex(mivo ? 0u : 1u);
        PageSteps::ShowAtOnce(m_pTitle_LabelCondition, false);
    } else {
        PageSteps::ShowAtOnce(m_pTitle_LabelCondition, true);
        if (m_pTitle_LabelCondition != nullptr)
            m_pTitle_LabelCondition->SetIndex(NPConfig::mGlobalLang);
        PageSteps::ShowAtOnce(m_pTitle_PictureCondition, false);
    }
    // The avatar request waits for the avatar loader; the callback below
    // takes its answer.
}

void TutorialUIImp::UserImageMgrCallback(const char* playerId, int result)
{
    (void)result;
    if (PanelCenter::self == nullptr || playerId == nullptr)
        return;
    // The page is looked up without creating it, so an avatar that arrives after the page has gone
    // is dropped instead of opening it again.
    auto* page = dynamic_cast<TutorialUIImp*>(PanelCenter::self->GetPanel(PT_TUTORIAL, false));
    if (page != nullptr && page->m_pIcon_RemotePicture != nullptr)
        UIFunction::SetIcon(page->m_pIcon_RemotePicture, playerId);
}

// ---------------------------------------------------------------- buttons

void TutorialUIImp::EndHintStep()
{
    // Takes the hint off the screen before the condition is read; the slot kept for an unlock
    // survives this and is used below.
    HideAll();
    TutorialManager* tutorial = TutorialManager::self;
    // A missing manager reads as no condition, which matches none of the branches, so inside them
    // the manager can be used without a test.
    const int cond = tutorial != nullptr ? tutorial->GetTutorialClickCond() : TutorialManager::TCC_None;
    if (cond == TutorialManager::TCC_ItemUnlock) {
        // This pair is worked out from the slot: slot 0 sends setting bit 8 with tutorial bit 5,
        // slot 3 sends 11 with 8.
        if (m_nUnlockItemIndex >= 0)
            tutorial->SetBitToServer(m_nUnlockItemIndex + kTutorialUnlockFirstBit + 3,
                                     m_nUnlockItemIndex + kTutorialUnlockFirstBit, true);
        // Item select plays the slot's unlock, whose end describes the new item.
        if (PanelCenter::self != nullptr)
            if (NPGUIWindow* select = PanelCenter::self->GetPanel(PT_ITEM_SELECT, false)) {
                select->BringToFront();
                if (auto* items = dynamic_cast<ItemSelectUIImp*>(select); items != nullptr && m_nUnlockItemIndex >= 0)
                    items->ShowUnlock(m_nUnlockItemIndex);
            }
        // Slot and condition are both reset, so a further click cannot store the bit or play the
        // unlock again.
        m_nUnlockItemIndex = -1;
        tutorial->SetTutorialClickCond(TutorialManager::TCC_None);
    } else if (cond == TutorialManager::TCC_StartButton) {
        TutorialStoreBit(TutorialManager::TSB_CarrotHint);
        // Cleared before the splash page starts the game, so a condition set during that start
        // would not be wiped here.
        tutorial->SetTutorialClickCond(TutorialManager::TCC_None);
        if (PanelCenter::self != nullptr)
            if (auto* splash = dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(PT_SPLASH, true))) {
                splash->BringToFront();
                splash->DirectStartGame();
            }
    } else if (cond == TutorialManager::TCC_SendCarrot) {
        TutorialStoreBit(TutorialManager::TSB_SendCarrot);
        tutorial->SetTutorialClickCond(TutorialManager::TCC_None);
    }
    // These last steps run for any condition, including none.
    ReleaseTouches();
    if (TextureManager::self != nullptr)
        TextureManager::self->LeaveTutorialProc();
}

void TutorialUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    TutorialUIDesign::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pContinueButton) {
        EndIntroduction();
    } else if (sender == m_pClick_Button || sender == m_pClick2_Button) {
        EndHintStep();
    } else if (sender == m_pStealHeartCancel_Button || sender == m_pCancel_Button) {
        HideAll();
        ReleaseTouches();
    } else if (sender == m_pStealHeartGo_Button) {
        HideAll();
        ReleaseTouches();
        // The own card, which its back button closes towards the main menu.
        if (PlayerData::self != nullptr)
            ShellNavigation::Get().EnterInformation(PlayerData::self->GetPlayerID());
        if (InformationUIImp* card = TutorialInformationPage())
            card->SetNextState(InformationUIImp::NEXT_SPLASH);
    } else if (sender == m_pMivoInvite_Button || sender == m_pTesselInvite_Button) {
        HideAll();
        ReleaseTouches();
        RankItemVisual::SendInvitation();
    }
}

// ---------------------------------------------------------------- achievements

void TutorialUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    // Drives the banner loop. With two achievements queued the order is: show, wait, hide, show
    // the second, wait, hide, and then the surrounding panel is hidden because the queue is empty.
    TutorialUIDesign::OnEventAnimStop(args);
    if (args.sender == nullptr)
        return;
    if (args.sender == m_pActive1_Panel) {
        if (args.fireEvent == NPGUIEvent::Hide) {
            if (!m_Achieves.empty())
                ShowSingleAchieve();
            else
                TutorialHideIfVisible(m_pAchive_Panel);
        } else if (args.fireEvent == NPGUIEvent::Show) {
            // The wait counts from the moment the banner is fully in, so the length of the show
            // animation does not shorten the reading time.
            m_bAchieveTimerOn = true;
            m_fAchieveTime = 0.0f;
        }
    } else if (args.sender == m_pBean_Picture) {
        HideAll();
        ReleaseTouches();
        if (InformationUIImp* card = TutorialInformationPage())
            card->ShowStealHeartFirstTime();
    }
}

void TutorialUIImp::AchieveShow()
{
    if (AchieveManager::self == nullptr)
        return;
    // Replaces whatever was still queued. If the new list is not empty its first entry is shown at
    // once, even when a banner is up.
    m_Achieves = AchieveManager::self->GetUnlockAchieveVec();
    if (!m_Achieves.empty())
        ShowSingleAchieve();
}

// Shows the front of the queue and removes it. Called by AchieveShow for the first entry and by
// OnEventAnimStop for those after it.
void TutorialUIImp::ShowSingleAchieve()
{
    if (m_Achieves.empty())
        return;
    AchieveManager* achieves = AchieveManager::self;
    if (m_pAchive_Panel != nullptr) {
        if (achieves != nullptr)
            m_pAchive_Panel->SetRenderRealH(achieves->GetAchievePanelHeight());
        TutorialShowIfHidden(m_pAchive_Panel);
    }
    const int achieve = int(m_Achieves.front());
    const int mode = GameData::self != nullptr ? GameData::self->GetGameMode() : 0;
    const int panel = TutorialAchievePanel(mode, achieve);
    if (panel >= 0 && achieves != nullptr) {
        // Picture frames run against the level while the config text follows it: level 1 gives
        // frame 3 and text index 0, level 3 gives frame 1 and text index 2.
        const int level = achieves->GetMyselfAchieveAdditionByInex(achieve);
        SetAchieveName(panel);
        ShowDetailAchievePicCond(panel, 4 - level);
        PageSteps::SetText(m_pAchieve1_Label,
                           FormatText(GetTranslation(TEXT_ACHIEVE_FIRST + achieve),
                                      {achieves->GetAchieveConfigText(achieve, level - 1)}, kTutorialAchieveTextMax));
    }
    // The entry is taken off before the animation starts, so when the banner's hide ends, the
    // queue holds just what is still to be shown.
    m_Achieves.erase(m_Achieves.begin());
    if (m_pActive1_Panel != nullptr) {
        // Starts the banner just above its parent's top edge: a height of 120 gives y = -120. The
        // end of the posted animation returns to OnEventAnimStop as a Show event and starts the
        // wait.
        m_pActive1_Panel->SetRenderRealY(-TutorialRectHeight(m_pActive1_Panel));
        if (NPGUIDesktop* desktop = NPGUIDesktop::sInstance)
            desktop->PostGUIMsg(NPGUIMsg(m_pActive1_Panel, NPGUIMsg::kShowAnim));
    }
}

// Language 1 has the name as a label and language 0 as a picture, both indexed by the panel
// number. Other languages change neither control.
void TutorialUIImp::SetAchieveName(int panel)
{
    if (NPConfig::mGlobalLang == 1) {
        PageSteps::ShowAtOnce(m_pAchieveName1_PictureCondition, false);
        PageSteps::ShowAtOnce(m_pAchiveName1_LabelCondition, true);
        if (m_pAchiveName1_LabelCondition != nullptr)
            m_pAchiveName1_LabelCondition->SetIndex(static_cast<unsigned long>(panel));
    } else if (NPConfig::mGlobalLang == 0) {
        PageSteps::ShowAtOnce(m_pAchieveName1_PictureCondition, true);
        if (m_pAchieveName1_PictureCondition != nullptr)
            m_pAchieveName1_PictureCondition->SetIndex(static_cast<unsigned long>(panel));
        PageSteps::ShowAtOnce(m_pAchiveName1_LabelCondition, false);
    }
}

void TutorialUIImp::ShowDetailAchievePicCond(int panel, int frame)
{
    // One panel of the four stays visible; an out-of-range number such as -1 hides them all and
    // ends here.
    for (int i = 0; i < 4; ++i)
        PageSteps::ShowAtOnce(m_pAchieve_Panel[i], i == panel);
    if (panel < 0 || panel >= 4)
        return;
    // SetIndex is given an unsigned value, so a negative frame would turn into a huge one. A level
    // of 5, giving 4 - 5 = -1, therefore shows frame 0.
    if (m_pAchive_PictureCondition[panel] != nullptr)
        m_pAchive_PictureCondition[panel]->SetIndex(static_cast<unsigned long>(frame < 0 ? 0 : frame));
    if (m_pAchive1_PictureCondition[panel] != nullptr)
        m_pAchive1_PictureCondition[panel]->SetIndex(static_cast<unsigned long>(frame < 0 ? 0 : frame));
}

// Stopping the timer along with the panel keeps Update from starting a hide animation for a banner
// that is already gone. Entries still queued are left in place.
void TutorialUIImp::StopAchieveShow()
{
    TutorialHideIfVisible(m_pAchive_Panel);
    m_bAchieveTimerOn = false;
    m_fAchieveTime = 0.0f;
}

} // namespace Lumora
