/*
 * Provides the dialog that lists the herd databases held in the data module's Databases table and
 * edits their description and folder. It has two pages: page 0 holds the grid with its navigator
 * and search, and page 1 holds the description and the read-only path. Create clears both fields
 * and Edit fills them from the current row. Save then uses the path to choose what to do: a filled
 * path updates that row, and an empty one creates a new herd database. Remove and Open Selected
 * Database act on the current row, and closing the dialog by any route posts a pending edit.
 * runEditor builds the form under a wait cursor, calls Prepare, and runs it modally.
 */
#include "screens/databases/fDatabaseListEditor.h"
#include "ui_fDatabaseListEditor.h"

#include "screens/databases/pDatabaseList.h"

#include "database/DatabaseNames.h"
#include "database/FieldNames.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pHerdDatabase.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/SearchDialog.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/tablestore/Table.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTreeView>

using Platform::TableStore::DataSet;
using Platform::TableStore::LocateOption;
using Platform::TableStore::Table;

QPointer<TfrmDatabaseListEditor> frmDatabaseListEditor;

namespace {

const QString kSource = QStringLiteral("frmDatabaseListEditor");
const QString kPath = QStringLiteral("Database Path");

Table* databases()
{
    // Null when there is no data module; every caller tests the result before using it.
    return DM_Livestock ? DM_Livestock->tblDatabases : nullptr;
}

void cancelQuietly(DataSet* dataSet)
{
    // Null-safe. It cancels only a table that is editing, and a failing cancel is swallowed so the
    // failure already being reported stays the one shown.
    Platform::quietly("fDatabaseListEditor", "a cancel after a failure that is reported", [&] {
        if (dataSet && dataSet->isEditing())
            dataSet->cancel();
    });
}

bool sameFolder(const QString& a, const QString& b)
{
    // A blank path never matches, so an unset saved path never counts as the open database.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
               .compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()), Qt::CaseInsensitive)
           == 0;
}

// Another row of the list already carries the description (without regard to case:
// databases are looked up by their description so).
bool descriptionTaken(const QString& description, const QString& ownPath)
{
    // A separate Table on the same file is used so the current row of the list the grid shows is
    // not moved.
    Table list(CommonDatabaseName, QStringLiteral("Databases.db"));
    list.open();
    for (list.first(); !list.eof(); list.next())
        if (list.fieldByName(kDescription).asString().compare(description, Qt::CaseInsensitive) == 0
            && list.fieldByName(kPath).asString() != ownPath)
            return true;
    return false;
}

} // namespace

TfrmDatabaseListEditor::TfrmDatabaseListEditor(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDatabaseListEditor>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmDatabaseListEditor"));
    // A dialog border: a title and a close box, no minimize or maximize, and a size the window
    // manager cannot change (openbox offers maximize on any resizable window).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // The fixed size is the designed size, grown to the minimum size hint if the layout needs
    // more.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    // The read-only path shows as the button face, as a label would.
    ui->eDatabasePath->setBackgroundRole(QPalette::Button);
    QPalette face = ui->eDatabasePath->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    ui->eDatabasePath->setPalette(face);

    Table* list = databases();
    m_datDatabases = new Platform::DataSource(list, this);
    m_datDatabases->setObjectName(QStringLiteral("datDatabases"));
    m_rows = new Platform::DataSetRowSource(list, this);

    Platform::DataGrid* grid = ui->dbgDatabaseList;
    grid->setShowGroupPanel(false);
    grid->setShowFooter(false);
    grid->setShowRowFooter(false);
    grid->setEditable(false);
    grid->setAutoSearch(false);
    grid->setAutoSort(false);
    grid->setSource(m_rows);
    // Column widths are given in average characters of the grid's font, so they scale with the
    // font.
    const int charWidth = QFontMetrics(grid->cellFont()).averageCharWidth();
    grid->addColumn(kDescription, kDescription, QStringLiteral("dbgDatabaseListDescription"))->setWidth(charWidth * 35);
    grid->addColumn(kPath, kPath, QStringLiteral("dbgDatabaseListDatabasePath"))->setWidth(charWidth * 60);
    grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Key presses in the grid reach eventFilter, which turns typing into a hint.
    grid->view()->installEventFilter(this);

    using Button = Platform::DBNavigator::Button;
    m_search = new Platform::SearchDialog(this);
    m_search->setObjectName(QStringLiteral("srchdlgDatabases"));
    m_search->setSearchTable(list);
    // Both columns can be searched, and the search starts on Description.
    m_search->setSearchFields({kDescription, kPath});
    m_search->setSearchField(kDescription);
    ui->dbnDatabaseList->setDataSource(m_datDatabases);
    ui->dbnDatabaseList->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last,
                                            Button::SaveBookmark, Button::RestoreBookmark, Button::Locate,
                                            Button::Search});
    ui->dbnDatabaseList->setSearchDialog(m_search);

    connect(ui->bitbtnCreate, &QPushButton::clicked, this, &TfrmDatabaseListEditor::bitbtnCreateClick);
    connect(ui->bitbtnEdit, &QPushButton::clicked, this, &TfrmDatabaseListEditor::bitbtnEditClick);
    connect(ui->bitbtnRemove, &QPushButton::clicked, this, &TfrmDatabaseListEditor::bitbtnRemoveClick);
    connect(ui->bitbtnOpenDatabase, &QPushButton::clicked, this, &TfrmDatabaseListEditor::bitbtnOpenDatabaseClick);
    connect(ui->bitbtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->bitbtnSave, &QPushButton::clicked, this, &TfrmDatabaseListEditor::bitbtnSaveClick);
    connect(ui->bitbtnCancel, &QPushButton::clicked, this, &TfrmDatabaseListEditor::bitbtnCancelClick);
}

