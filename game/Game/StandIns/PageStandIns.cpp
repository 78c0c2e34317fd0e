/*
 * The registry's creator for PT_TOP_TEN is CreateInstance, which passes Create to LoadPage as the
 * function that makes the bare window.
 */
#include "PageStandIns.h"

#include "PanelCenter.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(TopTenUIImp, TopTenUIDesign)

NPGUIWindow* TopTenUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_TOP_TEN, &TopTenUIImp::Create);
}

NPOwned<NPGUIWindow> TopTenUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new TopTenUIImp());
}

void InstallPageStandIns(PanelCenter& registry)
{
    registry.SetCreator(PT_TOP_TEN, &TopTenUIImp::CreateInstance);
}

} // namespace Lumora
