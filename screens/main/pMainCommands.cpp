/*
 * The command flows behind the main window's menus: the start-up checks and their messages,
 * backing up, restoring and optimizing the herd database, showing the program's text files,
 * resetting grid layouts and the fixed message texts. Backup and optimize read the open database's
 * description and folder from SavedSettings, close it, do their work and reopen it from those
 * values. Restore counts, with ErrorBoxCounter, the error boxes shown during the restore, so it
 * adds its general advice only when nothing else has spoken. Two static tables map menu item
 * object names to text files and to grid layouts; the window reads them through the span getters.
 */
#include "screens/main/pMainCommands.h"

#include "components/pDevExpress.h"
#include "database/dLivestock.h"
#include "database/pBackupRestore.h"
#include "database/pCommon.h"
#include "database/pCommonDB.h"
#include "database/pHerdDatabase.h"
#include "database/pOptimize.h"
#include "database/pUpdateVRK.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/ProgramFolders.h"
#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/fLivestockData.h"
#include "screens/pasture/fPastureRecords.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/core/TextFileViewer.h"
#include "platform/tablestore/TableStore.h"
#include "platform/widgets/FontAndColor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// The line separator of every message built here, and of the resolution advice's joined lines.
const QString CRLF = QStringLiteral("\r\n");
// The source name that every ShowError call here passes, so logged errors name these flows.
const QString kSource = QStringLiteral("pMainCommands");

// Counts the error boxes shown while it lives, passing every message on, so a flow can
// tell whether the operation it ran has already said what went wrong.
class ErrorBoxCounter : public Platform::MessageSink {
public:
    // Installs itself as the message sink and restores the previous one on destruction, so
    // counters must end in the reverse order they began; a scoped local does this.
    ErrorBoxCounter() : m_next(&Platform::messages()) { Platform::setMessageSink(this); }
    ~ErrorBoxCounter() override { Platform::setMessageSink(m_next); }
    ErrorBoxCounter(const ErrorBoxCounter&) = delete;
    ErrorBoxCounter& operator=(const ErrorBoxCounter&) = delete;

    // Errors counted since construction, whichever sink they finally reach.
    int errors() const { return m_errors; }

    // Each plain error box counts once and is still shown by the previous sink.
    void showError(const QString& text, const QString& title) override
    {
        ++m_errors;
        m_next->showError(text, title);
    }
    void showInformation(const QString& text, const QString& title) override { m_next->showInformation(text, title); }
    void showWarning(const QString& text, const QString& title) override { m_next->showWarning(text, title); }
    bool askYesNo(const QString& text, const QString& title) override { return m_next->askYesNo(text, title); }
    bool askYesNoDefaultNo(const QString& text, const QString& title) override
    {
        return m_next->askYesNoDefaultNo(text, title);
    }
    void beep() override { m_next->beep(); }
    Platform::MessageResult showWithCheckBox(Platform::MessageKind kind, const QString& text, const QString& title,
                                             bool& doNotShowAgain) override
    {
        // Only the Error kind counts; warnings and information boxes with a check box pass through
        // uncounted.
        if (kind == Platform::MessageKind::Error)
            ++m_errors;
        return m_next->showWithCheckBox(kind, text, title, doNotShowAgain);
    }

private:
    // The sink that was current at construction; not owned, and put back by the destructor.
    Platform::MessageSink* m_next;
    int m_errors = 0;
};

// Reopens the herd database with the description and folder the caller captured before closing it;
// returns OpenHerdDatabase's result.
bool reopen(QString description, QString folder)
{
    return OpenHerdDatabase(description, folder);
}

} // namespace

// ---- herd database -----------------------------------------------------------------

bool HerdDatabaseOpen()
{
    // True only when the data module, its livestock table and that table's active state all hold;
    // a missing module or table gives false without being dereferenced.
    return DM_Livestock && DM_Livestock->tblLivestockData && DM_Livestock->tblLivestockData->isActive();
}

// ---- start-up ----------------------------------------------------------------------

