#include "GridPrint.h"

#include "DataGrid.h"
#include "TreeList.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <functional>
#include <numeric>

namespace Platform {

PrintTable printTableOf(const DataGrid& grid)
{
    PrintTable table;
    const GridModel& model = *grid.model();
    const auto shown = model.shownColumns();
    for (const GridColumn* c : shown)
        table.columns.push_back({c->caption(), c->width(), c->alignment()});
    bool anyFooter = false;
    QStringList footer;
    for (const GridColumn* c : shown) {
        footer << model.footerText(c);
        anyFooter = anyFooter || !footer.back().isEmpty();
    }
    if (anyFooter && grid.showFooter())
        table.footer = footer;

    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        const int rows = model.rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex idx = model.index(r, 0, parent);
            PrintTable::Line line;
            line.level = std::max(0, model.level(idx));
            switch (model.rowKind(idx)) {
            case GridModel::RowKind::Group:
                line.kind = PrintTable::Line::Kind::Group;
                line.text = model.groupRowText(idx);
                table.lines.push_back(line);
                if (grid.isGroupExpanded(idx))
                    walk(idx);
                break;
            case GridModel::RowKind::Data: {
                const int src = model.sourceRow(idx);
                for (const GridColumn* c : shown)
                    line.cells << model.displayText(src, c);
                table.lines.push_back(line);
                break;
            }
            case GridModel::RowKind::GroupFooter:
                line.kind = PrintTable::Line::Kind::GroupFooter;
                for (const GridColumn* c : shown)
                    line.cells << model.groupFooterText(idx, c);
                table.lines.push_back(line);
                break;
            default:
                break;
            }
        }
    };
    walk({});
    return table;
}

GridPrintLink::GridPrintLink(QObject* parent) : QObject(parent)
{
    mainFont = QFont(QStringLiteral("Arial"), 8);
    headerFont = mainFont;
    footerFont = mainFont;
    groupRowFont = mainFont;
    groupRowFont.setBold(true);
    bandFont = mainFont;
    reportTitleFont = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
}

DataGrid* GridPrintLink::grid() const
{
    return m_grid;
}

TreeList* GridPrintLink::treeList() const
{
    return m_tree;
}

void GridPrintLink::setGrid(DataGrid* grid)
{
    m_grid = grid;
    m_tree = nullptr;
}

void GridPrintLink::setTreeList(TreeList* tree)
{
    m_tree = tree;
    m_grid = nullptr;
}

void GridPrintLink::preparePrinter(QPrinter& printer) const
{
    printer.setPageSize(m_pageSize);
    printer.setPageOrientation(m_orientation);
    printer.setPageMargins(m_margins, QPageLayout::Millimeter);
}

namespace {

QColor orBlack(const QColor& c)
{
    return c.isValid() ? c : QColor(Qt::black);
}

} // namespace

