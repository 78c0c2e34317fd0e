#pragma once

#include <cstdint>
#include <vector>

#include "NP2DSAsset.h"
#include "NPRect.h"

class NP2DSCollider;
class NP2DSImageRef;

// One still picture: image references in drawing order, a bounding
// rectangle and colliders. A MulLanguage frame holds one image reference
// per display language; an AcceptScale frame is a nine-slice (references 0
// to 8 in row order) that only the stretched frame drawer draws.
class NP2DSFrame : public NP2DSAsset
{
    NP_DECLARE_RTTI

public:
    static constexpr uint32_t kSliceCount = 9;

    NP2DSFrame(uint32_t id, const std::string& name, NP2DSAssetFile* file);
    explicit NP2DSFrame(NP2DSAssetFile* file);
    // Deletes the image references and colliders.
    ~NP2DSFrame() override;

    void LoadXml(TiXmlElement* node) override;
    void SaveXml(TiXmlElement* node) override;
    bool LoadBin(NPStream& stream) override;
    void SaveBin(NPStream& stream) override;
    // Name, Bounding and flags (not the id), then copies of every image
    // reference and collider made with this frame's file.
    void Clone(NP2DSAsset* source) override;

    NPRect GetBounding() const { return Bounding; }
    // The nine-slice's natural size, or the union of the image references'
    // boundings; always reaching to the origin.
    NPRect CalBounding() const;

    // The references this frame draws for `language`: all of them, or for a
    // MulLanguage frame only the one at that index (none past the end).
    std::vector<NP2DSImageRef*> GetDrawnRefs(uint32_t language) const;

    const NPOwnedVector<NP2DSImageRef>& GetImageRefs() const { return m_imageRefs; }
    const NPOwnedVector<NP2DSCollider>& GetColliders() const { return m_colliders; }
    void AddImageRef(NPOwned<NP2DSImageRef> ref);
    void AddCollider(NPOwned<NP2DSCollider> collider);

    NPRect Bounding = NPRect::Empty;
    bool BoundCustom = false;
    bool MulLanguage = false;
    bool AcceptScale = false;

private:
    void DeleteParts();

    NPOwnedVector<NP2DSImageRef> m_imageRefs;
    NPOwnedVector<NP2DSCollider> m_colliders;
};
