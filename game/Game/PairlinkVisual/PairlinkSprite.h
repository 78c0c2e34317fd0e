#pragma once

#include <cstdint>
#include <string>

class NP2DSActorRef;
class NPNode;

namespace Lumora {

// One child actor of a visual: an actor instance under the visual's root
// node, playing the actions of one actor file by name. The root node owns
// the instance; this keeps a plain pointer that is valid while the root
// lives. Without art (no file, or an action the file lacks) the sprite keeps
// its state (shown, alpha, place, last action) and draws nothing, so a
// damaged bundle costs the look, never the game.
class PairlinkSprite
{
public:
    // The id of an actor file of the catalogue, loading it; -1 (traced with
    // `assertion`) when it is missing or damaged.
    static int ActorFileId(const std::string& path, const std::string& file, const char* assertion);

    // Makes the instance under `parent` (hidden); `actorFile` -1 for none.
    void Create(NPNode* parent, int actorFile, const std::string& name);
    void SetActorFile(int actorFile) { m_iActorFile = actorFile; }
    int GetActorFile() const { return m_iActorFile; }

    // Selects the action from the start; false when it cannot be drawn.
    bool Play(const std::string& action, bool loop);
    // Stops, rewinds and hides.
    void Reset();

    void Show(bool shown);
    bool IsShown() const { return m_bShown; }
    void SetAlpha(float alpha);
    float GetAlpha() const { return m_fAlpha; }
    void SetPosition(float x, float y);
    float GetX() const { return m_fX; }
    float GetY() const { return m_fY; }
    void SetScale(float x, float y);
    float GetScaleX() const { return m_fScaleX; }
    void SetAngle(float degrees);
    float GetAngle() const { return m_fAngle; }

    // The action last asked for ("" after Reset) and whether it loops.
    const std::string& GetAction() const { return m_strAction; }
    bool IsLooping() const { return m_bLoop; }
    // Playing and not yet at its end (false without art).
    bool IsPlaying() const;
    // Width of the current frame's bounding box in pixels, 0 without art.
    float GetArtWidth() const;

    NP2DSActorRef* GetActorRef() const { return m_pActor; }

private:
    NP2DSActorRef* m_pActor = nullptr; // owned by the parent node
    int m_iActorFile = -1;
    std::string m_strAction;
    bool m_bLoop = false;
    bool m_bDrawn = false;
    bool m_bShown = false;
    float m_fAlpha = 1.0f;
    float m_fX = 0.0f, m_fY = 0.0f;
    float m_fScaleX = 1.0f, m_fScaleY = 1.0f;
    float m_fAngle = 0.0f;
};

} // namespace Lumora
