/*
 * Draws, measures and stores one placed image, which it knows only by image file and image id.
 * GetImage resolves that pair through the image file manager on each call and keeps no pointer, so
 * every user has to handle null. Freedom switches drawing, bounds and both file forms from the
 * plain rectangle to the four vertices in m_poly. The vertex order is top-left, bottom-right,
 * bottom-left, top-right, and it is relied on wherever corners are defaulted or measured.
 */
#include "NP2DSImageRef.h"

#include <algorithm>
#include <tinyxml.h>

#include "NP2DSImage.h"
#include "NP2DSImageFile.h"
#include "NP2DSImageFileMgr.h"
#include "NP2DSRenderStep.h"
#include "NPBinHelper.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSImageRef, NP2DSTransRef)

namespace {
const char* const kPolyNames[4] = {"PolyVtx0", "PolyVtx1", "PolyVtx2", "PolyVtx3"};
} // namespace

NP2DSImageRef::NP2DSImageRef(NP2DSAssetFile* file) : NP2DSTransRef(file) {}

NP2DSImage* NP2DSImageRef::GetImage() const
{
    if (m_uImageFile == kNone || m_uImageID == kNone || NP2DSImageFileMgr::sInstance == nullptr)
        return nullptr;
    NP2DSImageFile* file = NP2DSImageFileMgr::sInstance->GetFile(m_uImageFile);
    return file != nullptr ? file->GetImage(m_uImageID) : nullptr;
}

void NP2DSImageRef::SetPolyVtx(uint32_t index, const NPVector2& vertex)
{
    // An index above 3 is ignored here, whereas GetPolyVtx wraps it: 5 reads vertex 1.
    if (index < 4 && m_poly[index] != vertex)
        m_poly[index] = vertex;
}

void NP2DSImageRef::Clone(NPObjectRef* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSImageRef>(source);
    if (other == nullptr || other == this)
        return;
    NP2DSTransRef::Clone(source);
    m_uImageFile = other->m_uImageFile;
    m_uImageID = other->m_uImageID;
    Freedom = other->Freedom;
    // The vertices are copied even when Freedom is off, so switching it on later gives the same
    // quad as in the source.
    std::copy(other->m_poly, other->m_poly + 4, m_poly);
}

void NP2DSImageRef::LoadXml(TiXmlElement* node)
{
    NP2DSTransRef::LoadXml(node);
    if (ImportPathFile(node, NP2DSImageFileMgr::sInstance, m_uImageFile))
        NPXmlHelper::ImportAttri(node, "ID", m_uImageID);
    // The older attributes are read in any case and so win.
    NPXmlHelper::ImportImage(node, "Resfile", m_uImageFile);
    NPXmlHelper::ImportAttri(node, "Imageid", m_uImageID);
    NPXmlHelper::ImportValue(node, "Freedom", Freedom);
    const NP2DSImage* image = GetImage();
    // The corners of the image serve as defaults, so a PolyVtx element that is absent leaves its
    // vertex on the image's own corner. A 64 x 32 image gives (0, 0), (64, 32), (0, 32) and (64,
    // 0). With no image all four collapse to the origin. The file and image id must be read before
    // this.
    const float w = image != nullptr ? image->SrcW : 0.0f;
    const float h = image != nullptr ? image->SrcH : 0.0f;
    m_poly[0] = NPVector2(0.0f, 0.0f);
    m_poly[1] = NPVector2(w, h);
    m_poly[2] = NPVector2(0.0f, h);
    m_poly[3] = NPVector2(w, 0.0f);
    if (Freedom) {
        for (int i = 0; i < 4; ++i)
            NPXmlHelper::ImportValue(node, kPolyNames[i], m_poly[i]);
    }
}

void NP2DSImageRef::SaveXml(TiXmlElement* node)
{
    NP2DSTransRef::SaveXml(node);
    NPXmlHelper::ExportImage(node, "Resfile", m_uImageFile);
    NPXmlHelper::ExportAttri(node, "Imageid", m_uImageID);
    NPXmlHelper::ExportValue(node, "Freedom", Freedom);
    if (Freedom) {
        for (int i = 0; i < 4; ++i)
            NPXmlHelper::ExportValue(node, kPolyNames[i], m_poly[i]);
    }
}

