/*
 * Draws one cell of the Compare ADG graph column, on screen or on paper. On screen the caller
 * passes unit 1, and DrawADGGraphCell uses the screen layout. For print, DrawADGPrintCell draws
 * the frame, gets the unit from ADGReportUnit and hands the inner rectangle on with the print
 * layout. DrawADGBar sizes the bar and ADGValueText writes the number.
 */
#include "screens/livestock/ADGGraph.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

QRectF DrawADGBar(double value, const QRectF& rect, double scale)
{
    // A NaN or infinite value gives no bar. For example, value 1.5 at scale 45 gives round(67.5) =
    // 68.
    double length = std::isfinite(value) ? std::round(value * scale) : 0.0;
    // The upper bound is never negative, so clamp's bounds stay ordered even for a cell of
    // negative width.
    length = std::clamp(length, 0.0, std::max(0.0, rect.width()));
    return QRectF(rect.left(), rect.top(), length, rect.height());
}

double ADGValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    bool ok = false;
    const double v = value.toDouble(&ok);
    // Text that does not convert to a number counts as 0, the same as an empty value.
    return ok ? v : 0.0;
}

QString ADGValueText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double ADGReportUnit(double printedWidth, double screenWidth)
{
    // A zero or negative screen width gives unit 0, so the offsets and the bar all collapse to
    // nothing.
    if (screenWidth <= 0)
        return 0.0;
    // For example, a printed width of 8000 over a screen width of 400 gives 20 × 45 / 4600 ≈
    // 0.196. An ADG of 1 is then 4600 × 0.196 = 900 device pixels, which is 20 times the screen's
    // 45.
    return printedWidth / screenWidth * ScreenADGLayout.scale / PrintADGLayout.scale;
}

void DrawADGGraphCell(bool print, QPainter& painter, const QFont& font, const QRectF& cell, double value,
                      const QColor& window, const QColor& windowText, double unit)
{
    const ADGGraphLayout& layout = print ? PrintADGLayout : ScreenADGLayout;
    // The clip, font and pen set below are undone by restore, so the caller's next cells are
    // unaffected.
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.fillRect(cell, window);

    painter.setFont(font);
    painter.setPen(windowText);
    const QFontMetricsF fm(font, painter.device());
    const QPointF textAt = cell.topLeft() + layout.textOffset * unit;
    // drawText takes the baseline, so adding the ascent puts the text's top at the offset.
    painter.drawText(QPointF(textAt.x(), textAt.y() + fm.ascent()), ADGValueText(value));

    QRectF barRoom = cell;
    // With min, a cell narrower than the bar start gives a zero-width room rather than an inverted
    // one.
    barRoom.setLeft(std::min(cell.right(), cell.left() + layout.barStart * unit));
    painter.fillRect(DrawADGBar(value, barRoom, layout.scale * unit), QColor(Qt::blue));
    painter.restore();
}

void DrawADGPrintCell(QPainter& painter, const QFont& font, const QRectF& cell, double value, double screenWidth)
{
    // One screen pixel in device units. For example, cell width 800 over screen width 400 gives 2.
    const double pixel = screenWidth > 0 ? cell.width() / screenWidth : 1.0;
    painter.fillRect(cell, QColor(Qt::black));
    const QRectF inner = cell.adjusted(pixel, pixel, -pixel, -pixel);
    painter.fillRect(inner, QColor(Qt::white));
    DrawADGGraphCell(true, painter, font, inner, value, QColor(Qt::white), QColor(Qt::black),
                     ADGReportUnit(cell.width(), screenWidth));
}
