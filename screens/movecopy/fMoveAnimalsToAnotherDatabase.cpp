/*
 * Drives the move or copy wizard dialog. ShowMoveAnimalsWizard posts pending edits, builds the
 * dialog, calls Prepare and runs it modally. Next on page 0 checks the destination with
 * CheckDestination, keeps its description and folder, and loads the Available list before turning
 * the page. Finish asks through AskFinishStart and backs up the current database.
 * TransferSelectedAnimals then upgrades the destination, reopens the current tables, reads the
 * selected IDs in the order they were added and passes them to TransferAnimals with one progress
 * step per animal. Any Finish that gets past the backup closes the dialog with accept, whether the
 * transfer worked or not.
 */
#include "screens/movecopy/fMoveAnimalsToAnotherDatabase.h"
#include "ui_fMoveAnimalsToAnotherDatabase.h"

#include "screens/animallists/AnimalListsPage.h"
#include "screens/databases/fDatabaseListEditor.h"
#include "screens/databases/pDatabaseList.h"

#include "calculations/pPastureHeadCounts.h"
#include "database/dLivestock.h"
#include "database/pAnimalLists.h"
#include "database/pBackupRestore.h"
#include "database/pCommonDB.h"
#include "database/pHerdDatabase.h"
#include "database/pMoveCopyAnimals.h"
#include "database/pUpdateVRK.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/Query.h"
#include "platform/tablestore/Table.h"

#include "platform/core/Failure.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/ComboTyping.h"

#include <QPlainTextEdit>

#include <QApplication>

#include <algorithm>

namespace ts = Platform::TableStore;

// Points at the wizard while ShowMoveAnimalsWizard holds it; QPointer turns null when the dialog
// is destroyed, so other code can test it.
QPointer<TfrmMoveAnimalsToAnotherDatabase> frmMoveAnimalsToAnotherDatabase;

namespace {
// Passed as the source with every ShowError from this dialog, and equal to its object name.
const QString kSource = QStringLiteral("frmMoveAnimalsToAnotherDatabase");
}

TfrmMoveAnimalsToAnotherDatabase::TfrmMoveAnimalsToAnotherDatabase(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmMoveAnimalsToAnotherDatabase>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmMoveAnimalsToAnotherDatabase"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->memSelectDatabase->setText(InstructionsSelectDatabase());
    ui->memSelectAnimals->setPlainText(InstructionsSelectAnimals());
    // The destination list drops down while the user types its first letters.
    Platform::DropDownOnTyping(ui->dbcDestinationDatabase);

    // Sets up the shared Available/Selected page once, with this wizard's layout files, default
    // columns and saved maximized state.
    AnimalListsSetup setup;
    setup.addButtonName = QStringLiteral("sbAdd");
    setup.removeButtonName = QStringLiteral("sbRemove");
    setup.addCaption = QStringLiteral("Add");
    setup.removeCaption = QStringLiteral("Remove");
    setup.availableLayoutFile = GetMoveAnimalsAvailableFileName();
    setup.selectedLayoutFile = GetMoveAnimalsSelectedFileName();
    setup.availableColumns = MoveAnimalsAvailableColumns();
    setup.selectedColumns = MoveAnimalsSelectedColumns();
    // The page calls this whenever it loads Available. It returns false when the data module is
    // gone or the load fails, and the two checkboxes decide whether dead and sold animals are
    // offered.
    setup.loadAvailable = [this] {
        return DM_Livestock
               && LoadAvailableAnimals(DM_Livestock->qryAvailableAnimals, true, ui->chkbIncludeDead->isChecked(),
                                       ui->chkbIncludeSold->isChecked());
    };
    setup.maxGridsButton = ui->bitbtnMaxGrids;
    setup.instructions = ui->memSelectAnimals;
    setup.gridsMaximizedSetting = &SavedSettings.MoveAnimalsGrid;
    setup.errorSource = kSource;
    ui->AnimalLists->setUp(setup);

    connect(ui->bitbtnNewDatabase, &QPushButton::clicked, this,
            &TfrmMoveAnimalsToAnotherDatabase::bitbtnNewDatabaseClick);
    connect(ui->bitbtnBack, &QPushButton::clicked, this, &TfrmMoveAnimalsToAnotherDatabase::bitbtnBackClick);
    connect(ui->bitbtnNext, &QPushButton::clicked, this, &TfrmMoveAnimalsToAnotherDatabase::bitbtnNextClick);
    connect(ui->bitbtnFinish, &QPushButton::clicked, this, &TfrmMoveAnimalsToAnotherDatabase::bitbtnFinishClick);
    // Cancel goes through the overridden reject, so it asks before closing.
    connect(ui->bitbtnCancel, &QPushButton::clicked, this, &TfrmMoveAnimalsToAnotherDatabase::reject);
}

