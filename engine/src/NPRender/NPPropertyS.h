#pragma once

#include "NPProperty.h"

// A render-state slot with no settings; applying it changes nothing.
class NPPropertyS : public NPProperty
{
    NP_DECLARE_RTTI
};
