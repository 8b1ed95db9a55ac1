/*
 * Edits a GridPrintLink in a dialog. The constructor copies the link's titles, its four fonts, its
 * column choice, the header and footer switches, the orientation and the margins into the widgets
 * and the member fonts. Nothing reaches the link until apply, which accept calls only after
 * checking that some column is ticked; Cancel leaves the link as it was. The column list keeps
 * each column's key under Qt::UserRole and is split into a visible part and an other part by a
 * flagless separator item, which the move and tick helpers step around. designCurrentLink runs the
 * dialog modally on the printer's current link.
 */
#include "platform/grid/ReportLinkDesigner.h"
#include "ui_ReportLinkDesigner.h"

#include "platform/grid/GridPrint.h"
#include "platform/grid/GridView.h"

#include "platform/core/Messages.h"

#include <QFontDialog>
#include <QListWidgetItem>
#include <QPushButton>

#include <algorithm>

namespace Platform {

namespace {

// The grid model behind the link's view, or null when the link has no view; screenColumns then
// returns nothing and fillColumns leaves the list empty.
const GridModel* columnsOf(const GridPrintLink& link)
{
    return link.view() ? link.view()->model() : nullptr;
}

} // namespace

// Joins the family, the size and the styles that apply with commas, so family Arial, 8 points and
// bold gives "Arial, 8 pt, Bold". A font sized in pixels reports pointSizeF as -1, so its size is
// left out.
QString fontDescription(const QFont& font)
{
    QStringList parts{font.family()};
    if (font.pointSizeF() > 0)
        parts << QStringLiteral("%1 pt").arg(font.pointSizeF());
    if (font.bold())
        parts << QStringLiteral("Bold");
    if (font.italic())
        parts << QStringLiteral("Italic");
    if (font.underline())
        parts << QStringLiteral("Underline");
    return parts.join(QStringLiteral(", "));
}

ReportLinkDesigner::ReportLinkDesigner(GridPrintLink& link, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportLinkDesigner>()), m_link(link)
{
    ui->setupUi(this);
    // The default chooser writes into the caller's font only when the font dialog is accepted, and
    // returns whether it was; a test may replace the function after construction.
    chooseFont = [](QFont& font, QWidget* owner) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, owner, tr("Font"));
        if (ok)
            font = chosen;
        return ok;
    };

    ui->edReportTitle->setText(link.reportTitle());
    // apply stores this text back as empty when it equals the printer's own print title, so a
    // title left unchanged keeps following the printer.
    ui->edPrintTitle->setText(link.effectivePrintTitle());
    // The fonts are edited as copies held by the dialog, so Cancel leaves the link's fonts
    // untouched.
    m_titleFont = link.reportTitleFont;
    m_headerFont = link.headerFont;
    m_mainFont = link.mainFont;
    m_footerFont = link.footerFont;
    for (FontPart part : {FontPart::Title, FontPart::Header, FontPart::Main, FontPart::Footer})
        showFont(part);

    // The list starts from the link's printed columns; the "as on screen" button rebuilds it from
    // the grid's shown columns instead.
    fillColumns(false);
    ui->chkbHeaders->setChecked(link.showHeaders());
    ui->chkbFooters->setChecked(link.showFooters());
    ui->chkbGroupFooters->setChecked(link.showGroupFooters());

    (link.orientation() == QPageLayout::Landscape ? ui->rbLandscape : ui->rbPortrait)->setChecked(true);
    const QMarginsF margins = link.margins();
    const std::pair<QDoubleSpinBox*, qreal> spins[] = {{ui->spnTopMargin, margins.top()},
                                                       {ui->spnBottomMargin, margins.bottom()},
                                                       {ui->spnLeftMargin, margins.left()},
                                                       {ui->spnRightMargin, margins.right()}};
    for (const auto& [spin, value] : spins) {
        // The range is set before the value: QDoubleSpinBox's default maximum is 99.99, and
        // setValue would otherwise clamp a larger margin.
        spin->setRange(0, 100);
        spin->setDecimals(1);
        spin->setSingleStep(1);
        spin->setValue(value);
    }

    connect(ui->btnTitleFont, &QPushButton::clicked, this, [this] { pickFont(FontPart::Title); });
    connect(ui->btnHeaderFont, &QPushButton::clicked, this, [this] { pickFont(FontPart::Header); });
    connect(ui->btnMainFont, &QPushButton::clicked, this, [this] { pickFont(FontPart::Main); });
    connect(ui->btnFooterFont, &QPushButton::clicked, this, [this] { pickFont(FontPart::Footer); });
    connect(ui->btnColumnUp, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(ui->btnColumnDown, &QPushButton::clicked, this, [this] { moveColumn(1); });
    connect(ui->btnColumnsAsOnScreen, &QPushButton::clicked, this, [this] { fillColumns(true); });
    connect(ui->btnTickAll, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(ui->btnUntickAll, &QPushButton::clicked, this, [this] { tickAll(false); });
    // OK goes through the accept override, which checks and applies; Cancel is the plain reject,
    // which writes nothing.
    connect(ui->btnbxDesigner, &QDialogButtonBox::accepted, this, &ReportLinkDesigner::accept);
    connect(ui->btnbxDesigner, &QDialogButtonBox::rejected, this, &ReportLinkDesigner::reject);
}

ReportLinkDesigner::~ReportLinkDesigner() = default;

void ReportLinkDesigner::showFont(FontPart part)
{
    switch (part) {
    case FontPart::Title:
        ui->btnTitleFont->setText(fontDescription(m_titleFont));
        break;
    case FontPart::Header:
        ui->btnHeaderFont->setText(fontDescription(m_headerFont));
        break;
    case FontPart::Main:
        ui->btnMainFont->setText(fontDescription(m_mainFont));
        break;
    case FontPart::Footer:
        ui->btnFooterFont->setText(fontDescription(m_footerFont));
        break;
    }
}

void ReportLinkDesigner::pickFont(FontPart part)
{
    // Points at the member copy that matches the part.
    QFont* font = part == FontPart::Title    ? &m_titleFont
                  : part == FontPart::Header ? &m_headerFont
                  : part == FontPart::Main   ? &m_mainFont
                                             : &m_footerFont;
    // Works on a copy, so a cancelled chooser, or a chooser that is empty, leaves both the font
    // and its button as they were.
    QFont chosen = *font;
    if (chooseFont && chooseFont(chosen, this)) {
        *font = chosen;
        showFont(part);
    }
}

// The keys of the grid's shown columns, in their shown order. apply compares the ticked list
// against these keys, and the order counts.
QStringList ReportLinkDesigner::screenColumns() const
{
    QStringList keys;
    if (const GridModel* model = columnsOf(m_link))
        for (const GridColumn* c : model->shownColumns())
            keys << GridPrintLink::columnKey(*c);
    return keys;
}

// The grid's visible columns, then a separator line and the others (hidden, or grouped
// into the group rows). In each part the printed columns come first, ticked, in the order
// they print; then the rest in the grid's order.
void ReportLinkDesigner::fillColumns(bool asOnScreen)
{
    // Cleared first, so a rebuild from the button replaces the list rather than appending to it.
    ui->lstColumns->clear();
    const GridModel* model = columnsOf(m_link);
    if (!model)
        return;
    const std::vector<GridColumn*> printed = asOnScreen ? model->shownColumns() : m_link.printedColumns();
    const std::vector<GridColumn*> visible = model->shownColumns();
    std::vector<GridColumn*> others;
    // Every column of the model that the grid does not show, in model index order; null columns
    // are skipped.
    for (int i = 0; i < model->columnCountTotal(); ++i)
        if (GridColumn* c = model->column(i); c && std::find(visible.begin(), visible.end(), c) == visible.end())
            others.push_back(c);
    const auto contains = [](const std::vector<GridColumn*>& list, const GridColumn* c) {
        return std::find(list.begin(), list.end(), c) != list.end();
    };
    auto add = [this](const GridColumn* c, bool ticked) {
        auto* item = new QListWidgetItem(c->caption(), ui->lstColumns);
        item->setData(Qt::UserRole, GridPrintLink::columnKey(*c));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    };
    // For one part, the printed columns come first, in print order, then the unprinted ones, in
    // the part's order. With visible A, B, C and printed C, A, the list is C ticked, A ticked, B
    // unticked.
    auto addPart = [&](const std::vector<GridColumn*>& part) {
        for (GridColumn* c : printed)
            if (contains(part, c))
                add(c, true);
        for (GridColumn* c : part)
            if (!contains(printed, c))
                add(c, false);
    };
    addPart(visible);
    if (!others.empty()) {
        // Neither ticked nor moved: the line between the two parts.
        auto* separator = new QListWidgetItem(QString(24, QChar(0x2500)), ui->lstColumns);
        // No other item has empty flags, because add always sets its own flags; isSeparator
        // depends on this.
        separator->setFlags(Qt::NoItemFlags);
        separator->setToolTip(tr("Below: the columns the grid does not show"));
        addPart(others);
    }
    // Row 0 is made current, so the up and down buttons have a row to act on.
    ui->lstColumns->setCurrentRow(0);
}

bool ReportLinkDesigner::isSeparator(int row) const
{
    // item() returns null for a row out of range, which counts as not a separator.
    const QListWidgetItem* item = ui->lstColumns->item(row);
    return item && item->flags() == Qt::NoItemFlags;
}

void ReportLinkDesigner::moveColumn(int step)
{
    const int row = ui->lstColumns->currentRow();
    const int to = row + step;
    // A column stays in its part: the visible ones print before the others.
    if (row < 0 || to < 0 || to >= ui->lstColumns->count() || isSeparator(row) || isSeparator(to))
        return;
    // Take, then insert at the neighbour's row: row 3 with step -1 lands at row 2. The moved item
    // stays current, so repeated clicks keep moving it.
    QListWidgetItem* item = ui->lstColumns->takeItem(row);
    ui->lstColumns->insertItem(to, item);
    ui->lstColumns->setCurrentRow(to);
}

void ReportLinkDesigner::tickAll(bool ticked)
{
    for (int i = 0; i < ui->lstColumns->count(); ++i)
        if (!isSeparator(i))
            ui->lstColumns->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QStringList ReportLinkDesigner::checkedColumns() const
{
    QStringList keys;
    // Keys in list order, which is the order in which the columns print.
    for (int i = 0; i < ui->lstColumns->count(); ++i)
        if (const QListWidgetItem* item = ui->lstColumns->item(i); !isSeparator(i) && item->checkState() == Qt::Checked)
            keys << item->data(Qt::UserRole).toString();
    return keys;
}

void ReportLinkDesigner::accept()
{
    // The warning appears only when there are rows to tick; a list left empty for lack of a model
    // accepts with no columns.
    if (checkedColumns().isEmpty() && ui->lstColumns->count() > 0) {
        messages().showWarning(tr("Please tick at least one column to print."));
        // The columns page is brought forward, so the warning points to where it can be resolved.
        ui->pgctlDesigner->setCurrentWidget(ui->tbshtColumns);
        return;
    }
    apply();
    QDialog::accept();
}

void ReportLinkDesigner::apply()
{
    m_link.setReportTitle(ui->edReportTitle->text());
    // The same text as the printer's keeps following the printer's.
    auto* printer = qobject_cast<ComponentPrinter*>(m_link.parent());
    const QString printTitle = ui->edPrintTitle->text();
    // When the link's parent is not a ComponentPrinter, the typed text is stored as it is.
    m_link.setPrintTitle(printer && printer->printTitle() == printTitle ? QString() : printTitle);
    m_link.reportTitleFont = m_titleFont;
    m_link.headerFont = m_headerFont;
    m_link.mainFont = m_mainFont;
    m_link.footerFont = m_footerFont;

    const QStringList columns = checkedColumns();
    // An empty list is stored when the ticked keys match the grid's shown columns one for one and
    // in the same order.
    m_link.setPrintColumns(columns == screenColumns() ? QStringList() : columns);
    m_link.setShowHeaders(ui->chkbHeaders->isChecked());
    m_link.setShowFooters(ui->chkbFooters->isChecked());
    m_link.setShowGroupFooters(ui->chkbGroupFooters->isChecked());

    m_link.setOrientation(ui->rbLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // QMarginsF takes left, top, right and bottom, which is not the order of the spin boxes above.
    m_link.setMargins(QMarginsF(ui->spnLeftMargin->value(), ui->spnTopMargin->value(), ui->spnRightMargin->value(),
                                ui->spnBottomMargin->value()));
}

// Returns false when the printer has no current link or the dialog is cancelled. With a caption,
// ": caption" is appended to the dialog's own title.
bool designCurrentLink(ComponentPrinter& printer, QWidget* parent, const QString& linkCaption)
{
    GridPrintLink* link = printer.currentLink();
    if (!link)
        return false;
    ReportLinkDesigner designer(*link, parent);
    designer.setObjectName(QStringLiteral("ReportLinkDesigner"));
    if (!linkCaption.isEmpty())
        designer.setWindowTitle(designer.windowTitle() + QStringLiteral(": ") + linkCaption);
    return designer.exec() == QDialog::Accepted;
}

} // namespace Platform
