/*
 * Takes glyphs from the images of one sprite file. The constructor gets the file's id, AddCharInfo
 * turns an image's source rectangle into a filed glyph, and the destructor gives the file back.
 */
#include "NPFontTextureArt.h"

#include "NP2DSImage.h"
#include "NP2DSImageFile.h"
#include "NP2DSImageFileMgr.h"
#include "NPConfig.h"

NPFontTextureArt::NPFontTextureArt(const NPFontInfo& font) : NPFontTexture(font)
{
    // A face past the end of the list leaves m_uImageFile at kNoTexture, and AddCharInfo then
    // returns null for it.
    if (NP2DSImageFileMgr::sInstance != nullptr && font.face < NPConfig::mArtFontVec.size())
        m_uImageFile = NP2DSImageFileMgr::sInstance->GetFileID(std::string(), NPConfig::mArtFontVec[font.face], true);
}

NPFontTextureArt::~NPFontTextureArt()
{
    if (m_uImageFile != kNoTexture && NP2DSImageFileMgr::sInstance != nullptr)
        NP2DSImageFileMgr::sInstance->DelFile(m_uImageFile, true);
}

const NPFontTexture::CharInfo* NPFontTextureArt::AddCharInfo(uint32_t character)
{
    if (m_uImageFile == kNoTexture || NP2DSImageFileMgr::sInstance == nullptr)
        return nullptr;
    NP2DSImageFile* file = NP2DSImageFileMgr::sInstance->GetFile(m_uImageFile);
    if (file == nullptr)
        return nullptr;
    // Characters past the file's images show image 0.
    const uint16_t code = static_cast<uint16_t>(character);
    const uint16_t count = static_cast<uint16_t>(file->GetIDList().size());
    const NP2DSImage* image = file->GetImage(code < count ? code : 0);
    CharInfo info;
    info.character = character;
    info.texture = file->GetMainTexture();
    // Without an image the glyph is still filed, with advance 0, so later lookups find it and do
    // not come back here.
    if (image != nullptr) {
        info.glyphRect = NPRect(image->SrcX, image->SrcY, image->SrcX + image->SrcW, image->SrcY + image->SrcH);
        info.advance = image->SrcW;
    }
    info.outlineRect = info.glyphRect;
    return File(info);
}
