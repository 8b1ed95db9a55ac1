/*
 * Runs a modal wizard that edits the animals of the current pasture record: adding unpastured
 * animals, setting a move-out date, changing a move-in date, or relocating them to another pasture
 * and season. ShowEditAnimalsPasturedWizard posts the tables, refills the temporary tables, builds
 * the dialog, calls Prepare and runs it. The first page takes the option, date and destination;
 * leaving it loads the available list into the shared animal-lists page. Finish reads the selected
 * animal IDs in list order and hands them to ApplyPastureEdit. The IDs of the records it changed
 * are kept for the caller, which reads them after exec returns.
 */
#include "screens/pasturewizard/fEditAnimalsPastured.h"
#include "ui_fEditAnimalsPastured.h"

#include "screens/animallists/AnimalListsPage.h"
#include "screens/lists/fListEditor.h"
#include "screens/movecopy/pMoveAnimals.h"

#include "database/FieldNames.h"
#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pAnimalLists.h"
#include "database/pCommonDB.h"
#include "database/pRecordKeys.h"
#include "database/pUpdateVRK.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Clock.h"
#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/grid/DataGrid.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/Table.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

#include <QLineEdit>
#include <QLocale>
#include <algorithm>

#include <memory>

namespace ts = Platform::TableStore;

// Points at the wizard while it is open. Being a QPointer, it becomes null by itself once the
// dialog is destroyed.
QPointer<TfrmEditAnimalsPastured> frmEditAnimalsPastured;

namespace {

const QString kSource = QStringLiteral("frmEditAnimalsPastured");

// Reads a field of the current pasture record. It gives an empty string when the data module is
// missing, the table is closed or empty, the field is null, or anything throws (logged quietly),
// so callers never fail on a missing record.
QString recordText(const QString& field)
{
    try {
        ts::DataSet* records = DM_Livestock ? DM_Livestock->tblPastureRecords : nullptr;
        if (!records || !records->isActive() || records->isEmpty())
            return {};
        const ts::Field& f = records->fieldByName(field);
        return f.isNull() ? QString() : f.asString();
    } catch (...) {
        Platform::loggedQuietly("recordText", "the record's text is taken as empty");
        return {};
    }
}

// Builds the prefix for new record keys from the common database's name and the database
// description. Any exception gives an empty prefix instead.
QString recordKeyPrefix()
{
    try {
        return GetDatabasePrefix(DM_Livestock->dbCommon->name(), GetDatabaseDescription());
    } catch (...) {
        Platform::loggedQuietly("recordKeyPrefix", "the record's key prefix is taken as none");
        return {};
    }
}

} // namespace