int GridPrintLink::render(QPrinter& printer) const
{
    PrintTable table;
    if (m_grid)
        table = printTableOf(*m_grid);
    else if (m_tree)
        table = printTableOf(*m_tree);
    QString printTitle;
    if (auto* cp = qobject_cast<ComponentPrinter*>(parent()))
        printTitle = cp->printTitle();

    QPainter p;
    if (!p.begin(&printer))
        return 0;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    const double dpi = printer.resolution();
    const double toDevice = dpi / 96.0;

    const QFontMetrics mainMetrics(mainFont, &printer);
    const QFontMetrics headMetrics(headerFont, &printer);
    const QFontMetrics titleMetrics(reportTitleFont, &printer);
    const int rowH = int(mainMetrics.height() * 1.35);
    const int headH = int(headMetrics.height() * 1.5);
    const int titleH = m_title.isEmpty() ? 0 : int(titleMetrics.height() * 1.6);
    const int bandH = printTitle.isEmpty() ? 0 : int(QFontMetrics(bandFont, &printer).height() * 1.5);
    const int pageNoH = int(mainMetrics.height() * 1.5);
    const int indent = int(16 * toDevice);

    // Columns in device units, shrunk to the page width when wider.
    std::vector<int> widths;
    double total = 0;
    for (const auto& c : table.columns) {
        widths.push_back(int(c.width * toDevice));
        total += widths.back();
    }
    const int groupIndent = m_grid ? indent * m_grid->groupCount() : 0;
    const double avail = area.width() - groupIndent;
    if (total > avail && total > 0)
        for (int& w : widths)
            w = int(w * avail / total);

    const int bodyTop = bandH + titleH + headH;
    const int bodyBottom = area.height() - pageNoH;
    const int perPage = std::max(1, (bodyBottom - bodyTop) / rowH);
    const int footerLines = table.footer.isEmpty() ? 0 : 1;
    const int lineCount = int(table.lines.size()) + footerLines;
    const int pages = std::max(1, (lineCount + perPage - 1) / perPage);

    auto drawCells = [&](int y, int h, const QStringList& cells, const QFont& font, const QColor& color, bool boxes,
                         int x0) {
        p.setFont(font);
        int x = x0;
        for (size_t i = 0; i < widths.size(); ++i) {
            const QRect cell(x, y, widths[i], h);
            if (boxes) {
                p.setPen(QColor(0x99, 0x99, 0x99));
                p.drawRect(cell);
            }
            if (int(i) < cells.size()) {
                p.setPen(orBlack(color));
                const QRect text = cell.adjusted(int(3 * toDevice), 0, -int(3 * toDevice), 0);
                p.drawText(text, int(table.columns[i].alignment | Qt::AlignVCenter),
                           QFontMetrics(font, &printer).elidedText(cells[int(i)], Qt::ElideRight, text.width()));
            }
            x += widths[i];
        }
    };

    int line = 0;
    for (int pageNo = 1; pageNo <= pages; ++pageNo) {
        if (pageNo > 1)
            printer.newPage();
        int y = 0;
        if (bandH) {
            p.setFont(bandFont);
            p.setPen(orBlack(bandColor));
            p.drawText(QRect(0, y, area.width(), bandH), Qt::AlignLeft | Qt::AlignVCenter, printTitle);
            y += bandH;
        }
        if (titleH) {
            p.setFont(reportTitleFont);
            p.setPen(orBlack(reportTitleColor));
            p.drawText(QRect(0, y, area.width(), titleH), Qt::AlignHCenter | Qt::AlignVCenter, m_title);
            y += titleH;
        }
        QStringList captions;
        for (const auto& c : table.columns)
            captions << c.caption;
        p.fillRect(QRect(groupIndent, y, std::accumulate(widths.begin(), widths.end(), 0), headH), QColor(0xE0, 0xE0, 0xE0));
        drawCells(y, headH, captions, headerFont, headerColor, true, groupIndent);
        y += headH;
        for (int k = 0; k < perPage && line < lineCount; ++k, ++line) {
            if (line >= int(table.lines.size())) {
                p.fillRect(QRect(groupIndent, y, std::accumulate(widths.begin(), widths.end(), 0), rowH), QColor(0xEE, 0xEE, 0xEE));
                drawCells(y, rowH, table.footer, footerFont, footerColor, true, groupIndent);
                y += rowH;
                continue;
            }
            const PrintTable::Line& l = table.lines[size_t(line)];
            if (l.kind == PrintTable::Line::Kind::Group) {
                const int x = indent * l.level;
                p.fillRect(QRect(x, y, area.width() - x, rowH), QColor(0xF0, 0xF0, 0xF0));
                p.setFont(groupRowFont);
                p.setPen(orBlack(groupRowColor));
                p.drawText(QRect(x + int(4 * toDevice), y, area.width() - x, rowH), Qt::AlignLeft | Qt::AlignVCenter, l.text);
            } else if (l.kind == PrintTable::Line::Kind::GroupFooter) {
                drawCells(y, rowH, l.cells, footerFont, footerColor, false, groupIndent);
                p.setPen(QColor(0x99, 0x99, 0x99));
                p.drawLine(indent * l.level, y, area.width(), y);
            } else {
                QStringList cells = l.cells;
                if (m_tree && !cells.isEmpty())
                    cells[0] = QString(l.level * 3, u' ') + cells[0];
                drawCells(y, rowH, cells, mainFont, mainColor, true, groupIndent);
            }
            y += rowH;
        }
        p.setFont(mainFont);
        p.setPen(Qt::black);
        p.drawText(QRect(0, area.height() - pageNoH, area.width(), pageNoH), Qt::AlignRight | Qt::AlignVCenter,
                   tr("Page %1 of %2").arg(pageNo).arg(pages));
    }
    p.end();
    return pages;
}

bool GridPrintLink::exportToPdf(const QString& fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    preparePrinter(printer);
    return render(printer) > 0;
}

ComponentPrinter::ComponentPrinter(QObject* parent) : QObject(parent) {}

GridPrintLink* ComponentPrinter::addLink(DataGrid* grid, const QString& reportTitle, const QString& name)
{
    auto* link = new GridPrintLink(this);
    link->setObjectName(name);
    link->setGrid(grid);
    link->setReportTitle(reportTitle);
    m_links << link;
    if (!m_current)
        m_current = link;
    return link;
}

GridPrintLink* ComponentPrinter::addLink(TreeList* tree, const QString& reportTitle, const QString& name)
{
    auto* link = new GridPrintLink(this);
    link->setObjectName(name);
    link->setTreeList(tree);
    link->setReportTitle(reportTitle);
    m_links << link;
    if (!m_current)
        m_current = link;
    return link;
}

void ComponentPrinter::setCurrentLink(GridPrintLink* link)
{
    m_current = link;
}

void ComponentPrinter::preview(QWidget* parent)
{
    if (!m_current)
        return;
    QPrinter printer(QPrinter::HighResolution);
    m_current->preparePrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_current->reportTitle().isEmpty() ? tr("Print Preview") : m_current->reportTitle());
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* pr) { m_lastPages = m_current ? m_current->render(*pr) : 0; });
    dialog.resize(900, 700);
    dialog.exec();
}

bool ComponentPrinter::print(QWidget* parent)
{
    if (!m_current)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    m_current->preparePrinter(printer);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return m_current->render(printer) > 0;
}

bool ComponentPrinter::pageSetup(QWidget* parent)
{
    if (!m_current)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    m_current->preparePrinter(printer);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    m_current->setOrientation(layout.orientation());
    m_current->setPageSize(layout.pageSize());
    m_current->setMargins(layout.margins(QPageLayout::Millimeter));
    return true;
}

} // namespace Platform
