/*
 * Runs the List Editor, a modal two-page dialog for the pick lists of a herd database. Page 0
 * shows the ListDescriptions table in a read-only grid; moving to page 1 reopens the single
 * m_currentList table on the chosen row's ListTableName, orders it by SortBy and builds its grid
 * columns from the stored GridSelection text. Edits are posted by SaveList, which runs when going
 * back, when the dialog is done and from the Save button. ShowListEditor creates the dialog on the
 * stack, runs it, then posts and refreshes the pick-list module's tables; EditLookupList opens it
 * straight at a combo's list.
 */
#include "screens/lists/fListEditor.h"
#include "ui_fListEditor.h"

#include "screens/lists/pListEditor.h"

#include "components/pCommonDBDialogs.h"

#include "database/DatabaseNames.h"
#include "database/dVRKLists.h"
#include "database/pCommonDB.h"
#include "database/pRecordKeys.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/TextHelpers.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/grid/DataSetRowSource.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeView>

using Platform::TableStore::DataSet;
using Platform::TableStore::LocateOption;
using Platform::TableStore::Table;

// Points at the form only while ShowListEditor runs it; being a QPointer, it also reads null once
// that form is destroyed.
QPointer<TfrmListEditor> frmListEditor;

namespace {
// The source name given to ShowError for the messages of a failed post.
const QString kSource = QStringLiteral("frmListEditor");

// The width a title needs when it may break at one blank into two lines.
int twoLineTitleWidth(const QFontMetrics& metrics, const QString& title)
{
    int best = metrics.horizontalAdvance(title);
    for (int i = title.indexOf(u' '); i >= 0; i = title.indexOf(u' ', i + 1))
        best = std::min(
            best, std::max(metrics.horizontalAdvance(title.left(i)), metrics.horizontalAdvance(title.mid(i + 1))));
    return best;
}

void cancelQuietly(DataSet& dataSet)
{
    // Cancels only a row being edited or inserted; a failure in the cancel itself is kept quiet so
    // it does not stack on the report already made.
    Platform::quietly("fListEditor", "a cancel after a failure that is reported", [&] {
        if (dataSet.isEditing())
            dataSet.cancel();
    });
}
} // namespace

