/*
 * Runs the filter dialog over one data source's dataset. The page shown edits the condition for
 * m_shownField. Each edit, field switch or sort change first commits that page into m_filters, and
 * loadPage refills the widgets from it; m_loading stops the signals those widgets fire from
 * committing half-loaded values. applyFilter builds the text with buildFilterText, keeps any
 * filter set by others as a base ANDed underneath, and sets the result on the dataset in one step.
 * m_appliedText lets setDataSource and the next apply recognize the dialog's own filter.
 */
#include "platform/dataaware/FilterDialog.h"
#include "ui_FilterDialog.h"

#include "platform/core/Cursor.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/Field.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

namespace Platform {

using TableStore::DataSet;
using TableStore::FieldType;

// Money and BCD compare as numbers with fractions, and the integer types as whole numbers; any
// type not listed, text included, compares as text.
FilterFieldKind filterKindOf(FieldType type)
{
    switch (type) {
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::BCD:
        return FilterFieldKind::Number;
    case FieldType::Short:
    case FieldType::LongInteger:
    case FieldType::AutoIncrement:
        return FilterFieldKind::WholeNumber;
    case FieldType::Date:
        return FilterFieldKind::Date;
    case FieldType::TimeStamp:
        return FilterFieldKind::DateTime;
    case FieldType::Time:
        return FilterFieldKind::Time;
    case FieldType::Logical:
        return FilterFieldKind::Boolean;
    default:
        return FilterFieldKind::Text;
    }
}

FilterDialog::FilterDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FilterDialog>())
{
    ui->setupUi(this);
    // These members only point at widgets that setupUi created as children of the dialog.
    m_fieldList = ui->lbFields;
    m_orderBox = ui->gbFieldsIn;
    m_byName = ui->rbSortedByName;
    m_byOrder = ui->rbTableOrder;
    m_pages = ui->pgctlFilter;
    m_value = ui->edSearchValue;
    m_exact = ui->rbExactMatch;
    m_start = ui->rbMatchAtStart;
    m_anywhere = ui->rbMatchAnyPart;
    m_case = ui->chkCaseSensitive;
    m_nonMatching = ui->chkNonMatching;
    m_rangePage = ui->tbshtRange;
    m_from = ui->edRangeFrom;
    m_to = ui->edRangeTo;
    m_summaryBox = ui->gbSummary;
    m_summary = ui->lbSummary;

    m_clear = ui->buttons->addButton(tr("C&lear All"), QDialogButtonBox::ResetRole);
    m_clear->setObjectName(QStringLiteral("btnClear"));
    m_ok = ui->buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = ui->buttons->addButton(QDialogButtonBox::Cancel);
    connect(m_ok, &QPushButton::clicked, this, &FilterDialog::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Clear All forgets every condition and empties the shown page; the dataset is untouched until
    // OK applies.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_filters.clear();
        loadPage(m_shownField);
        updateSummary();
    });

    connect(m_fieldList, &QListWidget::currentRowChanged, this, [this](int row) {
        // fillFields and selectField change the row while m_loading is set; those changes must not
        // commit.
        if (m_loading)
            return;
        // The page of the field being left is committed before loadPage replaces m_shownField.
        commitPage();
        loadPage(row >= 0 ? m_fieldList->item(row)->data(Qt::UserRole).toString() : QString());
        updateSummary();
    });
    connect(m_byName, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_loading)
            setSortFieldsByName(on);
    });
    // textEdited fires only for the user's typing, not for loadPage's setText, so only real edits
    // commit.
    for (QLineEdit* e : {m_value, m_from, m_to})
        connect(e, &QLineEdit::textEdited, this, [this] {
            commitPage();
            updateSummary();
        });

    // Every option is on at the start.
    setOptions(Options(ShowCaseSensitive | OkCancel | ViewSummary | FieldOrder | ValueRangePage | NonMatching));
}

FilterDialog::~FilterDialog() = default;

void FilterDialog::setDataSource(DataSource* source)
{
    DataSet* dataSet = source ? source->dataSet() : nullptr;
    // Each Filter click prepares the dialog on its data again: while the dataset still has the
    // filter this dialog set, its conditions stay, so the user sees them and Clear All removes
    // them (forgotten, the applied filter would become a "base" that Clear All cannot clear).
    if (source && source == m_source && dataSet && dataSet == m_sourceDataSet && m_haveBase
        && dataSet->filter() == m_appliedText)
        return;
    m_source = source;
    m_sourceDataSet = dataSet;
    // The next apply then captures this dataset's current filter as its base.
    m_haveBase = false;
    m_filters.clear();
    m_shownField.clear();
    fillFields();
}

void FilterDialog::setDefaultMatch(FilterMatch m)
{
    m_defaultMatch = m;
    // The page shown without a condition of its own follows at once.
    const bool own = std::any_of(m_filters.cbegin(), m_filters.cend(), [&](const FieldFilter& x) {
        return x.field.compare(m_shownField, Qt::CaseInsensitive) == 0;
    });
    if (!own) {
        m_loading = true;
        matchButton(m)->setChecked(true);
        m_loading = false;
    }
}

