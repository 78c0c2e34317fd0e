/*
 * Ties one sprite actor to an entity: transform and depth events place it, touches are tested
 * against it, and each update turns finished animations and fired animation events into entity
 * events. OnCreate makes the actor, OnFinalize registers the component with the visual manager,
 * and OnDetached undoes both. The actor's ownership moves between the component and a layer node,
 * so m_pActor is the pointer to work with, while m_ownedActor shows whether the component has to
 * free it. An actor file must be set before an animation can play.
 */
#include "LumoraVisualComponent.h"

#include <cstdio>
#include <string>

#include <tinyxml.h>

#include "Debug.h"
#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "InputData.h"
#include "LumoraVisualManager.h"
#include "NP2DSActor.h"
#include "NP2DSActorFile.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSActorRef.h"
#include "Transform.h"

namespace Lumora {

const Vezaz::RTTI LumoraVisualComponent::sRTTI("LumoraVisualComponent", &Vezaz::Component::sRTTI);

namespace {

const char* const LAYER_OUT_OF_RANGE = "Visual Actor Layer is out of range.";

} // namespace

LumoraVisualComponent::LumoraVisualComponent() = default;

LumoraVisualComponent::~LumoraVisualComponent()
{
    // Covers a component destroyed without OnDetached; after OnDetached both pointers are empty
    // and this does nothing.
    ReleaseActor();
}

std::unique_ptr<Vezaz::Component> LumoraVisualComponent::Clone() const
{
    return std::make_unique<LumoraVisualComponent>();
}

void LumoraVisualComponent::OnCreate(const TiXmlElement* element)
{
    const TiXmlElement* layer = element ? element->FirstChildElement("Layer") : nullptr;
    int value = -1;
    // Only the leading number counts, so "2 front" reads as 2. A failed read leaves value at -1.
    if (layer == nullptr || layer->GetText() == nullptr || std::sscanf(layer->GetText(), "%d", &value) != 1) {
        // The setting is required; without it the component stays out of
        // every layer (the manager refuses layers outside 0 to 4).
        Debug::Trace("LumoraVisualComponent: missing Layer setting\n");
    }
    m_iLayer = value;
    // A repeated OnCreate must free the earlier actor before m_pActor is pointed at the new one.
    ReleaseActor();
    m_ownedActor = NPMakeOwned<NP2DSActorRef>(nullptr);
    m_pActor = m_ownedActor.get();
}

void LumoraVisualComponent::OnFinalize()
{
    if (LumoraVisualManager::self)
        LumoraVisualManager::self->AddComponent(this);
}

void LumoraVisualComponent::OnDetached()
{
    // Leaving the manager comes first: it unlinks the actor from its layer node and returns it, so
    // that ReleaseActor below can free it.
    if (LumoraVisualManager::self)
        LumoraVisualManager::self->RemoveComponent(this);
    if (m_pActor)
        m_pActor->SetEnabled(false);
    // The keys are actor pointers, so they go before the actor itself does.
    m_WatchedActors.clear();
    ReleaseActor();
}

void LumoraVisualComponent::ReleaseActor()
{
    // A set m_pActor with an empty m_ownedActor means that a layer node owns the actor. It is
    // taken back first, because the reset below frees only what the component owns.
    if (m_pActor && !m_ownedActor) {
        NPNode* parent = m_pActor->GetParent();
        if (parent)
            TakeActorBack(parent);
    }
    m_ownedActor.reset();
    m_pActor = nullptr;
}

void LumoraVisualComponent::GiveActorTo(NPNode* layerNode)
{
    if (layerNode == nullptr || !m_ownedActor)
        return;
    // release() gives up ownership without freeing. m_pActor keeps pointing at the actor, which
    // now lives as long as the node keeps it.
    layerNode->AddChild(m_ownedActor.release());
}

void LumoraVisualComponent::TakeActorBack(NPNode* layerNode)
{
    // Only the actor's current parent can hand it back, and only while the component does not own
    // it. The manager can therefore call this for each listed component, including one whose actor
    // has not been linked yet.
    if (layerNode == nullptr || m_pActor == nullptr || m_ownedActor || m_pActor->GetParent() != layerNode)
        return;
    // Unlinking comes before the component takes ownership, so that the node and m_ownedActor
    // never both own the actor.
    layerNode->UnlinkChild(m_pActor);
    m_pActor->SetParent(nullptr);
    m_ownedActor.reset(m_pActor);
}

bool LumoraVisualComponent::IsWatched(const NP2DSActorRef* actor) const
{
    // The cast only matches the map's key type; the lookup does not touch the actor.
    return m_WatchedActors.count(const_cast<NP2DSActorRef*>(actor)) != 0;
}

void LumoraVisualComponent::SendToEntity(int type, void* data)
{
    if (owner == nullptr)
        return;
    // The event lives on the stack, so a receiver must not keep a pointer to it after the call.
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, type, data);
    owner->OnEvent(&event);
}

