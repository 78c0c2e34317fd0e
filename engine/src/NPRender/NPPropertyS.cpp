/*
 * Supplies the run-time type record for a state that adds nothing to NPProperty.
 */
#include "NPPropertyS.h"

NP_IMPLEMENT_RTTI(NPPropertyS, NPProperty)
