/*
 * Draws a frame directly, without a frame reference, by passing one set of draw settings to the
 * SubRender of its image references. The plain path lets the frame choose the references for the
 * current language. The stretched path measures the nine slices, has LayoutStrench fit them to the
 * target and draws each with its own scale and offset.
 */
#include "NP2DSFrameDraw.h"

#include "NP2DSFrame.h"
#include "NP2DSImage.h"
#include "NP2DSImageRef.h"
#include "NP2DSRenderUtil.h"
#include "NPConfig.h"

namespace {
NP2DSTransRef::RParam Settings(const NPColor& colour, uint32_t program, uint32_t filter, uint32_t srcABM,
                               uint32_t dstABM)
{
    NP2DSTransRef::RParam param;
    param.Filter = filter;
    param.TexEnv = program;
    param.SrcABM = srcABM;
    param.DstABM = dstABM;
    param.colour = colour;
    return param;
}
} // namespace

void NP2DSFrameDraw::DrawFrame(const NP2DSFrame* frame, const NPMatrix4x4& matrix, const NPColor& colour,
                               uint32_t program, uint32_t filter, uint32_t srcABM, uint32_t dstABM)
{
    if (frame == nullptr)
        return;
    const NP2DSTransRef::RParam param = Settings(colour, program, filter, srcABM, dstABM);
    for (NP2DSImageRef* ref : frame->GetDrawnRefs(NPConfig::mGlobalLang))
        ref->SubRender(matrix, param);
}

void NP2DSFrameDraw::DrawFrameStrench(const NP2DSFrame* frame, const NPRect& target, const NPMatrix4x4& matrix,
                                      const NPColor& colour, uint32_t program, uint32_t filter, uint32_t srcABM,
                                      uint32_t dstABM)
{
    if (frame == nullptr || !frame->AcceptScale)
        return;
    const auto& refs = frame->GetImageRefs();
    bool present[NP2DSFrame::kSliceCount] = {};
    NPVector2 sizes[NP2DSFrame::kSliceCount];
    // Both limits matter: references past the ninth are ignored, and slices missing from a short
    // list stay marked absent.
    for (uint32_t i = 0; i < NP2DSFrame::kSliceCount && i < refs.size(); ++i) {
        if (const NP2DSImage* image = refs[i]->GetImage()) {
            present[i] = true;
            sizes[i] = NPVector2(image->SrcW, image->SrcH);
        }
    }
    NP2DSRenderUtil::StrenchPart parts[NP2DSFrame::kSliceCount];
    int order[NP2DSFrame::kSliceCount];
    NP2DSRenderUtil::LayoutStrench(present, sizes, target, parts, order);
    const NP2DSTransRef::RParam param = Settings(colour, program, filter, srcABM, dstABM);
    for (uint32_t k = 0; k < NP2DSFrame::kSliceCount; ++k) {
        const NP2DSRenderUtil::StrenchPart& part = parts[k];
        // The layout is indexed by drawing position k, and order[k] names the slice drawn there,
        // so parts must not be indexed by slice number.
        const int slice = order[k];
        if (!part.present || slice < 0 || static_cast<size_t>(slice) >= refs.size())
            continue;
        // The slice is scaled and moved first, then the caller's matrix applies. With sx 2 and tx
        // 10, a local x of 5 lands at 20 before that matrix.
        NPMatrix4x4 s = NPMatrix4x4::Identity;
        s.m[0] = part.sx;
        s.m[5] = part.sy;
        s.m[12] = part.tx;
        s.m[13] = part.ty;
        refs[slice]->SubRender(matrix * s, param);
    }
}
