#pragma once

#include "platform/dataaware/LookupListModel.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace Ui {
class SearchDialog;
}

namespace Platform {

// The search dialog: the rows of a table in a grid, a "search by" choice of field and
// a search text that moves to the first row starting with it as it is typed. The grid
// browses the shadow table when one is given, so the searched table itself moves only
// when the user confirms; OK then makes the chosen row its current record.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    enum Option { OkCancel = 0x01, SearchByChoice = 0x02, GroupedControls = 0x04, StatusBar = 0x08 };
    Q_DECLARE_FLAGS(Options, Option)

    explicit SearchDialog(QWidget* parent = nullptr);
    ~SearchDialog() override;

    void setSearchTable(TableStore::DataSet* table);
    TableStore::DataSet* shadowSearchTable() const { return m_shadow; }
    void setShadowSearchTable(TableStore::DataSet* table);
    // The fields offered under "search by" (empty: every text and number field).
    void setSearchFields(const QStringList& fields);
    QString searchField() const;
    void setSearchField(const QString& field);
    // Fields that identify a row when the shadow is another dataset than a second
    // table object on the same table (empty: the row's identity is used).
    void setKeyFields(const QString& fields) { m_keyFields = fields; }
    Options options() const { return m_options; }
    void setOptions(Options o);

    // Runs the dialog; true when OK moved the search table to the chosen row.
    bool execute();

    // Moves the grid to the first row whose search field starts with the text
    // (without regard to case); false when none does.
    bool incrementalSearch(const QString& text);
    // The row the grid highlights, -1 when none.
    int currentRow() const;
    // Makes the highlighted row the search table's current record.
    bool gotoChosenRecord();

    QComboBox* searchByBox() const { return m_searchBy; }
    QTableView* grid() const { return m_view; }
    QPushButton* okButton() const { return m_ok; }

signals:
    void initDialog(Platform::SearchDialog* dialog);
    void closeDialog(Platform::SearchDialog* dialog);

private:
    TableStore::DataSet* browsed() const;
    void fillSearchBy();
    void fillColumns();
    void updateStatus();

    std::unique_ptr<Ui::SearchDialog> ui;
    QPointer<TableStore::DataSet> m_searchTable;
    QPointer<TableStore::DataSet> m_shadow;
    QStringList m_searchFields;
    QString m_wantedField;
    QString m_keyFields;
    Options m_options;
    LookupListModel m_model;
    QComboBox* m_searchBy = nullptr;
    QWidget* m_searchByBox = nullptr;
    QLineEdit* m_edit = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SearchDialog::Options)

} // namespace Platform
