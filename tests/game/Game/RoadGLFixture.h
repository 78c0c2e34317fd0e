#pragma once

#include <functional>
#include <string>

#include "Entity.h"
#include "EntityManager.h"
#include "FixedStepGLFixture.h"
#include "NPGUIControl.h"
#include "PairlinkAI.h"
#include "PanelCenter.h"
#include "SocketPump.h"
#include "FrameWait.h"

// The game on headless GL talking to a game server over real sockets: the
// steps a road test walks with (frames until a page shows, the mode's rules,
// a pair removed by touch).
class RoadGLFixture : public FixedStepGLFixture
{
protected:
    static constexpr int kRoadGLMaxFrames = 32 * 40;
    static constexpr int kRoadGLFramesBetweenPairs = 8;

    // Frames until done() holds; real sockets need real time now and then.
    bool FramesUntil(const std::function<bool()>& done, int frames = kRoadGLMaxFrames)
    {
        int i = 0;
        return FramesUntilAnswered(
            [this, &i] {
                Frame();
                if (i++ % 8 == 7)
                    PumpUntil([] { return false; }, 2);
            },
            done, frames, int(kDt * 1000));
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    template <class Page>
    static Page* Find(int type)
    {
        return dynamic_cast<Page*>(Lumora::PanelCenter::self->GetPanel(type, false));
    }
    // The rules of the live game entity of that name; null when none.
    static Lumora::PairlinkAI* Rules(const std::string& entity)
    {
        for (const auto& entry : Vezaz::EntityManager::self->GetEntities())
            if (!entry.second->IsDead() && entry.second->name == entity)
                if (auto* rules = dynamic_cast<Lumora::PairlinkAI*>(entry.second->GetComponent("AI")))
                    return rules;
        return nullptr;
    }
    // Shown and enabled, with every parent shown.
    static bool Shown(const NPGUIControl* control)
    {
        for (const NPGUIControl* c = control; c != nullptr; c = c->GetParent())
            if (!c->m_bVisible)
                return false;
        return control != nullptr && control->m_bEnable;
    }
    // Removes the pair the hint search finds by two taps on the board.
    bool TapOnePair(const Lumora::PairlinkAI& rules)
    {
        Lumora::PairlinkMap::Pos a, b;
        if (Lumora::PairlinkMap::self == nullptr || !Lumora::PairlinkMap::self->GetHintPair(&a, &b))
            return false;
        Tap(rules, a);
        Frame();
        Tap(rules, b);
        Frames(kRoadGLFramesBetweenPairs);
        return true;
    }
};
