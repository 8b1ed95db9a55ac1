/*
 * Orders ordering-column values the way the engine's BINARY collation does. rank() groups the
 * storage classes so that values in different groups are ordered by group alone. Two numbers are
 * compared by value, even when one is an integer and the other a real. Texts and blobs are
 * compared by their bytes.
 */
#include "platform/tablestore/SortValues.h"

#include <algorithm>

namespace Platform::TableStore {

namespace {
int rank(SortValue::Class c)
{
    // Integer and Real share rank 1, so they are compared by value; Blob falls to the default,
    // rank 3.
    switch (c) {
    case SortValue::Null:
        return 0;
    case SortValue::Integer:
    case SortValue::Real:
        return 1;
    case SortValue::Text:
        return 2;
    default:
        return 3;
    }
}

// An integer beside a real, exactly (a double does not hold every 64-bit integer).
int compareIntegerToReal(qint64 i, double r)
{
    // Both bounds, -2^63 and 2^63, are exact doubles; a real outside them lies beyond every
    // qint64.
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    // Truncation toward zero: i=3, r=3.5 gives whole 3 and back 3.0 < 3.5, so -1; i=-3, r=-3.5
    // gives whole -3 and back -3.0 > -3.5, so 1.
    const qint64 whole = qint64(r);
    if (i != whole)
        return i < whole ? -1 : 1;
    const double back = double(i);
    return back < r ? -1 : (back > r ? 1 : 0);
}

} // namespace

int compareSortValues(const SortValue& a, const SortValue& b)
{
    const int ra = rank(a.cls), rb = rank(b.cls);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1: {
        if (a.cls == SortValue::Integer && b.cls == SortValue::Integer)
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        if (a.cls == SortValue::Real && b.cls == SortValue::Real)
            return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
        // When a is the real, the sign is flipped so the result stays a-versus-b.
        return a.cls == SortValue::Integer ? compareIntegerToReal(a.integer, b.real)
                                           : -compareIntegerToReal(b.integer, a.real);
    }
    default: {
        // Only a text beside a text or a blob beside a blob gets here, because the ranks differ
        // otherwise.
        const int c = std::memcmp(a.bytes, b.bytes, size_t(std::min(a.size, b.size)));
        if (c != 0)
            return c < 0 ? -1 : 1;
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    }
    }
}

} // namespace Platform::TableStore