// Only wires the widgets; the data-dependent state (page, labels, destination, grids) is set by
// Prepare before each run.
TfrmEditAnimalsPastured::TfrmEditAnimalsPastured(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmEditAnimalsPastured)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->memInstructions1->setPlainText(PastureWizardInstructionsOptions());
    ui->memInstructions2->setPlainText(InstructionsSelectAnimals());

    AnimalListsSetup setup;
    setup.addButtonName = QStringLiteral("sbAdd");
    setup.removeButtonName = QStringLiteral("sbRemove");
    setup.addCaption = QStringLiteral("Add");
    setup.removeCaption = QStringLiteral("Remove");
    setup.selectAllSelectedHint = QStringLiteral("Highlight all the animals in the Current Pasture");
    setup.unSelectAllSelectedHint = QStringLiteral("Un-highlight all the animals in the Current Pasture");
    setup.availableLayoutFile = GetEditPasturesAvailableFileName();
    setup.selectedLayoutFile = GetEditPasturesSelectedFileName();
    setup.availableColumns = PastureWizardAvailableColumns();
    setup.selectedColumns = PastureWizardSelectedColumns();
    // Run through LoadAvailableList when Next leaves the first page. Add lists the animals not in
    // any pasture. The other options list the animals pastured in the current record, and
    // PastureWizardListsOpenStaysOnly decides per option whether only open stays count.
    setup.loadAvailable = [this] {
        if (!DM_Livestock)
            return false;
        const PastureEditOption option = GetEditOption();
        if (option == PastureEditOption::Add)
            return LoadUnpasturedAnimals(DM_Livestock->qryAvailableAnimals, true);
        // Moving out (or on to another pasture) is for the animals still here; a new
        // move-in date may go on any of their stays.
        return LoadPasturedAnimals(DM_Livestock->qryAvailableAnimals, recordText(kRecordID), QString(), QString(), true,
                                   PastureWizardListsOpenStaysOnly(option));
    };
    setup.initializeGrids = [this] { InitializeGrids(); };
    setup.maxGridsButton = ui->bitbtnMaxGrids;
    setup.instructions = ui->memInstructions2;
    setup.gridsMaximizedSetting = &SavedSettings.EditPasturesMaximizeGrid;
    setup.errorSource = kSource;
    ui->pnlGrids->setUp(setup);

    // Both lookup combos are configured alike from this table. A list table is null when the list
    // data module does not exist.
    const struct {
        Platform::DBLookupCombo* combo;
        const char* field;
        ts::Table* list;
        QToolButton* listButton;
        const char* listName;
    } combos[] = {
        {ui->dblcPasture, "Pasture", DM_VRKLists ? DM_VRKLists->tblPastureList : nullptr, ui->sbPasturesList,
         "Pasture"},
        {ui->dblcPastureSeason, "Pasture Season", DM_VRKLists ? DM_VRKLists->tblPastureSeasonsList : nullptr,
         ui->sbPastureSeasonsList, "Pasture Seasons"},
    };
    for (const auto& c : combos) {
        const QString field = QString::fromLatin1(c.field);
        c.combo->setLookupTable(c.list);
        c.combo->setLookupField(field);
        c.combo->setColumns({{field, 30, field}});
        c.combo->setStyle(Platform::DBLookupCombo::Style::DropDownList);
        c.combo->setNotInListHelp(QString::fromLatin1(c.listName), c.listButton->toolTip());
        Platform::DBLookupCombo* combo = c.combo;
        // The button beside each combo opens the editor of that combo's lookup list in the
        // database folder.
        connect(c.listButton, &QToolButton::clicked, this, [combo] { EditLookupList(GetDatabaseFolder(), combo); });
    }
    // The destination is taken only when a choice is made in the drop-down, not from typed text.
    // Prepare clears it again for each run.
    connect(ui->dblcPasture, &Platform::DBLookupCombo::closeUp, this, [this](bool chosen) {
        if (chosen)
            m_destinationPasture = ui->dblcPasture->text();
    });
    connect(ui->dblcPastureSeason, &Platform::DBLookupCombo::closeUp, this, [this](bool chosen) {
        if (chosen)
            m_destinationSeason = ui->dblcPastureSeason->text();
    });

    // Only Relocate enables the destination controls; the other three options disable them but
    // leave any chosen destination in the members.
    connect(ui->rbEditOptionAdd, &QRadioButton::clicked, this, [this] { EnableDestinationPasture(false); });
    connect(ui->rbEditOptionSetMoveOutDate, &QRadioButton::clicked, this, [this] { EnableDestinationPasture(false); });
    connect(ui->rbEditOptionChangeMovedInDate, &QRadioButton::clicked, this,
            [this] { EnableDestinationPasture(false); });
    connect(ui->rbEditOptionRelocate, &QRadioButton::clicked, this, [this] { EnableDestinationPasture(true); });
    // The date labels on both pages follow the calendar as it changes.
    connect(ui->dbmcDateMoved, &QCalendarWidget::selectionChanged, this, &TfrmEditAnimalsPastured::UpdateDateLabels);
    connect(ui->bitbtnBack, &QPushButton::clicked, this, &TfrmEditAnimalsPastured::bitbtnBackClick);
    connect(ui->bitbtnNext, &QPushButton::clicked, this, &TfrmEditAnimalsPastured::bitbtnNextClick);
    connect(ui->bitbtnFinish, &QPushButton::clicked, this, &TfrmEditAnimalsPastured::bitbtnFinishClick);
    // Cancel goes through the reject override, which asks before closing.
    connect(ui->bitbtnCancel, &QPushButton::clicked, this, &TfrmEditAnimalsPastured::reject);
}

