/*
 * Runs the Report Manager over a table of report rows, each with a Report Name and a Report Path
 * field. SetParams must come first: it binds the navigator, the grid and the path box to the table
 * in the parameters and opens it. Every button handler runs inside runGuarded, checks that the
 * list is open, then edits, appends or deletes the current row, posting through
 * PostDataSetOrReport and cancelling whatever edit is still open afterwards. The TSRW object
 * opens, creates, previews and prints the report files. ShowReportManager builds the form on the
 * stack and points frmReportManager at it only while it runs.
 */
#include "screens/reports/fReportManager.h"
#include "ui_fReportManager.h"

#include "screens/reports/pReportManager.h"

#include "database/DatabaseNames.h"
#include "database/ScreenHooks.h"
#include "database/pCommonDB.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/FileDialogs.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DataSource.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/reports/ReportWizardWindow.h"
#include "platform/reports/SRW.h"
#include "platform/tablestore/TableStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using Platform::TableStore::DataSet;
using Platform::TableStore::LocateOption;
using Platform::TableStore::Table;

// Set and cleared by ShowReportManager around the modal run; being a QPointer, it also becomes
// null if the form is destroyed.
QPointer<TfrmReportManager> frmReportManager;

namespace {
// The source name passed to PostDataSetOrReport and ShowError for this form's posts and messages.
const QString kSource = QStringLiteral("frmReportManager");
// Field names of the report list; kName is also the caption and field of the grid's only column.
const QString kName = QStringLiteral("Report Name");
const QString kPath = QStringLiteral("Report Path");

// False when no InputQuery hook is installed, otherwise the hook's answer. value goes in as the
// proposed text (EditName passes the current name) and comes back holding the reply.
bool askName(const QString& prompt, QString& value)
{
    InputQueryHook* input = InputQuery();
    return input && input->InputQuery(QStringLiteral("Report Name"), prompt, value);
}
} // namespace

TfrmReportManager::TfrmReportManager(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmReportManager>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmReportManager"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The report engine is given the herd database name and the common and local folders under
    // those two keys; it is a child of the form and is deleted with it.
    m_srw = new Platform::Reports::TSRW(this);
    m_srw->setSource({HerdDatabaseName,
                      {{QStringLiteral("common"), GetCommonFolder()}, {QStringLiteral("local"), GetLocalFolder()}}});

    m_dataSource = new Platform::DataSource(this);
    m_dataSource->setObjectName(QStringLiteral("datReportsList"));
    using Button = Platform::DBNavigator::Button;
    ui->dbnReportsList->setDataSource(m_dataSource);
    // Only navigation, bookmark, locate and search buttons are shown, so rows are changed through
    // this form's buttons and not through the navigator.
    ui->dbnReportsList->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last,
                                           Button::SaveBookmark, Button::RestoreBookmark, Button::Locate,
                                           Button::Search});
    ui->wwDBGrid1->setShowGroupPanel(false);
    ui->wwDBGrid1->setShowFooter(false);
    ui->wwDBGrid1->setShowRowFooter(false);
    // A read-only, unsorted grid: rows keep the table's order, and typing searches them without
    // regard to case.
    ui->wwDBGrid1->setEditable(false);
    ui->wwDBGrid1->setAutoSort(false);
    ui->wwDBGrid1->setAutoSearch(true);
    ui->wwDBGrid1->setCaseInsensitive(true);

    connect(ui->bitbtnAdd, &QPushButton::clicked, this, &TfrmReportManager::bitbtnAddClick);
    connect(ui->bitbtnRemove, &QPushButton::clicked, this, &TfrmReportManager::bitbtnRemoveClick);
    connect(ui->bitbtnCreate, &QPushButton::clicked, this, &TfrmReportManager::bitbtnCreateClick);
    connect(ui->bitbtnEditReport, &QPushButton::clicked, this, &TfrmReportManager::bitbtnEditReportClick);
    connect(ui->bitbtnEditName, &QPushButton::clicked, this, &TfrmReportManager::bitbtnEditNameClick);
    connect(ui->bitbtnPreview, &QPushButton::clicked, this, &TfrmReportManager::bitbtnPreviewClick);
    connect(ui->bitbtnPrint, &QPushButton::clicked, this, &TfrmReportManager::bitbtnPrintClick);
    // Close goes through accept and therefore through done, which first posts the row.
    connect(ui->bitbtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->wwDBComboDlg1Button, &QToolButton::clicked, this, &TfrmReportManager::wwDBComboDlg1CustomDlg);
    // A double click on the grid previews the report, as the Preview button does.
    connect(ui->wwDBGrid1, &Platform::DataGrid::doubleClicked, this, &TfrmReportManager::bitbtnPreviewClick);
}

