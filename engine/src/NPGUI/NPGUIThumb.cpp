/*
 * Dresses a thumb button from a template, measures it in pixels and draws the owner's fill up to
 * its centre.
 */
#include "NPGUIThumb.h"

#include "NP2DSRenderUtil.h"
#include "NPGUIButton.h"

namespace NPGUIThumb {
void LoadTemplate(NPGUIButton& thumb, const std::string& name)
{
    NPGUIControl* t = name.empty() ? nullptr : NPGUIButton::sGetTemplate(name);
    if (t == nullptr)
        return;
    thumb.CloneFrom(t);
    // The clone may bring in the template's own flag, so it is forced back on; the recalculation
    // is needed only when that changes it.
    if (!thumb.m_bParentClip) {
        thumb.m_bParentClip = true;
        thumb.RecalcRecur();
    }
}

float X(const NPGUIButton& thumb)
{
    return thumb.m_RenderPT.ToReal(thumb.m_bAcceptPTLS).x;
}

float Width(const NPGUIButton& thumb)
{
    return thumb.m_RenderSZ.ToReal(thumb.m_bAcceptSZLS).x;
}

void RenderFill(NPGUIControl& owner, NPGUIButton& thumb, const NPGUIFrameRef& fill)
{
    if (fill == NPGUIFrameRef::Invalid)
        return;
    const NPRect own = owner.GetRenderRealRTAbs();
    // With the owner at 100 and a thumb at 40, 20 wide at scale 1, cut is 100 + (40 + 10) = 150.
    const int cut = static_cast<int>(owner.GetRenderRealPTAbs().x) +
                    static_cast<int>(X(thumb) + 0.5f * Width(thumb) * thumb.GetRenderRealScale().x);
    const NPRect previous = NP2DSRenderUtil::GetClipRT();
    NP2DSRenderUtil::SetClipRT(owner.GetClipedRealRTAbs().GetIntersection(NPRect(own.left, own.top, cut, own.bottom)));
    owner.DrawFrame(owner.DrawRect(), NPColor::White, fill, 0);
    NP2DSRenderUtil::SetClipRT(previous);
}
} // namespace NPGUIThumb
