/*
 * Gives the program's grids one look and one way of being exported. InitializeGrid and the font
 * setters style grids, tree lists and print links; SetGridSummaryGroup rebuilds a grouped grid's
 * footer summaries; CreateGridColumns builds columns from the row source's visible fields. The
 * four exports share one table of dialog filters, default extensions, failure texts and formats,
 * indexed by GridExportKind. ExportFileDialogRequest turns a table entry into a save-dialog
 * request, and RunGridExport writes the file, tells the user and reports any failure. Every
 * one-format helper and ExportGridAskingForFile goes through RunGridExport.
 */
#include "components/pDevExpress.h"

#include "database/pVRKCommon.h"
#include "platform/core/Exception.h"
#include "platform/core/TextHelpers.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/FontDialog.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridExport.h"
#include "platform/widgets/FontAndColor.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPalette>

namespace {

const QString source = QStringLiteral("pDevExpress");

// The dialog texts of the four exports. The spreadsheet export writes an Office Open XML
// workbook, so its filter names .xlsx.
struct ExportKind {
    QString filter;
    QString defaultExtension;
    QString failure;
    Platform::GridExportFormat format;
};

const ExportKind& exportKind(GridExportKind kind)
{
    // The array is indexed by the enum's value, so its order must follow GridExportKind (Excel,
    // CSV, Text, HTML), and kind must be one of those four.
    static const ExportKind kinds[] = {
        {QStringLiteral("Excel Files|*.xlsx|All Files|*.*"), QStringLiteral("*.xlsx"),
         QStringLiteral("Error: cannot export the data to Excel."), Platform::GridExportFormat::Xlsx},
        {QStringLiteral("Text (csv) Files|*.csv|All Files|*.*"), QStringLiteral("*.csv"),
         QStringLiteral("Error: cannot export the data a csv text file."), Platform::GridExportFormat::Csv},
        {QStringLiteral("Text (tab) Files|*.txt|All Files|*.*"), QStringLiteral("*.txt"),
         QStringLiteral("Error: cannot export the data to a tab-delimited text file."),
         Platform::GridExportFormat::Tab},
        {QStringLiteral("HTML Files|*.htm|All Files|*.*"), QStringLiteral("*.htm"),
         QStringLiteral("Error: cannot export the data to an HTML file."), Platform::GridExportFormat::Html},
    };
    return kinds[int(kind)];
}

// "*.xls" style extensions: the part after the point.
QString suffixOf(const ExportKind& kind)
{
    // "*.xlsx" gives "xlsx". With no point, lastIndexOf gives -1, so mid(0) keeps the whole text.
    return kind.defaultExtension.mid(kind.defaultExtension.lastIndexOf(u'.') + 1);
}

// Takes only the family of font; target keeps its own size, weight and style.
QFont withFamilyAndColor(QFont target, const QFont& font)
{
    target.setFamily(font.family());
    return target;
}

} // namespace

QColor GridReadOnlyColor()
{
    return QColor(0xE1, 0xF7, 0xFF); // $FFF7E1: red E1, green F7, blue FF
}

// "Excel Files|*.xlsx|All Files|*.*" becomes "Excel Files (*.xlsx)" and "All Files (*.*)".
QStringList DialogFilterToNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts come in name/pattern pairs; a last name without patterns after it is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt name filters separate patterns with spaces, so "*.a;*.b" becomes "*.a *.b".
        patterns.replace(u';', u' ');
        out << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return out;
}

void InitializeGrid(Platform::DataGrid* grid, bool readOnly)
{
    if (!grid)
        return;
    // Every change sits between beginUpdate and endUpdate, which must stay paired; the null check
    // returns before beginUpdate for that reason.
    grid->beginUpdate();
    grid->setCaseInsensitive(true);
    grid->setGridLineColor(QApplication::palette().color(QPalette::Dark));
    const QFont arial(QStringLiteral("Arial"), 8);
    grid->setHeaderFont(arial);
    grid->setCellFont(arial);
    grid->setAutoSort(true);
    grid->setMultiSort(true);
    grid->setStoreToIniFile(true);
    grid->setColumnMoving(true);
    grid->setColumnSizing(true);
    grid->setShowGridLines(true);
    grid->setShowGroupPanel(true);
    grid->setShowHeader(true);
    grid->setShowPreview(true);
    grid->setShowRowFooter(true);
    grid->setShowFooter(true);
    // Autosearch is on only for read-only grids and editing only for the others.
    grid->setAutoSearch(readOnly);
    grid->setEditable(!readOnly);
    const QColor window = QApplication::palette().color(QPalette::Base);
    grid->setGridColor(readOnly ? GridReadOnlyColor() : window);
    // Columns are coloured one by one, so a read-only column in an editable grid still gets the
    // pale blue.
    for (int i = 0; i < grid->columnCount(); ++i) {
        Platform::GridColumn* c = grid->column(i);
        c->setColor(readOnly || c->isReadOnly() ? GridReadOnlyColor() : window);
    }
    grid->endUpdate();
}

