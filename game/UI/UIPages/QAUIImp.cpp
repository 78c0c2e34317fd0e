/*
 * Builds a scrolling list of questions and answers from copies of one template panel, and runs the
 * page until it closes. Loading fills and stacks the entries; InitQAUI then starts the show
 * animation and may jump to the end of the list. Each update sets the arrows from the scroll
 * position, and a click on an arrow glides the list. Cancel merely starts the hide animation: the
 * page is left when that animation stops, either for the main menu or back towards the options,
 * depending on m_bBackToMenu.
 */
#include "QAUIImp.h"

#include <algorithm>

#include "DesignBind.h"
#include "GameHelper.h"
#include "NPFontImpl.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIScrollPanel.h"
#include "OptionUIImp.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "QAUI.h"
#include "ShellNavigation.h"
#include "UIBackgroundAnime.h"

NP_IMPLEMENT_RTTI(Lumora::QAUIImp, QAUIDesign)

namespace Lumora {

namespace {

constexpr int kQATextStep = 3;
constexpr int kQAAnswerOffset = 2;
// An arrow scrolls by the view less this much, so that the line at the
// edge stays in sight; the glide takes this many frames.
constexpr int kQAArrowOverlap = 48;
constexpr int kQAArrowGlideFrames = 8;

float QARelativeTop(NPGUIControl* control, NPGUIControl* parent)
{
    // Both tops are absolute, so their difference is the control's offset within the parent, the
    // form SetRenderRealY is given below.
    return float(control->GetRenderRealRTAbs().top - parent->GetRenderRealRTAbs().top);
}

float QAHeight(NPGUIControl* control)
{
    const NPRect r = control->GetRenderRealRTAbs();
    return float(r.bottom - r.top);
}

} // namespace

NPGUIWindow* QAUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_QA, &QAUIImp::Create);
}

NPOwned<NPGUIWindow> QAUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new QAUIImp());
}

QAUIImp::QAUIImp() = default;

QAUIImp::~QAUIImp() = default;

void QAUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    QAUIDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    m_pCancel_Button = BindControl<NPGUIButton>(this, "Cancel_Button");
    PageSteps::ShowAtOnce(m_pCancel_Button, true);
    BuildEntries();
}

void QAUIImp::BuildEntries()
{
    NPGUIControl* source = NPGUIPanel::sGetTemplate(ENTRY_TEMPLATE);
    if (m_pQA_ScrollPanel == nullptr || source == nullptr)
        return;
    float nextY = 0.0f;
    for (int i = 0; i < QA_RULES_NUM; ++i) {
        NPOwned<NPGUIPanel> copy = NPMakeOwned<NPGUIPanel>();
        copy->CloneFrom(source);
        // The clone is shown as an ordinary panel, so its template mark is cleared.
        copy->m_bTemplate = false;
        // Ownership passes to the scroll panel here; entry is a borrowed pointer.
        NPGUIControl* entry = m_pQA_ScrollPanel->AddChild(NPGUIControlOwned(copy.release()), true);
        auto* number = BindControl<NPGUILabel>(entry, "Number_Label");
        auto* title = BindControl<NPGUILabel>(entry, "Tittle_Label");
        auto* question = BindControl<NPGUILabel>(entry, "Questions_Label");
        auto* answer = BindControl<NPGUILabel>(entry, "A_Label");
        // The first entry stays where the template puts it, and the others stack below it.
        if (i > 0)
            entry->SetRenderRealY(nextY);
        PageSteps::SetText(number, std::to_string(i + 1));
        // Entry 6, the last, takes title 239 + 18 = 257 and answer 259.
        PageSteps::SetText(title, GetTranslation(TEXT_FIRST + kQATextStep * i));
        PageSteps::SetText(question, "");
        PageSteps::SetText(answer, GetTranslation(TEXT_FIRST + kQATextStep * i + kQAAnswerOffset));
        float entryHeight = QAHeight(entry);
        // The texts must be set by now, since the heights are measured from them. With the
        // question 40 below the entry's top and 20 high, and an answer 100 high, the answer goes
        // to 60 and the entry becomes 160 high. If either label is missing, the entry keeps the
        // template's height.
        if (question != nullptr && answer != nullptr) {
            const float questionHeight = float(GetRealHeight(question));
            const float answerHeight = float(GetRealHeight(answer));
            question->SetRenderRealH(questionHeight);
            answer->SetRenderRealH(answerHeight);
            const float answerY = QARelativeTop(question, entry) + questionHeight;
            answer->SetRenderRealY(answerY);
            entryHeight = answerY + answerHeight;
            entry->SetRenderRealH(entryHeight);
        }
        // An entry at 10 that is 160 high puts the next one at 170.
        const float entryY = i == 0 ? QARelativeTop(entry, m_pQA_ScrollPanel) : nextY;
        nextY = entryY + entryHeight;
    }
    m_pQA_ScrollPanel->Update(0.0f);
}