TfrmMoveAnimalsToAnotherDatabase::~TfrmMoveAnimalsToAnotherDatabase() = default;

int TfrmMoveAnimalsToAnotherDatabase::currentPage() const
{
    return ui->nbPages->currentIndex();
}

AnimalListsPage* TfrmMoveAnimalsToAnotherDatabase::animalLists() const
{
    return ui->AnimalLists;
}

// Expects DM_Livestock to exist, which ShowMoveAnimalsWizard checks before calling. It always
// starts on page 0, so UpdateButtons sets the first page's buttons.
void TfrmMoveAnimalsToAnotherDatabase::Prepare(bool moveAnimals)
{
    ui->nbPages->setCurrentIndex(0);
    m_moveAnimals = moveAnimals;
    m_texts = MoveCopyTextsFor(moveAnimals);
    m_operationWord = m_texts.operationWord;
    setWindowTitle(m_texts.caption);
    ui->lblIntro->setText(m_texts.intro);
    // The first page names the database the animals come from, as the second does.
    ui->lblDatabaseLabel1->setText(GetDatabaseDescription());
    UpdateButtons();
    ui->AnimalLists->setDataSets(DM_Livestock->qryAvailableAnimals, DM_Livestock->tblSelectedAnimals);
    // Empties the Selected list, so each opening starts with no animals chosen.
    ui->AnimalLists->ResetSelectedAnimals();
    FillDestinations();
    ui->AnimalLists->SetGridsMaximized(SavedSettings.MoveAnimalsGrid);
    ApplyGridFonts();
    ui->dbcDestinationDatabase->setFocus();
}

void TfrmMoveAnimalsToAnotherDatabase::ApplyGridFonts()
{
    ui->AnimalLists->ApplyGridFonts();
}

// Rebuilds the destination list from the database list, sorted without regard to case, and
// reselects the earlier text. findText gives -1 when that name is gone, which leaves the box with
// nothing selected.
void TfrmMoveAnimalsToAnotherDatabase::FillDestinations()
{
    QStringList items;
    FillDatabaseList(items);
    items.sort(Qt::CaseInsensitive);
    const QString chosen = ui->dbcDestinationDatabase->currentText();
    ui->dbcDestinationDatabase->clear();
    ui->dbcDestinationDatabase->addItems(items);
    ui->dbcDestinationDatabase->setCurrentIndex(ui->dbcDestinationDatabase->findText(chosen));
}

void TfrmMoveAnimalsToAnotherDatabase::UpdateButtons()
{
    // Page 0 enables only Next; any other page enables Back and Finish and shows Maximize Grids.
    const MoveWizardButtons b = MoveWizardButtonsFor(currentPage());
    ui->bitbtnBack->setEnabled(b.back);
    ui->bitbtnNext->setEnabled(b.next);
    ui->bitbtnFinish->setEnabled(b.finish);
    ui->bitbtnMaxGrids->setVisible(b.maxGrids);
}

bool TfrmMoveAnimalsToAnotherDatabase::LoadAvailableList()
{
    return ui->AnimalLists->loadAvailable();
}

