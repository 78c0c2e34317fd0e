#pragma once

#include <map>
#include <memory>
#include <string>

#include "LumoraVisualComponent.h"
#include "PairlinkSprite.h"

class NPParticleSFX;

namespace Lumora {

class PairlinkItemVisual;

// The layer above a tile on which its removal animations, particles and
// attachment effects play, on the companion entity "PairlinkItemShow". It
// draws from the tile's own actor file (its appearance clone, or the bomb or
// star file), so a removal looks like the tile it removes.
class ItemShow : public LumoraVisualComponent
{
public:
    static const Vezaz::RTTI sRTTI;
    static constexpr const char* EFFECT_PATH = "Art/Pairlink/Action/Square/";
    static constexpr const char* EFFECT_FILE = "Square_Effect.npAction";

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<ItemShow>(); }
    void OnCreate(const TiXmlElement* element) override;

    // Makes the sprites and links tile and companion both ways.
    void SetRelatedItem(PairlinkItemVisual* item);
    PairlinkItemVisual* GetRelatedItem() const { return m_pItem; }
    void InitItemShow(float x, float y, float scale);
    // Hides the tile's sprite and plays on the companion's.
    void ItemAction(const std::string& action, bool loop);
    // Shows the particle of that type at the cell centre (made once per type
    // and kept); the one shown before is hidden.
    void ItemParticleAction(int type);
    // Once, unless the previous effect still plays (then false, traced);
    // an empty name does nothing.
    bool PlayEffect(const std::string& effect);
    void InvalideItem();
    void HideSprites();

    PairlinkSprite& GetSprite() { return m_Sprite; }
    PairlinkSprite& GetHint() { return m_Hint; }
    PairlinkSprite& GetEffect() { return m_Effect; }
    // The particle type last shown, -1 for none.
    int GetShownParticle() const { return m_iShownParticle; }

private:
    PairlinkItemVisual* m_pItem = nullptr;
    PairlinkSprite m_Sprite;
    PairlinkSprite m_Hint;
    PairlinkSprite m_Effect;
    bool m_bSpritesMade = false;
    std::map<int, NPParticleSFX*> m_Particles; // owned by the root node
    int m_iShownParticle = -1;
};

} // namespace Lumora