TfrmReportManager::~TfrmReportManager()
{
    // Detaches the grid from m_rows, so the grid holds no pointer to it while the form's children
    // are deleted in whatever order.
    ui->wwDBGrid1->setSource(nullptr);
}

Table* TfrmReportManager::table() const
{
    return m_params.ReportsList;
}

// Throws when the parameters carry no table; ShowReportManager catches the throw and reports the
// failure.
void TfrmReportManager::SetParams(const recReportParams& params)
{
    m_params = params;
    Table* t = table();
    if (!t)
        throw std::runtime_error("no report list");
    if (!t->isActive())
        t->open();
    m_dataSource->setDataSet(t);
    // A second call replaces the old row source; on the first call m_rows is null and the delete
    // does nothing.
    delete m_rows;
    m_rows = new Platform::DataSetRowSource(t, this);
    ui->wwDBGrid1->setSource(m_rows);
    ui->wwDBGrid1->removeAllColumns();
    Platform::GridColumn* name = ui->wwDBGrid1->addColumn(kName, kName, QStringLiteral("wwDBGrid1ReportName"));
    // The column is 45 average characters of the grid font wide: for example, 45 × 7 = 315 pixels
    // when the average character is 7 pixels.
    name->setWidth(QFontMetrics(ui->wwDBGrid1->cellFont()).averageCharWidth() * 45);
    // UniqueConnection prevents repeated SetParams calls on the same table from connecting twice;
    // every change to the data set refreshes the path box.
    connect(t, &DataSet::changed, this, &TfrmReportManager::ShowCurrentPath, Qt::UniqueConnection);
    ShowCurrentPath();
}

// Opens the table if needed; false only when no table was given.
bool TfrmReportManager::OpenReportsList()
{
    Table* t = table();
    if (!t)
        return false;
    if (!t->isActive())
        t->open();
    return true;
}

// Empty when there is no table, or the table is closed or has no rows, so callers can read it
// without checking the cursor first.
QString TfrmReportManager::CurrentPath() const
{
    Table* t = table();
    if (!t || !t->isActive() || t->isEmpty())
        return {};
    return t->fieldByName(kPath).asString();
}

void TfrmReportManager::ShowCurrentPath()
{
    // Shown with the platform's separators, for example backslashes on Windows.
    ui->wwDBComboDlg1->setText(QDir::toNativeSeparators(CurrentPath()));
}

void TfrmReportManager::CancelChanges()
{
    // Any failure from cancel is swallowed, leaving the edit as it was. Every handler calls this
    // afterwards, so it often runs with nothing to cancel.
    Platform::quietly("fReportManager", "the edit stays as it was and can be cancelled again", [&] {
        if (table() && table()->isEditing())
            table()->cancel();
    });
}

// ---- Add, the path button, Edit Name -------------------------------------------------

