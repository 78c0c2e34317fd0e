#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "NPGUIEventHandler.h"
#include "NPObjectRef.h"

class NPGUIControl;

// Plays key frames on a control on a 33 ms tick clock. Subclasses apply the
// values of the current position in UpdateControl.
class NPGUIActorKeyCtrlBase : public NPObjectRef
{
public:
    explicit NPGUIActorKeyCtrlBase(NPGUIControl* control) : m_pControl(control) {}
    ~NPGUIActorKeyCtrlBase() override = default;

    virtual void Reset();
    virtual void Clear();
    virtual void Update(float seconds);
    virtual void UpdateControl() {}

    // Calls the play or stop handler when the state changes.
    void SetPlay(bool play);
    bool IsPlaying() const { return m_bPlaying; }
    // Index of the first key after the current tick, or -1.
    int GetNextFrameIndex() const;

    void SetPlayHandler(std::unique_ptr<NPGUIEventHandler> h) { m_playHandler = std::move(h); }
    void SetStopHandler(std::unique_ptr<NPGUIEventHandler> h) { m_stopHandler = std::move(h); }
    void SetWrapHandler(std::unique_ptr<NPGUIEventHandler> h) { m_wrapHandler = std::move(h); }

    uint32_t GetFrame() const { return m_uFrame; }
    uint32_t GetTime() const { return m_uTime; } // milliseconds into the pass
    NPGUIControl* GetControl() const { return m_pControl; }

    bool m_bLoop = false;
    bool m_bSoft = false;
    std::vector<uint32_t> m_keyFrames;

protected:
    // The segment the current tick lies in: key index i (the last key at or
    // before the tick; 0 before the first key), next index n (-1 after the
    // last key) and the fraction t in [0, 1].
    struct Segment
    {
        size_t i = 0;
        int n = -1;
        float t = 1.0f;
    };
    bool CurrentSegment(Segment& seg) const;
    // Whether a value array can be read with this controller's keys: an
    // array that does not hold one value per key is left alone.
    bool Matches(size_t valueCount) const { return valueCount != 0 && valueCount == m_keyFrames.size(); }

private:
    void Call(const std::unique_ptr<NPGUIEventHandler>& handler);

    bool m_bPlaying = false;
    uint32_t m_uFrame = 0;
    uint32_t m_uTime = 0;
    NPGUIControl* m_pControl; // not owned
    std::unique_ptr<NPGUIEventHandler> m_playHandler;
    std::unique_ptr<NPGUIEventHandler> m_stopHandler;
    std::unique_ptr<NPGUIEventHandler> m_wrapHandler;
};
