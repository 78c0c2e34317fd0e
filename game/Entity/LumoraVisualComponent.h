#pragma once

#include <map>
#include <string>

#include "Component.h"
#include "NPOwned.h"
#include "Vec2D.h"

class NP2DSActorRef;
class NPNode;

namespace Lumora {

// The data of the actor-touched event (10, 14): the touch and the actor hit.
struct ActorTouchData
{
    Vezaz::Vec2D<int> position;
    Vezaz::Vec2D<int> second;
    NP2DSActorRef* actor = nullptr;
};

// Gives an entity one sprite actor: placed from the entity's transform
// events, drawn in one of the visual manager's five layers by depth, playing
// the animations of its actor file and reporting their end (10, 12) and
// their named events (10, 13) to the entity; touches are hit-tested against
// the actor's picture. The board, tile and background visuals derive from it.
//
// The actor instance belongs to the component while it is outside its layer
// node, and to the layer node (which owns its children) while it is one of
// them; the visual manager moves it between the two when it sorts a layer.
class LumoraVisualComponent : public Vezaz::Component
{
public:
    static const Vezaz::RTTI sRTTI;
    static constexpr const char* FAMILY = "Visual";
    static constexpr int LAYER_COUNT = 5;
    // A watched actor plays to its end.
    static constexpr int STOP_AT_END = -1;

    LumoraVisualComponent();
    ~LumoraVisualComponent() override;

    void OnEvent(Vezaz::Event* event) override;
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override;
    // Reads the required "Layer" setting and makes the actor instance.
    void OnCreate(const TiXmlElement* element) override;
    void OnFinalize() override;
    void OnDetached() override;
    void OnUpdate(float dt) override;
    const char* GetFamily() const override { return FAMILY; }

    // From the first frame, looping or not; reported when it ends.
    virtual void PlayAnim(const std::string& name, bool loop);
    // From startFrame, without looping; reported when it reaches stopFrame.
    virtual void PlayAnim(const std::string& name, int startFrame, int stopFrame);
    virtual void StopAnim();

    void CheckAnimEvents(NP2DSActorRef* actor);
    // False when the touch is taken by the actor (or one of its child actors).
    bool CheckEntityInput(int type, const Vezaz::Vec2D<int>& position, const Vezaz::Vec2D<int>& second,
                          NP2DSActorRef* actor);

    NP2DSActorRef* GetActor() const { return m_pActor; }
    int GetActorFile() const { return m_iActorFile; }
    void SetActorFile(int actorFile) { m_iActorFile = actorFile; }
    int GetLayer() const { return m_iLayer; }
    float GetDepth() const { return m_fDepth; }
    bool IsWatched(const NP2DSActorRef* actor) const;

    // The layer node takes the actor over, or hands it back (visual manager).
    void GiveActorTo(NPNode* layerNode);
    void TakeActorBack(NPNode* layerNode);

protected:
    void SendToEntity(int type, void* data);
    // Selects the named animation of the actor file; false (traced) when
    // nothing can play.
    bool SelectAnim(const std::string& name, bool loop);

    int m_iActorFile = -1;
    NP2DSActorRef* m_pActor = nullptr;
    int m_iLayer = 0;
    float m_fDepth = 0.0f;
    std::map<NP2DSActorRef*, int> m_WatchedActors; // actor -> stop frame

private:
    void ReleaseActor();

    NPOwned<NP2DSActorRef> m_ownedActor; // empty while a layer node owns it
};

} // namespace Lumora
