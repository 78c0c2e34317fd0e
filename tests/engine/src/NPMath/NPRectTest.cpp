/*
 * Checks the intersection of two rectangles, given as left, top, right, bottom, for overlapping,
 * nested, touching and separate pairs.
 */
#include <gtest/gtest.h>

#include "NPRect.h"

TEST(NPRect, IntersectionOfOverlappingTouchingAndApartRectangles)
{
    struct Case
    {
        const char* what;
        NPRect a;
        NPRect b;
        NPRect expected;
    };
    // The result takes the larger left and top and the smaller right and bottom: in the first row
    // x runs from max(0, 5) to min(10, 20). Rectangles that merely touch give a strip of zero
    // width or height at the shared edge, while a gap of one gives Empty.
    const Case cases[] = {
        {"overlap", NPRect(0, 0, 10, 10), NPRect(5, 2, 20, 8), NPRect(5, 2, 10, 8)},
        {"inside", NPRect(0, 0, 10, 10), NPRect(2, 3, 4, 5), NPRect(2, 3, 4, 5)},
        {"touching edge", NPRect(0, 0, 10, 10), NPRect(10, 0, 20, 10), NPRect(10, 0, 10, 10)},
        {"touching bottom", NPRect(0, 0, 10, 10), NPRect(0, 10, 10, 20), NPRect(0, 10, 10, 10)},
        {"apart right", NPRect(0, 0, 10, 10), NPRect(11, 0, 20, 10), NPRect::Empty},
        {"apart left", NPRect(11, 0, 20, 10), NPRect(0, 0, 10, 10), NPRect::Empty},
        {"apart below", NPRect(0, 0, 10, 10), NPRect(0, 11, 10, 20), NPRect::Empty},
        {"negative", NPRect(-10, -10, 0, 0), NPRect(-5, -20, 5, -5), NPRect(-5, -10, 0, -5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, c.a.GetIntersection(c.b));
        // Swapping the operands must not change the result.
        EXPECT_EQ(c.expected, c.b.GetIntersection(c.a));
    }
}