TfrmListEditor::TfrmListEditor(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmListEditor>()), m_listDescriptions(std::make_unique<Table>()),
      m_currentList(std::make_unique<Table>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmListEditor"));
    // A dialog border: a fixed size, a title and a close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    setFixedSize(size());

    // GridSelection holds the stored column layout of each list; it is read by ShowEditPage but
    // not shown.
    SetUpListDescriptionsTable(*m_listDescriptions);
    m_listDescriptions->declareField(QStringLiteral("GridSelection")).setVisible(false);

    m_currentList->setName(QStringLiteral("tblCurrentList"));
    // New list rows get the pick-list module's insert defaults, but only while that module exists.
    m_currentList->afterInsert = [](DataSet& d) {
        if (DM_VRKLists)
            DM_VRKLists->tblCalvingEaseListAfterInsert(d);
    };
    // A failed post goes to listPostError, which attempts the ID repair and decides the error
    // action.
    m_currentList->onPostError = [this](DataSet& d, const Platform::TableStore::StoreError&, DataSet::ErrorAction& a) {
        listPostError(d, a);
    };

    // The data sources and row sources are children of the dialog, so Qt frees them with it.
    m_datListDescriptions = new Platform::DataSource(m_listDescriptions.get(), this);
    m_datListDescriptions->setObjectName(QStringLiteral("datListDescriptions"));
    m_datCurrentList = new Platform::DataSource(m_currentList.get(), this);
    m_datCurrentList->setObjectName(QStringLiteral("datCurrentList"));
    m_listsRows = new Platform::DataSetRowSource(m_listDescriptions.get(), this);
    m_currentRows = new Platform::DataSetRowSource(m_currentList.get(), this);

    using Button = Platform::DBNavigator::Button;
    m_filter = AttachListDescriptionsNavigator(ui->dbnListDescriptions, m_datListDescriptions, this);
    ui->dbnCurrentList->setDataSource(m_datCurrentList);
    // The list grid's navigator has no insert, delete, edit or post buttons; the New, Save and
    // Delete buttons and the grid keys do that work.
    ui->dbnCurrentList->setVisibleButtons(
        {Button::First, Button::Prior, Button::Next, Button::Last, Button::Cancel, Button::Refresh, Button::Locate});

    for (Platform::DataGrid* g : {ui->dbgLists, ui->dbgCurrentList}) {
        g->setShowGroupPanel(false);
        g->setShowFooter(false);
        g->setShowRowFooter(false);
        g->setCaseInsensitive(true);
    }
    ui->dbgLists->setSource(m_listsRows);
    ui->dbgLists->setEditable(false);
    ui->dbgLists->setAutoSearch(true);
    ui->dbgLists->setAutoSort(false);
    // Its one column fills the grid: no empty second column beside it.
    ui->dbgLists->setStretchLastColumn(true);
    Platform::GridColumn* description =
        ui->dbgLists->addColumn(QStringLiteral("ListDescription"), QStringLiteral("List Description"),
                                QStringLiteral("dbgListsListDescription"));
    // Wide enough for about 58 average characters of the grid's cell font.
    description->setWidth(QFontMetrics(ui->dbgLists->cellFont()).averageCharWidth() * 58);
    ui->dbgCurrentList->setSource(m_currentRows);
    ui->dbgCurrentList->setEditable(true);
    // Tabbing past the last cell appends a row.
    ui->dbgCurrentList->setAppendsOnTab(true);
    ui->dbgCurrentList->setAutoSearch(false);
    // Long titles ("Gestation Period (days)") take a second line instead of a wide column.
    ui->dbgCurrentList->setTitleLines(2);
    ui->dbgCurrentList->setStretchLastColumn(true);

    connect(ui->sbNewRecord, &QPushButton::clicked, this, &TfrmListEditor::newRecord);
    connect(ui->sbSaveRecord, &QPushButton::clicked, this, &TfrmListEditor::SaveList);
    connect(ui->sbDeleteRecord, &QPushButton::clicked, this, &TfrmListEditor::deleteRecord);
    connect(ui->bitbtnBack, &QPushButton::clicked, this, &TfrmListEditor::ShowSelectPage);
    connect(ui->bitbtnNext, &QPushButton::clicked, this, &TfrmListEditor::ShowEditPage);
    connect(ui->BitBtn_Close, &QPushButton::clicked, this, &QDialog::accept);
    // The filter watches the tree view itself so Insert and Ctrl+Delete are seen before the grid
    // handles them.
    ui->dbgCurrentList->view()->installEventFilter(this);
}

TfrmListEditor::~TfrmListEditor()
{
    // The grids let go of the tables before the tables go.
    ui->dbgLists->setSource(nullptr);
    ui->dbgCurrentList->setSource(nullptr);
}

int TfrmListEditor::currentPage() const
{
    return ui->pgctlListEditor->currentIndex();
}

void TfrmListEditor::Prepare(const QString& folder, const QString& listTableName)
{
    m_folder = folder;
    // The descriptions stay open across calls; only the list table is closed and pointed at the
    // new folder, so its next open reads from there.
    if (!m_listDescriptions->isActive())
        m_listDescriptions->open();
    m_currentList->close();
    m_currentList->setDatabaseName(folder);
    // An empty name, or one not found in the descriptions, starts on the select page; a found name
    // leaves the descriptions cursor on that row for ShowEditPage to read.
    if (!listTableName.isEmpty()
        && m_listDescriptions->locate(QStringLiteral("ListTableName"), listTableName, LocateOption::CaseInsensitive))
        ShowEditPage();
    else
        ShowSelectPage();
}

void TfrmListEditor::ShowSelectPage()
{
    // Only after a list has been edited: any pending change is posted first, then the descriptions
    // cursor is moved back to that list if it is on another row.
    if (m_currentList->isActive()) {
        SaveList();
        // The list just edited stays highlighted.
        const QString edited = m_currentList->tableName();
        if (m_listDescriptions->isActive()
            && m_listDescriptions->fieldByName(QStringLiteral("ListTableName"))
                       .asString()
                       .compare(edited, Qt::CaseInsensitive)
                   != 0)
            m_listDescriptions->locate(QStringLiteral("ListTableName"), edited, LocateOption::CaseInsensitive);
    }
    ui->pgctlListEditor->setCurrentIndex(0);
    ui->dbgLists->setFocus();
    ui->bitbtnBack->setEnabled(false);
    ui->bitbtnNext->setEnabled(true);
}

