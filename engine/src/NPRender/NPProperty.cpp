/*
 * Owns the default property objects, from Init until ShutDown, and offers a way to apply a
 * property outside the cached draw path.
 */
#include "NPProperty.h"

#include "NPPropertyA.h"
#include "NPPropertyC.h"
#include "NPPropertyS.h"
#include "NPPropertyT.h"
#include "NPPropertyZ.h"
#include "NPRenderState.h"

NP_IMPLEMENT_RTTI(NPProperty, NPObjectRef)

std::array<NPProperty*, NPProperty::kKindCount> NPProperty::sDefProperties{};

void NPProperty::SetGLState()
{
    NPRenderState direct(true);
    Apply(direct);
    // OpenGL has changed behind the shared cache, which would otherwise skip calls that are
    // needed.
    NPRenderState::Current().Reset();
}

void NPProperty::Init()
{
    // Lets Init run again without leaking the earlier defaults.
    ShutDown();
    sDefProperties[kA] = new NPPropertyA();
    sDefProperties[kC] = new NPPropertyC();
    sDefProperties[kS] = new NPPropertyS();
    sDefProperties[kT] = new NPPropertyT();
    sDefProperties[kZ] = new NPPropertyZ();
}

void NPProperty::ShutDown()
{
    for (NPProperty*& property : sDefProperties) {
        NPObjectRef::DeleteThis(property);
        property = nullptr;
    }
}
