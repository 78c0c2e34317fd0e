/*
 * Supplies the caption and template the parent tab draws for this page, and keeps one page shown
 * at a time by hiding the siblings from OnShow.
 */
#include "NPGUITabPage.h"

#include "NPGUIControlOfBody.h"
#include "NPGUILanguage.h"
#include "NPGUITab.h"
#include "NPGUIToggle.h"

NP_IMPLEMENT_RTTI(NPGUITabPage, NPGUIPanel)

template class NPGUIPropertiesOf<NPGUITabPage, NPGUIPanel>;

NPGUIControlOwned NPGUITabPage::NewControl()
{
    return NPGUIControlOwned(new NPGUITabPage());
}

NPGUIToggle* NPGUITabPage::GetToggleTemplate() const
{
    return m_strToggleTemplate.empty() ? nullptr
                                       : dynamic_cast<NPGUIToggle*>(NPGUIToggle::sGetTemplate(m_strToggleTemplate));
}

void NPGUITabPage::Retext()
{
    NPGUIPanel::Retext();
    // Without a key or a language the present caption stays.
    if (!m_strToggleTextKey.empty())
        if (const NPGUILanguage* language = NPGUILanguage::GetInstance())
            m_strToggleText = language->GetText(m_strToggleTextKey);
    // The caption is drawn by the parent, so redrawing this page alone would leave the old text in
    // the strip.
    if (NPGUIControl* parent = GetParent())
        parent->Redraw();
    Redraw();
}

void NPGUITabPage::OnShow(NPGUIEventArgs& args)
{
    NPGUIPanel::OnShow(args);
    NPGUITab* tab = dynamic_cast<NPGUITab*>(GetParent());
    if (tab == nullptr)
        return;
    // The tab redraws its strip: this page's button now looks pressed.
    tab->Redraw();
    for (size_t i = 0; i < tab->GetChildCount(); ++i) {
        NPGUIControl* other = tab->GetChild(i);
        // Applies to each other child of the tab, tab page or not.
        if (other != this)
            other->Hide(true);
    }
}