void SetGridSummaryGroup(Platform::DataGrid* grid)
{
    // Grids without any group are left alone, and so is their row-footer setting.
    if (!grid || grid->groupCount() < 1)
        return;
    grid->beginUpdate();
    grid->setShowRowFooter(true);
    std::vector<Platform::GridSummaryGroup>& groups = grid->summaryGroups();
    Platform::GridSummaryGroup* group = nullptr;
    // The loop does not stop at a match, so with several groups named "Default" the last one is
    // used.
    for (auto& g : groups)
        if (g.name == u"Default")
            group = &g;
    if (!group) {
        groups.push_back({QStringLiteral("Default"), true, {}});
        group = &groups.back();
    }
    // The items are rebuilt from scratch, so a column whose summary was switched off loses its
    // item.
    group->items.clear();
    for (int i = 0; i < grid->columnCount(); ++i) {
        const Platform::GridColumn* c = grid->column(i);
        if (c->footerSummaryType() == Platform::SummaryType::None)
            continue;
        // Only columns with a footer summary type other than None get an item, each carrying its
        // summary field, type, format and column name.
        group->items.push_back({c->effectiveSummaryField(), c->footerSummaryType(), c->footerFormat(), c->name()});
    }
    grid->summariesChanged();
    grid->endUpdate();
}

GridFontAndColor ChosenGridFont()
{
    const TGridFont stored = GetGridFont();
    // An empty stored name means nothing was chosen, so Arial 8 is used; the stored colour is
    // converted either way.
    return {stored.Name.isEmpty() ? QFont(QStringLiteral("Arial"), 8)
                                  : Platform::toQFont(stored.Name, stored.Size, stored.Style),
            Platform::toQColor(stored.Color)};
}

void SetGridFonts(Platform::GridView* grid, const QFont& font, const QColor& color)
{
    if (!grid)
        return;
    grid->setHeaderFont(font, color);
    grid->setCellFont(font, color);
}

void SetGridFonts(Platform::GridView* grid, const Platform::FontDialog* fontDialog)
{
    if (fontDialog)
        SetGridFonts(grid, fontDialog->currentFont(), fontDialog->color());
}

void SetTreeListFonts(Platform::TreeList* tree, const QFont& font, const QColor& color)
{
    SetGridFonts(tree, font, color);
}

void SetTreeListFonts(Platform::TreeList* tree, const Platform::FontDialog* fontDialog)
{
    SetGridFonts(tree, fontDialog);
}

void SetTreeListReportLinkFonts(Platform::GridPrintLink* link, const QFont& font, const QColor& color)
{
    if (!link)
        return;
    // The report title takes only the family, keeping its own size and style; every other part
    // takes the whole font.
    link->reportTitleFont = withFamilyAndColor(link->reportTitleFont, font);
    link->reportTitleColor = color;
    link->groupRowFont = font;
    link->groupRowColor = color;
    link->headerFont = font;
    link->headerColor = color;
    link->footerFont = font;
    link->footerColor = color;
    link->mainFont = font;
    link->mainColor = color;
}

void SetTreeListReportLinkFonts(Platform::GridPrintLink* link, const Platform::FontDialog* fontDialog)
{
    if (fontDialog)
        SetTreeListReportLinkFonts(link, fontDialog->currentFont(), fontDialog->color());
}

void SetGridReportLinkFonts(Platform::GridPrintLink* link, const QFont& font, const QColor& color)
{
    if (!link)
        return;
    // A grid link is set up like a tree-list link, plus its band font and colour.
    SetTreeListReportLinkFonts(link, font, color);
    link->bandFont = withFamilyAndColor(link->bandFont, font);
    link->bandColor = color;
}

void SetGridReportLinkFonts(Platform::GridPrintLink* link, const Platform::FontDialog* fontDialog)
{
    if (fontDialog)
        SetGridReportLinkFonts(link, fontDialog->currentFont(), fontDialog->color());
}

void ResetGridSettings(Platform::GridView* grid, const QString& layoutFile, const QString& caption)
{
    // On No, neither the file nor the grid is touched.
    if (!Platform::messages().askYesNo(QStringLiteral("Are you sure you want to reset the settings of the ") + caption
                                       + QStringLiteral(" to the default?")))
        return;
    // The file is removed only when it is named and exists, but the grid is put back to its
    // defaults even without a file.
    if (!layoutFile.isEmpty() && QFile::exists(layoutFile))
        QFile::remove(layoutFile);
    if (grid)
        grid->restoreDefaults();
}

void RefreshGrid(Platform::GridView* grid, bool expand)
{
    if (grid)
        grid->refresh(expand);
}

void RefreshTreeList(Platform::TreeList* tree, bool expand)
{
    RefreshGrid(tree, expand);
}