TfrmDatabaseListEditor::~TfrmDatabaseListEditor()
{
    // The grid is detached from the row source before Qt deletes the children that own it.
    ui->dbgDatabaseList->setSource(nullptr);
}

int TfrmDatabaseListEditor::currentPage() const
{
    return ui->nbDatabases->currentIndex();
}

void TfrmDatabaseListEditor::Prepare(bool newDatabase, bool closeAfterSave)
{
    m_closeAfterSave = closeAfterSave;
    // The list can be found closed, for example after herd tables were closed, so it is opened
    // before the grid is refreshed.
    if (Table* list = databases(); list && !list->isActive())
        list->open();
    ui->dbgDatabaseList->refresh();
    if (newDatabase) {
        // With no path, Save creates a new herd database instead of updating a row.
        ui->eDatabaseDescription->clear();
        ui->eDatabasePath->clear();
        ShowEditPage();
    } else {
        ShowListPage();
    }
}

void TfrmDatabaseListEditor::ShowListPage()
{
    ui->nbDatabases->setCurrentIndex(0);
    ui->dbgDatabaseList->setFocus();
}

void TfrmDatabaseListEditor::ShowEditPage()
{
    ui->nbDatabases->setCurrentIndex(1);
    ui->eDatabaseDescription->setFocus();
}

void TfrmDatabaseListEditor::ReopenList()
{
    Table* list = databases();
    // The list may have been closed together with the herd tables. A failed open is left to
    // runGuarded, and the grid is refreshed either way.
    if (list && !list->isActive())
        Platform::runGuarded("TfrmDatabaseListEditor::ReopenList", [list] { list->open(); });
    ui->dbgDatabaseList->refresh();
}

void TfrmDatabaseListEditor::bitbtnCreateClick()
{
    if (!Platform::messages().askYesNo(CreateDatabaseQuestion()))
        return;
    // Any pending edit of a row is dropped, and the path is cleared so that Save takes the create
    // branch.
    cancelQuietly(databases());
    ui->eDatabaseDescription->clear();
    ui->eDatabasePath->clear();
    ShowEditPage();
}

void TfrmDatabaseListEditor::bitbtnEditClick()
{
    Table* list = databases();
    if (!list || !list->isActive() || list->isEmpty())
        return;
    // If the row cannot be put into edit, the dialog stays on the list page.
    if (!Platform::runGuarded("TfrmDatabaseListEditor::bitbtnEditClick", [list] { list->edit(); }))
        return;
    ui->eDatabaseDescription->setText(list->fieldByName(kDescription).asString());
    ui->eDatabasePath->setText(list->fieldByName(kPath).asString());
    ShowEditPage();
}

