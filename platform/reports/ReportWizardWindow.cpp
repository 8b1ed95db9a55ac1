/*
 * The report designer: its widgets hold the report being edited, and report() reads a
 * ReportDefinition back from them whenever asked, rather than keeping a copy. setSource supplies
 * the database and setReport fills the widgets. User edits reach changed(), which sets the
 * modified mark in the caption, while m_filling and QSignalBlocker keep programmatic fills from
 * counting as edits. Ticking fields rebuilds the columns table, the sort, group and total choices
 * and, unless the SQL was edited by hand, the query text. The preview tab runs the query into
 * m_rows, sorts it and lets the preview widget call back to paint; file and print actions go to
 * outside callbacks, and closing asks through onCloseAsk.
 */
#include "platform/reports/ReportWizardWindow.h"

#include "ui_ReportWizardWindow.h"

#include "platform/reports/ReportRender.h"

#include "platform/core/Messages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHeaderView>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace Platform::Reports {

namespace {
// Column indexes of the columns table, in the order of its cells.
enum ColumnsColumn { ColField, ColCaption, ColWidth, ColAlignment };
// Entry 0 of the sort, then-by and group combos; report() takes index 0 as no choice.
const QString kNone = QStringLiteral("(none)");
} // namespace

QString ReportQueryProblemText(const QString& done, const QString& error)
{
    // The engine's error follows on a new line, after the sentence naming what could not be done.
    return QStringLiteral("The report cannot be %1: its query cannot be run.\r\n").arg(done) + error;
}

ReportWizardWindow::ReportWizardWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window), ui(std::make_unique<Ui::ReportWizardWindow>()),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("SRW_Reports"));
    // Without delete-on-close, close() only hides the window, so the object and its widgets
    // survive.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The preview paints on m_printer, the same high-resolution printer the report's page set-up
    // is applied to.
    m_preview = new QPrintPreviewWidget(m_printer.get(), ui->tbshtPreview);
    m_preview->setObjectName(QStringLiteral("pvReport"));
    ui->layoutPreview->addWidget(m_preview);

    QHeaderView* header = ui->tblColumns->horizontalHeader();
    header->setSectionResizeMode(ColField, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColCaption, QHeaderView::Stretch);
    header->setSectionResizeMode(ColWidth, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColAlignment, QHeaderView::ResizeToContents);
    ui->splitDesign->setStretchFactor(0, 3);
    ui->splitDesign->setStretchFactor(1, 1);

    // textEdited fires only for the user's typing, so setText calls from setReport or tableChosen
    // do not mark the report modified on their own.
    connect(ui->edtTitle, &QLineEdit::textEdited, this, &ReportWizardWindow::changed);
    connect(ui->cbOrientation, &QComboBox::currentIndexChanged, this, &ReportWizardWindow::changed);
    connect(ui->cbTable, &QComboBox::currentIndexChanged, this, &ReportWizardWindow::tableChosen);
    connect(ui->lstFields, &QListWidget::itemChanged, this, &ReportWizardWindow::fieldTicked);
    connect(ui->tblColumns, &QTableWidget::itemChanged, this, &ReportWizardWindow::columnsEdited);
    connect(ui->btnColumnUp, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(ui->btnColumnDown, &QPushButton::clicked, this, [this] { moveColumn(1); });
    for (QComboBox* combo : {ui->cbSortBy, ui->cbThenBy, ui->cbGroupBy})
        connect(combo, &QComboBox::currentIndexChanged, this, &ReportWizardWindow::changed);
    connect(ui->lstTotals, &QListWidget::itemChanged, this, &ReportWizardWindow::changed);
    // textChanged fires for programmatic text too, which is why every setPlainText on this editor
    // runs under a QSignalBlocker.
    connect(ui->edtSql, &QPlainTextEdit::textChanged, this, &ReportWizardWindow::sqlEdited);
    // Clears the hand-edited mark first, since rebuildQuery does nothing while it is set.
    connect(ui->btnRebuildQuery, &QPushButton::clicked, this, [this] {
        m_sqlEdited = false;
        rebuildQuery();
        changed();
    });
    connect(ui->btnTestQuery, &QPushButton::clicked, this, &ReportWizardWindow::testQuery);
    // Each switch to the preview tab runs the query afresh.
    connect(ui->pgctlReport, &QTabWidget::currentChanged, this, [this](int) {
        if (previewShown())
            refreshPreview();
    });
    // updatePreview in refreshPreview ends up here, through paintPreview.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportWizardWindow::paintPreview);
    connect(ui->actNew, &QAction::triggered, this, [this] {
        // An unset callback makes the action do nothing.
        if (onNew)
            onNew();
    });
    connect(ui->actOpen, &QAction::triggered, this, [this] {
        if (onOpen)
            onOpen();
    });
    connect(ui->actSave, &QAction::triggered, this, [this] {
        if (onSave)
            onSave();
    });
    connect(ui->actSaveAs, &QAction::triggered, this, [this] {
        if (onSaveAs)
            onSaveAs();
    });
    connect(ui->actPrint, &QAction::triggered, this, [this] {
        if (onPrint)
            onPrint();
    });
    connect(ui->actClose, &QAction::triggered, this, &QWidget::close);
    updateCaption();
}

