/*
 * Shows a cat at one of two places and hides it again when its appear animation stops. Init has to
 * bind the controls first, as showing and event handling do nothing without a root.
 */
#include "CatBG.h"

#include <string>

#include "DesignBind.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "RandomGenerator.h"

namespace Lumora {

int CatBG::SAME_POS_COUNT = 0;

namespace {
void Hide(NPGUIControl* c)
{
    if (c != nullptr)
        c->SetVisible(false);
}
} // namespace

void CatBG::Init(NPGUIControl* root)
{
    if (root == nullptr)
        return;
    m_pRoot = root;
    for (int i = 0; i < 2; ++i) {
        // Panels are numbered from 0 and pictures from 1, so place 0 pairs CatPos0_Panel with
        // CatAppear1_Picture.
        m_pPosPanel[i] = BindControl<NPGUIPanel>(root, "CatPos" + std::to_string(i) + "_Panel");
        m_pAppear[i] = BindControl<NPGUIPicture>(root, "CatAppear" + std::to_string(i + 1) + "_Picture");
    }
    m_pExist = BindControl<NPGUIPicture>(root, "CatExist1_Picture");
    m_pDisappear = BindControl<NPGUIPicture>(root, "CatDisappear1_Picture");
    HideAll();
}

void CatBG::HideAll()
{
    for (int i = 0; i < 2; ++i) {
        Hide(m_pPosPanel[i]);
        Hide(m_pAppear[i]);
    }
    Hide(m_pRoot);
    Hide(m_pExist);
    Hide(m_pDisappear);
}

void CatBG::SetRandomPos()
{
    int r = RandomGenerator::Rand(2);
    if (r == m_uPosition) {
        // Repeats one to three are allowed; the fourth makes the count 4, which resets it and
        // flips the place, for example from 1 to 0. The count is shared, but the comparison uses
        // this cat's own last place.
        if (++SAME_POS_COUNT > MAX_SAME_POS) {
            SAME_POS_COUNT = 0;
            r = 1 - r;
        }
    } else {
        SAME_POS_COUNT = 0;
    }
    m_uPosition = static_cast<uint8_t>(r);
}

void CatBG::SetShow(bool show)
{
    if (m_pRoot == nullptr)
        return;
    if (!show) {
        Hide(m_pRoot);
        for (int i = 0; i < 2; ++i) {
            Hide(m_pPosPanel[i]);
            Hide(m_pAppear[i]);
        }
        return;
    }
    // Returning before the draw keeps a running animation and uses up no random number.
    if (m_pRoot->m_bVisible)
        return;
    SetRandomPos();
    m_bFinished = false;
    m_pRoot->SetVisible(true);
    if (m_pPosPanel[m_uPosition] != nullptr)
        m_pPosPanel[m_uPosition]->SetVisible(true);
    if (m_pAppear[m_uPosition] != nullptr)
        m_pAppear[m_uPosition]->Show(true);
}

void CatBG::SetNotShowWhenInit()
{
    m_bFinished = false;
    HideAll();
}

bool CatBG::OnEventAnimStop(const NPGUIEventArgs& args)
{
    if (m_pRoot == nullptr)
        return true;
    for (int i = 0; i < 2; ++i)
        if (m_pAppear[i] != nullptr && args.sender == m_pAppear[i]) {
            Hide(m_pAppear[i]);
            Hide(m_pPosPanel[i]);
            // The root goes too, so that the next SetShow(true) is not ignored.
            if (m_pRoot->m_bVisible)
                m_pRoot->SetVisible(false);
            return true;
        }
    return false;
}

} // namespace Lumora
