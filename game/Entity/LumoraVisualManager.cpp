/*
 * Keeps the drawing order of the sprite components with one list and one scene node per layer. The
 * lists change as soon as components come and go, while DoSortActors brings the nodes of dirty
 * layers into line before drawing and before event delivery. A linked actor belongs to its node,
 * so removing a component or destroying the manager first returns the actor to its component.
 */
#include "LumoraVisualManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Debug.h"
#include "Entity.h"
#include "NP2DSActorRef.h"
#include "TouchNode.h"

namespace Lumora {

namespace {

const char* const MANAGER_LAYER_OUT_OF_RANGE = "Visual Actor Layer is out of range.";

} // namespace

LumoraVisualManager::LumoraVisualManager() : m_pRoot(NPMakeOwned<TouchNode>())
{
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        NPOwned<NPNode> node = NPMakeOwned<NPNode>();
        node->SetName("layer Node " + std::to_string(layer));
        // The plain pointer stays usable after release() because the root owns the node from then
        // on.
        m_pLayerNodes[layer] = node.get();
        m_pRoot->AddChild(node.release());
    }
}

LumoraVisualManager::~LumoraVisualManager()
{
    // The destructor body runs before the members are destroyed, so the nodes still exist here.
    // Without this step the root would take the linked actors down with it, while their components
    // still pointed at them.
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        for (LumoraVisualComponent* component : m_LayerLists[layer])
            component->TakeActorBack(m_pLayerNodes[layer]);
    }
}

bool LumoraVisualManager::ValidLayer(int layer)
{
    const bool valid = layer >= 0 && layer < LAYER_COUNT;
    Debug::Assert(valid, MANAGER_LAYER_OUT_OF_RANGE);
    return valid;
}

NPNode* LumoraVisualManager::GetLayerNode(int layer) const
{
    return layer >= 0 && layer < LAYER_COUNT ? m_pLayerNodes[layer] : nullptr;
}

void LumoraVisualManager::AddComponent(LumoraVisualComponent* component)
{
    if (component == nullptr)
        return;
    Register(component);
    // A component outside the five layers is never drawn or sorted.
    if (!ValidLayer(component->GetLayer()) || m_Listed.count(component) != 0)
        return;
    m_LayerLists[component->GetLayer()].push_back(component);
    m_Listed.insert(component);
    // The actor is not linked yet; the next sort gives it to the layer node.
    m_bLayerDirty[component->GetLayer()] = true;
}

void LumoraVisualManager::RemoveComponent(LumoraVisualComponent* component)
{
    if (component == nullptr)
        return;
    Unregister(component);
    const int layer = component->GetLayer();
    // The layer must still be the one the component was added under, since it selects the list and
    // the node to remove it from.
    if (!ValidLayer(layer) || m_Listed.erase(component) == 0)
        return;
    m_LayerLists[layer].remove(component);
    component->TakeActorBack(m_pLayerNodes[layer]);
}

void LumoraVisualManager::MarkLayerDirty(int layer)
{
    if (layer >= 0 && layer < LAYER_COUNT)
        m_bLayerDirty[layer] = true;
}

void LumoraVisualManager::Update(float dt)
{
    NPVector3& position = m_pRoot->GetLocalTransform().translation;
    // The tree moves against the view: an offset of 100 puts the root at -100.
    const NPVector3 wanted(-m_fViewOffsetX, -m_fViewOffsetY, 0.0f);
    if (position.x != wanted.x || position.y != wanted.y || position.z != wanted.z) {
        position = wanted;
        m_pRoot->GetLocalTransform().dirty = true;
    }
    // The tree goes first, so that the component updates after it see the animation ends and
    // events of this same step.
    m_pRoot->Update(dt);
    UpdateActive(dt);
}

bool LumoraVisualManager::VCSortPredicate(const LumoraVisualComponent* a, const LumoraVisualComponent* b)
{
    return a->GetDepth() < b->GetDepth();
}

void LumoraVisualManager::DoSortActors()
{
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (!m_bLayerDirty[layer])
            continue;
        NPNode* node = m_pLayerNodes[layer];
        // All actors are unlinked and then linked again in sorted order, because the order of the
        // children is the drawing order. A greater depth comes later and is drawn on top.
        for (LumoraVisualComponent* component : m_LayerLists[layer])
            component->TakeActorBack(node);
        m_LayerLists[layer].sort(VCSortPredicate); // stable: equal depths keep their order
        for (LumoraVisualComponent* component : m_LayerLists[layer])
            component->GiveActorTo(node);
        m_bLayerDirty[layer] = false;
    }
}

void LumoraVisualManager::Display()
{
    Debug::TraceTimeBegin(1, false);
    DoSortActors();
    Debug::TraceTimeEnd("LumoraVisualManager DoSortActors");
    Debug::TraceTimeBegin(1, false);
    m_pRoot->Render();
    Debug::TraceTimeEnd("m_pRoot Render");
}

void LumoraVisualManager::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr)
        return;
    // Sorted first, so that touches meet the components in the order of their current depths, even
    // before the next Display.
    DoSortActors();
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        // A receiver may add or release components: walk a copy and skip
        // those that have left the lists meanwhile.
        const std::vector<LumoraVisualComponent*> front(m_LayerLists[layer].rbegin(), m_LayerLists[layer].rend());
        for (LumoraVisualComponent* component : front) {
            if (!event->propagate)
                return;
            // Only the pointer's value is looked up, so a component destroyed by an earlier
            // receiver is skipped without being dereferenced.
            if (m_Listed.count(component) == 0)
                continue;
            Vezaz::Entity* owner = component->GetOwner();
            if (owner != nullptr && owner->IsDead())
                continue;
            component->OnEvent(event);
        }
    }
}

} // namespace Lumora
