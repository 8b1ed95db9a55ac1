/*
 * Tests the progress-gauge helpers against a fake that mimics `QProgressBar`.
 * `SetProgressPosition` clamps the position into the range. `SetProgressMin` and `SetProgressMax`
 * move one bound and keep the other bound and the position inside the new range.
 */
#include "platform/core/GaugeAndFocus.h"

#include <gtest/gtest.h>

namespace {
// Behaves like QProgressBar: a position outside the range is ignored, and a
// range that leaves the position outside resets it.
struct FakeGauge {
    int lo = 0, hi = 100, pos = 0;
    int minimum() const { return lo; }
    int maximum() const { return hi; }
    int value() const { return pos; }
    void setValue(int v)
    {
        if (v >= lo && v <= hi)
            pos = v;
    }
    void setMinimum(int v)
    {
        lo = v;
        if (hi < lo)
            hi = lo;
        // lo - 1 marks a reset position outside the range, as `QProgressBar::reset` leaves it. The
        // asserts below show the helpers then set a valid position themselves.
        if (pos < lo || pos > hi)
            pos = lo - 1;
    }
    void setMaximum(int v)
    {
        hi = v;
        if (lo > hi)
            lo = hi;
        if (pos < lo || pos > hi)
            pos = lo - 1;
    }
};
} // namespace

TEST(GaugeHelpers, BoundsAndPositionStayConsistent)
{
    FakeGauge g{0, 100, 50};
    // 150 lies above 100, so the helper clamps it to 100 instead of letting the fake ignore it.
    SetProgressPosition(g, 150);
    EXPECT_EQ(g.pos, 100);
    SetProgressPosition(g, -3);
    EXPECT_EQ(g.pos, 0);

    FakeGauge a{0, 100, 50};
    // Raising the minimum past the maximum drags the maximum and the position up to 120 with it.
    SetProgressMin(a, 120);
    EXPECT_EQ(a.lo, 120);
    EXPECT_EQ(a.hi, 120);
    EXPECT_EQ(a.pos, 120);

    FakeGauge b{0, 100, 50};
    SetProgressMax(b, 20);
    EXPECT_EQ(b.hi, 20);
    EXPECT_EQ(b.pos, 20);
    // A maximum below the minimum drags the minimum, and the position, down to -5 as well.
    SetProgressMax(b, -5);
    EXPECT_EQ(b.lo, -5);
    EXPECT_EQ(b.pos, -5);
}
