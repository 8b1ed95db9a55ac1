/*
 * Runs a search dialog over a dataset. The grid shows the browsed table (the shadow if one is set,
 * otherwise the search table) through a LookupListModel. Typing selects the first row whose search
 * field starts with the text, and OK or a double-click moves the search table to the selected row.
 * execute opens the browsed table if needed, refills the search-by list and the columns, selects
 * the search table's current row, and runs the dialog between the initDialog and closeDialog
 * signals. With a shadow, the chosen row is carried back by key field values or by bookmark.
 */
#include "platform/dataaware/SearchDialog.h"
#include "ui_SearchDialog.h"

#include "platform/dataaware/DataSource.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/Field.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace Platform {

using TableStore::DataSet;

SearchDialog::SearchDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::SearchDialog>())
{
    ui->setupUi(this);
    m_searchByBox = ui->gbSearchBy;
    m_searchBy = ui->cbSearchBy;
    m_edit = ui->edSearch;
    m_view = ui->grdSearch;
    m_status = ui->lblStatus;
    m_view->setModel(&m_model);

    m_ok = ui->buttons->button(QDialogButtonBox::Ok);
    m_cancel = ui->buttons->button(QDialogButtonBox::Cancel);
    // OK accepts only when the move succeeded; a failed move leaves the dialog open.
    connect(ui->buttons, &QDialogButtonBox::accepted, this, [this] {
        if (gotoChosenRecord())
            accept();
    });
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_view, &QTableView::doubleClicked, this, [this] {
        if (gotoChosenRecord())
            accept();
    });
    // This uses textEdited rather than textChanged, so the clear() in execute starts no search.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& t) { incrementalSearch(t); });
    // Choosing another field re-runs the current text against it.
    connect(m_searchBy, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_edit->text().isEmpty())
            incrementalSearch(m_edit->text());
    });
    setOptions(Options(OkCancel | SearchByChoice | GroupedControls | StatusBar));
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::setSearchTable(DataSet* table)
{
    m_searchTable = table;
}

void SearchDialog::setShadowSearchTable(DataSet* table)
{
    m_shadow = table;
}

DataSet* SearchDialog::browsed() const
{
    return m_shadow ? m_shadow.data() : m_searchTable.data();
}

void SearchDialog::setOptions(Options o)
{
    m_options = o;
    // The search-by container is held only as a QWidget, hence the cast. With GroupedControls off,
    // the group box is drawn flat.
    m_cancel->setVisible(o & OkCancel);
    m_searchBy->setEnabled(o & SearchByChoice);
    if (auto* box = qobject_cast<QGroupBox*>(m_searchByBox))
        box->setFlat(!(o & GroupedControls));
    m_status->setVisible(o & StatusBar);
}

void SearchDialog::setSearchFields(const QStringList& fields)
{
    m_searchFields = fields;
}

QString SearchDialog::searchField() const
{
    return m_searchBy->currentIndex() >= 0 ? m_searchBy->currentData().toString() : m_wantedField;
}

void SearchDialog::setSearchField(const QString& field)
{
    m_wantedField = field;
    // The loop does not stop at the first match, so among names that differ only in case the last
    // one is selected.
    for (int i = 0; i < m_searchBy->count(); ++i)
        if (m_searchBy->itemData(i).toString().compare(field, Qt::CaseInsensitive) == 0)
            m_searchBy->setCurrentIndex(i);
}

void SearchDialog::fillSearchBy()
{
    const QString keep = m_wantedField.isEmpty() ? searchField() : m_wantedField;
    m_searchBy->clear();
    DataSet* ds = browsed();
    if (!ds)
        return;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const auto& f = ds->field(i);
        // With no explicit list, visible text, numeric and date fields are offered. Otherwise
        // exactly the listed names are offered, ignoring case, in the dataset's order rather than
        // the list's order.
        const bool wanted = m_searchFields.isEmpty()
                                ? (f.isVisible()
                                   && (TableStore::isTextType(f.type()) || TableStore::isNumericType(f.type())
                                       || f.type() == TableStore::FieldType::Date))
                                : m_searchFields.contains(f.fieldName(), Qt::CaseInsensitive);
        if (wanted)
            m_searchBy->addItem(f.displayLabel(), f.fieldName());
    }
    setSearchField(keep);
}

