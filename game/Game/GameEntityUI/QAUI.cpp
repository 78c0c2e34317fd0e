/*
 * Opens the help page over a calling window with a fresh list of closed questions, and closes it
 * again.
 */
#include "QAUI.h"

#include "TextureManager.h"

namespace Lumora {

const Vezaz::RTTI QAUI::sRTTI("QAUI", &Vezaz::GUIComponent::sRTTI);

void QAUI::OnFinalize()
{
    // Shown with its animation before it is bound.
    if (PanelCenter::self != nullptr)
        if (NPGUIWindow* page = PanelCenter::self->GetPanel(PT_QA, true))
            page->Show(true);
    PageWrapper::OnFinalize();
}

void QAUI::InitQAUI(NPGUIWindow* parent, bool flag)
{
    KeepParent(parent);
    m_Questions.clear();
    // Clearing first keeps a second opening from doubling the rows, which are numbered 0 to 6.
    for (int i = 0; i < QA_RULES_NUM; ++i)
        m_Questions.push_back(QAData{i, false});
    if (m_pPage != nullptr) {
        m_pPage->InitQAUI(flag);
        m_pPage->BringToFront();
    }
}

void QAUI::RemoveSelf()
{
    // The page is unbound and dropped before RemoveAbout runs.
    PageWrapper::RemoveSelf();
    if (TextureManager::self != nullptr)
        TextureManager::self->RemoveAbout();
}

} // namespace Lumora