void NP2DSImageRef::SaveBin(NPStream& stream)
{
    NP2DSTransRef::SaveBin(stream);
    NPBinHelper::ExportImage(stream, m_uImageFile);
    NPBinHelper::ExportValue(stream, m_uImageID);
    NPBinHelper::ExportValue(stream, Freedom);
    // The vertices follow only when the flag is set; LoadBin tests the flag it has just read to
    // know whether they are there.
    if (Freedom) {
        for (const NPVector2& vertex : m_poly)
            NPBinHelper::ExportValue(stream, vertex);
    }
}

bool NP2DSImageRef::LoadBin(NPStream& stream)
{
    if (!NP2DSTransRef::LoadBin(stream) || !NPBinHelper::ImportImage(stream, m_uImageFile) ||
        !NPBinHelper::ImportValue(stream, m_uImageID) || !NPBinHelper::ImportValue(stream, Freedom))
        return false;
    // Without Freedom the vertices keep their earlier values; unlike LoadXml, nothing here sets
    // them to the image's corners.
    if (Freedom) {
        for (NPVector2& vertex : m_poly) {
            if (!NPBinHelper::ImportValue(stream, vertex))
                return false;
        }
    }
    return true;
}

NPRect NP2DSImageRef::GetOrignBounding()
{
    if (Freedom) {
        // Each edge is taken from the two vertices that lie on it: left from 0 and 2, top from 0
        // and 3, right from 1 and 3, bottom from 1 and 2. For (2, 1), (60, 30), (0, 32), (64, 0)
        // the result is 0, 0, 64, 32. The casts cut fractions towards zero, so 10.9 becomes 10.
        return NPRect(
            static_cast<int>(std::min(m_poly[0].x, m_poly[2].x)), static_cast<int>(std::min(m_poly[0].y, m_poly[3].y)),
            static_cast<int>(std::max(m_poly[1].x, m_poly[3].x)), static_cast<int>(std::max(m_poly[1].y, m_poly[2].y)));
    }
    const NP2DSImage* image = GetImage();
    if (image == nullptr)
        return NPRect(0, 0, 0, 0);
    return NPRect(0, 0, image->SrcW, image->SrcH);
}

bool NP2DSImageRef::WasPointInside(int32_t x, int32_t y)
{
    if (GetImage() == nullptr)
        return false;
    int32_t lx = 0;
    int32_t ly = 0;
    ToLocal(x, y, lx, ly);
    const NPRect bounds = GetOrignBounding();
    // Right and bottom are exclusive: an image 64 wide is hit from lx 0 to 63. A free quad is
    // tested by its bounding rectangle, so a point beside a slanted edge can still count as
    // inside.
    return bounds.left <= lx && lx < bounds.right && bounds.top <= ly && ly < bounds.bottom;
}

void NP2DSImageRef::Draw(NP2DSImage* image, const NPMatrix4x4& matrix, const NPColor& colour, uint32_t texEnv,
                         const RParam& settings)
{
    const NP2DSRenderUtil::ImageArea area = image->GetArea();
    if (Freedom)
        NP2DSRenderUtil::DrawMorph(area, m_poly, matrix, colour, texEnv, settings.Filter, settings.SrcABM,
                                   settings.DstABM);
    else
        NP2DSRenderUtil::DrawImage(area, matrix, colour, texEnv, settings.Filter, settings.SrcABM, settings.DstABM);
}

void NP2DSImageRef::SubRender(const NPMatrix4x4& matrix, const RParam& parent)
{
    // Both calculations run before the image is looked up, so they happen even when there is
    // nothing to draw.
    CalFinalM(matrix);
    CalRParam(parent);
    NP2DSImage* image = GetImage();
    if (image == nullptr)
        return;
    // A parent that has an outline suppresses this reference's own.
    if (OLInfo.outline && !parent.OLInfo.outline) {
        // The outline colour is taken as it is: neither BColor nor the
        // parent colour tints it.
        const float w = OLInfo.outlineWidth;
        // The shifted copies are drawn first so that the image lands on top and only their rims
        // show. The offsets are scaled by the width: an entry of (1, 0) with width 2 shifts the
        // copy by 2 and 0.
        for (const auto& offset : kOutlineOffsets)
            Draw(image, Offset(offset[0] * w, offset[1] * w, m_worldMatrix), OLInfo.outlineColor,
                 NP2DSRenderStep::kColor, m_final);
    }
    Draw(image, m_worldMatrix, m_final.colour, m_final.TexEnv, m_final);
}
