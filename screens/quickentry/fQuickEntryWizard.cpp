/*
 * Runs the Quick Entry wizard: a Select Animals page, a purchasing and selling page, and the four
 * record pages, with Next going to the page of the chosen kind. OpenQuickEntryWizard posts the
 * livestock tables, refills the temporary tables, builds the form and calls Prepare, which binds
 * every page to DM_Livestock's tables before the form is shown. ShowQuickEntryWizard runs the form
 * modally and deletes it afterwards. Finish applies the entries through ApplyQuickEntries, and
 * every way out passes through done(), which closes the temporary tables once.
 */
#include "screens/quickentry/fQuickEntryWizard.h"
#include "ui_fQuickEntryWizard.h"

#include "screens/quickentry/pQuickEntryWizard.h"

#include "screens/quickentry/QuickEntryRecordPage.h"

#include "screens/animallists/AnimalListsPage.h"
#include "screens/lists/fListEditor.h"

#include "components/pDevExpress.h"

#include "platform/widgets/GridGlyphs.h"

#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pAnimalLists.h"
#include "database/pCommonDB.h"
#include "database/pUpdateVRK.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DataControls.h"
#include "platform/dataaware/DataSource.h"
#include "platform/grid/DataGrid.h"
#include "platform/tablestore/TableStore.h"

#include <QApplication>
#include <QScreen>

#include <optional>

// A guarded pointer that becomes null once the form is deleted, so the deletes through data()
// below do nothing when the form is already gone.
QPointer<TfrmQuickEntryWizard> frmQuickEntryWizard;

namespace ts = Platform::TableStore;

namespace {

const QString kSource = QStringLiteral("frmQuickEntryWizard");

// The form's size at first: the design size, a little larger where the screen has room,
// so the instructions and a few rows of each list fit in the desktop's font.
QSize defaultSize(const QWidget* w)
{
    // With no screen the design size is kept. An available area of 1366×728 gives 780×560, while
    // 1024×560 is under 600 high and keeps 680×447.
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(680, 447);
    return room.height() >= 600 && room.width() >= 800 ? QSize(780, 560) : QSize(680, 447);
}

void setMemo(QPlainTextEdit* memo, const QStringList& lines, int width)
{
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    // Every line shown, the long ones wrapped at the form's width.
    const QFontMetrics metrics(memo->font());
    int rows = 0;
    for (const QString& line : lines)
        rows += 1 + metrics.horizontalAdvance(line) / qMax(200, width - 40);
    memo->setFixedHeight(metrics.lineSpacing() * rows + 12);
}

bool closeTempTables()
{
    // False when DM_Livestock is absent or the tables fail to close.
    return DM_Livestock && DM_Livestock->SetTempTablesActive(false);
}

} // namespace

TfrmQuickEntryWizard::TfrmQuickEntryWizard(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmQuickEntryWizard>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmQuickEntryWizard"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(defaultSize(this));
    setMemo(ui->memoSelectAnimals, SelectAnimalsInstructions(), width());
    setMemo(ui->memoPurchasingSelling, PurchasingSellingInstructions(), width());

    // A kind's page goes to notebook index kind plus one, the same index Next moves to, and to
    // slot kind minus one of m_recordPages. A kind of value 2 is notebook page 3 and slot 1.
    for (const QuickEntryRecordPageInfo& info : QuickEntryRecordPages()) {
        auto* page = new QuickEntryRecordPage(info, ui->nbQuickEntry);
        ui->nbQuickEntry->insertWidget(static_cast<int>(info.kind) + 1, page);
        m_recordPages[size_t(static_cast<int>(info.kind) - 1)] = page;
    }

    AnimalListsSetup lists;
    lists.availableLayoutFile = GetQuickEntryAvailableFileName();
    lists.selectedLayoutFile = GetQuickEntrySelectedFileName();
    lists.availableColumns = QuickEntryAvailableColumns();
    lists.selectedColumns = QuickEntrySelectedColumns();
    // Living, unsold animals that are not selected yet.
    lists.loadAvailable = [] {
        return DM_Livestock && LoadAvailableAnimals(DM_Livestock->qryAvailableAnimals, true, false, false);
    };
    lists.maxGridsButton = ui->bitbtnMaxGrids;
    lists.instructions = ui->memoSelectAnimals;
    lists.gridsMaximizedSetting = &SavedSettings.QuickEntryMaximizeGrid;
    lists.errorSource = kSource;
    ui->AnimalLists->setUp(lists);
    bindPurchasingSelling();

    connect(ui->bitbtnBack, &QPushButton::clicked, this, &TfrmQuickEntryWizard::bitbtnBackClick);
    connect(ui->bitbtnNext, &QPushButton::clicked, this, &TfrmQuickEntryWizard::bitbtnNextClick);
    connect(ui->bitbtnFinish, &QPushButton::clicked, this, &TfrmQuickEntryWizard::bitbtnFinishClick);
    connect(ui->bitbtnCancel, &QPushButton::clicked, this, &TfrmQuickEntryWizard::bitbtnCancelClick);
    // Next is neither default nor auto-default, so Enter on a page does not press it.
    ui->bitbtnNext->setDefault(false);
    ui->bitbtnNext->setAutoDefault(false);
}

