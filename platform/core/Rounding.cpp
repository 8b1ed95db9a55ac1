/*
 * Rounds half away from zero on the shortest decimal text of the value's magnitude. It carries by
 * hand on the digit string, reads the rounded text back as a double and restores the sign at the
 * end.
 */
#include "platform/core/Rounding.h"

#include "platform/core/Exception.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <string>

using Platform::Error;

double RoundToDecimals(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 255)
        throw Error(QStringLiteral("Cannot convert floating point value."));
    if (value == 0)
        return 0;

    // The shortest decimal text that reads back as the value is what the user sees
    // (1.115, not 1.11499999999999999); round that text, not the binary value.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    if (written.ec != std::errc())
        throw Error(QStringLiteral("Cannot convert floating point value."));
    std::string text(buffer, written.ptr);
    const std::size_t point = text.find('.');
    // If there is no point, or no more decimals than asked for, the value is already rounded and
    // is returned as it is.
    if (point == std::string::npos || text.size() - point - 1 <= std::size_t(decimals))
        return value;

    // Only the first dropped digit decides. For 1.115 to 2 decimals it is the '5' after "11", so
    // the value rounds up.
    const bool roundUp = text[point + 1 + std::size_t(decimals)] >= '5';
    std::string kept = text.substr(0, point) + text.substr(point + 1, std::size_t(decimals));
    // The carry runs from the right. For 1.115, "111" becomes "112", read back as 1.12. For 9.995,
    // "999" has all nines turned to 0 and a leading 1 inserted, giving "1000", read back as 10.00.
    if (roundUp) {
        std::size_t i = kept.size();
        while (i > 0) {
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
            if (i == 0)
                kept.insert(kept.begin(), '1');
        }
    }
    const std::size_t wholeDigits = kept.size() - std::size_t(decimals);
    std::string rounded = kept.substr(0, wholeDigits);
    if (decimals > 0)
        rounded += '.' + kept.substr(wholeDigits);
    double result = 0;
    const auto read = std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
    if (read.ec != std::errc())
        throw Error(QStringLiteral("Cannot convert floating point value."));
    return value < 0 ? -result : result;
}
