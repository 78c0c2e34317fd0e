#pragma once

#include <map>
#include <utility>

#include "Component.h"
#include "InputData.h"

namespace Vezaz {

// Turns the interaction manager's touches into entity events: down (10, 5),
// move (10, 7), up (10, 6), and a tap (10, 8) when the finger rises within
// TAP_SECONDS and less than TAP_DISTANCE pixels of where it went down.
// Every component receives every touch; the world rectangle is carried for
// the handlers, which do their own hit test.
class IAComponent : public Component
{
public:
    static const RTTI sRTTI;
    static constexpr const char* FAMILY = "InterAction";
    static constexpr float TAP_SECONDS = 0.2f;
    static constexpr int TAP_DISTANCE = 30;

    const RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<IAComponent>(); }
    const char* GetFamily() const override { return FAMILY; }
    // Setting: LocalRect "x1,y1,x2,y2" in entity coordinates.
    void OnCreate(const TiXmlElement* element) override;
    void OnFinalize() override;
    void OnDetached() override;
    void OnUpdate(float dt) override;
    void OnEvent(Event* event) override;

    IARect localRect;
    IARect worldRect;
    // Seconds since each pending touch went down, and where it went down.
    std::map<int, float> pendingTaps;
    std::map<int, std::pair<int, int>> downPositions;
    // Higher is nearer the front.
    float depth = 0.0f;

private:
    void SendTouch(int type, TouchData& touch);
};

} // namespace Vezaz