void LumoraVisualComponent::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr)
        return;
    if (event->category == Vezaz::EVENT_CATEGORY_TRANSFORM && event->type == Vezaz::EVENT_TRANSFORM_APPLY) {
        const auto* change = static_cast<const Vezaz::TransformChangeData*>(event->data);
        if (change && m_pActor) {
            // The entity's placement is the actor's base ("World") transform;
            // its animation's lead layer drives the "Local" one.
            m_pActor->WorldTrans = NPVector3(change->newLocal.position.x, change->newLocal.position.y, 0.0f);
            m_pActor->WorldAngle = change->newLocal.rotation;
            m_pActor->WorldScale = NPVector3(change->newLocal.scale.x, change->newLocal.scale.y, 1.0f);
            m_pActor->SetWorldChanged();
        }
        return;
    }
    if (event->category != Vezaz::EVENT_CATEGORY_ENTITY)
        return;
    switch (event->type) {
    case Vezaz::EVENT_ENTITY_TRANSFORM_CHANGED: {
        const auto* change = static_cast<const Vezaz::TransformChangeData*>(event->data);
        if (change && m_pActor) {
            // Only position and rotation are taken here; the scale stays as the last applied local
            // change left it.
            m_pActor->WorldTrans = NPVector3(change->newWorld.position.x, change->newWorld.position.y, 0.0f);
            m_pActor->WorldAngle = change->newWorld.rotation;
            m_pActor->SetWorldChanged();
        }
        break;
    }
    case Vezaz::EVENT_ENTITY_DEPTH_CHANGED:
        if (event->data) {
            m_fDepth = *static_cast<const float*>(event->data);
            Debug::Assert(m_iLayer >= 0 && m_iLayer < LAYER_COUNT, LAYER_OUT_OF_RANGE);
            // Depth changes only mark the layer. The sort waits for the manager's next Display or
            // OnEvent, so several changes in between cost one sort.
            if (LumoraVisualManager::self)
                LumoraVisualManager::self->MarkLayerDirty(m_iLayer);
        }
        break;
    case Vezaz::EVENT_ENTITY_TOUCH_DOWN:
    case Vezaz::EVENT_ENTITY_TOUCH_UP:
    case Vezaz::EVENT_ENTITY_TOUCH_MOVE:
    case Vezaz::EVENT_ENTITY_TAP:
        if (m_pActor && event->data) {
            const auto* touch = static_cast<const Vezaz::TouchData*>(event->data);
            const Vezaz::Vec2D<int> position(touch->input.x, touch->input.y);
            const Vezaz::Vec2D<int> second(touch->input.x2, touch->input.y2);
            // The result false means that the touch was taken. The manager checks the propagate
            // flag before each component, so those further back do not see the event.
            if (!CheckEntityInput(event->type, position, second, m_pActor))
                event->propagate = false;
        }
        break;
    default: break;
    }
}

// Works from the actor down through its child actors. On a touch-down a hit is reported to the
// owner, and the propagate flag its receivers leave behind decides whether the children are tried
// as well. A miss also goes on to the children. Touch-up, move and tap are taken without a hit
// test as soon as there is an actor.
bool LumoraVisualComponent::CheckEntityInput(int type, const Vezaz::Vec2D<int>& position,
                                             const Vezaz::Vec2D<int>& second, NP2DSActorRef* actor)
{
    if (actor == nullptr)
        return true;
    bool result = true;
    if (type == Vezaz::EVENT_ENTITY_TOUCH_DOWN) {
        if (actor->IsEnabled() && actor->WasPointInside(position.x, position.y)) {
            ActorTouchData data{position, second, actor};
            Vezaz::Event touched(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_ACTOR_TOUCHED, &data);
            if (owner)
                owner->OnEvent(&touched);
            result = touched.propagate;
        }
    } else if (type == Vezaz::EVENT_ENTITY_TOUCH_UP || type == Vezaz::EVENT_ENTITY_TOUCH_MOVE ||
               type == Vezaz::EVENT_ENTITY_TAP) {
        result = false;
    }
    if (result) {
        for (NPRenderObject* child : actor->GetChildren()) {
            // The exact type is compared, which makes the static_cast below valid; a child of a
            // derived class is passed over.
            if (child->GetRTTI() != &NP2DSActorRef::sRTTI)
                continue;
            if (!CheckEntityInput(type, position, second, static_cast<NP2DSActorRef*>(child)))
                return false;
        }
    }
    return result;
}

