#include "PageStandIns.h"

#include "PanelCenter.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(TutorialUIImp, TutorialUIDesign)
NP_IMPLEMENT_RTTI(TopTenUIImp, TopTenUIDesign)

NPGUIWindow* TutorialUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_TUTORIAL, &TutorialUIImp::Create);
}

NPOwned<NPGUIWindow> TutorialUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new TutorialUIImp());
}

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
    registry.SetCreator(PT_TUTORIAL, &TutorialUIImp::CreateInstance);
    registry.SetCreator(PT_TOP_TEN, &TopTenUIImp::CreateInstance);
}

} // namespace Lumora
