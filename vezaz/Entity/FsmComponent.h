#pragma once

#include <memory>
#include <vector>

#include "Component.h"

namespace Vezaz {

// State-machine family; registers with the group manager so each concrete
// class can be walked apart. No class of the framework derives from it yet.
class FsmComponent : public Component
{
public:
    static const RTTI sRTTI;
    static constexpr const char* FAMILY = "Fsm";

    const RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<FsmComponent>(); }
    const char* GetFamily() const override { return FAMILY; }
    void OnFinalize() override;
    void OnDetached() override;
    virtual void OnEventStateChanged(unsigned long, int, int) {}

protected:
    std::vector<unsigned char> m_Buffer;
    int m_iValue1 = 0;
    int m_iValue2 = 0;
};

} // namespace Vezaz
