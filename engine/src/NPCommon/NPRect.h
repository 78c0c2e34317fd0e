#pragma once

#include "NPBase.h"

// An integer rectangle: left, top, right, bottom.
class NPRect : public NPBase
{
public:
    constexpr NPRect() : left(0), top(0), right(0), bottom(0) {}
    constexpr NPRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    bool operator==(const NPRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const NPRect& o) const { return !(*this == o); }

    // The overlap of the two rectangles, or Empty when they do not meet.
    // Rectangles that only touch along an edge give a zero-width (or
    // zero-height) overlap, not Empty.
    NPRect GetIntersection(const NPRect& other) const;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Whether the rectangle holds no pixel (right not past left, or bottom
    // not past top).
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Whether the two share a pixel: rectangles that only touch along an
    // edge do not meet, nor does an empty one meet anything.
    bool Meets(const NPRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom &&
               !IsEmpty() && !other.IsEmpty();
    }
    // Whether every pixel of `inner` is one of this rectangle's (an empty
    // inner one included, wherever it lies along the edges).
    bool Holds(const NPRect& inner) const
    {
        return inner.left >= left && inner.right <= right && inner.top >= top && inner.bottom <= bottom;
    }
    // The least rectangle holding both; an empty one adds nothing.
    NPRect Union(const NPRect& other) const;

    int left;
    int top;
    int right;
    int bottom;

    static const NPRect Empty;
};