QString ProgramFolderProblem(const QString& programFolder)
{
    // Writing a file is the only sure test (permissions, read-only media, quotas).
    QTemporaryFile probe(QDir(programFolder).filePath(QStringLiteral("WriteCheck-XXXXXX.tmp")));
    // An empty result means the folder is writable. Opening, writing one byte and flushing must
    // all succeed; the temporary file is removed when the probe goes out of scope.
    if (probe.open() && probe.write("x", 1) == 1 && probe.flush())
        return {};
    return QStringLiteral("Pastorin cannot write to its program folder:") + CRLF
           + QDir::toNativeSeparators(programFolder) + CRLF + CRLF
           + QStringLiteral("The program keeps its settings, its error log and the herd databases in this folder. "
                            "Please install the program in a folder you may write to, or ask your administrator "
                            "for the right to write to this one.")
           + CRLF + CRLF + QStringLiteral("The program will now end.");
}

// Returns an empty text, meaning no message, when no folder is set or the folder exists as a
// directory.
QString MissingHerdFolderMessage(const QString& description, const QString& folder)
{
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return {};
    // With description "Herd A" the first line reads: The folder of the herd database "Herd A"
    // cannot be found; an empty description drops the quoted name.
    const QString name = description.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(description);
    return QStringLiteral("The folder of the herd database%1 cannot be found:").arg(name) + CRLF
           + QDir::toNativeSeparators(folder) + CRLF + CRLF
           + QStringLiteral("If it is on a drive that is not connected, close the program, connect the drive and "
                            "start the program again.")
           + CRLF
           + QStringLiteral("Otherwise the program opens the \"Main Database\" now (and creates it when it "
                            "does not exist).");
}

bool ResolutionAdviceDue(const QSize& screen)
{
    // Both sides must be small: 640 by 480 gives true, but 1024 by 500 gives false because the
    // width reaches 800.
    return screen.width() < 800 && screen.height() < 600;
}

QString ResolutionAdviceText()
{
    // The empty strings become blank lines once the list is joined with CRLF.
    return QStringList{
        QStringLiteral("This program is best viewed with a screen resolution of 800 by 600 pixels."),
        QString(),
        QStringLiteral("To change your display settings do the following:"),
        QString(),
        QStringLiteral("1. close all your programs"),
        QStringLiteral("2. press the Windows Start button "),
        QStringLiteral("3. on the Settings menu, click on the Control Panel item"),
        QStringLiteral("4. double click on the Display icon in the Control Panel"),
        QStringLiteral("5. click on the Settings tab in the Display Properties window"),
        QStringLiteral("6. in the Screen Area box, move the slider until the caption below says: 800 by 600 pixels"),
        QStringLiteral("7. press the OK button."),
    }
        .join(CRLF);
}

// ---- Tools menu --------------------------------------------------------------------