void SearchDialog::fillColumns()
{
    DataSet* ds = browsed();
    QList<LookupColumn> cols;
    // The grid shows visible non-blob fields, each with width 0, so each column's width comes from
    // its field.
    if (ds)
        for (int i = 0; i < ds->fieldCount(); ++i)
            if (ds->field(i).isVisible() && !TableStore::isBlobType(ds->field(i).type()))
                cols.append({ds->field(i).fieldName(), 0, {}});
    m_model.setColumns(cols);
    m_model.setDataSet(ds);
    const int cw = m_view->fontMetrics().averageCharWidth();
    // Width in pixels is the capped character count times the average character width, plus 12.
    // For example, 40 characters at 7 px gives 30*7+12 = 222.
    for (int c = 0; c < cols.size(); ++c)
        m_view->setColumnWidth(c, qMin(m_model.columnChars(c), 30) * cw + 12);
}

void SearchDialog::updateStatus()
{
    DataSet* ds = browsed();
    const int n = ds && ds->isActive() ? ds->recordCount() : 0;
    m_status->setText(tr("%n record(s)", nullptr, n));
}

bool SearchDialog::execute()
{
    if (!m_searchTable)
        return false;
    DataSet* ds = browsed();
    // An inactive browsed table is opened under runGuarded. A failure to open returns false before
    // anything is shown.
    if (!ds || (!ds->isActive() && !runGuarded("SearchDialog::execute", [ds] { ds->open(); })))
        return false;
    fillSearchBy();
    fillColumns();
    updateStatus();
    emit initDialog(this);
    // Start on the searched table's current record.
    int start = -1;
    // With a shadow, the search table's bookmark is mapped to a shadow row; this is skipped when
    // the search table is inactive or empty. Without a shadow the grid shows the search table
    // itself, so its record number is the row.
    if (m_shadow && m_searchTable->isActive() && !m_searchTable->isEmpty())
        start = m_shadow->rowOf(m_searchTable->bookmark());
    else if (!m_shadow)
        start = m_searchTable->recNo();
    if (start >= 0)
        m_view->selectRow(start);
    m_edit->clear();
    m_edit->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    emit closeDialog(this);
    return ok;
}

bool SearchDialog::incrementalSearch(const QString& text)
{
    DataSet* ds = browsed();
    const auto* f = ds ? ds->findField(searchField()) : nullptr;
    if (!f || !ds->isActive() || text.isEmpty())
        return false;
    // Each search scans linearly from the first row. A read failure ends the search as not found
    // rather than skipping that row.
    const int n = ds->recordCount();
    for (int r = 0; r < n; ++r) {
        QString shown;
        try {
            shown = ds->displayTextAt(r, f->index());
        } catch (...) {
            Platform::loggedQuietly("SearchDialog::incrementalSearch", "the search is taken as not found");
            return false;
        }
        if (shown.startsWith(text, Qt::CaseInsensitive)) {
            m_view->selectRow(r);
            m_view->scrollTo(m_model.index(r, 0));
            return true;
        }
    }
    return false;
}

int SearchDialog::currentRow() const
{
    const auto rows = m_view->selectionModel() ? m_view->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool SearchDialog::gotoChosenRecord()
{
    const int row = currentRow();
    DataSet* ds = browsed();
    if (row < 0 || !ds || !m_searchTable)
        return false;
    // Without a shadow, the grid row is the record number.
    if (ds == m_searchTable)
        return runGuarded("SearchDialog::gotoChosenRecord", [&] { m_searchTable->setRecNo(row); });
    bool found = false;
    runGuarded("SearchDialog::gotoChosenRecord", [&] {
        if (!m_searchTable->isActive())
            m_searchTable->open();
        if (!m_keyFields.isEmpty()) {
            QVariantList values;
            // Key fields are separated by semicolons: "Id; Code" gives two values read from the
            // shadow row. A key the shadow lacks contributes a null QVariant.
            for (const QString& k : m_keyFields.split(QLatin1Char(';'))) {
                const auto* kf = ds->findField(k.trimmed());
                values << (kf ? ds->valueAt(row, kf->index()) : QVariant());
            }
            found = m_searchTable->locate(m_keyFields, values);
        } else {
            // A shadow on the same table shares the rows' identity.
            found = m_searchTable->gotoBookmark(ds->bookmarkAt(row));
        }
    });
    // found stays false when runGuarded fails or when locating fails.
    return found;
}

} // namespace Platform
