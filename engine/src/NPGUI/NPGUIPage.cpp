/*
 * Provides the page's type information and a factory creating one without a window.
 */
#include "NPGUIPage.h"

NP_IMPLEMENT_RTTI(NPGUIPage, NPGUIPanel)

NPGUIControlOwned NPGUIPage::NewControl()
{
    return NPGUIControlOwned(new NPGUIPage());
}
