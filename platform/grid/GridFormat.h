#pragma once

#include "platform/grid/GridTypes.h"

#include <QString>
#include <QVariant>

namespace Platform {

// Number masks as the grids' display and summary formats write them: "0.00",
// "#,##0", "Count is 0", "Sum is 0.00"; up to three sections "positive;negative;zero";
// text in quotes is literal. Rounds the decimal value half away from zero.
QString formatFloat(const QString& mask, double value);

// Date and time masks: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss,
// am/pm, "/" and ":" as written, quoted text literal. "m" after "h" means minutes.
QString formatDateTime(const QString& mask, const QDateTime& value);

// The text a grid shows for a value of a kind; an empty format gives the plain text
// (dates month/day/year without leading zeros, numbers without noise digits).
QString formatValue(const QVariant& value, FieldKind kind, const QString& format = {});

// A summary's text: the format applied to the total; a temporal total keeps its
// date text where the mask's number stands ("Min is 0" -> "Min is 3/4/2003").
QString formatSummary(const QVariant& total, FieldKind kind, const QString& format);

// value rounded to decimals on its decimal text, half away from zero, as text
// with exactly that many decimals.
QString roundedDecimalText(double value, int decimals);

} // namespace Platform
