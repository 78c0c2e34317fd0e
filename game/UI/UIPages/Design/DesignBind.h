#pragma once

#include <string>

#include "NPGUIControl.h"

namespace Lumora {

// The binding rule of the layout classes: the first control of that name in
// a pre-order walk of the root's descendants, when it is of class T (or
// derives from it). A missing control, or one of another class, binds null.
template <class T>
T* BindControl(NPGUIControl* root, const std::string& name)
{
    return root != nullptr ? NPObjectRef::DynamicCast<T>(root->RecChildByName(name)) : nullptr;
}

} // namespace Lumora
