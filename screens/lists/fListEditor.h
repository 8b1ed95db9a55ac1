#pragma once
// The List Editor: a modal two-page wizard over the pick lists of a herd database.
// Page 0 chooses a list from "ListDescriptions.DB" of the common database; page 1 edits
// the chosen list table in a grid whose columns the list's description stores.
//
//   ShowListEditor(GetDatabaseFolder(), QString());           // Edit > Lists
//   EditLookupList(GetDatabaseFolder(), ui->dblcColour);        // a combo's list button
//
// Both run the editor modally over the active modal dialog (or the active window) and,
// afterwards, post and reopen the pick-list module's tables so every lookup shows the
// edited lists. EditLookupList also reopens the combo's own list table.

#include "platform/tablestore/Table.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TfrmListEditor;
}
namespace Platform {
class DataSource;
class DataSetRowSource;
class DBLookupCombo;
class FilterDialog;
} // namespace Platform

class TfrmListEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListEditor(QWidget* parent = nullptr);
    ~TfrmListEditor() override;

    // Steps 2 and 3 of ShowListEditor: the folder remembered, the descriptions opened,
    // page 1 for the described list table or page 0.
    void Prepare(const QString& folder, const QString& listTableName);

    Platform::TableStore::Table* tblListDescriptions() const { return m_listDescriptions.get(); }
    Platform::TableStore::Table* tblCurrentList() const { return m_currentList.get(); }
    int currentPage() const;
    // The drop-down editor bound into the list grid ("" when none) and its field.
    QString boundDropDown(QString* field = nullptr) const;

    void ShowSelectPage();
    void ShowEditPage();
    // Posts the list; a failure is reported and the latest change cancelled.
    bool SaveList();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void newRecord();
    void deleteRecord();
    void applyColumns(const QString& gridSelection);
    void listPostError(Platform::TableStore::DataSet& dataSet, Platform::TableStore::DataSet::ErrorAction& action);

    std::unique_ptr<Ui::TfrmListEditor> ui;
    QString m_folder;
    std::unique_ptr<Platform::TableStore::Table> m_listDescriptions;
    std::unique_ptr<Platform::TableStore::Table> m_currentList;
    Platform::DataSource* m_datListDescriptions;
    Platform::DataSource* m_datCurrentList;
    Platform::DataSetRowSource* m_listsRows;
    Platform::DataSetRowSource* m_currentRows;
    Platform::FilterDialog* m_filter;
    QString m_currentDescription;
    bool m_closing = false;
};

// The one open List Editor (nullptr while none is shown).
extern QPointer<TfrmListEditor> frmListEditor;

bool ShowListEditor(const QString& folder, const QString& listTableName);
bool EditLookupList(const QString& folder, Platform::DBLookupCombo* combo);