bool TfrmReportManager::ChooseReportFile()
{
    Platform::FileDialogRequest request;
    request.caption = QStringLiteral("Open");
    request.folder = m_params.ReportsFolder;
    request.filters = {QStringLiteral("Reports (*.SRW)")};
    const QString file = Platform::fileDialogs().getOpenFileName(request);
    // The chosen file must exist.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    Table* t = table();
    // After Add's append the row may already be in edit; edit() is called only when it is not.
    if (!t->isEditing())
        t->edit();
    // Stored as an absolute path with native separators.
    t->fieldByName(kPath).setValue(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    // A name already typed is kept; only a blank name takes the file's name with its extension,
    // for example Herd.SRW.
    if (t->fieldByName(kName).asString().isEmpty())
        t->fieldByName(kName).setValue(QFileInfo(file).fileName());
    ShowCurrentPath();
    return true;
}

void TfrmReportManager::bitbtnAddClick()
{
    Platform::runGuarded("TfrmReportManager::bitbtnAddClick", [this] {
        if (!OpenReportsList())
            return;
        // The row is appended before the file dialog; when no file is chosen it is cancelled
        // again, so no empty row is posted.
        table()->append();
        if (ChooseReportFile())
            EditName();
        else
            CancelChanges();
    });
    // Runs whatever happened inside, so an edit left open by an early return or a failed post is
    // dropped and the path box shows the current row again.
    CancelChanges();
    ShowCurrentPath();
}

void TfrmReportManager::wwDBComboDlg1CustomDlg()
{
    Platform::runGuarded("TfrmReportManager::wwDBComboDlg1CustomDlg", [this] {
        // There is nothing to change on an empty list. Here the chosen path is posted at once,
        // while Add posts it only after the name.
        if (!OpenReportsList() || table()->isEmpty())
            return;
        if (ChooseReportFile() && !PostDataSetOrReport(table(), kSource))
            CancelChanges();
    });
    CancelChanges();
    ShowCurrentPath();
}

void TfrmReportManager::EditName()
{
    Table* t = table();
    QString name = t->fieldByName(kName).asString();
    // Cancelling the prompt drops all of the row's changes, including a path Add has just chosen.
    if (!askName(ReportDescriptionPrompt(), name)) {
        CancelChanges();
        return;
    }
    // A name made only of spaces counts as blank.
    if (name.trimmed().isEmpty()) {
        Platform::messages().showInformation(ReportNameBlankMessage());
        CancelChanges();
        return;
    }
    if (!t->isEditing())
        t->edit();
    t->fieldByName(kName).setValue(name);
    // A name in use goes through the list's post-error rule (another name or nothing).
    if (!PostDataSetOrReport(t, kSource))
        CancelChanges();
}

void TfrmReportManager::bitbtnEditNameClick()
{
    Platform::runGuarded("TfrmReportManager::bitbtnEditNameClick", [this] {
        if (!OpenReportsList() || table()->isEmpty())
            return;
        EditName();
    });
    CancelChanges();
    ShowCurrentPath();
}

// ---- Remove ---------------------------------------------------------------------------

void TfrmReportManager::bitbtnRemoveClick()
{
    Platform::runGuarded("TfrmReportManager::bitbtnRemoveClick", [this] {
        if (!OpenReportsList() || table()->isEmpty())
            return;
        // On No the row stays and nothing is deleted.
        if (!Platform::messages().askYesNo(RemoveReportQuestion()))
            return;
        // Only the row goes; the report file stays on disk.
        table()->deleteRecord();
    });
    ShowCurrentPath();
}

// ---- Edit, Preview, Print -------------------------------------------------------------

bool TfrmReportManager::OpenCurrentReport(bool needPath)
{
    // Preview and Print pass needPath true and get a message for a blank path; Edit passes false
    // and gets no such message, but the path must still pass IsReportFile.
    if (!OpenReportsList())
        return false;
    const QString path = CurrentPath();
    if (needPath && path.isEmpty()) {
        Platform::messages().showInformation(ReportPathBlankMessage());
        return false;
    }
    if (!IsReportFile(path))
        return false;
    // The designer is activated before the file is opened; either step failing gives false.
    return m_srw->Activate() && m_srw->Open(path);
}

void TfrmReportManager::bitbtnEditReportClick()
{
    Platform::runGuarded("TfrmReportManager::bitbtnEditReportClick", [this] { OpenCurrentReport(false); });
}

void TfrmReportManager::bitbtnPreviewClick()
{
    Platform::runGuarded("TfrmReportManager::bitbtnPreviewClick", [this] {
        if (OpenCurrentReport(true))
            m_srw->ShowPreview();
    });
}

void TfrmReportManager::bitbtnPrintClick()
{
    Platform::runGuarded("TfrmReportManager::bitbtnPrintClick", [this] {
        if (!OpenCurrentReport(true))
            return;
        // Printing follows the preview, and the designer is then closed without asking.
        m_srw->ShowPreview();
        m_srw->Print();
        m_srw->CloseWithoutAsking();
    });
}

// ---- Create ---------------------------------------------------------------------------

void TfrmReportManager::bitbtnCreateClick()
{
    Platform::runGuarded("TfrmReportManager::bitbtnCreateClick", [this] {
        if (!OpenReportsList())
            return;
        QString name;
        if (!askName(ReportFileNamePrompt(), name))
            return;
        // A blank first answer asks once whether to try again; a second blank answer is refused
        // with a message.
        if (name.trimmed().isEmpty()) {
            if (!Platform::messages().askYesNo(ReportFileNameBlankQuestion()))
                return;
            if (!askName(ReportFileNamePrompt(), name))
                return;
        }
        if (name.trimmed().isEmpty()) {
            Platform::messages().showInformation(ReportFileNameBlankMessage());
            return;
        }
        Table* t = table();
        // The list is asked before any file is touched: a name in use, or a file that
        // another report of the list uses, would cost that report its file.
        if (t->locate(kName, name, LocateOption::CaseInsensitive)) {
            Platform::messages().showInformation(ReportNameUsedMessage());
            return;
        }
        const QString folder = m_params.ReportsFolder;
        // mkpath also creates any missing parent folders and is true when the folder already
        // exists.
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            ShowError(ReportsFolderFailedMessage(folder), kSource);
            return;
        }
        const QString file = ReportFileForName(folder, name);
        // A file that ReportFileForName places outside the reports folder ends the command without
        // a message.
        if (file.isEmpty() || !FileIsInFolder(file, folder))
            return;
        if (QFileInfo::exists(file)) {
            // The owner scan moves the cursor, so the bookmark returns it to the row the user was
            // on.
            const auto bookmark = t->bookmark();
            QString owner;
            // Compares each row's path with the file through SameReportFile; the first matching
            // row's name is the owner.
            for (t->first(); !t->eof(); t->next())
                if (SameReportFile(t->fieldByName(kPath).asString(), file)) {
                    owner = t->fieldByName(kName).asString();
                    break;
                }
            t->gotoBookmark(bookmark);
            if (!owner.isEmpty()) {
                Platform::messages().showInformation(ReportFileInUseMessage(file, owner));
                return;
            }
            // The default answer is No, because Yes deletes the existing file.
            if (!Platform::messages().askYesNoDefaultNo(OverwriteReportQuestion(name)))
                return;
            // The old file is removed before the new report is saved under its name.
            if (!QFile::remove(file)) {
                ShowError(ReportFileDeleteFailedMessage(file), kSource);
                return;
            }
        }
        if (!m_srw->Activate() || !m_srw->New())
            return;
        // When a designer window exists, the new report's title becomes the chosen name.
        if (auto* window = m_srw->window()) {
            Platform::Reports::ReportDefinition report = window->report();
            report.title = name;
            window->setReport(report, QString());
        }
        if (!m_srw->SaveToFile(file))
            return;
        // The row is appended only after the file is saved, so a failed save adds no row.
        t->append();
        t->fieldByName(kName).setValue(name);
        t->fieldByName(kPath).setValue(QDir::toNativeSeparators(file));
        if (!PostDataSetOrReport(t, kSource))
            CancelChanges();
    });
    CancelChanges();
    ShowCurrentPath();
}

