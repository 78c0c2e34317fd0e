/*
 * Computes overlaps and unions of rectangles edge by edge.
 */
#include "NPRect.h"

#include <algorithm>

const NPRect NPRect::Empty(0, 0, 0, 0);

NPRect NPRect::GetIntersection(const NPRect& other) const
{
    // Strict comparisons let touching edges through: spans 0 to 10 and 10 to 20 give left = right
    // = 10.
    if (right < other.left || other.right < left || bottom < other.top || other.bottom < top)
        return Empty;
    return NPRect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                  std::min(bottom, other.bottom));
}

NPRect NPRect::Union(const NPRect& other) const
{
    // Without these checks, an empty rectangle's coordinates would stretch the result.
    if (other.IsEmpty())
        return *this;
    if (IsEmpty())
        return other;
    return NPRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                  std::max(bottom, other.bottom));
}