// Fills the list again after a database is created so it can be picked; a No leaves the list
// unchanged.
void TfrmMoveAnimalsToAnotherDatabase::bitbtnNewDatabaseClick()
{
    if (!Platform::messages().askYesNo(NewDatabaseQuestion()))
        return;
    CreateNewDatabase(true);
    FillDestinations();
}

void TfrmMoveAnimalsToAnotherDatabase::bitbtnBackClick()
{
    // The guard keeps Back on page 0 from setting index -1.
    if (currentPage() > 0)
        ui->nbPages->setCurrentIndex(currentPage() - 1);
    UpdateButtons();
}

void TfrmMoveAnimalsToAnotherDatabase::bitbtnNextClick()
{
    // The destination is the combo's text, which may be typed and absent from the list. An empty
    // text skips the path lookup and leaves folder empty, and CheckDestination reports that as
    // NoDestination first.
    const QString destination = ui->dbcDestinationDatabase->currentText();
    if (currentPage() == 0) {
        const QString current = GetDatabaseDescription();
        ui->lblCurrentDatabaseLabel->setText(current);
        QString folder;
        if (!destination.isEmpty())
            GetDatabasePath(destination, folder);
        const DestinationCheck check = CheckDestination(destination, current, GetDatabaseFolder(), folder);
        if (check != DestinationCheck::Accepted) {
            Platform::messages().showInformation(DestinationCheckMessage(check, destination, folder));
            // Only the same-database refusal puts focus back on the list; the other refusals leave
            // focus where it is.
            if (check == DestinationCheck::SameDatabase)
                ui->dbcDestinationDatabase->setFocus();
            return;
        }
        ui->lblDestinationDatabaseLabel->setText(destination);
        // These two values feed Finish and the transfer, and they are set only after the
        // destination passed every check.
        m_destinationDescription = destination;
        m_destinationFolder = folder;
        // A failed load keeps the wizard on page 0, even though the destination labels are already
        // set.
        if (!LoadAvailableList()) {
            ShowError(AvailableListFailedMessage(), kSource);
            return;
        }
    }
    // Clamped to the last index, so Next on the last page stays there.
    ui->nbPages->setCurrentIndex(std::min(currentPage() + 1, ui->nbPages->count() - 1));
    UpdateButtons();
}

void TfrmMoveAnimalsToAnotherDatabase::reject()
{
    if (Platform::messages().askYesNo(CancelWizardQuestion()))
        QDialog::reject();
}

void TfrmMoveAnimalsToAnotherDatabase::bitbtnFinishClick()
{
    ts::Table* selected = DM_Livestock->tblSelectedAnimals;
    // A selection counts only when the Selected table is open and has rows. The question names the
    // destination stored by Next.
    const FinishStart start = AskFinishStart(selected->isActive() && !selected->isEmpty(),
                                             ConfirmTransferQuestion(m_operationWord, m_destinationDescription));
    if (start != FinishStart::Go) {
        // Stay returns to the wizard; Close ends it without any transfer.
        if (start == FinishStart::Close)
            QDialog::reject();
        return;
    }
    // The transfer starts only when the backup reports BackupDone; any other result stops Finish
    // and leaves the dialog open.
    if (BackupBeforeMove(QString()) != BackupDone) {
        ShowError(BackupFailedMessage(), kSource);
        return;
    }
    // Success, failure and an exception all fall through to accept, so the dialog closes after any
    // attempt.
    try {
        if (TransferSelectedAnimals())
            Platform::messages().showInformation(SuccessMessage(m_texts, m_destinationDescription));
        else
            ShowError(TransferFailedMessage(m_operationWord, m_destinationDescription), kSource);
    } catch (...) {
        Platform::reportFailure("TfrmMoveAnimalsToAnotherDatabase::bitbtnFinishClick",
                                TransferFailedMessage(m_operationWord, m_destinationDescription));
    }
    QDialog::accept();
}

