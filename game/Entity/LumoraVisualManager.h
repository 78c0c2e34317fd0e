#pragma once

#include <list>
#include <set>

#include "ComponentManager.h"
#include "LumoraVisualComponent.h"
#include "NPOwned.h"
#include "Singleton.h"

class NPNode;

namespace Lumora {

class TouchNode;

// Keeps the sprite visual components in five drawing layers under one root
// node: orders each layer by depth when it changed, updates and draws the
// node tree (layer 0 first, lowest depth first within a layer) and delivers
// events front to back. Main thread only.
class LumoraVisualManager : public Vezaz::ComponentManager<LumoraVisualComponent>,
                            public Vezaz::Singleton<LumoraVisualManager>
{
public:
    static constexpr int LAYER_COUNT = LumoraVisualComponent::LAYER_COUNT;

    LumoraVisualManager();
    // Hands every actor back to its component before the nodes go.
    ~LumoraVisualManager() override;

    void AddComponent(LumoraVisualComponent* component);
    void RemoveComponent(LumoraVisualComponent* component);
    // Components of active entities (entity-id order), then the node tree,
    // which advances every actor; ends and events of this step are reported
    // in the same update.
    void Update(float dt) override;
    void Display();
    void DoSortActors();
    // Layers 4 to 0, each from its front-most component, until one clears
    // the propagate flag; components of dead entities are skipped.
    void OnEvent(Vezaz::Event* event) override;
    static bool VCSortPredicate(const LumoraVisualComponent* a, const LumoraVisualComponent* b);

    void MarkLayerDirty(int layer);
    TouchNode* GetRoot() const { return m_pRoot.get(); }
    NPNode* GetLayerNode(int layer) const;
    const std::list<LumoraVisualComponent*>& GetLayerList(int layer) const { return m_LayerLists[layer]; }

private:
    static bool ValidLayer(int layer);

    NPOwned<TouchNode> m_pRoot;
    NPNode* m_pLayerNodes[LAYER_COUNT] = {}; // children of the root
    bool m_bLayerDirty[LAYER_COUNT] = {};
    std::list<LumoraVisualComponent*> m_LayerLists[LAYER_COUNT];
    std::set<const LumoraVisualComponent*> m_Listed; // every component of the lists
    float m_fViewOffsetX = 0.0f;
    float m_fViewOffsetY = 0.0f;
};

} // namespace Lumora
