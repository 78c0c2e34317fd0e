/*
 * Loads, saves and copies a list of texture cache slots together with the images cut from one of
 * them. Loading reads the SCTex settings first, registers the textures under those settings,
 * restores the main one and then creates the images, each of which receives the main texture's
 * slot as it is made. An entry that can't be registered stays in the list as kNone, so SCTexIndex
 * keeps counting the same positions through a save and a load. Paths and file names are held by
 * the texture cache, and saving asks it for them.
 */
#include "NP2DSImageFile.h"

#include <tinyxml.h>

#include "NP2DSImage.h"
#include "NP2DSTextureCache.h"
#include "NPBinHelper.h"
#include "NPFile.h"
#include "NPFileNameHelper.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSImageFile, NP2DSAssetFile)

NP2DSImageFile::NP2DSImageFile(uint32_t id, const std::string& path) : NP2DSAssetFile(id, path) {}

NP2DSImage* NP2DSImageFile::GetImage(uint32_t id) const
{
    return NPObjectRef::DynamicCast<NP2DSImage>(GetAsset(id));
}

uint32_t NP2DSImageFile::GetMainTexture() const
{
    // SCTexIndex comes from the file and may be anything. With two textures, 1 gives the second
    // slot, while 2 or the initial kNone fails the size test and gives kNone.
    return SCTexIndex < m_textures.size() ? m_textures[SCTexIndex] : kNone;
}

uint32_t NP2DSImageFile::RegisterTexture(const std::string& path, const std::string& file, bool async)
{
    NP2DSTextureCache* cache = NP2DSTextureCache::sInstance;
    // Callers append this kNone like any other slot, which holds the entry's place in the list.
    if (file.empty() || cache == nullptr)
        return kNone;
    const uint32_t slot = cache->GetTextureID(path, file, false, async);
    // Uses SCTexManaged as it stands now, so the settings must be read before any texture is
    // registered.
    if (NPTexturePalette::TextureWrap* wrap = cache->GetWrap(slot))
        wrap->managed = SCTexManaged ? 1 : 0;
    return slot;
}

void NP2DSImageFile::Restore()
{
    const uint32_t main = GetMainTexture();
    // Looks only at the main texture, so the texture list and SCTexIndex must be filled in before
    // this is called.
    if (SCTexAuto && main != kNone && NP2DSTextureCache::sInstance != nullptr)
        NP2DSTextureCache::sInstance->ResTexture(main);
}

void NP2DSImageFile::DelSCTex()
{
    NP2DSTextureCache* cache = NP2DSTextureCache::sInstance;
    if (cache == nullptr)
        return;
    // The entries themselves stay in m_textures, so GetMainTexture still returns the same slot
    // afterwards.
    for (uint32_t slot : m_textures) {
        if (slot != kNone)
            cache->DelTexture(slot);
    }
}

bool NP2DSImageFile::LoadXml(const std::string& path)
{
    TiXmlDocument document;
    if (!LoadDocument(document, path))
        return false;
    if (TiXmlElement* list = document.FirstChildElement("SCTexList")) {
        // These come before the loop because RegisterTexture reads SCTexManaged, and SCTexAsyn is
        // passed to it for each entry.
        NPXmlHelper::ImportAttri(list, "SCTexAuto", SCTexAuto);
        NPXmlHelper::ImportAttri(list, "SCTexAsyn", SCTexAsyn);
        NPXmlHelper::ImportAttri(list, "SCTexManaged", SCTexManaged);
        NPXmlHelper::ImportAttri(list, "SCTexIndex", SCTexIndex);
        for (TiXmlElement* tex = list->FirstChildElement(); tex != nullptr; tex = tex->NextSiblingElement()) {
            std::string texPath;
            std::string texFile;
            NPXmlHelper::ImportAttri(tex, "Path", texPath);
            NPXmlHelper::ImportAttri(tex, "File", texFile);
            m_textures.push_back(RegisterTexture(texPath, texFile, SCTexAsyn));
        }
    }
    Restore();
    if (TiXmlElement* list = document.FirstChildElement("ImageList")) {
        std::string texPath;
        std::string texFile;
        NPXmlHelper::ImportAttri(list, "TexturePath", texPath);
        NPXmlHelper::ImportAttri(list, "TextureFile", texFile);
        if (!texFile.empty()) {
            // The older single-texture form: the main texture is the first
            // entry of the list, whatever was appended.
            m_textures.push_back(RegisterTexture(texPath, texFile, false));
            // With no SCTexList the texture just appended is entry 0, but SCTexIndex is still
            // kNone; without this line the images would be made with no texture.
            SCTexIndex = 0;
        }
        // The lambda asks for the main texture whenever it makes an image, so the list and
        // SCTexIndex must be final by now.
        LoadAssetsXml(list, [this] { return NPMakeOwned<NP2DSImage>(GetMainTexture(), this); });
    }
    return true;
}

