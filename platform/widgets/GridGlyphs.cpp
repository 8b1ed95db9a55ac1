/*
 * Gives each grid button role an icon. GridGlyphIcon looks up the role's theme name in kGlyphs and
 * uses the theme icon when the desktop has it; otherwise it paints a 16 x 16 glyph with drawn.
 * Each result is cached per role in a static hash for the rest of the run, so the theme is
 * consulted and the glyph drawn only once per role. A theme change after the first request
 * therefore does not reach roles that are already cached.
 */
#include "platform/widgets/GridGlyphs.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

struct GlyphInfo {
    GridGlyph glyph;
    const char* themeName;
};

// A role missing from this table goes straight to its drawn glyph.
const GlyphInfo kGlyphs[] = {
    {GridGlyph::First, "go-first"},
    {GridGlyph::Prior, "go-previous"},
    {GridGlyph::Next, "go-next"},
    {GridGlyph::Last, "go-last"},
    {GridGlyph::FullExpand, "zoom-in"},
    {GridGlyph::FullCollapse, "zoom-out"},
    {GridGlyph::CustomizeColumns, "view-list-details"},
    {GridGlyph::ResizeColumns, "zoom-fit-best"},
    {GridGlyph::PreviewGrid, "document-print-preview"},
    {GridGlyph::Export, "document-save-as"},
    {GridGlyph::Filter, "view-filter"},
    {GridGlyph::Insert, "list-add"},
    {GridGlyph::Delete, "list-remove"},
    {GridGlyph::Edit, "document-edit"},
    {GridGlyph::Post, "dialog-ok-apply"},
    {GridGlyph::Cancel, "dialog-cancel"},
    {GridGlyph::Refresh, "view-refresh"},
    {GridGlyph::SaveBookmark, "bookmark-new"},
    {GridGlyph::RestoreBookmark, "go-jump"},
    {GridGlyph::Locate, "edit-find"},
    {GridGlyph::Search, "system-search"},
};

// Only the sign of pointsLeft counts. A positive value puts the tip at x; zero or a negative value
// puts the tip at x + 6. For example, triangle(6, 1) has its tip at (6, 8) and its base from (12,
// 4) to (12, 12).
QPolygonF triangle(double x, double pointsLeft)
{
    // A 6 x 8 triangle in a 16 x 16 box, its tip left or right.
    if (pointsLeft > 0)
        return QPolygonF({QPointF(x, 8), QPointF(x + 6, 4), QPointF(x + 6, 12)});
    return QPolygonF({QPointF(x + 6, 8), QPointF(x, 4), QPointF(x, 12)});
}

