#include "PageStandIns.h"

#include "PanelCenter.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(SplashUIImp, SplashUIDesign)
NP_IMPLEMENT_RTTI(TutorialUIImp, TutorialUIDesign)
NP_IMPLEMENT_RTTI(TopTenUIImp, TopTenUIDesign)

NPGUIWindow* SplashUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_SPLASH, &SplashUIImp::Create);
}

NPOwned<NPGUIWindow> SplashUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new SplashUIImp());
}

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
    registry.SetCreator(PT_SPLASH, &SplashUIImp::CreateInstance);
    registry.SetCreator(PT_TUTORIAL, &TutorialUIImp::CreateInstance);
    registry.SetCreator(PT_TOP_TEN, &TopTenUIImp::CreateInstance);
}

} // namespace Lumora