bool TfrmMoveAnimalsToAnotherDatabase::TransferSelectedAnimals()
{
    // Read before the upgrade, while the current database is still the open one.
    const QString source = GetDatabaseFolder();
    try {
        // Nothing is written to the destination until its upgrade succeeds.
        if (!RunUpgradeDatabase(m_destinationDescription, m_destinationFolder, false)) {
            ShowError(UpgradeFailedMessage(), kSource);
            // The upgrade closed the current database's tables; it stays the open one.
            DM_Livestock->OpenDatabaseTables();
            return false;
        }
        // The tables are reopened after a successful upgrade too. Selected and the Available query
        // are then reopened if they are still closed.
        DM_Livestock->OpenDatabaseTables();
        ts::Table* selected = DM_Livestock->tblSelectedAnimals;
        if (!selected->isActive())
            selected->open();
        if (!DM_Livestock->qryAvailableAnimals->isActive())
            ui->AnimalLists->reloadAvailable();

        // The IDs come straight from SelectedAnimals in rowid order, the order they were added in;
        // the scoped Query closes before the transfer starts.
        QStringList ids;
        {
            ts::Query rows(selected->databaseName(),
                           QStringLiteral("SELECT \"Animal ID\" FROM \"SelectedAnimals\" ORDER BY rowid"));
            rows.open();
            for (rows.first(); !rows.eof(); rows.next())
                ids << rows.fieldByName(QStringLiteral("Animal ID")).asString();
        }

        // The bar's range is the number of IDs, and the callback moves it one step each time it is
        // called.
        ShowProgressBar(m_texts.progress, int(ids.size()));
        const TransferResult result =
            TransferAnimals(source, m_destinationFolder, ids, m_moveAnimals, [] { StepProgressBar(); });
        // The pasture records came with their head counts as the source had them, and a
        // move took animals out of the source's: both are counted again.
        const bool counted = RecountPastureRecordsDue(result.recountsDue);
        // Closed before the head-count error box, so no bar stays up behind the box.
        CloseProgressBar();
        if (!counted)
            ShowError(HeadCountFailedMessage(), kSource);
        // A head-count failure is reported but does not change the result; only the transfer's ok
        // decides it.
        return result.ok;
    } catch (...) {
        // The bar may already be showing when the exception comes, so it is closed here too.
        CloseProgressBar();
        Platform::reportFailure("TfrmMoveAnimalsToAnotherDatabase::TransferSelectedAnimals",
                                SelectedTransferFailedMessage(m_operationWord));
        return false;
    }
}

// Posts pending edits first; when that fails or the data module is missing, it returns false with
// no message of its own. The wait cursor covers only construction and Prepare, not the modal run.
bool ShowMoveAnimalsWizard(bool moveAnimals)
{
    const QString failure = WizardOpenFailedMessage();
    try {
        if (!DM_Livestock || !PostTables(DM_Livestock, 0))
            return false;
        std::unique_ptr<TfrmMoveAnimalsToAnotherDatabase> form;
        {
            Platform::WaitCursor wait;
            // The parent is the top modal dialog when one is open, else the active window.
            QWidget* parent = QApplication::activeModalWidget();
            if (!parent)
                parent = QApplication::activeWindow();
            form = std::make_unique<TfrmMoveAnimalsToAnotherDatabase>(parent);
            frmMoveAnimalsToAnotherDatabase = form.get();
            form->Prepare(moveAnimals);
        }
        form->exec();
        // Destroying the form also clears frmMoveAnimalsToAnotherDatabase through QPointer.
        form.reset();
        return true;
    } catch (...) {
        // An exception may come while the wait cursor is up, so resetCursor restores the cursor
        // before the report.
        frmMoveAnimalsToAnotherDatabase = nullptr;
        Platform::resetCursor();
        Platform::reportFailure("ShowMoveAnimalsWizard", failure);
        return false;
    }
}