void TfrmDatabaseListEditor::bitbtnSaveClick()
{
    const QString description = SavedDescription(ui->eDatabaseDescription->text());
    // A new database is refused for a blank description as an edited one is: a row
    // without a description is no entry of the list (the combos skip it).
    if (description.isEmpty()) {
        Platform::messages().showInformation(BlankDescriptionMessage());
        ui->eDatabaseDescription->setFocus();
        return;
    }
    Table* list = databases();
    if (!list)
        return;
    const QString path = ui->eDatabasePath->text();
    if (!path.isEmpty()) {
        try {
            if (descriptionTaken(description, path)) {
                Platform::messages().showInformation(DescriptionInListText(description));
                ui->eDatabaseDescription->setFocus();
                return;
            }
            // The row is usually editing already from Edit; otherwise edit is started here.
            if (!list->isEditing())
                list->edit();
            list->fieldByName(kDescription).setValue(description);
            list->fieldByName(kPath).setValue(path);
        } catch (...) {
            cancelQuietly(list);
            Platform::reportFailure("TfrmDatabaseListEditor::bitbtnSaveClick", DatabaseListSaveFailedMessage());
            return;
        }
        if (const Platform::Outcome posted = PostDataSet(list); !posted) {
            cancelQuietly(list);
            ShowError(DatabaseListSaveFailedMessage(), kSource, posted.evenIfTold());
            return;
        }
        // The settings name the open database by its description; renamed, they follow,
        // or the next start would not find it in the list.
        if (sameFolder(path, SavedSettings.DatabasePath)) {
            SavedSettings.DatabaseDescription = description;
            SaveSettings();
        }
    } else if (!CreateHerdDatabase(description)) {
        ReopenList();
        ui->eDatabaseDescription->setFocus();
        return;
    }
    ui->dbgDatabaseList->refresh();
    // When the editor was opened only to create a database, a successful save also closes it.
    if (m_closeAfterSave) {
        accept();
        return;
    }
    ShowListPage();
}

void TfrmDatabaseListEditor::bitbtnCancelClick()
{
    // The cancel also discards the edit that Edit started on the row.
    cancelQuietly(databases());
    ui->dbgDatabaseList->refresh();
    if (m_closeAfterSave) {
        QDialog::reject();
        return;
    }
    ShowListPage();
}

void TfrmDatabaseListEditor::reject()
{
    // Escape on the edit page is its Cancel button.
    if (currentPage() == 1)
        bitbtnCancelClick();
    else
        QDialog::reject();
}

void TfrmDatabaseListEditor::bitbtnRemoveClick()
{
    Table* list = databases();
    if (!list || !list->isActive() || list->isEmpty())
        return;
    // A pending edit is cancelled first, so the path read here is the posted one.
    cancelQuietly(list);
    const QString path = list->fieldByName(kPath).asString();
    const QString folder = WithTrailingSeparator(path);

    // When a row's folder is gone there is nothing to delete, so only removing the row is offered.
    if (path.trimmed().isEmpty() || !QFileInfo(path).isDir()) {
        ShowError(MissingDatabaseFolderMessage(folder), kSource);
        if (Platform::messages().askYesNo(RemoveMissingDatabaseRowQuestion()))
            RemoveRow();
        return;
    }
    if (!IsRemovableHerdFolder(path)) {
        ShowError(NotAHerdFolderMessage(path), kSource);
        return;
    }
    if (!Platform::messages().askYesNo(RemoveDatabaseQuestion()))
        return;

    // Only now are the herd tables closed (the database may be the open one); the list
    // stays open. The dialog is then left through Open Selected Database or its close box.
    const int tag = list->tag();
    // The list's tag is set while the herd tables are posted and closed, and the previous tag is
    // restored on both paths that follow.
    list->setTag(99);
    // Closing the tables would drop the changes PostTables could not save (and has told).
    if (!PostTables(DM_Livestock, 0)) {
        list->setTag(tag);
        return;
    }
    OpenCloseTables(DM_Livestock, 0, false);
    list->setTag(tag);
    ui->bitbtnClose->setEnabled(false);

    switch (RemoveHerdFolder(path)) {
    case FolderRemoval::Removed:
        RemoveRow();
        ui->dbgDatabaseList->setFocus();
        break;
    case FolderRemoval::FilesRemain:
        ShowError(CannotDeleteFilesMessage(), kSource);
        break;
    case FolderRemoval::FolderRemains:
        // The row stays with its folder, so no folder is left that no entry names.
        ShowError(CannotRemoveFolderMessage(folder), kSource);
        break;
    }
    // The list is reopened and the grid refreshed whatever the removal outcome was.
    ReopenList();
}

