#include "LineUIImp.h"

#include "LinePanel.h"
#include "NPGUIDesktop.h"

NP_IMPLEMENT_RTTI(Lumora::LineUIImp, NPGUIWindow)

namespace Lumora {

LineUIImp::LineUIImp()
{
    m_RenderSZ = NPGUIUnitVec2::PositiveOne;
    // Each axis against its own axis of the parent, so full means full.
    m_bAcceptPTLS = true;
    m_bAcceptSZLS = true;
    NPOwned<LinePanel> panel = NPMakeOwned<LinePanel>();
    m_pLinePanel = panel.get();
    AddChild(NPGUIControlOwned(panel.release()), false);
}

NPGUIWindow* LineUIImp::CreateInstance()
{
    if (NPGUIDesktop::sInstance == nullptr)
        return nullptr;
    NPOwned<LineUIImp> window = NPMakeOwned<LineUIImp>();
    window->SetVisible(false);
    LineUIImp* raw = window.get();
    NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(window.release()), false);
    return raw;
}

} // namespace Lumora
