/*
 * A fixed eight-row herd for the grid tests. herdFields lists the nine fields, herdRows gives the
 * values in source-row order, and makeHerd builds a source from the first and loads the second.
 * Tests that need other rows call setRows on a source built this way.
 */
#pragma once

// A tiny herd in memory for the grid tests: eight animals in three pastures.

#include "platform/grid/GridRowSource.h"

#include <QDate>
#include <QStringList>

#include <memory>

namespace GridTest {

using Platform::FieldKind;
using Platform::MemoryRowSource;

inline std::vector<MemoryRowSource::Field> herdFields()
{
    // Dam ID is the only field whose third member is false. The two trailing members are empty for
    // every field.
    return {
        {"Animal ID", FieldKind::Text, true, {}, {}},
        {"Tag No", FieldKind::Text, true, {}, {}},
        {"Sex", FieldKind::Text, true, {}, {}},
        {"Birth Weight", FieldKind::Float, true, {}, {}},
        {"Weaning Weight", FieldKind::Float, true, {}, {}},
        {"Date of Birth", FieldKind::Date, true, {}, {}},
        {"Pasture", FieldKind::Text, true, {}, {}},
        {"Dam ID", FieldKind::Text, false, {}, {}},
        {"Comments", FieldKind::Memo, true, {}, {}},
    };
}

// Tests address rows by these positions: row 0 is T10, row 3 is T07 in East, row 5 is T03. t05 is
// the only lower-case tag, for the case-free sorts. T07 has no weaning weight and T03 no birth
// weight, for the null cases. North and South hold three animals each and East two. Only rows 0
// and 4 have comments.
inline std::vector<std::vector<QVariant>> herdRows()
{
    auto d = [](int y, int m, int day) { return QVariant(QDate(y, m, day)); };
    return {
        {"000100000000001", "T10", "F", 80.5, 510.0, d(2002, 3, 4), "North", "-1", "first cow"},
        {"000100000000002", "T02", "M", 92.0, 560.0, d(2003, 4, 1), "South", "000100000000001", {}},
        {"000100000000003", "t05", "F", 71.25, 480.0, d(2003, 3, 15), "North", "000100000000001", {}},
        {"000100000000004", "T07", "S", 88.0, QVariant(), d(2003, 5, 2), "East", "000100000000003", {}},
        {"000100000000005", "T01", "F", 76.0, 495.5, d(2001, 2, 20), "South", "-1", "bought in"},
        {"000100000000006", "T03", "M", QVariant(), 530.0, d(2003, 3, 30), "North", "000100000000005", {}},
        {"000100000000007", "T04", "F", 79.0, 505.0, d(2003, 4, 12), "South", "000100000000005", {}},
        {"000100000000008", "T06", "B", 95.0, 600.0, d(2000, 1, 5), "East", "-1", {}},
    };
}

// The field list is fixed when the source is made; setRows then fills those fields.
inline std::unique_ptr<MemoryRowSource> makeHerd()
{
    auto src = std::make_unique<MemoryRowSource>(herdFields());
    src->setRows(herdRows());
    return src;
}

} // namespace GridTest