void FilterDialog::setOptions(Options o)
{
    m_options = o;
    m_case->setVisible(o & ShowCaseSensitive);
    m_cancel->setVisible(o & OkCancel);
    m_summaryBox->setVisible(o & ViewSummary);
    m_orderBox->setVisible(o & FieldOrder);
    m_nonMatching->setVisible(o & NonMatching);
    const int rangeIndex = m_pages->indexOf(m_rangePage);
    // The range tab is found by widget rather than a fixed index, so the order of tabs in the form
    // does not matter.
    m_pages->setTabVisible(rangeIndex, o & ValueRangePage);
}

void FilterDialog::setSortFieldsByName(bool on)
{
    m_sortByName = on;
    m_loading = true;
    (on ? m_byName : m_byOrder)->setChecked(true);
    m_loading = false;
    // The page is committed before fillFields, which reselects the field through selectField and
    // reloads it from m_filters.
    commitPage();
    fillFields();
}

QRadioButton* FilterDialog::matchButton(FilterMatch m) const
{
    return m == FilterMatch::Exact ? m_exact : m == FilterMatch::Start ? m_start : m_anywhere;
}

QList<FilterFieldInfo> FilterDialog::fieldInfos() const
{
    QList<FilterFieldInfo> out;
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds)
        return out;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const auto& f = ds->field(i);
        // Only stored fields can be filtered in the store; pictures and bytes never.
        if (f.kind() != TableStore::Field::Kind::Data || TableStore::isBlobType(f.type()))
            continue;
        out.append({f.fieldName(), filterKindOf(f.type())});
    }
    return out;
}

void FilterDialog::fillFields()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    QList<QPair<QString, QString>> items; // label, name
    if (ds) {
        for (const auto& info : fieldInfos()) {
            const auto* f = ds->findField(info.name);
            items.append({f ? f->displayLabel() : info.name, info.name});
        }
    }
    if (m_sortByName)
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
        });
    m_loading = true;
    m_fieldList->clear();
    for (const auto& it : items) {
        auto* item = new QListWidgetItem(it.first, m_fieldList);
        item->setData(Qt::UserRole, it.second);
    }
    m_loading = false;
    // The field shown before is reselected if it still exists; otherwise m_defaultField is used,
    // and otherwise the first field.
    QString wanted = m_shownField;
    if (wanted.isEmpty())
        wanted = m_defaultField;
    if (items.isEmpty())
        return;
    if (wanted.isEmpty() || !std::any_of(items.cbegin(), items.cend(), [&](const auto& it) {
            return it.second.compare(wanted, Qt::CaseInsensitive) == 0;
        }))
        wanted = items.first().second;
    selectField(wanted);
}

QString FilterDialog::currentField() const
{
    return m_shownField;
}