// ---- closing --------------------------------------------------------------------------

void TfrmReportManager::done(int result)
{
    // Changes in the designer are not thrown away with the form that owns it.
    if (m_srw->window() && m_srw->window()->isVisible() && !m_srw->window()->close())
        return;
    // Posts any pending edit of the current row on closing; if the post fails, the edit is dropped
    // and the dialog closes anyway.
    if (table() && !PostDataSetOrReport(table(), kSource))
        CancelChanges();
    QDialog::done(result);
}

bool ShowReportManager(const recReportParams& params)
{
    try {
        // The parent is the active modal dialog, else the active window, else none.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        // The form lives on the stack and is destroyed when the function returns or throws.
        TfrmReportManager form(parent);
        frmReportManager = &form;
        {
            // The wait cursor covers only SetParams; its scope ends before exec.
            Platform::WaitCursor wait;
            form.SetParams(params);
        }
        form.exec();
        frmReportManager = nullptr;
        return true;
    } catch (...) {
        // A throw from the constructor or from SetParams (for example, when no table was given)
        // lands here; the pointer is cleared and the cursor reset before the failure is reported.
        frmReportManager = nullptr;
        Platform::resetCursor();
        Platform::reportFailure("ShowReportManager", ReportManagerOpenFailedMessage());
        return false;
    }
}