TfrmQuickEntryWizard::~TfrmQuickEntryWizard() = default;

void TfrmQuickEntryWizard::bindPurchasingSelling()
{
    // The data source has no data set until Prepare gives it the purchasing and selling table.
    m_datTempPurchasingSellingData = new Platform::DataSource(this);
    m_datTempPurchasingSellingData->setObjectName(QStringLiteral("datTempPurchasingSellingData"));
    Platform::DataSource* src = m_datTempPurchasingSellingData;
    Platform::BindDataControls(ui->tbshtPurchasingSelling, src);
    for (Platform::DBComboBox* units : {ui->dbcbPurchaseWeightUnits, ui->dbcbSellingWeightUnits})
        units->setItems({QStringLiteral("lbs"), QStringLiteral("Kg")});
    for (QToolButton* b : {ui->sbPurchasedFromList, ui->sbSoldToList}) {
        b->setIcon(GridGlyphIcon(GridGlyph::CustomizeColumns));
        b->setIconSize(QSize(16, 16));
    }
    for (QToolButton* b : {ui->sbCalcPurchasePricePerWeight, ui->sbCalcPurchasePrice, ui->sbCalcSellingPricePerWeight,
                           ui->sbCalcSellingPrice})
        b->setText(QStringLiteral("="));

    connect(ui->sbPurchasedFromList, &QToolButton::clicked, this,
            [this] { EditLookupList(GetDatabaseFolder(), ui->dblcPurchasedFrom); });
    connect(ui->sbSoldToList, &QToolButton::clicked, this,
            [this] { EditLookupList(GetDatabaseFolder(), ui->dblcSoldTo); });
    ui->dblcPurchasedFrom->setEmptyListCheck(QStringLiteral("\"Purchased From\""),
                                             [this] { ui->sbPurchasedFromList->click(); });
    ui->dblcSoldTo->setEmptyListCheck(QStringLiteral("\"Sold To\""), [this] { ui->sbSoldToList->click(); });
    connect(ui->sbCalcPurchasePricePerWeight, &QToolButton::clicked, this,
            [this] { calculate(PriceCalculation::PurchasePricePerWeight); });
    connect(ui->sbCalcPurchasePrice, &QToolButton::clicked, this,
            [this] { calculate(PriceCalculation::PurchasePrice); });
    connect(ui->sbCalcSellingPricePerWeight, &QToolButton::clicked, this,
            [this] { calculate(PriceCalculation::SellingPricePerWeight); });
    connect(ui->sbCalcSellingPrice, &QToolButton::clicked, this, [this] { calculate(PriceCalculation::SellingPrice); });
    // An empty field name or a change to either Weight Units field refreshes the two per-unit
    // labels; other fields leave them alone.
    src->onDataChange = [this](const QString& field) {
        if (field.isEmpty() || field.endsWith(QLatin1String("Weight Units")))
            updateUnitLabels();
    };
}

void TfrmQuickEntryWizard::updateUnitLabels()
{
    ts::DataSet* temp = m_datTempPurchasingSellingData->dataSet();
    // Reads only from an open, non-empty table, giving labels such as "per lbs", or "per weight
    // unit" when nothing is stored.
    auto units = [temp](const char* field) {
        const QString u = temp && temp->isActive() && !temp->isEmpty()
                              ? temp->fieldByName(QString::fromLatin1(field)).asString()
                              : QString();
        // No unit chosen is none stored: the label claims none either.
        return QStringLiteral("per ") + (u.isEmpty() ? QStringLiteral("weight unit") : u);
    };
    ui->lblPurchasePerUnits->setText(units("Purchase Weight Units"));
    ui->lblSellingPerUnits->setText(units("Selling Weight Units"));
}