BackupTarget BackupTargetOf(const QString& chosenFile)
{
    // Example: chosen "D:/Backups/Herd" gives folder "D:/Backups" in native separators, name
    // "Herd.zip" and path of the two joined with AddBackslash.
    const QFileInfo info(chosenFile);
    BackupTarget target;
    target.folder = QDir::toNativeSeparators(info.absolutePath());
    target.name = info.fileName();
    // "Herd.ZIP" is already an archive name; "Herd.zip.old" is not.
    if (!target.name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        target.name += QStringLiteral(".zip");
    target.path = AddBackslash(target.folder) + target.name;
    return target;
}

// The dialog does not ask before replacing because BackupCurrentDatabase asks itself, once the
// ".zip" suffix has been settled by BackupTargetOf.
Platform::FileDialogRequest BackupDialogRequest()
{
    Platform::FileDialogRequest request;
    request.folder = GetBackupFolder();
    request.filters = DialogFilterToNameFilters(QStringLiteral("Zip Files|*.zip|All Files|*.*"));
    request.defaultSuffix = QStringLiteral("zip");
    request.programAsksBeforeReplacing = true;
    return request;
}

// Any file may be chosen; RestoreDatabase only checks that it exists.
Platform::FileDialogRequest RestoreDialogRequest()
{
    Platform::FileDialogRequest request;
    request.folder = GetBackupFolder();
    request.filters = DialogFilterToNameFilters(QStringLiteral("All Files|*.*"));
    return request;
}

// The reason line is added only when the backup gave one.
QString CannotBackupMessage(const QString& reason)
{
    QString text = QStringLiteral("Cannot backup the current database due to errors.") + CRLF;
    if (!reason.isEmpty())
        text += reason + CRLF;
    return text + QStringLiteral("Please re-start your computer and try again.");
}

bool BackupCurrentDatabase()
{
    // Returns false when nothing is open, the dialog is cancelled, overwriting is declined, the
    // old file cannot be removed, posting fails or the reopen fails; a failed backup itself still
    // returns true once the database is open again.
    if (!HerdDatabaseOpen())
        return false;
    const QString chosen = Platform::fileDialogs().getSaveFileName(BackupDialogRequest());
    if (chosen.isEmpty())
        return false;
    // Captured before CloseHerdDatabase so the reopen below finds the same database.
    const QString description = SavedSettings.DatabaseDescription;
    const QString folder = SavedSettings.DatabasePath;
    const BackupTarget target = BackupTargetOf(chosen);
    if (QFileInfo::exists(target.path)) {
        if (!Platform::messages().askYesNoDefaultNo(QStringLiteral("The file: ") + target.path
                                                    + QStringLiteral(" already exits.") + CRLF + CRLF
                                                    + QStringLiteral("Do you want to overwrite this file?"))) {
            Platform::messages().showInformation(QStringLiteral("Backup was cancelled as requested."));
            return false;
        }
        // The old archive is deleted before the backup starts, so a failed backup then leaves no
        // file at that path.
        if (!QFile::remove(target.path)) {
            ShowError(QStringLiteral("Error: cannot overwrite the file: ") + target.path + CRLF + CRLF
                          + QStringLiteral("Please try again with a different file name."),
                      kSource, true);
            return false;
        }
    }
    // Pending edits are posted first; a failure stops here with the database still open, so
    // nothing needs reopening.
    if (!PostTables(DM_Livestock, 0)) {
        ShowError(QStringLiteral("Error: cannot save the changes before the database is backed up."), kSource, true);
        return false;
    }
    {
        // The wait cursor covers only the close and the backup; it ends before any reopen error is
        // shown.
        Platform::WaitCursor wait;
        CloseHerdDatabase();
        QString written;
        QString reason;
        // Only BackupDone counts as success; written then holds the file the backup produced,
        // which the message shows.
        if (BackupHerdDatabase(description, folder, target.folder, target.name, written, reason) == BackupDone)
            Platform::messages().showInformation(
                QStringLiteral("The current database was successfully backed up to the following file: ") + CRLF
                + written);
        else
            Platform::messages().showError(CannotBackupMessage(reason));
    }
    // Runs whether or not the backup succeeded, so the database is reopened in both cases.
    if (!reopen(description, folder)) {
        ShowError(QStringLiteral("Error: cannot re-open the current database.") + CRLF
                      + QStringLiteral("Please contact Tolvane Development for support."),
                  kSource, true);
        return false;
    }
    return true;
}

int RestoreDatabase()
{
    // Returns -1 when there is no data module or the user cancels before a file is chosen;
    // otherwise RestoreHerdDatabase's result.
    if (!DM_Livestock)
        return -1;
    // No is the default, as for every question whose Yes destroys something.
    if (!Platform::messages().askYesNoDefaultNo(
            QStringLiteral("Are you sure you want to OVERWRITE an existing database with a previous one?")))
        return -1;
    const QString file = Platform::fileDialogs().getOpenFileName(RestoreDialogRequest());
    if (file.isEmpty() || !QFileInfo::exists(file))
        return -1;
    int result = RestoreFailed;
    // Created before the restore so that any error box shown inside it is counted; it stays
    // installed until the function returns.
    ErrorBoxCounter said;
    {
        Platform::WaitCursor wait;
        result = RestoreHerdDatabase(file);
    }
    // Every result other than RestoreDone and RestoreCancelled is treated as a failure.
    switch (result) {
    case RestoreDone:
        Platform::messages().showInformation(QStringLiteral("Database was successfully restored."));
        break;
    case RestoreCancelled:
        Platform::messages().showInformation(QStringLiteral("Restoring the selected database was cancelled."));
        break;
    default:
        // The restore names most failures itself (a file that is no backup, a folder it
        // cannot write); the advice to restart is for the failures it could not name.
        if (said.errors() == 0)
            Platform::messages().showError(QStringLiteral("Cannot restore the selected database due to errors.") + CRLF
                                           + QStringLiteral("Please re-start your computer and try again."));
        break;
    }
    return result;
}

bool OptimizeCurrentDatabase()
{
    // Returns false only when nothing is open or the user declines; once started it returns true
    // even if the optimization reported errors.
    if (!HerdDatabaseOpen())
        return false;
    if (!Platform::messages().askYesNo(QStringLiteral("Optimizing the current database could take several minutes.")
                                       + CRLF + QStringLiteral("Do you want to do it now?")))
        return false;
    const QString description = SavedSettings.DatabaseDescription;
    const QString folder = SavedSettings.DatabasePath;
    const QString common = GetCommonFolder();
    bool failed = false;
    {
        Platform::WaitCursor wait;
        CloseHerdDatabase();
        // Only the herd folder's result decides the warning; the common folder's result below is
        // not checked.
        failed = OptimizeDatabaseTables(folder) != OptimizeDone;
        // The common tables (the database list, the report list) are closed while their
        // store is packed, and connected again for the reopening below.
        DM_Livestock->dbCommon->close();
        OptimizeDatabaseTables(common);
        ConnectDatabase(*DM_Livestock->dbCommon, common);
        // Temporary tables are switched off and the local tables refilled; a failed refill is only
        // logged, and the local database is then connected again.
        DM_Livestock->SetTempTablesActive(false);
        Platform::loggedQuietly("OptimizeCurrentDatabase", "every wizard refills the local tables as it opens",
                                UpdateLocalTables());
        ConnectDatabase(*DM_Livestock->dbLocal, GetLocalFolder());
    }
    if (failed)
        Platform::messages().showWarning(QStringLiteral("Errors occurred during the optimization process.") + CRLF
                                         + QStringLiteral("Please contact Tolvane Development for support."));
    else
        Platform::messages().showInformation(QStringLiteral("Successfully optimized the current database."));
    // The reopen result is not checked here, unlike in the backup flow.
    reopen(description, folder);
    return true;
}

// ---- View menu ---------------------------------------------------------------------

namespace {

#define RATE_OF_GAIN_TAB "To go to the \"Rate of Gain\" tab, first click on the \"Performance\" tab."
#define DROP_DOWN "Click on the drop-down button (to the right of the Calculate button) and select: "

// Each entry gives the menu item's object name, whether the file lies in the database folder
// rather than the program folder, the file name, then the texts for a failed display and for a
// missing file (head and tail). The macros join with the neighbouring string literals at compile
// time.
const ViewFileItem kViewFiles[] = {
    {"mnuiViewLicence", false, "License.txt",
     "Error: cannot display the Software License file: ", "The Software License file: ", " does not exist."},
    {"mnuiViewReadMeFile", false, "Readme.txt",
     "Error: cannot display the ReadMe file: ", "The ReadMe file: ", " does not exist."},
    {"mnuiViewAdjustedWeightMessages", true, "AdjustedWeightMessages.txt",
     "Error: cannot display the Adjusted Weight Messages file: ", "The Adjusted Weight Messages file: ",
     " does not exist.\r\n\r\nThis file is created if the \"Calculate All\" button is pressed on the \"Rate of Gain\" "
     "tab.\r\n" RATE_OF_GAIN_TAB},
    {"mnuiViewADGMessages", true, "AverageDailyGainMessages.txt",
     "Error: cannot display the Average Daily Gain Messages file: ", "The Average Daily Gain Messages file: ",
     " does not exist.\r\n\r\nThis file is created if the \"Re-calculate Average Daily Gain\" menu is pressed on the "
     "\"Rate of Gain\" tab.\r\n" RATE_OF_GAIN_TAB "\r\n" DROP_DOWN
     "\"Re-calculate Average Daily Gain for all Animals\" menu."},
    {"mnuiWeaningWeightRatioMessages", true, "WeightRatiosMessages.txt",
     "Error: cannot display the Weight Ratio Messages file: ", "The Weaning Weight Ratio Messages file: ",
     " does not exist.\r\n\r\nThis file is created if the \"Re-calculate Weight Ratios for all animals\" menu is "
     "pressed on the \"Rate of Gain\" tab.\r\n" RATE_OF_GAIN_TAB "\r\n" DROP_DOWN
     "\"Re-calculate Weight Ratios for all animals\" menu."},
    {"mnuiMostRecentWeights", true, "MostRecentWeightsMessages.txt",
     "Error: cannot display the Most Recent Weights Messages file: ", "The Most Recent Weights Messages file: ",
     " does not exist.\r\n\r\nThis file is created if the \"Update the Most Recent Weight for all animals\" menu is "
     "pressed in the Main Edit menu."},
    {"mnuiViewErrorLog", false, "ErrorLog.txt",
     "Error: cannot display the Error Log file: ", "The Error Log file: ", " does not exist."},
};

#undef RATE_OF_GAIN_TAB
#undef DROP_DOWN

} // namespace

// A view of the static table, valid for the whole run.
std::span<const ViewFileItem> ViewFileItems()
{
    return kViewFiles;
}

QString ViewFilePath(const ViewFileItem& item)
{
    // Files made by the calculations come from the database folder; the licence, readme and error
    // log come from the program folder.
    const QString folder = item.inDatabaseFolder ? GetDatabaseFolder() : AddBackslash(GetApplicationFolder());
    return folder + QLatin1String(item.fileName);
}

void ViewTextFile(const ViewFileItem& item)
{
    const QString path = ViewFilePath(item);
    // A missing file is reported as information, not as an error; only a failure to open an
    // existing file is logged through ShowError.
    if (!QFileInfo::exists(path)) {
        Platform::messages().showInformation(QLatin1String(item.missingHead) + path + QLatin1String(item.missingTail));
        return;
    }
    if (!Platform::openTextFile(path))
        ShowError(QLatin1String(item.failureHead) + path, kSource, true);
}

// ---- Options menu ------------------------------------------------------------------

namespace {

// A grid of the Livestock screen's detail pages while the screen is open.
template <const char* Name>
Platform::GridView* livestockDetailGrid()
{
    // Null when the Livestock screen is closed or has no detail page of that name. Each name
    // constant gives its own function, so the table can store a plain function pointer per grid.
    TDetailGridPage* page = frmLivestockData ? frmLivestockData->detailPage(QLatin1String(Name)) : nullptr;
    return page ? page->grid() : nullptr;
}
constexpr char kExpenses[] = "dxDBGridExpenses";
constexpr char kFeed[] = "dxDBGridFeedRec";
constexpr char kMeasurements[] = "dxDBGridMeasurements";
constexpr char kMedical[] = "dxDBGridMedRec";
constexpr char kRateOfGain[] = "dxDBGridRateOfGain";
constexpr char kTests[] = "dxDBGridTestRec";

// Null while the Pasture screen is closed; the other getters below likewise return null while
// their screen is closed.
Platform::GridView* animalsPasturedGrid()
{
    return frmPastureRecords ? frmPastureRecords->dxDBGridAnimalsInCurrentPasture() : nullptr;
}
Platform::GridView* pasturesGrid()
{
    return frmPastureRecords ? frmPastureRecords->dxDBPasturesGrid() : nullptr;
}
Platform::GridView* livestockGridView()
{
    return frmLivestockData ? frmLivestockData->dxDBVRKGrid() : nullptr;
}
Platform::GridView* livestockPedigree()
{
    return frmLivestockData ? frmLivestockData->dxDBPedigreeTreeList() : nullptr;
}

// Each entry gives the menu item's object name, two caption texts, the function that names the
// saved layout file, and the function that finds the open grid, if any.
const GridResetItem kGridResets[] = {
    {"mnuiAnimalsPasturedGrid", "Animals Pastured Grid", GetAnimalsPasturedGridFileName, "Animals Pastured grid",
     animalsPasturedGrid},
    {"mnuiExpenseRecordsGrid", "Expense Records Grid", GetExpenseRecordsGridFileName, "Expense Records grid",
     livestockDetailGrid<kExpenses>},
    {"mnuiFeedRecordsGrid", "Feed Records Grid", GetFeedRecordsGridFileName, "Feed Records grid",
     livestockDetailGrid<kFeed>},
    {"mnuiResetGridDefaults", "Livestock List (Grid View)", GetLivestockGridFileName, "Livestock List (Grid View) grid",
     livestockGridView},
    {"mnuiResetPedigreeDefaults", "Livestock List (Pedigree View)", GetPedigreeLayoutFileName,
     "Livestock List (Pedigree View) tree", livestockPedigree},
    {"mnuiMeasurementsGrid", "Measurements Grid", GetMeasurementsGridFileName, "Measurements grid",
     livestockDetailGrid<kMeasurements>},
    {"mnuiMedicalRecordsGrid", "Medical Records Grid", GetMedicalRecordsGridFileName, "Medical Records grid",
     livestockDetailGrid<kMedical>},
    {"mnuiPastureRecordsGrid", "Pasture Records Grid", GetPasturesGridFileName, "Pastures grid", pasturesGrid},
    {"mnuiRateOfGainGrid", "Rate of Gain Grid", GetRateOfGainGridFileName, "Rate of Gain grid",
     livestockDetailGrid<kRateOfGain>},
    {"mnuiTestRecordsGrid", "Test Records Grid", GetTestRecordsGridFileName, "Test Records grid",
     livestockDetailGrid<kTests>},
};

} // namespace

std::span<const GridResetItem> GridResetItems()
{
    return kGridResets;
}

void ResetGridLayout(const GridResetItem& item)
{
    const QString caption = QString::fromLatin1(item.captionText);
    // The grid is null when its screen is closed or the entry has no getter; the layout file is
    // named either way.
    ResetGridSettings(item.openGrid ? item.openGrid() : nullptr, item.layoutFile(), caption);
}

TGridFont GridFontOf(const QFont& font, const QColor& color)
{
    TGridFont grid;
    grid.Name = font.family();
    // A font sized in pixels has pointSize -1, so such a font, or one of size 0, is stored with
    // size 8.
    grid.Size = font.pointSize() > 0 ? font.pointSize() : 8;
    grid.Color = Platform::fromQColor(color);
    grid.Style = Platform::fontStyles(font);
    return grid;
}

QString FastInsertsMessage(bool enabled)
{
    // Disabling needs no note; enabling adds the warning about the blank navigators.
    if (!enabled)
        return QStringLiteral("Fast Inserts mode is now disabled.");
    return QStringLiteral("Fast Inserts mode is now enabled.") + CRLF + CRLF
           + QStringLiteral("Note: The Grid View and Pedigree navigators will become blank when a record is in insert "
                            "mode (after pressing the New button) however the data will reappear once the record is "
                            "saved or you move the mouse overtop of the navigators.");
}

QString HerdDatabaseConnectFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the database.");
}

QString HerdDatabaseUpdateFailedMessage()
{
    return QStringLiteral("Error: cannot update the database.");
}

QString HerdDataLoadFailedMessage()
{
    return QStringLiteral("Error: cannot load the data.");
}

QString CommonDatabaseFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the common database.");
}

QString NoRecordsFoundText(bool findFirst)
{
    // Find First says "No records found."; Find Next, having found at least once, says "No more
    // records found."
    return findFirst ? QStringLiteral("No records found.") : QStringLiteral("No more records found.");
}
