/*
 * Counts frame time to flip a flag that decides whether the insertion bar is drawn as a blue
 * rectangle.
 */
#include "NPGUICaret.h"

#include "NP2DSRenderUtil.h"
#include "NPColor.h"
#include "NPMatrix4x4.h"
#include "NPVector2.h"

NP_IMPLEMENT_RTTI(NPGUICaret, NPObjectRef)

void NPGUICaret::Reset()
{
    visible = true;
    blinkTime = 0.0f;
}

void NPGUICaret::Update(float seconds)
{
    blinkTime += seconds;
    // The time beyond the limit is dropped, so one 1.2 s frame flips once, not twice.
    if (blinkTime > kBlinkSeconds) {
        visible = !visible;
        blinkTime = 0.0f;
    }
}

void NPGUICaret::Render() const
{
    if (!visible)
        return;
    NP2DSRenderUtil::DrawRect(NPVector2(static_cast<float>(rect.left), static_cast<float>(rect.top)),
                              NPVector2(static_cast<float>(rect.right), static_cast<float>(rect.bottom)),
                              NPMatrix4x4::Identity, NPColor::Blue);
}