void ShowFilteredGrid(Platform::GridView* grid, bool expand)
{
    if (!grid)
        return;
    if (expand)
        grid->expandAll();
    grid->gotoFirst();
}

bool CreateGridColumns(Platform::DataGrid* grid, const QString& keyFieldName)
{
    if (!grid || !grid->source())
        return false;
    // A dataset-backed source that has no dataset counts as no data.
    if (auto* ds = qobject_cast<Platform::DataSetRowSource*>(grid->source()); ds && !ds->dataSet())
        return false;
    Platform::GridRowSource* src = grid->source();
    grid->beginUpdate();
    grid->removeAllColumns();
    // The key field is cleared while the columns are rebuilt and set only once the new columns
    // exist.
    grid->setKeyFieldName(QString());
    for (int f = 0; f < src->fieldCount(); ++f) {
        if (!src->fieldVisible(f))
            continue;
        const QString field = src->fieldName(f);
        // Fields the source marks as hidden get no column. For grid "dxGrid" and field "Tag No",
        // the column is named "dxGrid" plus the field with its blanks removed.
        grid->addColumn(field, src->fieldDisplayLabel(f), grid->objectName() + RemoveBlanks(field));
    }
    grid->setKeyFieldName(keyFieldName);
    grid->endUpdate();
    return true;
}

Platform::FileDialogRequest ExportFileDialogRequest(GridExportKind kind, const QString& folder)
{
    const ExportKind& k = exportKind(kind);
    Platform::FileDialogRequest request;
    request.folder = folder;
    request.filters = DialogFilterToNameFilters(k.filter);
    // For Excel, "*.xlsx" gives the default suffix "xlsx".
    request.defaultSuffix = suffixOf(k);
    return request;
}

QString ExportFailureText(GridExportKind kind)
{
    return exportKind(kind).failure;
}

bool RunGridExport(Platform::GridView* grid, QString fileName, GridExportKind which, ExportFileNaming naming)
{
    // A cancelled dialog gives an empty name; this returns false without a message.
    if (fileName.isEmpty())
        return false;
    const ExportKind& kind = exportKind(which);
    try {
        // A missing grid is thrown so that it reaches the same failure report as a failed export.
        if (!grid)
            throw Platform::Error(QStringLiteral("no grid"));
        // "report" becomes "report.xlsx"; a name that already has any suffix is kept as it is.
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += u'.' + suffixOf(kind);
        // The reason of a failure reaches the box and the error log as the exception's message.
        const Platform::GridExportResult result = Platform::exportGrid(*grid, fileName, kind.format);
        if (!result.ok)
            throw Platform::Error(result.error);
        // Quoted naming gives Successfully saved the file: "C:/a.csv". while Plain gives the name
        // alone.
        QString text = QStringLiteral("Successfully saved the file: ")
                       + (naming == ExportFileNaming::Quoted ? u'"' + fileName + QStringLiteral("\".") : fileName);
        // What the file could not hold as the grid shows it (texts cut, rows spread over
        // sheets) is told with the success, whichever way the export was asked for.
        if (!result.warnings.isEmpty())
            text += QStringLiteral("\r\n\r\n") + result.warnings.join(QStringLiteral("\r\n"));
        Platform::messages().showInformation(text);
        return true;
    } catch (...) {
        Platform::reportFailure("RunGridExport", kind.failure);
        return false;
    }
}

void ExportGridAskingForFile(GridExportKind kind, Platform::GridView* grid, const QString& folder)
{
    // A cancelled dialog passes an empty name, which RunGridExport ignores.
    RunGridExport(grid, Platform::fileDialogs().getSaveFileName(ExportFileDialogRequest(kind, folder)), kind);
}

void ExportGridToExcel(Platform::GridView* grid, const QString& fileName)
{
    RunGridExport(grid, fileName, GridExportKind::Excel);
}

void ExportGridToCSV(Platform::GridView* grid, const QString& fileName)
{
    RunGridExport(grid, fileName, GridExportKind::CSV);
}

void ExportGridToText(Platform::GridView* grid, const QString& fileName)
{
    RunGridExport(grid, fileName, GridExportKind::Text);
}

void ExportGridToHTML(Platform::GridView* grid, const QString& fileName)
{
    RunGridExport(grid, fileName, GridExportKind::HTML);
}

void PrintGrid(Platform::ComponentPrinter* printer, Platform::GridPrintLink* link, const QString& title)
{
    if (!printer || !link)
        return;
    // The link must be made current before the preview so the preview shows this grid.
    printer->setCurrentLink(link);
    link->setReportTitle(title);
    // The preview is parented to whichever window is active.
    printer->preview(QApplication::activeWindow());
}

void ShowGridPreview(Platform::DataGrid* grid, bool show)
{
    if (grid)
        grid->setShowPreview(show);
}