TfrmEditAnimalsPastured::~TfrmEditAnimalsPastured() = default;

int TfrmEditAnimalsPastured::currentPage() const
{
    return ui->nbAnimalsPastured->currentIndex();
}

AnimalListsPage* TfrmEditAnimalsPastured::animalLists() const
{
    return ui->pnlGrids;
}

// Must run before exec: it returns to the first page, shows the record's pasture, resets the
// options and destination, selects today, and binds the lists to the shared available and selected
// tables with an emptied selection.
void TfrmEditAnimalsPastured::Prepare()
{
    ui->nbAnimalsPastured->setCurrentIndex(0);
    const QString pasture = recordText(QStringLiteral("Pasture"));
    ui->lblPasture1->setText(pasture);
    ui->lblPasture2->setText(pasture);
    EnableEditOptions();
    // Unbound, the combos would show the lists' current rows: no destination is chosen
    // until the user picks one.
    ui->dblcPasture->lineEdit()->clear();
    ui->dblcPastureSeason->lineEdit()->clear();
    m_destinationPasture.clear();
    m_destinationSeason.clear();
    EnableDestinationPasture(false);
    ui->dbmcDateMoved->setSelectedDate(Platform::currentDate());
    UpdateDateLabels();
    UpdateButtons();
    ui->pnlGrids->setDataSets(DM_Livestock->qryAvailableAnimals, DM_Livestock->tblSelectedAnimals);
    ui->pnlGrids->ResetSelectedAnimals();
    ui->pnlGrids->SetGridsMaximized(SavedSettings.EditPasturesMaximizeGrid);
}

void TfrmEditAnimalsPastured::InitializeGrids()
{
    ui->pnlGrids->initializeGrids();
    ApplyGridFonts();
}

void TfrmEditAnimalsPastured::ApplyGridFonts()
{
    ui->pnlGrids->ApplyGridFonts();
}

// The three options other than Add need animals already pastured in the record. Example: a new
// pasture record with no stays forces Add and disables the rest.
void TfrmEditAnimalsPastured::EnableEditOptions()
{
    ts::DataSet* stays = DM_Livestock->tblAnimalsPastured;
    const bool hasStays = stays && stays->isActive() && !stays->isEmpty();
    if (!hasStays)
        ui->rbEditOptionAdd->setChecked(true);
    for (QRadioButton* b :
         {ui->rbEditOptionSetMoveOutDate, ui->rbEditOptionChangeMovedInDate, ui->rbEditOptionRelocate})
        b->setEnabled(hasStays);
}

void TfrmEditAnimalsPastured::EnableDestinationPasture(bool enabled)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->lblDestinationPasture, ui->lblDestinationSeason, ui->dblcPasture,
                                         ui->dblcPastureSeason, ui->sbPasturesList, ui->sbPastureSeasonsList})
        w->setEnabled(enabled);
}

void TfrmEditAnimalsPastured::UpdateButtons()
{
    // MoveWizardButtonsFor decides per page which buttons are enabled and whether the maximize
    // button shows.
    const MoveWizardButtons b = MoveWizardButtonsFor(currentPage());
    ui->bitbtnBack->setEnabled(b.back);
    ui->bitbtnNext->setEnabled(b.next);
    ui->bitbtnFinish->setEnabled(b.finish);
    ui->bitbtnMaxGrids->setVisible(b.maxGrids);
}

void TfrmEditAnimalsPastured::UpdateDateLabels()
{
    // Formats the date as a short date in the system locale. Finish puts lblDateSelected2's text
    // into its confirmation question, so this must run after every date or page change.
    const QString text = QLocale::system().toString(ui->dbmcDateMoved->selectedDate(), QLocale::ShortFormat);
    ui->lblDateSelected1->setText(text);
    ui->lblDateSelected2->setText(text);
}

