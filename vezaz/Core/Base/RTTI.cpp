/*
 * Keeps both pointers as given, so the name must outlive the record.
 */
#include "RTTI.h"

namespace Vezaz {

RTTI::RTTI(const char* name, const RTTI* parent) : m_pName(name), m_pParent(parent) {}

} // namespace Vezaz
