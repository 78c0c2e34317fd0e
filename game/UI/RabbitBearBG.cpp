/*
 * Steps the pair of animals through a small state machine with two inputs: SetShow starts the
 * arrival or the departure, and the stop events given to OnEventAnimStop move it on. When an
 * arrival ends, that animal's appear picture is swapped for its stay picture. After two departures
 * have ended everything is hidden and the page is told so with true. Init has to come first, as it
 * supplies the root and the pictures.
 */
#include "RabbitBearBG.h"

#include "DesignBind.h"
#include "NPGUIPicture.h"

namespace Lumora {

namespace {
void SetShown(NPGUIControl* c, bool visible)
{
    if (c != nullptr)
        c->SetVisible(visible);
}
} // namespace

void RabbitBearBG::Init(NPGUIControl* root)
{
    if (root == nullptr)
        return;
    m_pRoot = root;
    m_pAppear[0] = BindControl<NPGUIPicture>(root, "Rabbitappear_Picture");
    m_pAppear[1] = BindControl<NPGUIPicture>(root, "Bearappear_Picture");
    m_pStay[0] = BindControl<NPGUIPicture>(root, "Rabbitexit_Picture");
    m_pStay[1] = BindControl<NPGUIPicture>(root, "Bearexit_Picture");
    m_pDisappear[0] = BindControl<NPGUIPicture>(root, "Rabbitdisappear_Picture");
    m_pDisappear[1] = BindControl<NPGUIPicture>(root, "Beardisappear_Picture");
    Hide();
}

void RabbitBearBG::Hide()
{
    SetShown(m_pRoot, false);
    for (int i = 0; i < 2; ++i) {
        SetShown(m_pAppear[i], false);
        SetShown(m_pStay[i], false);
        SetShown(m_pDisappear[i], false);
    }
    m_iState = HIDDEN;
}

void RabbitBearBG::SetShow(bool show)
{
    if (m_pRoot == nullptr)
        return;
    if (show)
        Appear();
    else
        Disappear();
}

void RabbitBearBG::Appear()
{
    // An arrival may interrupt any other state; Hide clears stay and disappear pictures left over
    // from it.
    if (m_iState != HIDDEN)
        Hide();
    m_pRoot->SetVisible(true);
    // Hidden then shown, so that a playing appear animation starts over.
    for (NPGUIPicture* appear : m_pAppear)
        if (appear != nullptr) {
            appear->SetVisible(false);
            appear->Show(true);
        }
    m_iState = APPEARING;
}

void RabbitBearBG::Disappear()
{
    for (int i = 0; i < 2; ++i) {
        SetShown(m_pAppear[i], false);
        SetShown(m_pStay[i], false);
    }
    for (NPGUIPicture* leave : m_pDisappear)
        if (leave != nullptr)
            leave->Show(true);
    // Set whatever the state was before, so a departure can also cut an arrival short.
    m_iState = LEAVING;
}

void RabbitBearBG::Show(int i)
{
    // An appear animation that stops after a departure has begun is ignored; otherwise its stay
    // picture would come back.
    if (m_iState != APPEARING && m_iState != ONE_STAYS)
        return;
    m_iState = m_iState == APPEARING ? ONE_STAYS : BOTH_STAY;
    SetShown(m_pAppear[i], false);
    SetShown(m_pStay[i], true);
}

bool RabbitBearBG::OnEventAnimStop(const NPGUIEventArgs& args)
{
    if (m_pRoot == nullptr)
        return true;
    const NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return false;
    for (int i = 0; i < 2; ++i)
        if (sender == m_pAppear[i]) {
            Show(i);
            return false;
        }
    if (sender == m_pDisappear[0] || sender == m_pDisappear[1]) {
        // The first stop turns LEAVING into ONE_LEFT, and the second finds ONE_LEFT and finishes.
        if (m_iState == ONE_LEFT) {
            Hide();
            return true;
        }
        if (m_iState == LEAVING)
            m_iState = ONE_LEFT;
    }
    return false;
}

} // namespace Lumora
