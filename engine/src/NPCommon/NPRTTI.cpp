/*
 * Follows parent links from this record, comparing addresses, not names.
 */
#include "NPRTTI.h"

bool NPRTTI::IsKindOf(const NPRTTI* other) const
{
    for (const NPRTTI* record = this; record; record = record->m_pParent) {
        if (record == other)
            return true;
    }
    return false;
}