int QAUIImp::GetRealHeight(NPGUILabel* label)
{
    if (label == nullptr || NPFontImpl::sInstance == nullptr)
        return 0;
    const NPRect own = label->GetRenderRealRTAbs();
    // The label's rectangle is moved to the origin, so its size alone counts and not its place on
    // the screen.
    const NPRect rect(0, 0, own.right - own.left, own.bottom - own.top);
    return NPFontImpl::sInstance->MearsureSizeH(label->m_strText, label->GetRealFontInfo(), label->GetRealFontDraw(),
                                                rect, false);
}

void QAUIImp::InitQAUI(bool backToMenu)
{
    PageSteps::PlayShowAnim(m_pQA_Panel);
    // The flag is only ever raised: a later call with false does not take back the return to the
    // menu.
    if (backToMenu) {
        m_bBackToMenu = true;
        if (m_pQA_ScrollPanel != nullptr)
            m_pQA_ScrollPanel->SetVScrollValue(m_pQA_ScrollPanel->GetVScrollMax());
    }
}

void QAUIImp::Update(float dt)
{
    QAUIDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
    if (m_pQA_ScrollPanel == nullptr)
        return;
    const long value = m_pQA_ScrollPanel->GetVScrollValue();
    const long max = m_pQA_ScrollPanel->GetVScrollMax();
    // With a maximum of 500, a value of 0 shows the lower arrow alone, 200 shows both, and 500 the
    // upper one alone.
    if (value > 0) {
        PageSteps::ShowAtOnce(m_pArrow1_Picture, true);
        PageSteps::ShowAtOnce(m_pArrow2_Picture, value < max);
    } else {
        PageSteps::ShowAtOnce(m_pArrow1_Picture, false);
        PageSteps::ShowAtOnce(m_pArrow2_Picture, true);
    }
}

void QAUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    QAUIDesign::OnEventButtonClick(args);
    if (args.sender == nullptr || args.sender != m_pCancel_Button)
        return;
    // Disabled so that a second click can't start the hide animation again while the first is
    // running.
    if (m_pCancel_Button->m_bEnable)
        m_pCancel_Button->SetEnable(false);
    PageSteps::PlayHideAnim(m_pQA_Panel);
}

void QAUIImp::OnEventMouseClick(NPGUIEventArgs& args)
{
    QAUIDesign::OnEventMouseClick(args);
    if (m_pQA_ScrollPanel == nullptr || args.sender == nullptr)
        return;
    const NPRect view = m_pQA_ScrollPanel->GetRenderRealRTAbs();
    // A view 400 high scrolls by 352; one 80 high would give 32 and is raised to 48, so the step
    // stays positive.
    const int step = std::max(view.bottom - view.top - kQAArrowOverlap, kQAArrowOverlap);
    if (args.sender == m_pArrow1_Picture)
        ScrollBy(-step);
    else if (args.sender == m_pArrow2_Picture)
        ScrollBy(step);
}

void QAUIImp::ScrollBy(int pixels)
{
    // The maximum is kept at 0 or more because std::clamp needs its lower bound not to exceed the
    // upper. From 300 with a maximum of 500, a step of 352 aims at 652 and stops at 500. Callers
    // check the scroll panel first.
    const int max = std::max(0, static_cast<int>(m_pQA_ScrollPanel->GetVScrollMax()));
    const int target = std::clamp(static_cast<int>(m_pQA_ScrollPanel->GetVScrollValue()) + pixels, 0, max);
    m_pQA_ScrollPanel->SetVScrollValueAnim(target, kQAArrowGlideFrames, 0, max);
}

void QAUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    QAUIDesign::OnEventAnimStop(args);
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    // Other controls' animations and the panel's own show animation end here too; just the panel's
    // hide closes the page.
    if (args.sender == nullptr || args.sender != m_pQA_Panel || args.fireEvent != NPGUIEvent::Hide)
        return;
    // Copied to a local because Exit deletes this page; after that call no member may be touched,
    // which is why the code below uses globals.
    QAUI* component = m_pComponent;
    if (m_bBackToMenu) {
        if (component != nullptr)
            component->Exit(); // deletes this page
        if (PanelCenter::self != nullptr)
            PanelCenter::self->DelPanel(PT_LBS);
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_MAIN_MENU);
        return;
    }
    // The options page, if there is one, is told before Exit that the player comes back from here.
    if (PanelCenter::self != nullptr)
        if (auto* options = dynamic_cast<OptionUIImp*>(PanelCenter::self->GetPanel(PT_OPTION, false)))
            options->SetReturnFromQA(true);
    if (component != nullptr)
        component->Exit();
}

} // namespace Lumora
