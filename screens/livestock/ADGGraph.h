#pragma once
// The bars of the Compare ADG grid's Average Daily Gain column. The screen and the printout
// draw a cell with the same function; only the layout's units differ.
//
//     DrawADGGraphCell(false, painter, grid->cellFont(), cellRect, value, window, text);

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

class QFont;
class QPainter;

struct ADGGraphLayout {
    double barStart;    // the bar's left end, right of the cell's left edge
    double scale;       // bar length per unit of ADG
    QPointF textOffset; // the value's text, from the cell's top-left corner
};

// On screen, in pixels.
inline constexpr ADGGraphLayout ScreenADGLayout{35, 45, QPointF(2, 1)};
// On paper, in report units (ADGReportUnit).
inline constexpr ADGGraphLayout PrintADGLayout{3900, 4600, QPointF(200, 150)};

// The graph column's width while the graph shows, and while it is hidden.
inline constexpr int ADGGraphColumnWidth = 400;
inline constexpr int ADGPlainColumnWidth = 130;

// The bar of a gain: left, top and bottom of the rectangle, value × scale long rounded to a
// whole number. A loss (or no gain) draws nothing and a large gain stops at the rectangle's
// right edge, so a bar never turns inside out nor runs into the next cell.
QRectF DrawADGBar(double value, const QRectF& rect, double scale);

// A cell's value; an empty one counts as 0.
double ADGValue(const QVariant& value);
// The shortest general text of the value ("1.2", "2", "0").
QString ADGValueText(double value);

// Device pixels per report unit on paper. The report units were never named: the printed
// graph column is the screen's column scaled to paper, so 4600 units (one ADG) are as long,
// against the printed column, as the screen's 45 pixels are against the screen column.
double ADGReportUnit(double printedWidth, double screenWidth);

// One cell of the graph column: filled with the window colour, the value as text at the
// layout's offset, then the blue bar from the layout's start. unit: device pixels per
// layout unit (1 on screen). Drawn inside the cell only.
void DrawADGGraphCell(bool print, QPainter& painter, const QFont& font, const QRectF& cell, double value,
                      const QColor& window, const QColor& windowText, double unit = 1.0);

// The printed cell: the outer rectangle black, the inner one (one screen pixel in, scaled)
// white, and the graph cell drawn on the inner one in report units. screenWidth: the
// column's width on screen.
void DrawADGPrintCell(QPainter& painter, const QFont& font, const QRectF& cell, double value, double screenWidth);
