/*
 * Maps path and file names to slot numbers and loads the textures behind them when they are asked
 * for. The key map and allocator pick a slot, and the paths, files and wraps are parallel tables
 * indexed by it. GetTextureID registers a name, GetTexture returns the texture or loads it through
 * ResTexture, and DelTexture drops only the texture, so the names left in the slot can load it
 * again.
 */
#include "NPTexturePalette.h"

#include "NPPixelFormat.h"
#include "NPSourceTexture.h"

NP_IMPLEMENT_RTTI(NPTexturePalette, NPObjectRef)

NPTexturePalette::NPTexturePalette(uint32_t slots)
    : m_pAllocator(NPMakeOwned<NPIDAllocator>(slots)), m_paths(slots), m_files(slots), m_slots(slots)
{}

NPTexturePalette::~NPTexturePalette()
{
    DelTextureAll();
}

NPTexturePalette::TextureWrap* NPTexturePalette::GetWrap(uint32_t slot)
{
    return slot < m_slots.size() ? &m_slots[slot] : nullptr;
}

const std::string& NPTexturePalette::GetPath(uint32_t slot) const
{
    // Static because a reference is returned: it must outlive the call.
    static const std::string kEmpty;
    return slot < m_paths.size() ? m_paths[slot] : kEmpty;
}

const std::string& NPTexturePalette::GetFile(uint32_t slot) const
{
    static const std::string kEmpty;
    return slot < m_files.size() ? m_files[slot] : kEmpty;
}

// The key is the plain concatenation, so "a/" + "b.png" and "a" + "/b.png" share one slot. The
// async flag counts only when the name is first registered; later calls get the slot's existing
// setting.
uint32_t NPTexturePalette::GetTextureID(const std::string& path, const std::string& file, bool create, bool async)
{
    const std::string key = path + file;
    uint32_t slot = kNone;
    auto it = m_keys.find(key);
    if (it != m_keys.end() && it->second != kNone) {
        slot = it->second;
    } else {
        slot = m_pAllocator->AllocID();
        // A failed allocation is stored as kNone too. The lookup above treats that entry as
        // missing, so the next call for this name tries again.
        m_keys[key] = slot;
        if (slot != kNone) {
            m_paths[slot] = path;
            m_files[slot] = file;
            m_slots[slot].managed = 1;
            m_slots[slot].async = async ? 1 : 0;
        }
    }
    // An existing texture is kept. If creation fails the slot is still returned, and GetTexture
    // will try the load again.
    if (slot != kNone && create && !m_slots[slot].texture) {
        if (NPOwned<NPTexture> texture = CreateTexture(slot)) {
            texture->SetID(slot);
            m_slots[slot].texture = std::move(texture);
            m_slots[slot].idleCount = 0;
        }
    }
    return slot;
}

NPOwned<NPTexture> NPTexturePalette::CreateTexture(uint32_t slot)
{
    // No mipmaps, and the pixels are to be released. The result is null when the image loader has
    // no reader for the extension.
    return NPOwned<NPTexture>(
        NPSourceTexture::Create(m_paths[slot] + m_files[slot], false, true, m_slots[slot].async != 0));
}

NPTexture* NPTexturePalette::GetTexture(uint32_t slot)
{
    if (slot >= m_slots.size())
        return nullptr;
    TextureWrap& wrap = m_slots[slot];
    if (wrap.texture) {
        // Each request through here or ResTexture restarts the idle count.
        wrap.idleCount = 0;
        return wrap.texture.get();
    }
    return ResTexture(slot);
}

NPTexture* NPTexturePalette::ResTexture(uint32_t slot)
{
    if (slot >= m_slots.size())
        return nullptr;
    TextureWrap& wrap = m_slots[slot];
    // A slot without a file name has nothing to load from, so an unregistered or blank-texture
    // slot yields null here.
    if (!wrap.texture && !m_files[slot].empty()) {
        wrap.texture = CreateTexture(slot);
        if (wrap.texture)
            wrap.texture->SetID(slot);
    }
    wrap.idleCount = 0;
    return wrap.texture.get();
}

void NPTexturePalette::DeleteSlotTexture(uint32_t slot)
{
    if (slot >= m_slots.size())
        return;
    // Path, file and key stay, which is what lets ResTexture load the same image into the same
    // slot later.
    m_slots[slot].texture.reset();
}

void NPTexturePalette::DelTexture(uint32_t slot)
{
    DeleteSlotTexture(slot);
}

void NPTexturePalette::DelTextureAll()
{
    for (uint32_t slot = 0; slot < m_slots.size(); ++slot) {
        m_pAllocator->FreeID(slot);
        DeleteSlotTexture(slot);
        // With the names cleared, an id kept from before finds no file and gets null instead of
        // reloading the old image.
        m_paths[slot].clear();
        m_files[slot].clear();
    }
    m_keys.clear();
}

int NPTexturePalette::GetAllVideoTexCnt() const
{
    int count = 0;
    for (const TextureWrap& wrap : m_slots)
        if (wrap.texture)
            ++count;
    return count;
}

namespace {

uint32_t VideoBytesPerPixel(uint32_t format)
{
    switch (format) {
    case NPPixelFormat::kL8:
    case NPPixelFormat::kA8:
    case NPPixelFormat::kStencil8: return 1;
    case NPPixelFormat::kRGB888: return 3;
    case NPPixelFormat::kRGBA8888:
    case NPPixelFormat::kPVRTC_RGB4:
    case NPPixelFormat::kPVRTC_RGBA4: return 4;
    case NPPixelFormat::kLA88:
    case NPPixelFormat::kRGB565:
    case NPPixelFormat::kRGBA4444:
    case NPPixelFormat::kRGBA5551:
    case NPPixelFormat::kDepth16:
    case NPPixelFormat::kPVRTC_RGB2:
    case NPPixelFormat::kPVRTC_RGBA2: return 2;
    default: return 0;
    }
}

} // namespace

// Counts level 0 at the padded storage size: a 300 x 200 RGBA8888 image stored as 512 x 256 adds
// 524288 bytes. An asynchronous texture that is still loading is 0 x 0 and adds nothing.
uint32_t NPTexturePalette::GetAllVideoMemory() const
{
    uint32_t total = 0;
    for (const TextureWrap& wrap : m_slots)
        if (wrap.texture)
            total +=
                wrap.texture->GetWidth() * wrap.texture->GetHeight() * VideoBytesPerPixel(wrap.texture->GetFormat());
    return total;
}