bool NP2DSImageFile::LoadBin(const std::string& path)
{
    NPFile file;
    if (!OpenRead(file, path))
        return false;
    uint32_t count = 0;
    // Same order as SaveBin: three flags, the index, then the number of textures.
    if (!NPBinHelper::ImportValue(file, SCTexAuto) || !NPBinHelper::ImportValue(file, SCTexAsyn) ||
        !NPBinHelper::ImportValue(file, SCTexManaged) || !NPBinHelper::ImportValue(file, SCTexIndex) ||
        !NPBinHelper::ImportValue(file, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::string texPath;
        std::string texFile;
        // A failed read ends the load, and the textures registered so far remain in the list.
        if (!NPBinHelper::ImportValue(file, texPath) || !NPBinHelper::ImportValue(file, texFile))
            return false;
        m_textures.push_back(RegisterTexture(texPath, texFile, SCTexAsyn));
    }
    Restore();
    // The variable is used again, now for the number of images.
    if (!NPBinHelper::ImportValue(file, count))
        return false;
    return LoadAssetsBin(file, count, [this] { return NPMakeOwned<NP2DSImage>(GetMainTexture(), this); });
}

bool NP2DSImageFile::SaveXml(const std::string& path)
{
    NP2DSTextureCache* cache = NP2DSTextureCache::sInstance;
    TiXmlDocument document;
    StartDocument(document);
    auto* list = new TiXmlElement("SCTexList");
    document.LinkEndChild(list);
    NPXmlHelper::ExportAttri(list, "SCTexAuto", SCTexAuto);
    NPXmlHelper::ExportAttri(list, "SCTexAsyn", SCTexAsyn);
    NPXmlHelper::ExportAttri(list, "SCTexManaged", SCTexManaged);
    NPXmlHelper::ExportAttri(list, "SCTexIndex", SCTexIndex);
    for (uint32_t slot : m_textures) {
        // An element is written for kNone as well, with empty Path and File. Loading turns the
        // empty File back into kNone: in a list of kNone, A, B with SCTexIndex 1, A is still the
        // main texture after reloading.
        TiXmlElement* tex = NPXmlHelper::ExportValue(list, "SCTex");
        const bool named = slot != kNone && cache != nullptr;
        NPXmlHelper::ExportAttri(tex, "Path", named ? cache->GetPath(slot) : std::string());
        NPXmlHelper::ExportAttri(tex, "File", named ? cache->GetFile(slot) : std::string());
    }
    SaveAssetsXml(document, "ImageList", "Image");
    return SaveDocument(document, path);
}

bool NP2DSImageFile::SaveBin(const std::string& path)
{
    return SaveStream(path, [this](NPStream& stream) {
        NP2DSTextureCache* cache = NP2DSTextureCache::sInstance;
        NPBinHelper::ExportValue(stream, SCTexAuto);
        NPBinHelper::ExportValue(stream, SCTexAsyn);
        NPBinHelper::ExportValue(stream, SCTexManaged);
        NPBinHelper::ExportValue(stream, SCTexIndex);
        // Counts the kNone entries too, as each of them is written below as two empty strings.
        NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_textures.size()));
        for (uint32_t slot : m_textures) {
            // The binary form always names the engine's own container.
            const bool named = slot != kNone && cache != nullptr;
            NPBinHelper::ExportValue(stream, named ? cache->GetPath(slot) : std::string());
            NPBinHelper::ExportValue(stream,
                                     named ? NPFileNameHelper::SafeName(cache->GetFile(slot)) + ".pzd" : std::string());
        }
        SaveAssetsBin(stream);
    });
}

void NP2DSImageFile::Clone(NP2DSAssetFile* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSImageFile>(source);
    if (other == nullptr)
        return;
    SCTexAuto = other->SCTexAuto;
    SCTexAsyn = other->SCTexAsyn;
    SCTexManaged = other->SCTexManaged;
    SCTexIndex = other->SCTexIndex;
    // Copies slot numbers only; nothing is registered again, and both files now refer to the same
    // cache slots.
    m_textures = other->m_textures;
    // Copies are cut from the main texture, as loaded images are.
    CloneAssets(*other, [this](uint32_t id) {
        // NP2DSImage::Clone does not copy the slot, so it has to be given here. That is why
        // m_textures and SCTexIndex are assigned before the images are made.
        return NPMakeOwned<NP2DSImage>(id, std::string(), GetMainTexture(), 0, 0, 0, 0, true, this);
    });
}