PastureEditOption TfrmEditAnimalsPastured::GetEditOption() const
{
    if (ui->rbEditOptionAdd->isChecked())
        return PastureEditOption::Add;
    if (ui->rbEditOptionSetMoveOutDate->isChecked())
        return PastureEditOption::MoveOut;
    if (ui->rbEditOptionChangeMovedInDate->isChecked())
        return PastureEditOption::MoveIn;
    if (ui->rbEditOptionRelocate->isChecked())
        return PastureEditOption::Relocate;
    // None when no option is checked; Next then refuses to go on.
    return PastureEditOption::None;
}

QString TfrmEditAnimalsPastured::GetEditOptionText() const
{
    // The option's wording includes the destination pasture; it is used for the second page's
    // label and the Finish question.
    return PastureEditOptionText(GetEditOption(), m_destinationPasture);
}

void TfrmEditAnimalsPastured::UpdateEditOptionLabel()
{
    ui->lblEditOption2->setText(GetEditOptionText());
}

bool TfrmEditAnimalsPastured::LoadAvailableList()
{
    return ui->pnlGrids->loadAvailable();
}

// Stays on the first page when already there, then refreshes the buttons and labels for the page
// now shown.
void TfrmEditAnimalsPastured::bitbtnBackClick()
{
    if (currentPage() > 0)
        ui->nbAnimalsPastured->setCurrentIndex(currentPage() - 1);
    UpdateButtons();
    UpdateDateLabels();
    UpdateEditOptionLabel();
}

// Checks run in this order: an option is chosen, Relocate has a destination, and only when leaving
// the first page the available list loads. Any failure keeps the current page. The new index is
// clamped to the last page.
void TfrmEditAnimalsPastured::bitbtnNextClick()
{
    const PastureEditOption option = GetEditOption();
    if (option == PastureEditOption::None) {
        Platform::messages().showInformation(NoEditOptionText());
        return;
    }
    if (option == PastureEditOption::Relocate && m_destinationPasture.isEmpty()) {
        Platform::messages().showInformation(NoDestinationPastureText());
        return;
    }
    if (currentPage() == 0 && !LoadAvailableList()) {
        ShowError(AvailableListFailedForPastureMessage(), kSource);
        return;
    }
    ui->nbAnimalsPastured->setCurrentIndex(std::min(currentPage() + 1, ui->nbAnimalsPastured->count() - 1));
    UpdateButtons();
    UpdateDateLabels();
    UpdateEditOptionLabel();
}

// Overrides QDialog::reject, so Cancel, Escape and the close box all ask first; only a yes closes
// the dialog.
void TfrmEditAnimalsPastured::reject()
{
    if (Platform::messages().askYesNo(CancelWizardQuestion()))
        QDialog::reject();
}

