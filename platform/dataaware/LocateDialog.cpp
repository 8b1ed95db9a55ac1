/*
 * Builds the locate dialog from its UI form and fills a field list from the source's dataset. On
 * Find First or Find Next it scans the dataset's records from a start row, comparing each record's
 * stored value and display text with locateValueMatches, and moves the dataset to the first match.
 * findFrom is the shared scan: findFirst starts it at row 0 and findNext at the record after the
 * current one. onFind turns the result into accept, a message or reject. The chosen field name is
 * kept in m_wantedField, so it survives refills of the list, which happen on execute and on a
 * change of sort order.
 */
#include "platform/dataaware/LocateDialog.h"
#include "ui_LocateDialog.h"

#include "platform/dataaware/UserDate.h"

#include "platform/core/Cursor.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/Field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace Platform {

using TableStore::DataSet;
using TableStore::FieldType;

bool locateValueMatches(const QVariant& stored, const QString& shown, const QString& typed, LocateDialog::Match match,
                        bool caseSensitive)
{
    // An empty typed value matches only records whose display text is empty too, whatever the
    // match type.
    if (typed.isEmpty())
        return shown.isEmpty();
    const auto cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A typed date or number is compared by value when the record holds one.
    if (stored.isValid() && match == LocateDialog::Match::Exact) {
        // Dates and date-times compare by their date only. When the typed text gives no date, the
        // code falls through to the text comparison below.
        if (stored.typeId() == QMetaType::QDate || stored.typeId() == QMetaType::QDateTime) {
            const auto d = parseUserDate(typed);
            if (d.ok && d.date)
                return stored.toDate() == *d.date;
        } else if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Int
                   || stored.typeId() == QMetaType::LongLong) {
            // Commas and dollar signs are stripped and the C locale parses the rest, so
            // "$1,234.50" becomes 1234.5. Values within 1e-9 count as equal. Text that does not
            // parse falls through to text matching.
            bool ok = false;
            QString t = typed;
            t.remove(QLatin1Char(','));
            t.remove(QLatin1Char('$'));
            const double v = QLocale::c().toDouble(t.trimmed(), &ok);
            if (ok)
                return qAbs(stored.toDouble() - v) < 1e-9;
        }
    }
    // Text comparison against the display text with the chosen case rule. Exact also lands here
    // for a date or number whose typed value did not parse.
    switch (match) {
    case LocateDialog::Match::Exact:
        return shown.compare(typed, cs) == 0;
    case LocateDialog::Match::Start:
        return shown.startsWith(typed, cs);
    case LocateDialog::Match::Anywhere:
        return shown.contains(typed, cs);
    }
    // Reached by no enumerator; it keeps every path returning a value.
    return false;
}

LocateDialog::LocateDialog(DataSource* source, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::LocateDialog>()), m_source(source)
{
    ui->setupUi(this);
    m_fields = ui->cbSearchField;
    m_value = ui->edFieldValue;
    m_exact = ui->rbExactMatch;
    m_start = ui->rbPartialMatchAtBeginning;
    m_anywhere = ui->rbPartialMatchAnywhere;
    m_case = ui->chkCaseSensitive;

    // The Find buttons take ActionRole, so they never emit accepted or rejected. Their own
    // handlers decide whether the dialog closes, and Cancel is the only button that rejects.
    m_findFirst = ui->buttons->addButton(tr("Find &First"), QDialogButtonBox::ActionRole);
    m_findFirst->setObjectName(QStringLiteral("btnFindFirst"));
    m_findNext = ui->buttons->addButton(tr("Find &Next"), QDialogButtonBox::ActionRole);
    m_findNext->setObjectName(QStringLiteral("btnFindNext"));
    ui->buttons->addButton(QDialogButtonBox::Cancel);
    connect(m_findFirst, &QPushButton::clicked, this, [this] { onFind(true); });
    connect(m_findNext, &QPushButton::clicked, this, [this] { onFind(false); });
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Filling the list here lets searchField and setSearchField work before execute. With no
    // dataset yet the list stays empty, and the wanted name is still kept.
    fillFields();
    setDefaultButton(DefaultButton::FindFirst);
}

LocateDialog::~LocateDialog() = default;

void LocateDialog::fillFields()
{
    // Clearing the combo loses its current index, so the field to reselect is read first. A name
    // set explicitly wins over the current selection.
    const QString keep = m_wantedField.isEmpty() ? searchField() : m_wantedField;
    m_fields->clear();
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds)
        return;
    QList<QPair<QString, QString>> items; // label, name
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const auto& f = ds->field(i);
        // Blob fields are never offered.
        if (TableStore::isBlobType(f.type()))
            continue;
        items.append({f.displayLabel(), f.fieldName()});
    }
    // A stable sort keeps the dataset's order among labels that are equal when case is ignored.
    if (m_sortByName)
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
        });
    for (const auto& it : items)
        m_fields->addItem(it.first, it.second);
    // When the kept name is not among the new items, the combo stays on the item it selected when
    // the first one was added.
    setSearchField(keep);
}