void FilterDialog::selectField(const QString& field)
{
    if (m_fieldList->count() == 0)
        fillFields();
    for (int i = 0; i < m_fieldList->count(); ++i) {
        if (m_fieldList->item(i)->data(Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0) {
            // setCurrentRow on the current row emits no currentRowChanged, so the page is loaded
            // directly.
            if (m_fieldList->currentRow() == i) {
                loadPage(m_fieldList->item(i)->data(Qt::UserRole).toString());
            } else {
                m_fieldList->setCurrentRow(i); // commits the page shown and loads this one
            }
            return;
        }
    }
}

void FilterDialog::commitPage()
{
    if (m_loading || m_shownField.isEmpty())
        return;
    FieldFilter f;
    f.field = m_shownField;
    f.value = m_value->text();
    f.rangeFrom = m_from->text();
    f.rangeTo = m_to->text();
    // Range only when the value is blank and a bound is filled; when both are filled, the value
    // wins.
    f.kind = f.value.trimmed().isEmpty() && !(f.rangeFrom.trimmed().isEmpty() && f.rangeTo.trimmed().isEmpty())
                 ? FieldFilter::Kind::Range
                 : FieldFilter::Kind::Value;
    f.match = m_exact->isChecked()   ? FilterMatch::Exact
              : m_start->isChecked() ? FilterMatch::Start
                                     : FilterMatch::Anywhere;
    f.caseSensitive = m_case->isChecked();
    f.nonMatching = m_nonMatching->isChecked();
    auto it = std::find_if(m_filters.begin(), m_filters.end(),
                           [&](const FieldFilter& x) { return x.field.compare(f.field, Qt::CaseInsensitive) == 0; });
    // A page without a value keeps nothing: it opens again on the default match, whatever
    // was set up (and committed) before the default match was chosen.
    if (f.value.trimmed().isEmpty() && f.rangeFrom.trimmed().isEmpty() && f.rangeTo.trimmed().isEmpty()) {
        if (it != m_filters.end())
            m_filters.erase(it);
    } else if (it != m_filters.end()) {
        *it = f;
    } else {
        m_filters.append(f);
    }
    // The case choice is one for the whole filter.
    for (auto& x : m_filters)
        x.caseSensitive = f.caseSensitive;
}

void FilterDialog::loadPage(const QString& field)
{
    m_loading = true;
    m_shownField = field;
    const auto it = std::find_if(m_filters.cbegin(), m_filters.cend(), [&](const FieldFilter& x) {
        return x.field.compare(field, Qt::CaseInsensitive) == 0;
    });
    const bool have = it != m_filters.cend();
    m_value->setText(have ? it->value : QString());
    m_from->setText(have ? it->rangeFrom : QString());
    m_to->setText(have ? it->rangeTo : QString());
    matchButton(have ? it->match : m_defaultMatch)->setChecked(true);
    m_nonMatching->setChecked(have && it->nonMatching);
    // With no condition of its own, the case box is left as it is, because the case choice is
    // shared by the whole filter.
    if (have)
        m_case->setChecked(it->caseSensitive);
    // The range tab opens only when it is visible; otherwise the value page is shown.
    if (have && it->kind == FieldFilter::Kind::Range && (m_options & ValueRangePage))
        m_pages->setCurrentWidget(m_rangePage);
    else
        m_pages->setCurrentIndex(0);
    m_loading = false;
}

void FilterDialog::updateSummary()
{
    m_summary->clear();
    m_summary->addItems(describeFilters(m_filters));
    // Fields that carry a condition are shown in bold.
    for (int i = 0; i < m_fieldList->count(); ++i) {
        auto* item = m_fieldList->item(i);
        const QString name = item->data(Qt::UserRole).toString();
        const bool has = std::any_of(m_filters.cbegin(), m_filters.cend(), [&](const FieldFilter& f) {
            return !f.isEmpty() && f.field.compare(name, Qt::CaseInsensitive) == 0;
        });
        QFont font = item->font();
        font.setBold(has);
        item->setFont(font);
    }
}

QList<FieldFilter> FilterDialog::filters()
{
    // Typing commits at once, but the match buttons and check boxes do not, so this commit picks
    // up their latest state.
    commitPage();
    QList<FieldFilter> out;
    for (const auto& f : m_filters)
        if (!f.isEmpty())
            out.append(f);
    return out;
}

void FilterDialog::setFilters(const QList<FieldFilter>& filters)
{
    m_filters = filters;
    loadPage(m_shownField);
    updateSummary();
}

bool FilterDialog::caseSensitive() const
{
    return m_case->isChecked();
}

bool FilterDialog::applyFilter()
{
    // Without a dataset nothing is applied and the result is false.
    DataSet* ds = m_source && m_source->dataSet() ? m_source->dataSet() : nullptr;
    if (!ds)
        return false;
    const QList<FieldFilter> list = filters();
    const FilterText built = buildFilterText(list, fieldInfos());
    if (!built.ok()) {
        messages().showError(built.error);
        return false;
    }
    // A filter set on the dataset by others (not by this dialog) stays underneath.
    if (!m_haveBase || ds->filter() != m_appliedText) {
        m_baseFilter = ds->isFiltered() ? ds->filter() : QString();
        // A filter flag with blank text counts as no base.
        m_baseFiltered = ds->isFiltered() && !ds->filter().trimmed().isEmpty();
        m_baseCaseInsensitive = ds->filterCaseInsensitive();
        m_haveBase = true;
    }
    QString text = built.text;
    // A base "[Sex] = 'F'" and the built "[Tag No] like '%12%'" give "([Sex] = 'F') and ([Tag No]
    // like '%12%')". With no conditions, only the base remains, or no filter at all.
    if (m_baseFiltered && !text.isEmpty())
        text = QStringLiteral("(%1) and (%2)").arg(m_baseFilter, text);
    else if (text.isEmpty())
        text = m_baseFiltered ? m_baseFilter : QString();
    // With no conditions of its own, the base's case setting is restored.
    const bool noCase = built.text.isEmpty() ? m_baseCaseInsensitive : !caseSensitive();
    WaitCursor wait;
    const bool ok = runGuarded("FilterDialog::applyFilter", [&] {
        // One reading of the rows and one reset: a grid over the dataset lays its rows out once.
        ds->setFilterState(text, noCase, !text.isEmpty());
        ds->first();
    });
    // m_appliedText changes only on success, so a failed apply does not count as this dialog's
    // filter.
    if (ok)
        m_appliedText = text;
    return ok;
}

void FilterDialog::clearFilter()
{
    m_filters.clear();
    loadPage(m_shownField);
    updateSummary();
    // Unlike the Clear All button, this applies at once, leaving only the base filter, if any.
    applyFilter();
}

void FilterDialog::onOk()
{
    if (applyFilter())
        accept();
}

bool FilterDialog::execute()
{
    // The dialog opens only on an open dataset, and starts again from the default field.
    if (!m_source || !m_source->dataSet() || !m_source->dataSet()->isActive())
        return false;
    m_shownField.clear();
    fillFields();
    updateSummary();
    m_value->setFocus();
    return exec() == QDialog::Accepted;
}

} // namespace Platform