// AskFinishStart gets whether any animals are selected plus the confirmation question. Go runs the
// edit, Close shuts the dialog without editing, and any other answer leaves it open.
void TfrmEditAnimalsPastured::bitbtnFinishClick()
{
    ts::Table* selected = DM_Livestock->tblSelectedAnimals;
    const FinishStart start =
        AskFinishStart(selected->isActive() && !selected->isEmpty(),
                       PastureWizardConfirmQuestion(GetEditOptionText(), recordText(QStringLiteral("Pasture")),
                                                    ui->lblDateSelected2->text()));
    if (start != FinishStart::Go) {
        if (start == FinishStart::Close)
            QDialog::reject();
        return;
    }
    PastureEditOutcome out;
    ts::Table* records = DM_Livestock->tblPastureRecords;
    try {
        Platform::WaitCursor wait;
        PastureEditRun run;
        run.option = GetEditOption();
        run.currentID = recordText(kRecordID);
        run.destinationPasture = m_destinationPasture;
        run.destinationSeason = m_destinationSeason;
        run.date = ui->dbmcDateMoved->selectedDate();
        // Empty when the prefix cannot be read.
        run.keyPrefix = recordKeyPrefix();
        {
            // Read straight from the statement: the list is walked once.
            ts::Statement rows(RequireDatabase(selected->databaseName()),
                               QStringLiteral("SELECT \"Animal ID\" FROM \"SelectedAnimals\" ORDER BY rowid"));
            while (rows.step())
                run.animalIDs << rows.text(0);
        }
        // The edit runs in the database that holds the pastured-animals table.
        ts::Database& herd = RequireDatabase(DM_Livestock->tblAnimalsPastured->databaseName());
        out = ApplyPastureEdit(herd, run);
        // Example: relocating out of record A into record B gives changed records {A, B}. Without
        // a destination ID only the current record is listed.
        if (out.done) {
            m_changedRecords = QStringList{run.currentID};
            if (!out.destinationID.isEmpty())
                m_changedRecords << out.destinationID;
            // A failing refresh is only logged; the edit has already been applied.
            Platform::quietly("fEditAnimalsPastured", "the screen refreshes its tables again after the wizard",
                              [&] { records->refresh(); });
            // An open Pasture screen is told its all-animals list is out of date so it reads it
            // again.
            if (PastureScreenHooks* screen = PastureScreen())
                screen->SetAnimalsInPasturesStale(true);
        }
    } catch (...) {
        Platform::reportFailure("TfrmEditAnimalsPastured::bitbtnFinishClick", PastureEditFailedMessage());
        QDialog::accept();
        return;
    }
    // Each error is shown first, then the outcome's message as information or as an error. The
    // dialog stays open only when the outcome asks for it.
    for (const QString& error : out.errors)
        ShowError(error, kSource);
    if (out.information)
        Platform::messages().showInformation(out.message);
    else
        ShowError(out.message, kSource);
    if (!out.keepOpen)
        QDialog::accept();
}

// Centres the dialog over the parent's window frame, or over the screen's available area when
// there is no parent. A 1024 by 768 area is assumed when no screen is found. Right and bottom are
// clamped before left and top, so for a dialog larger than the screen the top-left wins. Example:
// width 1200 on a 0 to 1023 area centred at 512 starts at left -88. Clamping the right to 1023
// moves the left to -176, and clamping the left then sets it to 0.
void CentreOver(QWidget* dialog, QWidget* parent)
{
    // Left to the window manager the dialog may open in a corner with its title bar off
    // the screen.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect over = parent ? parent->window()->frameGeometry() : available;
    QRect frame(QPoint(), dialog->frameGeometry().size());
    frame.moveCenter(over.center());
    // Title bar on the screen first, then as much of the rest as fits.
    frame.moveRight(std::min(frame.right(), available.right()));
    frame.moveBottom(std::min(frame.bottom(), available.bottom()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    dialog->move(frame.topLeft());
}

// Clears the output list first, so every false return leaves it empty. The dialog's parent is the
// active modal widget, else the active window. The changed records are copied out before the
// dialog is destroyed. True means the dialog ran, whether or not anything was edited. On an
// exception the global pointer is cleared, the cursor reset and the failure reported.
bool ShowEditAnimalsPasturedWizard(QStringList* changedRecords)
{
    if (changedRecords)
        changedRecords->clear();
    try {
        if (!DM_Livestock || !PostTables(DM_Livestock, 0))
            return false;
        // Every opening starts from an empty Selected list and empty temporary tables.
        if (const Platform::Outcome refilled = RefillTempTables(); !refilled) {
            ShowError(PastureWizardTablesFailedMessage(), kSource, refilled);
            return false;
        }
        std::unique_ptr<TfrmEditAnimalsPastured> form;
        {
            Platform::WaitCursor wait;
            QWidget* parent = QApplication::activeModalWidget();
            if (!parent)
                parent = QApplication::activeWindow();
            form = std::make_unique<TfrmEditAnimalsPastured>(parent);
            frmEditAnimalsPastured = form.get();
            form->Prepare();
            CentreOver(form.get(), parent);
        }
        form->exec();
        if (changedRecords)
            *changedRecords = form->changedRecords();
        form.reset();
        return true;
    } catch (...) {
        frmEditAnimalsPastured = nullptr;
        Platform::resetCursor();
        Platform::reportFailure("ShowEditAnimalsPasturedWizard", PastureWizardOpenFailedMessage());
        return false;
    }
}