void TfrmQuickEntryWizard::calculate(PriceCalculation calculation)
{
    ts::DataSet* temp = m_datTempPurchasingSellingData->dataSet();
    // Pending edits are posted first, so the values read are the stored ones; a failed post stops
    // here.
    if (!temp || !PostDataSetOrReport(temp, kSource))
        return;
    const bool purchase =
        calculation == PriceCalculation::PurchasePricePerWeight || calculation == PriceCalculation::PurchasePrice;
    auto value = [temp](const QString& field) {
        // An empty table reads every field as null, and PriceCalculationProblem judges those
        // nulls.
        return temp->isEmpty() ? QVariant() : temp->fieldByName(field).value();
    };
    const QString weightField = purchase ? QStringLiteral("Purchase Weight") : QStringLiteral("Selling Weight");
    const QString priceField = purchase ? QStringLiteral("Purchase Price") : QStringLiteral("Selling Price");
    const QString perWeightField =
        purchase ? QStringLiteral("Purchase Price Per Weight") : QStringLiteral("Selling Price Per Weight");
    const QVariant weight = value(weightField), price = value(priceField), perWeight = value(perWeightField);
    const QString problem = PriceCalculationProblem(calculation, weight, price, perWeight);
    // A non-empty problem text is shown as information and nothing is written.
    if (!problem.isEmpty()) {
        Platform::messages().showInformation(problem);
        return;
    }
    const double result =
        PriceCalculationResult(calculation, weight.toDouble(), price.toDouble(), perWeight.toDouble());
    // Per-weight calculations write the per-weight field and the others write the price field, on
    // the purchase or selling side chosen above.
    const bool perWeightResult = calculation == PriceCalculation::PurchasePricePerWeight
                                 || calculation == PriceCalculation::SellingPricePerWeight;
    // A failure to edit, set or post is caught and reported.
    try {
        temp->edit();
        temp->fieldByName(perWeightResult ? perWeightField : priceField).setValue(result);
        temp->post();
    } catch (...) {
        Platform::reportFailure("TfrmQuickEntryWizard::calculate", PurchasingSellingSaveFailedMessage());
    }
}

AnimalListsPage* TfrmQuickEntryWizard::animalLists() const
{
    return ui->AnimalLists;
}

int TfrmQuickEntryWizard::currentPage() const
{
    return ui->nbQuickEntry->currentIndex();
}

bool TfrmQuickEntryWizard::Prepare(QuickEntryKind kind)
{
    const QuickEntryKindInfo* info = QuickEntryInfoOf(static_cast<int>(kind));
    // Returns false without touching the form for a kind with no info or when DM_Livestock is
    // absent.
    if (!info || !DM_Livestock)
        return false;
    m_kind = kind;
    // The data sets are bound before RefreshAvailableList, which reloads the list through the
    // Select Animals page; a failed reload returns false with these bindings already made.
    ui->AnimalLists->setDataSets(DM_Livestock->qryAvailableAnimals, DM_Livestock->tblSelectedAnimals);
    m_datTempPurchasingSellingData->setDataSet(DM_Livestock->tblTempPurchasingSellingData);
    for (QuickEntryRecordPage* page : m_recordPages)
        page->bind(QuickEntryTempTable(page->info().kind));
    // Without DM_VRKLists the two lookup boxes get no tables.
    if (DM_VRKLists) {
        ui->dblcPurchasedFrom->setLookupTable(DM_VRKLists->tblPurchasedFromList);
        ui->dblcPurchasedFrom->setLookupField(QStringLiteral("Purchased From"));
        ui->dblcSoldTo->setLookupTable(DM_VRKLists->tblSoldToList);
        ui->dblcSoldTo->setLookupField(QStringLiteral("Sold To"));
    }
    updateUnitLabels();

    if (!RefreshAvailableList())
        return false;
    ui->nbQuickEntry->setCurrentIndex(0);
    UpdateButtons();
    setWindowTitle(QString::fromUtf8(info->caption));
    ui->AnimalLists->UpdateAnimalListCaptions();
    // Layouts and fonts are set after page 0 and the captions; InitializeGrids applies the fonts
    // after the layouts load.
    InitializeGrids();
    ui->AnimalLists->SetGridsMaximized(SavedSettings.QuickEntryMaximizeGrid);
    ui->AnimalLists->availableGrid()->gotoFirst();
    return true;
}

void TfrmQuickEntryWizard::InitializeGrids()
{
    ui->AnimalLists->initializeGrids();
    for (QuickEntryRecordPage* page : m_recordPages)
        page->initializeGrid();
    ApplyGridFonts();
}

void TfrmQuickEntryWizard::ApplyGridFonts()
{
    ui->AnimalLists->ApplyGridFonts();
    const auto [font, color] = ChosenGridFont();
    for (QuickEntryRecordPage* page : m_recordPages)
        SetGridFonts(page->grid(), font, color);
}

bool TfrmQuickEntryWizard::RefreshAvailableList()
{
    return ui->AnimalLists->reloadAvailable();
}

void TfrmQuickEntryWizard::UpdateButtons()
{
    // Page 0 is Select Animals. There only Next is enabled and the maximize button shown; on any
    // other page Back and Finish are enabled and Next is not.
    const bool selecting = currentPage() == 0;
    ui->bitbtnBack->setEnabled(!selecting);
    ui->bitbtnNext->setEnabled(selecting);
    ui->bitbtnFinish->setEnabled(!selecting);
    ui->bitbtnMaxGrids->setVisible(selecting);
}