QString LocateDialog::searchField() const
{
    // With no item selected, for example while the list is empty, the remembered name is returned
    // instead.
    return m_fields->currentIndex() >= 0 ? m_fields->currentData().toString() : m_wantedField;
}

void LocateDialog::setSearchField(const QString& field)
{
    // The name is stored even when no item matches, so a later fillFields can select it. Matching
    // uses the field name held as item data, not the label, and ignores case.
    m_wantedField = field;
    for (int i = 0; i < m_fields->count(); ++i) {
        if (m_fields->itemData(i).toString().compare(field, Qt::CaseInsensitive) == 0) {
            m_fields->setCurrentIndex(i);
            return;
        }
    }
}

QString LocateDialog::fieldValue() const
{
    return m_value->text();
}
void LocateDialog::setFieldValue(const QString& value)
{
    m_value->setText(value);
}

LocateDialog::Match LocateDialog::match() const
{
    // Start is checked first, then Anywhere; any other state, including no button checked, counts
    // as Exact.
    if (m_start->isChecked())
        return Match::Start;
    if (m_anywhere->isChecked())
        return Match::Anywhere;
    return Match::Exact;
}

void LocateDialog::setMatch(Match m)
{
    (m == Match::Start ? m_start : m == Match::Anywhere ? m_anywhere : m_exact)->setChecked(true);
}

bool LocateDialog::caseSensitive() const
{
    return m_case->isChecked();
}
void LocateDialog::setCaseSensitive(bool on)
{
    m_case->setChecked(on);
}

void LocateDialog::setDefaultButton(DefaultButton b)
{
    m_default = b;
    // Setting both the default and the auto-default flags makes Enter press the chosen button; the
    // other button loses both flags.
    m_findFirst->setDefault(b == DefaultButton::FindFirst);
    m_findNext->setDefault(b == DefaultButton::FindNext);
    m_findFirst->setAutoDefault(b == DefaultButton::FindFirst);
    m_findNext->setAutoDefault(b == DefaultButton::FindNext);
}

void LocateDialog::setSortFieldsByName(bool on)
{
    // An unchanged setting skips the refill.
    if (m_sortByName == on)
        return;
    m_sortByName = on;
    fillFields();
}

bool LocateDialog::execute()
{
    // The list is refilled on every showing because the dataset's fields may have changed since
    // construction. Selecting all the text lets typing replace the previous value.
    fillFields();
    m_value->setFocus();
    m_value->selectAll();
    return exec() == QDialog::Accepted;
}

bool LocateDialog::findFrom(int start)
{
    // A missing or inactive source, or a field name the dataset lacks, gives false without moving.
    DataSet* ds = m_source && m_source->isActive() ? m_source->dataSet() : nullptr;
    if (!ds)
        return false;
    const auto* f = ds->findField(searchField());
    if (!f)
        return false;
    const QString typed = fieldValue();
    const Match m = match();
    const bool cs = caseSensitive();
    int found = -1;
    // When runGuarded reports a failure, the result is false whatever found holds.
    const bool ok = runGuarded("LocateDialog::findFrom", [&] {
        // A pending edit is posted first, as every move does.
        ds->checkBrowseMode();
        WaitCursor wait;
        const int n = ds->recordCount();
        const int fi = f->index();
        // A negative start is clamped to 0, and a start at or past recordCount finds nothing. The
        // scan does not wrap, so findNext from the last record fails.
        for (int r = qMax(0, start); r < n; ++r) {
            if (locateValueMatches(ds->valueAt(r, fi), ds->displayTextAt(r, fi), typed, m, cs)) {
                found = r;
                break;
            }
        }
        // The dataset moves only on a match, so a failed search leaves the current record in
        // place.
        if (found >= 0)
            ds->setRecNo(found);
    });
    return ok && found >= 0;
}

bool LocateDialog::findFirst()
{
    return findFrom(0);
}

bool LocateDialog::findNext()
{
    DataSet* ds = m_source && m_source->isActive() ? m_source->dataSet() : nullptr;
    // For example, from current record 4 the scan starts at 5.
    return ds && findFrom(ds->recNo() + 1);
}

void LocateDialog::onFind(bool first)
{
    // A found record accepts the dialog, which makes execute return true.
    const bool found = first ? findFirst() : findNext();
    if (found) {
        accept();
        return;
    }
    // notFound is emitted before either outcome. With messages the dialog stays open for another
    // try; without them reject makes execute return false.
    emit notFound();
    if (m_showMessages) {
        messages().showInformation(notFoundText());
        return;
    }
    reject();
}

} // namespace Platform