void LumoraVisualComponent::OnUpdate(float)
{
    if (m_pActor)
        CheckAnimEvents(m_pActor);
}

void LumoraVisualComponent::CheckAnimEvents(NP2DSActorRef* actor)
{
    if (actor == nullptr)
        return;
    auto watched = m_WatchedActors.find(actor);
    if (watched != m_WatchedActors.end()) {
        const int stop = watched->second;
        bool over = actor->WasPlayOver();
        // Compared with >= because one long step can jump over the stop frame: with stop 12, a
        // move from tick 11 to 14 still ends the animation.
        if (!over && stop != STOP_AT_END && actor->m_uTick >= stop) {
            actor->m_bPlaying = false;
            over = true;
        }
        if (over) {
            // Erased before the report, because a receiver may call PlayAnim and watch the same
            // actor again; erasing afterwards would drop that new entry.
            m_WatchedActors.erase(watched);
            SendToEntity(Vezaz::EVENT_ENTITY_ANIMATION_END, actor);
        }
    }
    // A copy: a receiver may play another animation, which clears the list
    // at the actor's next update only, but may also replace the actor's file.
    const std::vector<std::string> events = actor->GetEvents();
    for (const std::string& name : events) {
        // Receivers get a non-const pointer to this copy, which lasts only for the call and can be
        // changed without altering the list being walked.
        std::string text = name;
        SendToEntity(Vezaz::EVENT_ENTITY_ANIMATION_EVENT, &text);
    }
    for (NPRenderObject* child : actor->GetChildren()) {
        if (child->GetRTTI() == &NP2DSActorRef::sRTTI)
            CheckAnimEvents(static_cast<NP2DSActorRef*>(child));
    }
}

bool LumoraVisualComponent::SelectAnim(const std::string& name, bool loop)
{
    if (m_pActor == nullptr || m_iActorFile < 0) {
        Debug::Trace("No Anim Played. %s, %s\n", name.c_str(), owner ? owner->name.c_str() : "");
        return false;
    }
    NP2DSActorFileMgr* files = NP2DSActorFileMgr::sInstance;
    const auto fileId = static_cast<uint32_t>(m_iActorFile);
    NP2DSAssetFile* file = files ? files->GetLoadedFileIfAny(fileId) : nullptr;
    // Unlike the other failures here, an actor file that is not loaded returns false without a
    // trace.
    if (file == nullptr)
        return false;
    const uint32_t assetId = file->GetAssetID(name);
    if (assetId == NP2DSActorRef::kNone) {
        Debug::Trace("Error Anim Name!\n");
        return false;
    }
    m_pActor->SetActor(fileId, assetId);
    // Fetched after SetActor, so that the loop flag lands on the newly selected animation and not
    // on the previous one.
    NP2DSActor* actor = m_pActor->GetActor();
    if (actor == nullptr) {
        Debug::Trace("Error Anim Name!\n");
        return false;
    }
    actor->Loop = loop;
    m_pActor->Reset();
    return true;
}

void LumoraVisualComponent::PlayAnim(const std::string& name, bool loop)
{
    if (!SelectAnim(name, loop))
        return;
    m_pActor->m_bPlaying = true;
    // Overwrites the stop frame of an earlier PlayAnim, which could otherwise cut this animation
    // short.
    m_WatchedActors[m_pActor] = STOP_AT_END;
}

void LumoraVisualComponent::PlayAnim(const std::string& name, int startFrame, int stopFrame)
{
    if (!SelectAnim(name, false))
        return;
    // A negative start frame counts as 0; the value has to fit in 16 bits.
    const auto start = static_cast<uint16_t>(startFrame < 0 ? 0 : startFrame);
    m_pActor->m_uTick = start;
    // Tick and elapsed time must agree: start 10 with a tick length of 33 gives 330. Both elapsed
    // values are set alike, so no time before the start frame lies between them.
    m_pActor->m_uElapsed = m_pActor->m_uPrevElapsed = static_cast<uint32_t>(start) * m_pActor->m_uTickLength;
    m_pActor->m_bPlaying = true;
    // A stopFrame of -1 equals STOP_AT_END, so the animation then plays to its end.
    m_WatchedActors[m_pActor] = stopFrame;
}

void LumoraVisualComponent::StopAnim()
{
    if (m_pActor == nullptr)
        return;
    m_pActor->m_bPlaying = false;
    // Removing the entry first keeps the next CheckAnimEvents from reporting the same end again.
    // The report below goes out even if the actor was not being watched.
    m_WatchedActors.erase(m_pActor);
    SendToEntity(Vezaz::EVENT_ENTITY_ANIMATION_END, m_pActor);
}

} // namespace Lumora