ReportWizardWindow::~ReportWizardWindow() = default;

void ReportWizardWindow::setSource(const ReportSource& source)
{
    m_source = source;
    fillTables();
}

// Entry 0 is empty, meaning no table, and each entry's data holds its name. The old choice is
// found again by its data, or falls back to the empty entry; the blocker keeps tableChosen from
// wiping the columns.
void ReportWizardWindow::fillTables()
{
    const QString current = ui->cbTable->currentData().toString();
    const QSignalBlocker block(ui->cbTable);
    ui->cbTable->clear();
    ui->cbTable->addItem(QString(), QString());
    for (const QString& t : ReportTables(m_source))
        ui->cbTable->addItem(t, t);
    ui->cbTable->setCurrentIndex(std::max(0, ui->cbTable->findData(current)));
}

void ReportWizardWindow::setReport(const ReportDefinition& report, const QString& fileName)
{
    // Set for the whole fill, because the orientation combo is not blocked and its signal would
    // otherwise reach changed().
    m_filling = true;
    m_fileName = fileName;
    ui->edtTitle->setText(report.title);
    ui->cbOrientation->setCurrentIndex(report.landscape ? 1 : 0);
    {
        const QSignalBlocker block(ui->cbTable);
        int at = ui->cbTable->findData(report.sourceTable);
        if (at < 0 && !report.sourceTable.isEmpty()) {
            // A table this database does not have: kept, so the file saves as it came.
            ui->cbTable->addItem(report.sourceTable, report.sourceTable);
            at = ui->cbTable->count() - 1;
        }
        ui->cbTable->setCurrentIndex(std::max(0, at));
    }
    {
        const QSignalBlocker block(ui->lstFields);
        ui->lstFields->clear();
        QStringList chosen;
        for (const ReportColumn& c : report.columns)
            chosen << c.field;
        // Fields come from the report's table and are ticked when a column names them; a column
        // the table lacks stays in the columns table but has no tick.
        for (const QString& f : ReportTableFields(m_source, report.sourceTable)) {
            auto* item = new QListWidgetItem(f, ui->lstFields);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(chosen.contains(f) ? Qt::Checked : Qt::Unchecked);
        }
    }
    {
        const QSignalBlocker block(ui->tblColumns);
        ui->tblColumns->setRowCount(0);
        // The columns table is filled from the report, not from the ticks, so captions, widths and
        // order come back as saved.
        for (const ReportColumn& c : report.columns)
            addColumnRow(c);
    }
    // Must follow the columns table, since the choices are built from it; the totals' ticks are
    // then set from the report afterwards.
    refreshOrderChoices();
    {
        const auto choose = [](QComboBox* combo, const QString& field) {
            const QSignalBlocker block(combo);
            // A field not among the choices falls back to "(none)".
            combo->setCurrentIndex(std::max(0, combo->findText(field)));
        };
        choose(ui->cbSortBy, report.sortFields.value(0));
        choose(ui->cbThenBy, report.sortFields.value(1));
        choose(ui->cbGroupBy, report.groupField);
        const QSignalBlocker block(ui->lstTotals);
        // Only fields present as columns are listed, so total fields outside the columns are lost
        // here.
        for (int i = 0; i < ui->lstTotals->count(); ++i) {
            QListWidgetItem* item = ui->lstTotals->item(i);
            item->setCheckState(report.totalFields.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    {
        const QSignalBlocker block(ui->edtSql);
        ui->edtSql->setPlainText(report.sql);
    }
    // The file's flag is restored after the blocked fill, so loading never counts as a hand edit.
    m_sqlEdited = report.sqlEdited;
    ui->lblQueryResult->clear();
    m_filling = false;
    // Cleared last, since the fill itself may pass through changed() paths.
    setModified(false);
    if (previewShown())
        refreshPreview();
}

ReportDefinition ReportWizardWindow::report() const
{
    ReportDefinition r;
    r.title = ui->edtTitle->text();
    r.sourceTable = ui->cbTable->currentData().toString();
    r.sql = ui->edtSql->toPlainText();
    r.sqlEdited = m_sqlEdited;
    r.columns = columns();
    // At most two sort fields come back, one from each combo not on "(none)".
    for (QComboBox* combo : {ui->cbSortBy, ui->cbThenBy})
        if (combo->currentIndex() > 0)
            r.sortFields << combo->currentText();
    if (ui->cbGroupBy->currentIndex() > 0)
        r.groupField = ui->cbGroupBy->currentText();
    for (int i = 0; i < ui->lstTotals->count(); ++i)
        if (ui->lstTotals->item(i)->checkState() == Qt::Checked)
            r.totalFields << ui->lstTotals->item(i)->text();
    // Index 1 is landscape, the same mapping setReport uses.
    r.landscape = ui->cbOrientation->currentIndex() == 1;
    return r;
}

void ReportWizardWindow::setModified(bool modified)
{
    m_modified = modified;
    updateCaption();
}

void ReportWizardWindow::updateCaption()
{
    const QString name = m_fileName.isEmpty() ? QStringLiteral("New report") : QFileInfo(m_fileName).fileName();
    setWindowTitle(QStringLiteral("Report Designer - ") + name + (m_modified ? QStringLiteral(" *") : QString()));
}

void ReportWizardWindow::changed()
{
    // Edits made while setReport fills the widgets do not count.
    if (m_filling)
        return;
    setModified(true);
}

void ReportWizardWindow::tableChosen()
{
    if (m_filling)
        return;
    // Choosing a table clears every tick and every column, so a report starts over on the new
    // table.
    const QString table = ui->cbTable->currentData().toString();
    {
        const QSignalBlocker block(ui->lstFields);
        ui->lstFields->clear();
        for (const QString& f : ReportTableFields(m_source, table)) {
            auto* item = new QListWidgetItem(f, ui->lstFields);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    {
        const QSignalBlocker block(ui->tblColumns);
        ui->tblColumns->setRowCount(0);
    }
    if (ui->edtTitle->text().isEmpty())
        ui->edtTitle->setText(table.section(QLatin1Char('.'), -1));
    refreshOrderChoices();
    rebuildQuery();
    changed();
}

void ReportWizardWindow::addColumnRow(const ReportColumn& column)
{
    const int row = ui->tblColumns->rowCount();
    ui->tblColumns->insertRow(row);
    auto* field = new QTableWidgetItem(column.field);
    // The field cell cannot be edited; only its caption can.
    field->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    ui->tblColumns->setItem(row, ColField, field);
    ui->tblColumns->setItem(row, ColCaption, new QTableWidgetItem(column.caption));
    // The spin box's range matches the clamp ReadReportDefinition applies; it and the alignment
    // combo report edits straight to changed(), since itemChanged does not cover cell widgets.
    auto* width = new QSpinBox(ui->tblColumns);
    width->setRange(1, 200);
    width->setValue(column.width);
    width->setSuffix(QStringLiteral(" chars"));
    connect(width, &QSpinBox::valueChanged, this, &ReportWizardWindow::changed);
    ui->tblColumns->setCellWidget(row, ColWidth, width);
    auto* align = new QComboBox(ui->tblColumns);
    align->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    align->setCurrentText(AlignmentName(column.alignment));
    connect(align, &QComboBox::currentIndexChanged, this, &ReportWizardWindow::changed);
    ui->tblColumns->setCellWidget(row, ColAlignment, align);
}

std::vector<ReportColumn> ReportWizardWindow::columns() const
{
    std::vector<ReportColumn> list;
    for (int row = 0; row < ui->tblColumns->rowCount(); ++row) {
        ReportColumn c;
        // Every row gets a field item from addColumnRow, so only the caption item is tested for
        // null.
        c.field = ui->tblColumns->item(row, ColField)->text();
        if (QTableWidgetItem* caption = ui->tblColumns->item(row, ColCaption))
            c.caption = caption->text();
        if (auto* width = qobject_cast<QSpinBox*>(ui->tblColumns->cellWidget(row, ColWidth)))
            c.width = width->value();
        if (auto* align = qobject_cast<QComboBox*>(ui->tblColumns->cellWidget(row, ColAlignment)))
            c.alignment = AlignmentFromName(align->currentText());
        list.push_back(c);
    }
    return list;
}

// Read from the columns table in its order, not from the tick list; after fieldTicked the two name
// the same fields.
QStringList ReportWizardWindow::checkedFields() const
{
    QStringList fields;
    for (const ReportColumn& c : columns())
        fields << c.field;
    return fields;
}

void ReportWizardWindow::fieldTicked()
{
    // The columns follow the ticks: a new tick adds its column at the end, a cleared
    // one removes it; the order of the others stays as the user made it.
    std::vector<ReportColumn> kept;
    QStringList ticked;
    for (int i = 0; i < ui->lstFields->count(); ++i)
        if (ui->lstFields->item(i)->checkState() == Qt::Checked)
            ticked << ui->lstFields->item(i)->text();
    for (const ReportColumn& c : columns())
        if (ticked.contains(c.field))
            kept.push_back(c);
    // Newly ticked fields are appended in the list's order: columns B, A with C ticked and A
    // cleared become B, C.
    for (const QString& f : ticked)
        if (std::none_of(kept.begin(), kept.end(), [&f](const ReportColumn& c) { return c.field == f; }))
            kept.push_back(DefaultReportColumn(f));
    {
        const QSignalBlocker block(ui->tblColumns);
        ui->tblColumns->setRowCount(0);
        for (const ReportColumn& c : kept)
            addColumnRow(c);
    }
    refreshOrderChoices();
    rebuildQuery();
    changed();
}

void ReportWizardWindow::columnsEdited()
{
    changed();
}

void ReportWizardWindow::moveColumn(int by)
{
    // -1 with no current row, which the bounds check turns into doing nothing, as it does for a
    // move past either end.
    const int row = ui->tblColumns->currentRow();
    const int to = row + by;
    std::vector<ReportColumn> list = columns();
    if (row < 0 || to < 0 || to >= int(list.size()))
        return;
    std::swap(list[row], list[to]);
    {
        const QSignalBlocker block(ui->tblColumns);
        ui->tblColumns->setRowCount(0);
        for (const ReportColumn& c : list)
            addColumnRow(c);
    }
    // The selection follows the moved column; the query is rebuilt because the column order is the
    // SELECT's order.
    ui->tblColumns->setCurrentCell(to, ColCaption);
    rebuildQuery();
    changed();
}

void ReportWizardWindow::refreshOrderChoices()
{
    const QStringList fields = checkedFields();
    for (QComboBox* combo : {ui->cbSortBy, ui->cbThenBy, ui->cbGroupBy}) {
        // Each combo keeps its choice when that field is still a column; otherwise it falls back
        // to "(none)".
        const QString current = combo->currentText();
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItem(kNone);
        combo->addItems(fields);
        combo->setCurrentIndex(std::max(0, combo->findText(current)));
    }
    // Ticks are carried over by field name, so fields that left the columns lose theirs.
    QStringList totals;
    for (int i = 0; i < ui->lstTotals->count(); ++i)
        if (ui->lstTotals->item(i)->checkState() == Qt::Checked)
            totals << ui->lstTotals->item(i)->text();
    const QSignalBlocker block(ui->lstTotals);
    ui->lstTotals->clear();
    for (const QString& f : fields) {
        auto* item = new QListWidgetItem(f, ui->lstTotals);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(totals.contains(f) ? Qt::Checked : Qt::Unchecked);
    }
}

void ReportWizardWindow::rebuildQuery()
{
    // A hand-edited query is never rewritten; only the rebuild button clears the mark.
    if (m_sqlEdited)
        return;
    // The blocker keeps this text from marking the query as hand-edited.
    const QSignalBlocker block(ui->edtSql);
    ui->edtSql->setPlainText(BuildReportSql(ui->cbTable->currentData().toString(), checkedFields()));
}

void ReportWizardWindow::sqlEdited()
{
    if (m_filling)
        return;
    // Any typing marks the query hand-made, so later field changes no longer rewrite it.
    m_sqlEdited = true;
    changed();
}

void ReportWizardWindow::testQuery()
{
    ReportRows rows;
    QString error;
    bool cancelled = false;
    clearQueryResults();
    // Runs the editor's current text, saved or not; a cancelled run gets its own message rather
    // than an error.
    if (RunReportQuery(m_source, ui->edtSql->toPlainText(), rows, error, &cancelled))
        ui->lblQueryResult->setText(QStringLiteral("The query is sound: %1 row(s), %2 column(s).")
                                        .arg(rows.rows.size())
                                        .arg(rows.columns.size()));
    else if (cancelled)
        ui->lblQueryResult->setText(QStringLiteral("The query was cancelled before it ended."));
    else
        ui->lblQueryResult->setText(QStringLiteral("The query cannot be run: ") + error);
}

void ReportWizardWindow::showDesign()
{
    ui->pgctlReport->setCurrentWidget(ui->tbshtDesign);
}

void ReportWizardWindow::showPreview()
{
    // When the preview tab is not current, switching to it fires currentChanged, whose handler
    // does the refresh.
    if (previewShown())
        refreshPreview();
    else
        ui->pgctlReport->setCurrentWidget(ui->tbshtPreview);
}

bool ReportWizardWindow::previewShown() const
{
    return ui->pgctlReport->currentWidget() == ui->tbshtPreview;
}

void ReportWizardWindow::clearQueryResults()
{
    ui->lblQueryResult->clear();
    ui->lblPreviewProblem->clear();
    ui->lblPreviewProblem->hide();
}

void ReportWizardWindow::refreshPreview()
{
    const ReportDefinition r = report();
    // The window is painted while the query runs: nothing of an earlier report shows
    // meanwhile, neither its pages nor why it could not run.
    clearQueryResults();
    m_rows = {};
    m_preview->hide();
    QString error;
    bool cancelled = false;
    const bool ran = RunReportQuery(m_source, r.sql, m_rows, error, &cancelled);
    m_preview->show();
    if (!ran)
        m_rows = {};
    // An empty page alone would not say why: the preview tells what Print would. A
    // cancelled query (or none yet) just previews no rows.
    const bool problem = !ran && !cancelled && !r.sql.trimmed().isEmpty();
    ui->lblPreviewProblem->setText(problem ? ReportQueryProblemText(QStringLiteral("previewed"), error) : QString());
    ui->lblPreviewProblem->setVisible(problem);
    // Sorting puts the rows into group order, which RenderReport's neighbour comparisons need.
    SortReportRows(m_rows, r.groupField, r.sortFields);
    // The page set-up must be applied before updatePreview, so the pages are laid out in the
    // report's orientation.
    PrepareReportPrinter(*m_printer, r);
    m_preview->updatePreview();
}

void ReportWizardWindow::paintPreview(QPrinter* printer)
{
    // report() is read again at paint time, so the rows come from the last refresh while title and
    // columns are as the widgets now show them.
    m_previewPages = RenderReport(*printer, report(), m_rows, QDate::currentDate());
}

void ReportWizardWindow::closeWithoutAsking()
{
    // Set only for the duration of close(), whose closeEvent runs within the call.
    m_closingQuietly = true;
    close();
    m_closingQuietly = false;
}

void ReportWizardWindow::closeEvent(QCloseEvent* event)
{
    // Asks only when there are changes and a save callback exists; with no onCloseAsk, or a false
    // answer, the window stays open.
    if (!m_closingQuietly && m_modified && onSave) {
        // Asked through the component, which saves or lets the changes go.
        if (!onCloseAsk || !onCloseAsk()) {
            event->ignore();
            return;
        }
    }
    // Accepting clears the mark, so the caption shows no changes the next time the window appears.
    setModified(false);
    event->accept();
}

} // namespace Platform::Reports
