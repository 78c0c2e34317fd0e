#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameUIComponent.h"

namespace Lumora {

// Every stand-in page wrapper appends "<class>::<initialiser> <arguments>"
// here, in call order, until the pages land.
inline std::vector<std::string>& PageWrapperCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The shared part of the stand-in page wrappers: a GUI-family component of
// the game, cloned as its concrete class, that opens no page.
template <class Derived>
class PageWrapperStandIn : public GameUIComponent
{
public:
    const Vezaz::RTTI* GetRTTI() const override { return &Derived::sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<Derived>(); }

protected:
    static void Record(const char* call, const std::string& arguments = std::string())
    {
        std::string line = std::string(Derived::sRTTI.GetName()) + "::" + call;
        if (!arguments.empty())
            line += " " + arguments;
        PageWrapperCalls().push_back(line);
    }
};

} // namespace Lumora