QPixmap drawn(GridGlyph glyph)
{
    QPixmap pm(16, 16);
    // The pixmap starts transparent, so only the painted strokes show.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // One dark ink serves for the outlines and fills; Post and Cancel switch to their own green
    // and red pens.
    const QColor ink(0x20, 0x30, 0x60);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(ink);
    switch (glyph) {
    case GridGlyph::First:
        // The bar runs from x 3 to 4.5 and the triangle starts at 6, leaving a small gap; Last
        // mirrors this with the bar at 11.5.
        p.drawRect(QRectF(3, 4, 1.5, 8));
        p.drawPolygon(triangle(6, 1));
        break;
    case GridGlyph::Prior:
        p.drawPolygon(triangle(5, 1));
        break;
    case GridGlyph::Next:
        p.drawPolygon(triangle(5, -1));
        break;
    case GridGlyph::Last:
        p.drawPolygon(triangle(4, -1));
        p.drawRect(QRectF(11.5, 4, 1.5, 8));
        break;
    case GridGlyph::FullExpand:
    case GridGlyph::FullCollapse:
        // Both glyphs share the white box and the minus stroke; only FullExpand adds the vertical
        // stroke that makes a plus.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        if (glyph == GridGlyph::FullExpand)
            p.drawLine(QPointF(8, 5), QPointF(8, 11));
        break;
    case GridGlyph::CustomizeColumns:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.drawLine(QPointF(6, 3), QPointF(6, 13));
        p.drawLine(QPointF(10, 3), QPointF(10, 13));
        p.drawLine(QPointF(3, 5.5), QPointF(13, 5.5));
        break;
    case GridGlyph::ResizeColumns: {
        p.drawLine(QPointF(2, 3), QPointF(2, 13));
        p.drawLine(QPointF(14, 3), QPointF(14, 13));
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
        p.drawPolygon(QPolygonF({QPointF(4, 8), QPointF(7, 5.5), QPointF(7, 10.5)}));
        p.drawPolygon(QPolygonF({QPointF(12, 8), QPointF(9, 5.5), QPointF(9, 10.5)}));
        break;
    }
    case GridGlyph::PreviewGrid:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 12));
        p.drawLine(QPointF(5.5, 5), QPointF(10.5, 5));
        p.drawLine(QPointF(5.5, 7.5), QPointF(10.5, 7.5));
        p.drawLine(QPointF(5.5, 10), QPointF(8.5, 10));
        break;
    case GridGlyph::Export:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 6.5, 11, 7));
        // The brush goes back to ink after the white box, so the arrow head is filled.
        p.setBrush(ink);
        p.drawLine(QPointF(8, 1.5), QPointF(8, 9));
        p.drawPolygon(QPolygonF({QPointF(8, 11), QPointF(5, 7.5), QPointF(11, 7.5)}));
        break;
    case GridGlyph::Filter:
        p.drawPolygon(QPolygonF({QPointF(2, 3), QPointF(14, 3), QPointF(9.5, 8.5), QPointF(9.5, 13.5), QPointF(6.5, 12),
                                 QPointF(6.5, 8.5)}));
        break;
    case GridGlyph::Insert:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case GridGlyph::Delete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case GridGlyph::Edit:
        // A pencil, tip down-left.
        p.drawPolygon(
            QPolygonF({QPointF(2.5, 13.5), QPointF(3.5, 10), QPointF(11, 2.5), QPointF(13.5, 5), QPointF(6, 12.5)}));
        break;
    case GridGlyph::Post:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x20, 0x80, 0x30), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case GridGlyph::Cancel:
        p.setPen(QPen(QColor(0xb0, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case GridGlyph::Refresh: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1.8));
        // drawArc angles are in sixteenths of a degree. The arc starts at 100 degrees and spans
        // 290, leaving a 70 degree opening where the arrow head goes.
        p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 290 * 16);
        // With no pen, the arrow head is drawn as a plain filled shape without a thick outline.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(7, 0.5), QPointF(11, 3), QPointF(7, 5.5)}));
        break;
    }
    case GridGlyph::SaveBookmark:
    case GridGlyph::RestoreBookmark:
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(12, 2), QPointF(12, 14), QPointF(8, 10.5), QPointF(4, 14)}));
        if (glyph == GridGlyph::RestoreBookmark) {
            // A white bar across the filled bookmark is the only difference between
            // RestoreBookmark and SaveBookmark.
            p.setPen(QPen(Qt::white, 1.6));
            p.drawLine(QPointF(6, 6), QPointF(10, 6));
        }
        break;
    case GridGlyph::Locate:
    // Locate and Search draw the same magnifier; they can still differ through their theme names.
    case GridGlyph::Search:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1.8));
        p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
        break;
    }
    return pm;
}

} // namespace

QIcon GridGlyphIcon(GridGlyph glyph)
{
    // Keyed by the enum's integer value, since QHash here uses int keys.
    static QHash<int, QIcon> cache;
    const auto it = cache.constFind(int(glyph));
    if (it != cache.constEnd())
        return *it;
    QIcon icon;
    // The whole table is walked; if a role were listed twice, the last row whose theme name exists
    // would win.
    for (const GlyphInfo& g : kGlyphs)
        if (g.glyph == glyph && QIcon::hasThemeIcon(QString::fromLatin1(g.themeName)))
            icon = QIcon::fromTheme(QString::fromLatin1(g.themeName));
    // The icon is still null when the role has no row or the theme lacks the name.
    if (icon.isNull())
        icon = QIcon(drawn(glyph));
    cache.insert(int(glyph), icon);
    return icon;
}