void TfrmDatabaseListEditor::RemoveRow()
{
    Table* list = databases();
    if (!DeleteCurrentRecord(list))
        ShowError(DatabaseListRemoveFailedMessage(), kSource);
    // The grid is refreshed even when the delete failed, so it shows the table as it stands.
    ui->dbgDatabaseList->refresh();
}

void TfrmDatabaseListEditor::bitbtnOpenDatabaseClick()
{
    Table* list = databases();
    if (!list || !list->isActive() || list->isEmpty())
        return;
    // A pending edit is dropped so the description and path are read from the posted row.
    cancelQuietly(list);
    QString description = list->fieldByName(kDescription).asString();
    QString path = list->fieldByName(kPath).asString();
    if (path.trimmed().isEmpty() || !QFileInfo(path).isDir()) {
        Platform::messages().showWarning(OpenMissingDatabaseMessage(description, path));
        return;
    }
    if (OpenHerdDatabase(description, path)) {
        accept();
        return;
    }
    // The dialog stays so another database can be chosen; the table closed with the
    // herd's is opened again on the same row.
    ReopenList();
    if (Table* l = databases(); l && l->isActive())
        l->locate(kPath, path);
    ui->dbgDatabaseList->refresh();
    Platform::messages().showError(OpenDatabaseFailedMessage(description));
}

bool TfrmDatabaseListEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->dbgDatabaseList->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Shift is allowed, so capital letters count as typing; Ctrl and Alt combinations pass
        // through as shortcuts.
        const bool typed =
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !text.isEmpty() && text.at(0).isPrint();
        // Only typed characters: the arrow and page keys keep moving in the list.
        if (typed) {
            Platform::messages().showInformation(EditListHint());
            // Returning true swallows the key, so the grid does not act on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDatabaseListEditor::done(int result)
{
    // Every close (Close, Save with close, Cancel, Escape) passes through here. A pending edit is
    // posted, and if the post fails it is reported and then cancelled so the table is not left
    // editing.
    if (Table* list = databases(); list && list->isEditing() && !PostDataSetOrReport(list, kSource))
        cancelQuietly(list);
    QDialog::done(result);
}

namespace {

bool runEditor(bool newDatabase, bool closeAfterSave)
{
    try {
        // The active modal dialog is preferred as parent, so the editor stacks over a dialog that
        // opened it.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        std::unique_ptr<TfrmDatabaseListEditor> form;
        {
            // The wait cursor lasts only while the form is built. Its scope ends before exec, so
            // the cursor is restored before the dialog waits for the user.
            Platform::WaitCursor wait;
            // Without the data module, no list can be shown; the throw leads to the catch below,
            // which reports the failure.
            if (!DM_Livestock)
                throw std::runtime_error("no data module");
            form = std::make_unique<TfrmDatabaseListEditor>(parent);
            frmDatabaseListEditor = form.get();
            form->Prepare(newDatabase, closeAfterSave);
        }
        form->exec();
        // Deleting the form here also makes frmDatabaseListEditor null.
        form.reset();
        return true;
    } catch (...) {
        // The cursor is reset because an exception may have left the wait cursor in place.
        Platform::resetCursor();
        Platform::reportFailure("runEditor", DatabaseListEditorOpenFailedMessage());
        return false;
    }
}

} // namespace

bool ShowDatabaseListEditor()
{
    // This opens on the list page and stays open after a save.
    return runEditor(false, false);
}

bool CreateNewDatabase(bool closeAfterSave)
{
    // This opens on the edit page with empty fields. closeAfterSave decides whether a save or a
    // cancel also closes the editor.
    return runEditor(true, closeAfterSave);
}
