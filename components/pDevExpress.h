#pragma once
// Grid helpers every screen uses: the standard grid look, the summary group of
// grouped grids, fonts of grids, trees and print links, layout resets, reloads,
// columns built from a dataset, the four exports and the print preview.

#include "platform/core/FileDialogs.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrint.h"
#include "platform/grid/TreeList.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace Platform {
class FontDialog;
}

// Pale blue of read-only grids and columns.
QColor GridReadOnlyColor();

void InitializeGrid(Platform::DataGrid* grid, bool readOnly);
void SetGridSummaryGroup(Platform::DataGrid* grid);

// The font and colour the user chose for the grids (Arial 8 while none is chosen).
struct GridFontAndColor {
    QFont font;
    QColor color;
};
GridFontAndColor ChosenGridFont();

// Header and cell fonts of a grid or a tree list; the tree's names say the same.
void SetGridFonts(Platform::GridView* grid, const Platform::FontDialog* fontDialog);
void SetGridFonts(Platform::GridView* grid, const QFont& font, const QColor& color);
void SetTreeListFonts(Platform::TreeList* tree, const Platform::FontDialog* fontDialog);
void SetTreeListFonts(Platform::TreeList* tree, const QFont& font, const QColor& color);
void SetGridReportLinkFonts(Platform::GridPrintLink* link, const Platform::FontDialog* fontDialog);
void SetGridReportLinkFonts(Platform::GridPrintLink* link, const QFont& font, const QColor& color);
void SetTreeListReportLinkFonts(Platform::GridPrintLink* link, const Platform::FontDialog* fontDialog);
void SetTreeListReportLinkFonts(Platform::GridPrintLink* link, const QFont& font, const QColor& color);

// Asks first; on Yes deletes the layout file and puts the grid or tree (when given) back
// to its default columns at once.
void ResetGridSettings(Platform::GridView* grid, const QString& layoutFile, const QString& caption);

// Reloads the rows of a grid or a tree list; expand opens every group or node afterwards.
void RefreshGrid(Platform::GridView* grid, bool expand);
void RefreshTreeList(Platform::TreeList* tree, bool expand);
// A grid after the filter dialog's OK: the filter read its dataset's rows again and the grid
// laid them out, so reloading them would only lay the same rows out once more. Expand opens
// every group; the grid goes to its first row.
void ShowFilteredGrid(Platform::GridView* grid, bool expand);

// Columns for the visible fields of the grid's dataset, named after the grid and
// the field without blanks; false when the grid has no dataset.
bool CreateGridColumns(Platform::DataGrid* grid, const QString& keyFieldName);

enum class GridExportKind { Excel, CSV, Text, HTML };

// The save dialog of an export (its filter, default extension and an empty file name),
// opening in the folder; the caller runs it through Platform::fileDialogs().
Platform::FileDialogRequest ExportFileDialogRequest(GridExportKind kind, const QString& folder);

// How the sentence of a saved export names the file: the helpers give the name as it is,
// the grid toolbar between double quotes with a full stop.
enum class ExportFileNaming { Plain, Quoted };

// The one way a grid is exported to a file: an empty name (the dialog cancelled) does
// nothing; a name without an extension gets the export's one; every row is written; the
// user is told the file was saved and what the file could not hold as the grid shows it
// (texts cut, rows spread over sheets); a failure goes to ShowError with the export's
// text and its reason. True when the file was written.
bool RunGridExport(Platform::GridView* grid, QString fileName, GridExportKind kind,
                   ExportFileNaming naming = ExportFileNaming::Plain);
// "Error: cannot export the data to Excel." and the others.
QString ExportFailureText(GridExportKind kind);

// Each writes every row of the grid to the chosen file and tells the user; an empty
// name (the dialog cancelled) does nothing, a name without an extension gets the
// export's one; failures go to ShowError. The program's own export commands call
// RunGridExport with the kind chosen; these stay as the unit's one-format entry points.
void ExportGridToExcel(Platform::GridView* grid, const QString& fileName);
void ExportGridToCSV(Platform::GridView* grid, const QString& fileName);
void ExportGridToText(Platform::GridView* grid, const QString& fileName);
void ExportGridToHTML(Platform::GridView* grid, const QString& fileName);
// Asks for the file through the export's save dialog, opening in the folder, then writes
// the grid as above.
void ExportGridAskingForFile(GridExportKind kind, Platform::GridView* grid, const QString& folder);

// Makes the link current, titles it and opens the modal print preview.
void PrintGrid(Platform::ComponentPrinter* printer, Platform::GridPrintLink* link, const QString& title);
void ShowGridPreview(Platform::DataGrid* grid, bool show);

// "Excel Files|*.xls|All Files|*.*" as a file dialog's name filters.
QStringList DialogFilterToNameFilters(const QString& filter);
