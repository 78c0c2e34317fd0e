/*
 * Carries one texture rectangle between its XML form, its binary form and the flat record that the
 * drawing code reads. The texture slot is written in neither form, so whoever constructs the image
 * must supply it. Loading then fills in the rectangle and the blend flag around that slot. Rect
 * travels through XML and Clone, but the binary form leaves it out.
 */
#include "NP2DSImage.h"

#include <tinyxml.h>

#include "NPBinHelper.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSImage, NP2DSAsset)

NP2DSImage::NP2DSImage(uint32_t id, const std::string& name, NP2DSAssetFile* file) : NP2DSAsset(id, name, file) {}

NP2DSImage::NP2DSImage(uint32_t textureSlot, NP2DSAssetFile* file) : NP2DSAsset(file), m_uTexture(textureSlot) {}

NP2DSImage::NP2DSImage(uint32_t id, const std::string& name, uint32_t textureSlot, int16_t srcX, int16_t srcY,
                       int16_t srcW, int16_t srcH, bool alphaBlend, NP2DSAssetFile* file)
    : NP2DSAsset(id, name, file), Alphablend(alphaBlend), m_uTexture(textureSlot), SrcX(srcX), SrcY(srcY), SrcW(srcW),
      SrcH(srcH)
{}

void NP2DSImage::LoadXml(TiXmlElement* node)
{
    LoadXmlHead(node);
    NPXmlHelper::ImportAttri(node, "SrcX", SrcX);
    NPXmlHelper::ImportAttri(node, "SrcY", SrcY);
    NPXmlHelper::ImportAttri(node, "SrcW", SrcW);
    NPXmlHelper::ImportAttri(node, "SrcH", SrcH);
    NPXmlHelper::ImportValue(node, "Rect", Rect);
    NPXmlHelper::ImportAttri(node, "Alphablend", Alphablend);
}

void NP2DSImage::SaveXml(TiXmlElement* node)
{
    SaveXmlHead(node);
    NPXmlHelper::ExportAttri(node, "SrcX", SrcX);
    NPXmlHelper::ExportAttri(node, "SrcY", SrcY);
    NPXmlHelper::ExportAttri(node, "SrcW", SrcW);
    NPXmlHelper::ExportAttri(node, "SrcH", SrcH);
    NPXmlHelper::ExportValue(node, "Rect", Rect);
    NPXmlHelper::ExportAttri(node, "Alphablend", Alphablend);
}

bool NP2DSImage::LoadBin(NPStream& stream)
{
    // The binary form has no field names, so this order has to match SaveBin exactly. The chain
    // stops at the first failed read, and fields read before it keep their new values.
    return LoadBinHead(stream) && NPBinHelper::ImportValue(stream, SrcX) && NPBinHelper::ImportValue(stream, SrcY) &&
           NPBinHelper::ImportValue(stream, SrcW) && NPBinHelper::ImportValue(stream, SrcH) &&
           NPBinHelper::ImportValue(stream, Alphablend);
}

void NP2DSImage::SaveBin(NPStream& stream)
{
    SaveBinHead(stream);
    NPBinHelper::ExportValue(stream, SrcX);
    NPBinHelper::ExportValue(stream, SrcY);
    NPBinHelper::ExportValue(stream, SrcW);
    NPBinHelper::ExportValue(stream, SrcH);
    NPBinHelper::ExportValue(stream, Alphablend);
}

void NP2DSImage::Clone(NP2DSAsset* source)
{
    // A source of another kind leaves this image as it was.
    auto* other = NPObjectRef::DynamicCast<NP2DSImage>(source);
    if (other == nullptr)
        return;
    // Neither id nor slot is copied: the copy keeps drawing from the texture it was constructed
    // with.
    SetName(other->GetName());
    SrcX = other->SrcX;
    SrcY = other->SrcY;
    SrcW = other->SrcW;
    SrcH = other->SrcH;
    Rect = other->Rect;
    Alphablend = other->Alphablend;
}

NP2DSRenderUtil::ImageArea NP2DSImage::GetArea() const
{
    NP2DSRenderUtil::ImageArea area;
    area.srcX = SrcX;
    area.srcY = SrcY;
    area.srcW = SrcW;
    area.srcH = SrcH;
    area.textureId = m_uTexture;
    area.alphaBlend = Alphablend;
    return area;
}
