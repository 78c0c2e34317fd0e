/*
 * Runs a three-star twinkle in a panel. The constructor takes or clones the panel, hides the stars
 * and starts a random one; from then on the stop events the owner passes in move the show from
 * star to star.
 */
#include "UIBackgroundAnime.h"

#include <string>

#include "DesignBind.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "RandomGenerator.h"

namespace Lumora {

UIBackgroundAnime::UIBackgroundAnime(NPGUIControl* control, bool useControl)
{
    if (control == nullptr)
        return;
    if (useControl) {
        m_pPanel = control;
    } else {
        NPOwned<NPGUIPanel> panel = NPMakeOwned<NPGUIPanel>();
        if (NPGUIControl* source = NPGUIPanel::sGetTemplate("UIActive_Panel")) {
            panel->CloneFrom(source);
            panel->m_bTemplate = false;
        }
        m_pPanel = control->AddChild(NPGUIControlOwned(panel.release()), false);
    }
    for (int i = 0; i < 3; ++i)
        m_pStar[i] = BindControl<NPGUIPicture>(m_pPanel, "Star" + std::to_string(i + 1) + "_Picture");
    if (m_pStar[0] == nullptr || m_pStar[1] == nullptr || m_pStar[2] == nullptr)
        return;
    for (NPGUIPicture* star : m_pStar)
        star->Hide(true);
    m_iCurrent = RandomGenerator::Rand(3);
    m_pStar[m_iCurrent]->SetShowAnimPlay();
}

UIBackgroundAnime::~UIBackgroundAnime() = default;

void UIBackgroundAnime::OnEventAnimStop(NPGUIEventArgs& args)
{
    // With a star missing the constructor started nothing, so no stop event counts here either.
    if (args.sender == nullptr || m_pStar[0] == nullptr || m_pStar[1] == nullptr || m_pStar[2] == nullptr)
        return;
    for (int i = 0; i < 3; ++i)
        if (args.sender == m_pStar[i]) {
            m_pStar[i]->Hide(true);
            // A step of 1 or 2 modulo 3 cannot land on the star that just ended: from star 2, step
            // 1 gives 0 and step 2 gives 1.
            m_iCurrent = (m_iCurrent + RandomGenerator::Rand(2) + 1) % 3;
            m_pStar[m_iCurrent]->SetShowAnimPlay();
            return;
        }
}

void UIBackgroundAnime::Update(float dt)
{
    (void)dt;
}

} // namespace Lumora