bool TfrmQuickEntryWizard::ApplyEntries()
{
    return ApplyQuickEntries(m_kind);
}

void TfrmQuickEntryWizard::bitbtnBackClick()
{
    // Back always returns to Select Animals, whichever page is shown.
    ui->nbQuickEntry->setCurrentIndex(0);
    UpdateButtons();
}

void TfrmQuickEntryWizard::bitbtnNextClick()
{
    ts::Table* selected = DM_Livestock ? DM_Livestock->tblSelectedAnimals : nullptr;
    // Next refuses while the Selected table is missing, closed or empty, and otherwise jumps to
    // the chosen kind's page.
    if (!selected || !selected->isActive() || selected->isEmpty()) {
        Platform::messages().showInformation(NoSelectedAnimalsMessage());
        return;
    }
    ui->nbQuickEntry->setCurrentIndex(static_cast<int>(m_kind) + 1);
    UpdateButtons();
}

void TfrmQuickEntryWizard::bitbtnFinishClick()
{
    ts::Table* selected = DM_Livestock ? DM_Livestock->tblSelectedAnimals : nullptr;
    // With no selected animals, Finish closes as accepted without applying anything.
    if (!selected || !selected->isActive() || selected->isEmpty()) {
        done(QDialog::Accepted);
        return;
    }
    // Yes applies the entries, and a failed apply keeps the wizard open. No asks whether to close
    // without applying, and a second No stays in the wizard.
    if (Platform::messages().askYesNo(ApplyToAllQuestion())) {
        if (!ApplyEntries())
            return;
        Platform::messages().showInformation(ProcessCompleteMessage());
        done(QDialog::Accepted);
        return;
    }
    if (Platform::messages().askYesNo(CloseWizardQuestion()))
        done(QDialog::Rejected);
}

void TfrmQuickEntryWizard::bitbtnCancelClick()
{
    if (Platform::messages().askYesNo(QuickEntryCancelQuestion()))
        done(QDialog::Rejected);
}

// Escape and the window's close come here and ask the cancel question, unless closing has already
// begun.
void TfrmQuickEntryWizard::reject()
{
    if (!m_closing)
        bitbtnCancelClick();
}

void TfrmQuickEntryWizard::done(int result)
{
    // m_closing makes done() run once, and reject() checks it too. A failure to close the
    // temporary tables is shown but does not stop the close.
    if (m_closing)
        return;
    m_closing = true;
    if (!closeTempTables())
        ShowError(CloseTablesFailedMessage(), kSource);
    QDialog::done(result);
}

TfrmQuickEntryWizard* OpenQuickEntryWizard(QuickEntryKind kind)
{
    // The wait cursor is held in an optional so it can be dropped before an error box; on success
    // it ends when the function returns.
    std::optional<Platform::WaitCursor> wait(std::in_place);
    if (!DM_Livestock || !QuickEntryInfoOf(static_cast<int>(kind)))
        return nullptr;
    // Pending edits of the livestock tables are posted before the temporary tables are refilled; a
    // failure of either returns nullptr.
    if (!PostTables(DM_Livestock, 0))
        return nullptr;
    // Every opening starts from an empty Selected list and empty temporary tables.
    if (const Platform::Outcome refilled = RefillTempTables(); !refilled) {
        wait.reset();
        ShowError(OpenTablesFailedMessage(), kSource, refilled);
        return nullptr;
    }
    // A wizard left from an opening that did not close cleanly is never reused.
    delete frmQuickEntryWizard.data();
    // The form is parented to the active modal widget, else the active window, else nothing.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    frmQuickEntryWizard = new TfrmQuickEntryWizard(parent);
    bool prepared = false;
    // attempt catches a failure thrown by Prepare. A throw and a false return both count as a
    // failed opening: the form is deleted, the temporary tables closed and the cursor reset before
    // the error is shown.
    const Platform::Outcome preparing = Platform::attempt([&] { prepared = frmQuickEntryWizard->Prepare(kind); });
    if (!preparing || !prepared) {
        delete frmQuickEntryWizard.data();
        closeTempTables();
        wait.reset();
        Platform::resetCursor();
        ShowError(OpenWizardFailedMessage(), kSource, preparing.evenIfTold());
        return nullptr;
    }
    return frmQuickEntryWizard;
}

bool ShowQuickEntryWizard(QuickEntryKind kind)
{
    // Returns false only when the wizard could not be opened. After exec the form is deleted
    // whatever the user chose, and true is returned.
    TfrmQuickEntryWizard* form = OpenQuickEntryWizard(kind);
    if (!form)
        return false;
    form->exec();
    delete frmQuickEntryWizard.data();
    return true;
}
