/*
 * Sizes the content of a scrolling container from its children: UpdateInvalid finds their furthest
 * right and bottom edges, adds the padding, keeps at least the view size, and reports a change so
 * that the base class recomputes its scroll range.
 */
#include "NPGUIScrollPanel.h"

#include <algorithm>

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIScrollPanel, NPGUIScrollable)

template class NPGUIControlOf<NPGUIScrollPanel, NPGUIScrollable>;

NPGUIScrollPanel::NPGUIScrollPanel(NPGUIWindow* window) : NPGUIControlOf(window)
{
    m_bHScroll = false;
}

void NPGUIScrollPanel::UpdateInvalid()
{
    float w = 0.0f;
    float h = 0.0f;
    for (size_t i = 0; i < GetChildCount(); ++i) {
        const NPGUIControl* c = GetChild(i);
        const NPVector2 pt = c->m_RenderPT.ToReal(c->m_bAcceptPTLS);
        const NPVector2 sz = c->m_RenderSZ.ToReal(c->m_bAcceptSZLS);
        w = std::max(w, pt.x + sz.x);
        h = std::max(h, pt.y + sz.y);
    }
    const NPVector2 view = m_RenderSZ.ToReal(m_bAcceptSZLS);
    w = std::max(w + static_cast<float>(m_ClientPD.left + m_ClientPD.right), view.x);
    h = std::max(h + static_cast<float>(m_ClientPD.top + m_ClientPD.bottom), view.y);
    const NPGUIUnitVec2 content = NPGUIUnitVec2::ToUnit(m_bAcceptSZLS, NPVector2(w, h));
    // An unchanged size stops here; otherwise each call would run the change handler, which lays
    // the control out again.
    if (content == m_ClientSZ)
        return;
    m_ClientSZ = content;
    NPGUIEventArgs args(this);
    OnClientSZChanged(args);
}