void TfrmListEditor::ShowEditPage()
{
    // Nothing to edit without a current description row; the page stays where it is.
    if (!m_listDescriptions->isActive() || m_listDescriptions->isEmpty())
        return;
    const auto text = [this](const char* field) {
        return m_listDescriptions->fieldByName(QString::fromLatin1(field)).asString();
    };
    m_currentDescription = text("ListDescription");
    ui->lblCurrentList->setText(m_currentDescription);

    Platform::DataGrid* grid = ui->dbgCurrentList;
    // Columns are rebuilt between beginUpdate and endUpdate so the grid repaints once.
    grid->beginUpdate();
    grid->removeAllColumns();
    m_currentList->close();
    m_currentList->setTableName(text("ListTableName"));
    m_currentList->setIndexFieldNames(text("SortBy")); // empty: the primary key's order
    {
        // If open throws, the tidy-up still ends the grid's update so it is not left frozen; the
        // normal path ends it below after the columns are built.
        const Platform::TidyOnFailure endUpdate("TfrmListEditor::ShowEditPage", [grid] { grid->endUpdate(); });
        m_currentList->open();
    }
    applyColumns(text("GridSelection"));
    grid->endUpdate();

    // The list's drop-down column: free text with suggestions, or a fixed choice.
    if (const ListDropDown* dropDown = ListDropDownFor(m_currentList->tableName()))
        if (Platform::GridColumn* column = grid->columnByField(dropDown->field)) {
            Platform::GridCellEditor editor;
            editor.kind = Platform::GridCellEditor::Kind::PickList;
            editor.name = dropDown->editorName;
            editor.items = dropDown->items;
            editor.fixedChoice = dropDown->fixedChoice;
            column->setCellEditor(std::move(editor));
        }

    ui->pgctlListEditor->setCurrentIndex(1);
    grid->setFocus();
    ui->bitbtnBack->setEnabled(true);
    ui->bitbtnNext->setEnabled(false);
}

void TfrmListEditor::applyColumns(const QString& gridSelection)
{
    Platform::DataGrid* grid = ui->dbgCurrentList;
    const std::vector<ListGridColumn> columns = ParseGridSelection(gridSelection);
    // No stored layout, or one with no usable line, shows every field of the table.
    if (columns.empty()) {
        grid->createColumnsFromSource();
        return;
    }
    const int charWidth = QFontMetrics(grid->cellFont()).averageCharWidth();
    const QFontMetrics titleMetrics(grid->headerFont());
    for (const ListGridColumn& c : columns) {
        // A stored field the table no longer has is skipped rather than added as an empty column.
        if (!m_currentList->findField(c.field))
            continue;
        Platform::GridColumn* column = grid->addColumn(c.field, c.title, grid->objectName() + RemoveBlanks(c.field));
        // Wide enough for the stored width and for the title on its two lines.
        if (c.width > 0)
            column->setWidth(std::max(c.width * charWidth + 10, twoLineTitleWidth(titleMetrics, c.title) + 24));
    }
}

QString TfrmListEditor::boundDropDown(QString* field) const
{
    // Returns the first pick-list column found, scanning left to right.
    for (int i = 0; i < ui->dbgCurrentList->columnCount(); ++i) {
        const Platform::GridColumn* column = ui->dbgCurrentList->column(i);
        if (column->cellEditor().kind == Platform::GridCellEditor::Kind::PickList) {
            if (field)
                *field = column->fieldName();
            return column->cellEditor().name;
        }
    }
    return {};
}

bool TfrmListEditor::SaveList()
{
    // Nothing open or nothing pending counts as saved.
    if (!m_currentList->isActive() || !m_currentList->isEditing())
        return true;
    try {
        m_currentList->post();
        return true;
    } catch (const Platform::TableStore::Abort&) {
        // The post-error repair has told the user already.
        cancelQuietly(*m_currentList);
        return false;
    } catch (...) {
        // Any other failure is reported here before the change is cancelled; either way false is
        // returned so callers stop.
        Platform::reportFailure("TfrmListEditor::SaveList", ListSaveFailedMessage(m_currentList->tableName()));
        cancelQuietly(*m_currentList);
        return false;
    }
}

void TfrmListEditor::newRecord()
{
    if (!m_currentList->isActive())
        return;
    // An open cell's value is committed before the new row is appended.
    ui->dbgCurrentList->finishCellEditing();
    Platform::runGuarded("TfrmListEditor::newRecord", [this] { m_currentList->append(); });
    ui->dbgCurrentList->setFocus();
}

