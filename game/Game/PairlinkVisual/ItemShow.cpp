/*
 * Plays a tile's removal actions, particles and attachment effects on a separate actor, so they
 * can outlast the tile's own picture. SetRelatedItem must run first, as it makes the actor and the
 * three sprites; InitItemShow then places them. The tile calls ItemAction, ItemParticleAction and
 * PlayEffect as its states change, and InvalideItem clears the lot.
 */
#include "ItemShow.h"

#include "Debug.h"
#include "NP2DSActorRef.h"
#include "NPParticleSFX.h"
#include "PairlinkItemVisual.h"
#include "ParticleManager.h"

namespace Lumora {

const Vezaz::RTTI ItemShow::sRTTI{"ItemShow", &LumoraVisualComponent::sRTTI};

void ItemShow::OnCreate(const TiXmlElement* element)
{
    LumoraVisualComponent::OnCreate(element);
    // The base call above has to come first: m_pActor is used here without a check.
    m_pActor->SetName("ItemShow");
}

void ItemShow::SetRelatedItem(PairlinkItemVisual* item)
{
    // Calling this again with another tile changes the links alone; the sprites are made once, and
    // the tile's SetType, SetBomb or SetStar gives the removal sprite its new file.
    m_pItem = item;
    if (item)
        item->SetCompanion(this);
    if (m_pActor == nullptr)
        OnCreate(nullptr);
    if (m_bSpritesMade)
        return;
    m_bSpritesMade = true;
    const int hintFile = PairlinkSprite::ActorFileId(PairlinkItemVisual::EFFECT_PATH, PairlinkItemVisual::EFFECT_FILE,
                                                     "ItemShow::SetRelatedItem hint file");
    const int effectFile =
        PairlinkSprite::ActorFileId(EFFECT_PATH, EFFECT_FILE, "ItemShow::SetRelatedItem effect file");
    // Starts from the file the tile has now, or -1 for no picture when there is no tile.
    m_Sprite.Create(m_pActor, item ? item->GetSprite().GetActorFile() : -1, "remove");
    m_Hint.Create(m_pActor, hintFile, "hint");
    m_Hint.Play(PairlinkItemVisual::HINT_ACTION, true);
    m_Hint.Show(false);
    m_Effect.Create(m_pActor, effectFile, "effect");
}

void ItemShow::InitItemShow(float x, float y, float scale)
{
    if (m_pActor) {
        m_pActor->LocalTrans.x = x;
        m_pActor->LocalTrans.y = y;
        m_pActor->LocalScale.x = scale;
        m_pActor->LocalScale.y = scale;
        m_pActor->SetLocalChanged();
    }
    HideSprites();
}

void ItemShow::HideSprites()
{
    // Particles are left running, so a tile can show its own action again without cutting one off.
    m_Sprite.Show(false);
    m_Hint.Show(false);
    m_Effect.Show(false);
}

void ItemShow::ItemAction(const std::string& action, bool loop)
{
    if (m_pItem)
        m_pItem->GetSprite().Show(false);
    m_Sprite.Play(action, loop);
    // A tile without an actor file gives the companion none either, and the sprite then stays
    // hidden.
    m_Sprite.Show(m_Sprite.GetActorFile() != -1);
}

void ItemShow::ItemParticleAction(int type)
{
    // Asking for the same type again skips this, so that particle is not switched off before its
    // restart below.
    if (m_iShownParticle != -1 && m_iShownParticle != type) {
        auto previous = m_Particles.find(m_iShownParticle);
        if (previous != m_Particles.end() && previous->second)
            previous->second->SetEnabled(false);
    }
    m_iShownParticle = type;
    // A reference into the map, so the assignment below fills the entry itself. If no particle can
    // be made the entry stays null and the next call tries again. Example: types 1, 20, 1 make two
    // particles, and the third call reuses the first.
    NPParticleSFX*& particle = m_Particles[type];
    if (particle == nullptr && ParticleManager::self && m_pActor) {
        NPOwned<NPParticleSFX> made = ParticleManager::self->CreateParticle(type);
        particle = made.get();
        // The actor takes ownership here, which is why the map holds plain pointers and nothing in
        // this class deletes them.
        if (made)
            m_pActor->AddChild(made.release());
    }
    if (particle) {
        particle->SetEnabled(true);
        particle->Active();
    }
}

bool ItemShow::PlayEffect(const std::string& effect)
{
    if (effect.empty())
        return false;
    if (m_Effect.IsPlaying()) {
        Debug::Trace("[ItemShow]Play effect failed: effect [%s] was playing\n", m_Effect.GetAction().c_str());
        return false;
    }
    m_Effect.Play(effect, false);
    m_Effect.Show(true);
    return true;
}

void ItemShow::InvalideItem()
{
    m_Sprite.Reset();
    m_Hint.Reset();
    m_Effect.Reset();
    // Particles are switched off but kept in the map for the next tile.
    for (auto& entry : m_Particles) {
        if (entry.second)
            entry.second->SetEnabled(false);
    }
    m_iShownParticle = -1;
}

} // namespace Lumora
