#pragma once

#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterConditions.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace Ui {
class FilterDialog;
}

namespace Platform {

// The filter dialog of the screens' Filter buttons: pick a field, type a value (with
// "%" wildcards, "or", "and", "null") and how it matches, or a range of values on the
// range page, for as many fields as needed; OK filters the source's dataset. The
// conditions go to the dataset's filter as a filter text whose values the table store
// binds. A filter the dataset had before the dialog was first used stays in force
// beneath the dialog's conditions. The dialog keeps its conditions between runs.
class FilterDialog : public QDialog {
    Q_OBJECT
public:
    enum class FilterBy { SmartFilter, DataSetFilter };
    enum Option {
        ShowCaseSensitive = 0x01,
        OkCancel = 0x02,
        ViewSummary = 0x04,
        FieldOrder = 0x08,
        ValueRangePage = 0x10,
        NonMatching = 0x20,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit FilterDialog(QWidget* parent = nullptr);
    ~FilterDialog() override;

    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);
    QString defaultField() const { return m_defaultField; }
    void setDefaultField(const QString& field) { m_defaultField = field; }
    FilterMatch defaultMatch() const { return m_defaultMatch; }
    void setDefaultMatch(FilterMatch m);
    // Every way of filtering ends in the dataset's filter here; kept for the forms' settings.
    void setDefaultFilterBy(FilterBy b) { m_filterBy = b; }
    Options options() const { return m_options; }
    void setOptions(Options o);
    bool sortFieldsByName() const { return m_sortByName; }
    void setSortFieldsByName(bool on);
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    // Runs the dialog; on OK the filter is applied. True when the user confirmed.
    bool execute();

    // The conditions collected so far (the shown field's included).
    QList<FieldFilter> filters();
    void setFilters(const QList<FieldFilter>& filters);
    bool caseSensitive() const;
    // Applies the conditions to the dataset; false (with a message) when a value is
    // not valid or the store refuses the filter.
    bool applyFilter();
    // Removes the dialog's conditions from the dataset.
    void clearFilter();

    // The field the page shows (a field name); selects it in the list.
    QString currentField() const;
    void selectField(const QString& field);

    QLineEdit* valueEdit() const { return m_value; }
    QLineEdit* rangeFromEdit() const { return m_from; }
    QLineEdit* rangeToEdit() const { return m_to; }
    QCheckBox* nonMatchingBox() const { return m_nonMatching; }
    QTabWidget* pages() const { return m_pages; }
    QListWidget* summaryList() const { return m_summary; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* clearButton() const { return m_clear; }
    QRadioButton* matchButton(FilterMatch m) const;

private:
    void fillFields();
    void commitPage();
    void loadPage(const QString& field);
    void updateSummary();
    void onOk();
    QList<FilterFieldInfo> fieldInfos() const;

    QPointer<DataSource> m_source;
    QPointer<TableStore::DataSet> m_sourceDataSet; // the source's dataset when the source was set
    QString m_defaultField;
    FilterMatch m_defaultMatch = FilterMatch::Anywhere;
    FilterBy m_filterBy = FilterBy::SmartFilter;
    Options m_options;
    bool m_sortByName = true;
    std::unique_ptr<Ui::FilterDialog> ui;
    QList<FieldFilter> m_filters;
    QString m_shownField;
    // The dataset's own filter, kept beneath ours, and what we last set.
    QString m_baseFilter;
    bool m_baseFiltered = false;
    bool m_baseCaseInsensitive = false;
    QString m_appliedText;
    bool m_haveBase = false;
    bool m_loading = false;

    QListWidget* m_fieldList = nullptr;
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byOrder = nullptr;
    QWidget* m_orderBox = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_rangePage = nullptr;
    QLineEdit* m_value = nullptr;
    QRadioButton* m_exact = nullptr;
    QRadioButton* m_start = nullptr;
    QRadioButton* m_anywhere = nullptr;
    QCheckBox* m_case = nullptr;
    QCheckBox* m_nonMatching = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QListWidget* m_summary = nullptr;
    QWidget* m_summaryBox = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_clear = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FilterDialog::Options)

// The kind of comparison a store field gets in a filter.
FilterFieldKind filterKindOf(TableStore::FieldType type);

} // namespace Platform