void TfrmListEditor::deleteRecord()
{
    if (!m_currentList->isActive())
        return;
    // A row in Insert state is dropped without asking.
    if (m_currentList->state() == DataSet::State::Insert) {
        // Nothing stored yet: the new row is dropped.
        cancelQuietly(*m_currentList);
        return;
    }
    // An empty list has no row to delete; asking first would end in an engine error.
    if (m_currentList->isEmpty()) {
        Platform::messages().showInformation(ListEmptyMessage(m_currentDescription));
        return;
    }
    if (!Platform::messages().askYesNo(ListDeleteQuestion()))
        return;
    Platform::runGuarded("TfrmListEditor::deleteRecord", [this] { m_currentList->deleteRecord(); });
}

void TfrmListEditor::listPostError(DataSet& dataSet, DataSet::ErrorAction& action)
{
    bool repaired = false;
    // The repair is run guarded: an exception leaves repaired false and keeps the outcome for the
    // message below.
    const Platform::Outcome repair = Platform::attempt(
        [&] { repaired = UpdateMaxID(m_folder, QString(), QStringLiteral("IDTable.db"), QStringLiteral("ID")); });
    if (!repair)
        repaired = false;
    // When the ID table was updated the user is told to try again and the failed row is cancelled;
    // otherwise the insert error is shown along with the repair's outcome.
    if (repaired) {
        ShowError(RecordRepairedMessage(), kSource);
        cancelQuietly(dataSet);
    } else {
        ShowError(ListInsertFailedMessage(dataSet.name()), kSource, repair.evenIfTold());
    }
    // Abort in every case, so the post throws the Abort that SaveList catches.
    action = DataSet::ErrorAction::Abort;
}

bool TfrmListEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Insert and Ctrl+Delete on the list grid work its rows as the New and Delete buttons;
    // inside an open cell (its editor is the current cell's widget) they stay the editor's.
    QTreeView* view = ui->dbgCurrentList->view();
    if (watched == view && event->type() == QEvent::KeyPress && !view->indexWidget(view->currentIndex())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (ListGridKey(key->key(), key->modifiers())) {
        case ListGridKeyAction::NewRecord:
            newRecord();
            // Returning true consumes the key so the grid does not act on it as well.
            return true;
        case ListGridKeyAction::DeleteRecord:
            deleteRecord();
            return true;
        case ListGridKeyAction::None:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmListEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    (currentPage() == 0 ? ui->dbgLists : ui->dbgCurrentList)->setFocus();
}

void TfrmListEditor::done(int result)
{
    // A change that cannot be saved is cancelled and the editor stays open.
    if (!SaveList())
        return;
    // done runs for accept and for reject (close box, Escape), so both paths save first; the
    // tables are closed only once saving succeeded.
    m_currentList->close();
    m_listDescriptions->close();
    QDialog::done(result);
}

bool ShowListEditor(const QString& folder, const QString& listTableName)
{
    try {
        // Over the wizard that asked for it: a stay-on-top editor under a modal
        // dialog's parent could not be reached.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        TfrmListEditor form(parent);
        frmListEditor = &form;
        {
            // The wait cursor covers only the opening of tables, not the modal run.
            Platform::WaitCursor wait;
            form.Prepare(folder, listTableName);
        }
        form.exec();
        frmListEditor = nullptr;
        if (DM_VRKLists) {
            // PostTables tells its own failure; the lists are read again either way.
            static_cast<void>(PostTables(DM_VRKLists, 0));
            RefreshTables(DM_VRKLists, 0);
        }
        return true;
    } catch (...) {
        // On any exception the global pointer is cleared and the cursor reset, since the wait
        // cursor may have been up when the failure came.
        frmListEditor = nullptr;
        Platform::resetCursor();
        Platform::reportFailure("ShowListEditor", ListEditorOpenFailedMessage());
        return false;
    }
}

bool EditLookupList(const QString& folder, Platform::DBLookupCombo* combo)
{
    QString tableName;
    // The combo's lookup table name opens the editor straight at that list; no combo, or a lookup
    // that is not a Table, leaves the name empty and starts on the select page.
    if (combo)
        if (auto* table = qobject_cast<Table*>(combo->lookupTable()))
            tableName = table->tableName();
    const bool result = ShowListEditor(folder, tableName);
    // Only after a successful run is the combo's own lookup refreshed; a failure there is logged,
    // not shown.
    if (result && combo)
        Platform::loggedQuietly("ShowListEditorForCombo", "the list is saved; the drop-down shows it when next opened",
                                RefreshDataSet(combo->lookupTable()));
    return result;
}
