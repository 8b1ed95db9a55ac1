/*
 * Sums text widths from two lazily filled caches: one holds the advance of each Latin-1 character,
 * the other records whether two characters side by side measure exactly the sum of their own
 * advances. Any text that has a character outside the table, or one pair that fails the check, is
 * measured whole by QFontMetricsF. A value of -1 means not yet measured, so each character and
 * each pair is laid out at most once per object.
 */
#include "platform/grid/TextWidths.h"

#include <algorithm>

namespace Platform {

// QFontMetricsF's constructor takes a non-const device. All 65536 pair entries start at -1.
TextWidths::TextWidths(const QFont& font, const QPaintDevice* device)
    : m_fm(font, const_cast<QPaintDevice*>(device)), m_pairUnkerned(256 * 256, -1)
{
    m_charWidth.fill(-1);
}

int TextWidths::slotOf(char16_t c)
{
    // Controls, the soft hyphen and everything past Latin-1 (other scripts, marks that
    // combine, surrogates) are laid out whole.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c > 0xFF)
        return -1;
    return int(c);
}

qreal TextWidths::charWidth(int slot, char16_t c)
{
    qreal& w = m_charWidth[size_t(slot)];
    if (w < 0)
        w = m_fm.horizontalAdvance(QString(QChar(c)));
    return w;
}

bool TextWidths::unkerned(int first, char16_t a, int second, char16_t b)
{
    // Indexed as first * 256 + second: 'A' (65) followed by 'V' (86) is entry 16726. The
    // comparison is exact, so a summed width never differs from what a whole measurement would
    // give.
    signed char& known = m_pairUnkerned[size_t(first) * 256 + size_t(second)];
    if (known < 0) {
        const QChar pair[2] = {QChar(a), QChar(b)};
        known = m_fm.horizontalAdvance(QString(pair, 2)) == charWidth(first, a) + charWidth(second, b) ? 1 : 0;
    }
    return known == 1;
}

qreal TextWidths::width(const QString& text)
{
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qreal sum = 0;
    int previous = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const int slot = slotOf(s[i]);
        // The first character has no pair to check. A single failure measures the whole text,
        // discarding the partial sum.
        if (slot < 0 || (i > 0 && !unkerned(previous, s[i - 1], slot, s[i])))
            return m_fm.horizontalAdvance(text);
        sum += charWidth(slot, s[i]);
        previous = slot;
    }
    return sum;
}

qreal TextWidths::widestLine(const QString& text)
{
    if (!text.contains(u'\n'))
        return width(text);
    qreal w = 0;
    for (const QString& l : text.split(u'\n'))
        w = std::max(w, width(l));
    return w;
}

} // namespace Platform
