#pragma once

#include <QFontMetricsF>

#include <array>
#include <vector>

class QPaintDevice;

namespace Platform {

// The widths of texts at one font on one device, exactly as QFontMetricsF gives them, for
// the many cells of a printout. Measuring a text lays it out (itemizing, shaping), which is
// most of the cost of sizing the columns of a whole herd; a text of plain Latin characters
// whose every neighbouring pair sits side by side unkerned is as wide as its characters
// together, so it is summed from widths measured once per character and per pair.
class TextWidths {
public:
    TextWidths(const QFont& font, const QPaintDevice* device);

    const QFontMetricsF& metrics() const { return m_fm; }
    qreal width(const QString& text);
    // The width of the widest of the text's lines.
    qreal widestLine(const QString& text);

private:
    // A character's slot in the tables: printable Latin-1 only, else -1.
    static int slotOf(char16_t c);
    qreal charWidth(int slot, char16_t c);
    bool unkerned(int first, char16_t a, int second, char16_t b);

    QFontMetricsF m_fm;
    std::array<qreal, 256> m_charWidth;
    std::vector<signed char> m_pairUnkerned; // 256 x 256: -1 not measured yet, else 0 or 1
};

} // namespace Platform
