/*
 * Gives the numbered, named object its type record and filling constructor.
 */
#include "NPObjectNEK.h"

NP_IMPLEMENT_RTTI(NPObjectNEK, NPObjectRef)

NPObjectNEK::NPObjectNEK(unsigned int id, const std::string& name) : m_uiID(id), m_strName(name) {}
