#include "LinePanel.h"

NP_IMPLEMENT_RTTI(Lumora::LinePanel, NPGUIControl)

namespace Lumora {

LinePanel::LinePanel()
{
    SetName(NAME);
    m_RenderPT = NPGUIUnitVec2::Zero;
    m_RenderSZ = NPGUIUnitVec2::PositiveOne;
    // Each axis against its own axis of the parent, so full means full.
    m_bAcceptPTLS = true;
    m_bAcceptSZLS = true;
}

} // namespace Lumora
