/*
 * The Livestock screen: one instance, reached through frmLivestockData, holding the animal pages,
 * the navigator views (grid view and pedigree tree) and the print links. The constructor builds
 * the pages on one data source over the animals table, sets up the detail grid pages from
 * DetailGridPages() and collects the controls whose enabled state depends on the open tables and
 * on the breeding rules. connectControls then wires the tabs, buttons and an application-wide
 * event filter, and FormCreate sets the first tabs and binding while both views' rows are held. In
 * Fast Inserts mode only the navigator that is showing is bound; switching to the pedigree puts
 * the table on a parent index, and switching back restores the saved grid order. The free
 * functions at the end forward to the screen and do nothing while it does not exist.
 */
#include "screens/livestock/fLivestockData.h"
#include "ui_fLivestockData.h"

#include "screens/livestock/AnimalEntry.h"
#include "screens/livestock/CarcassPage.h"
#include "screens/livestock/CompareADGPage.h"
#include "screens/livestock/DetailAnimalBars.h"
#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/EPDComparisonPage.h"
#include "screens/livestock/EPDsPage.h"
#include "screens/livestock/GridButtonBar.h"
#include "screens/livestock/LivestockCalculations.h"
#include "screens/livestock/LivestockGridViewPage.h"
#include "screens/livestock/LivestockIcons.h"
#include "screens/livestock/LivestockPedigreePage.h"
#include "screens/livestock/LivestockSearch.h"
#include "screens/livestock/MaternalScoringPage.h"
#include "screens/livestock/PickListCombos.h"
#include "screens/livestock/PicturesPage.h"
#include "screens/livestock/PurchaseSalePage.h"
#include "screens/livestock/RateOfGainChart.h"
#include "screens/livestock/VitalStatsPage.h"
#include "screens/livestock/pLivestockData.h"

#include "components/pCommonDBDialogs.h"
#include "components/pDevExpress.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pLivestockScreenHooks.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/ProgramFolders.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/FileDialogs.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DataSource.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridPrint.h"
#include "platform/grid/ReportLinkDesigner.h"
#include "platform/grid/TreeList.h"
#include "platform/widgets/ScreenSubWindow.h"
#include "platform/widgets/SplitterPaneLimit.h"

#include "platform/dataaware/DBLookupCombo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>

using Platform::TableStore::DataSet;

// Set at the end of the constructor and cleared in the destructor; each free function below checks
// it before use.
TfrmLivestockData* frmLivestockData = nullptr;

namespace {

// A view's rows held from being laid out again until the end of a scope (nested holds end
// with the outermost), so several changes cost one layout.
class HeldViewRows {
public:
    // beginUpdate here and endUpdate in the destructor keep the pair matched; copying is deleted
    // so no hold ends twice, and the view's model must outlive the hold.
    explicit HeldViewRows(Platform::GridView* view) : m_model(view->model()) { m_model->beginUpdate(); }
    ~HeldViewRows() { m_model->endUpdate(); }
    HeldViewRows(const HeldViewRows&) = delete;
    HeldViewRows& operator=(const HeldViewRows&) = delete;

private:
    Platform::GridModel* m_model;
};
const QString kPrintTitle = QStringLiteral("Pastorin Records");
const QString kGridViewTitle = QStringLiteral("Pastorin Records: Grid View");
const QString kPedigreeTitle = QStringLiteral("Pastorin Records: Pedigree View");
// The delay and the interval, both in milliseconds, for the held previous and next buttons.
constexpr int kNavigatorRepeatMs = 75;
// The limit passed to revealParentOfCurrent when a found animal is shown in the tree.
constexpr int kRevealMaxChildren = 15;
constexpr int kChartPageMargin = 150;

Platform::TableStore::Table* animalsTable()
{
    return DM_Livestock ? DM_Livestock->tblLivestockData : nullptr;
}

// Walks from the widget up through its parents; true when any of them is a grid view or a text
// editor, and false for null.
bool insideGridOrMemo(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<Platform::GridView*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
            return true;
    }
    return false;
}

} // namespace

TfrmLivestockData::TfrmLivestockData(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmLivestockData>())
{
    ui->setupUi(this);
    m_gridView = ui->tbshtGridView;
    m_pedigree = ui->tbshtPedigree;

    // The printer is owned by the form; PreviewExecute is a member so the preview step can be
    // replaced, and runPreview calls it only when set.
    m_printer = new Platform::ComponentPrinter(this);
    m_printer->setObjectName(QStringLiteral("dxComponentPrinter"));
    m_printer->setPrintTitle(kPrintTitle);
    PreviewExecute = [this](Platform::ComponentPrinter& printer) { printer.preview(this); };

    // animals is null without the data module; the row source and data source are still built on
    // it.
    DataSet* animals = animalsTable();
    // The views are bound to the animals by BindLivestockNavigators, never in the layout.
    m_animals = new Platform::DataSetRowSource(animals, this);
    m_animalsSource = new Platform::DataSource(animals, this);
    // Shows the current animal's tag number in the top bar.
    ui->DBText27->setDataSource(m_animalsSource);
    ui->DBText27->setDataField(QStringLiteral("Tag No"));
    ui->tbshtVitalStats->setup(m_animalsSource);
    ui->tbshtMaternalScoring->setup(m_animalsSource);
    ui->tbshtEPDForCurrentAnimal->setup();
    ui->tbshtEPDComparison->setup();
    ui->tbshtCarcass->setup();
    ui->tbshtPurchasing_Selling->setup(m_animalsSource);
    // The Purchasing/Selling page saves through the same handler and learns whether both posts
    // succeeded.
    ui->tbshtPurchasing_Selling->saveAnimal = [this] { return bitbtnSaveLivestockRecordClick(); };
    // The pictures page gets its own data source, on the pictures table and owned by the form.
    ui->tbshtPictures->setup(new Platform::DataSource(DM_Livestock ? DM_Livestock->tblPictures : nullptr, this));

    using Button = Platform::DBNavigator::Button;
    Platform::DBNavigator* nav = ui->dbnLivestockData;
    nav->setDataSource(m_animalsSource);
    // Only these four buttons are shown; moving between animals uses the separate arrow buttons.
    nav->setVisibleButtons({Button::Cancel, Button::SaveBookmark, Button::RestoreBookmark, Button::Locate});
    nav->setHint(Button::Cancel, QStringLiteral("Cancel changes made to current record"));
    nav->setHint(Button::SaveBookmark, QStringLiteral("Bookmark current record"));
    nav->setHint(Button::RestoreBookmark, QStringLiteral("Go back to saved bookmark"));
    nav->setHint(Button::Locate, QStringLiteral("Locate a specific livestock record"));
    nav->setRepeat(500, 100);

    // Held down, the previous and next buttons step every 75 ms after a 75 ms delay.
    ui->rxsbVRKGotoPrev->setRepeating(true, kNavigatorRepeatMs, kNavigatorRepeatMs);
    ui->rxsbVRKGotoNext->setRepeating(true, kNavigatorRepeatMs, kNavigatorRepeatMs);
    ApplyLivestockIcon(ui->sbNewLivestockRecord, LivestockIcon::New);
    ApplyLivestockIcon(ui->sbDeleteLivestockRecord, LivestockIcon::Delete);
    ApplyLivestockIcon(ui->rxsbVRKGotoFirst, LivestockIcon::First);
    ApplyLivestockIcon(ui->rxsbVRKGotoPrev, LivestockIcon::Prior);
    ApplyLivestockIcon(ui->rxsbVRKGotoNext, LivestockIcon::Next);
    ApplyLivestockIcon(ui->rxsbVRKGotoLast, LivestockIcon::Last);
    ApplyLivestockIcon(ui->sbFilterLivestock, LivestockIcon::Filter);
    ApplyLivestockIcon(ui->sbSearchLivestockRecords, LivestockIcon::Search);
    ApplyLivestockIcon(ui->bitbtnSaveLivestockRecord, LivestockIcon::Save);

    // The views are prepared on the row source but not yet bound; BindLivestockNavigators binds
    // them.
    m_gridView->setup(*m_animals);
    m_pedigree->setup(*m_animals);
    // Nodes are never dragged to other parents: a drop would change an animal's dam or sire unasked.
    m_pedigree->tree()->view()->setDragDropMode(QAbstractItemView::NoDragDrop);
    // These object names are what printLink looks up and what LivestockReportDesigner matches for
    // its caption.
    m_gridLink = m_printer->addLink(m_gridView->grid(), kGridViewTitle, QStringLiteral("dxcplVRKGrid"));
    m_treeLink = m_printer->addLink(m_pedigree->tree(), kPedigreeTitle, QStringLiteral("dxcplPedigreeList"));

    ui->tbshtCompareADG->setTables(DM_Livestock ? DM_Livestock->tblLivestockDataCompareADG : nullptr, animals);
    // Each entry names a page widget and a data set; a page not found is skipped, and without the
    // data module a page gets a null table.
    for (const DetailGridPageInfo& info : DetailGridPages()) {
        auto* page = findChild<TDetailGridPage*>(QString::fromLatin1(info.pageWidget));
        if (!page)
            continue;
        DataSet* table = DM_Livestock ? DM_Livestock->table(QString::fromLatin1(info.dataSet)) : nullptr;
        page->setup(info, table, m_printer);
        m_detailPages << page;
    }
    // The Breeding and Rate of Gain pages show fields of the animal above their grids.
    if (TDetailGridPage* page = detailPage(QStringLiteral("dxDBGridBreeding"))) {
        auto* bar = new TBreedingAnimalBar(page);
        bar->setup(m_animalsSource);
        page->addAnimalBar(bar);
    }
    if (TDetailGridPage* page = detailPage(QStringLiteral("dxDBGridRateOfGain"))) {
        auto* bar = new TRateOfGainAnimalBar(page);
        bar->setup(m_animalsSource);
        page->addAnimalBar(bar);
    }
    // The Breeding grid and its New and Save buttons are switched by SetBreedingControlsEnabled; a
    // missing button is skipped.
    if (TDetailGridPage* page = detailPage(QStringLiteral("dxDBGridBreeding"))) {
        m_breedingControls << page->grid();
        for (QWidget* w : std::initializer_list<QWidget*>{page->newButton(), page->saveButton()})
            if (w)
                m_breedingControls << w;
    }
    // Commands that need the animals table open; missing buttons are skipped, and each detail page
    // adds whichever of its four buttons exist.
    for (const char* name : {"sbNewLivestockRecord", "sbDeleteLivestockRecord", "bitbtnSaveLivestockRecord",
                             "bitbtnSaveLivestockRecord1", "bitbtnSaveLivestockRecord2"})
        if (auto* b = findChild<QAbstractButton*>(QString::fromLatin1(name)))
            m_tableCommands << b;
    for (TDetailGridPage* page : std::as_const(m_detailPages))
        for (QWidget* w : std::initializer_list<QWidget*>{page->newButton(), page->saveButton(), page->deleteButton(),
                                                          page->quickEntryButton()})
            if (w)
                m_tableCommands << w;
    ui->tbshtCompareADG->setup();
    // The chart draws its own table, which follows the current animal.
    ui->dbcRateOfGainChart->setDataSet(DM_Livestock ? DM_Livestock->tblRateOfGainChart : nullptr);

    // The navigator's second pane takes the extra width; the first starts 260 pixels wide and the
    // second 551.
    ui->splctlNavigator->setStretchFactor(1, 1);
    ui->splctlNavigator->setSizes({260, 551});
    // The Rate of Gain grid takes the extra height, so the chart keeps its size as the page grows.
    ui->spctlRateOfGain->setStretchFactor(0, 1);
    // The chart keeps its minimum height (30 pixels) and at most the page's height less 150.
    Platform::LimitPaneHeightToPage(ui->dbcRateOfGainChart, ui->tbshtRateOfGain, kChartPageMargin);

    AddListTableButtons(this);
    AddLivestockCalculations(*this);
    connectControls();
    // The global pointer and the screen hook are set before FormCreate, so any call through them
    // during the first binding finds this screen.
    frmLivestockData = this;
    SetLivestockScreen(this);
    FormCreate();
}

TfrmLivestockData::~TfrmLivestockData()
{
    // The filter is removed first, so no event reaches a screen that is being destroyed.
    qApp->removeEventFilter(this);
    // Each global is cleared only while it still points at this screen.
    if (LivestockScreen() == this)
        SetLivestockScreen(nullptr);
    if (frmLivestockData == this)
        frmLivestockData = nullptr;
}

void TfrmLivestockData::connectControls()
{
    connect(ui->pgctlNavigation, &QTabWidget::currentChanged, this, [this] { pgctlNavigationChange(); });
    connect(ui->pgctlMain, &QTabWidget::currentChanged, this, [this] { pgctlMainChange(); });
    connect(ui->pgctlPerformance, &QTabWidget::currentChanged, this, [this] { pgctlPerformanceChange(); });
    connect(ui->epgctlEPDs, &QTabWidget::currentChanged, this, [this] { epgctlEPDsChange(); });
    ConnectLivestockSearch(*this, ui->sbSearchLivestockRecords, ui->sbFilterLivestock);

    // Each arrow moves within whichever navigator is showing.
    connect(ui->rxsbVRKGotoFirst, &Platform::RepeatButton::activated, this, [this] { gotoAnimal(AnimalMove::First); });
    connect(ui->rxsbVRKGotoPrev, &Platform::RepeatButton::activated, this, [this] { gotoAnimal(AnimalMove::Prior); });
    connect(ui->rxsbVRKGotoNext, &Platform::RepeatButton::activated, this, [this] { gotoAnimal(AnimalMove::Next); });
    connect(ui->rxsbVRKGotoLast, &Platform::RepeatButton::activated, this, [this] { gotoAnimal(AnimalMove::Last); });
    // Opening and closing the herd's tables send a reset.
    if (DataSet* animals = animalsTable()) {
        connect(animals, &DataSet::changed, this, [this](DataSet::Change what, int) {
            // Only a reset changes the enabled state; other changes of the table are ignored.
            if (what == DataSet::Change::Reset)
                updateTableCommands();
        });
        // Run once now, for the state the table is already in.
        updateTableCommands();
    }
    connect(ui->sbNewLivestockRecord, &QToolButton::clicked, this, &TfrmLivestockData::sbNewLivestockRecordClick);
    connect(ui->sbDeleteLivestockRecord, &QToolButton::clicked, this, &TfrmLivestockData::sbDeleteLivestockRecordClick);
    connect(ui->bitbtnSaveLivestockRecord, &QPushButton::clicked, this,
            &TfrmLivestockData::bitbtnSaveLivestockRecordClick);
    connect(ui->tbshtMaternalScoring, &TMaternalScoringPage::saveRequested, this,
            &TfrmLivestockData::bitbtnSaveLivestockRecordClick);
    // The Purchasing/Selling page's Save button shares the handler.
    if (auto* save2 = findChild<QAbstractButton*>(QStringLiteral("bitbtnSaveLivestockRecord2")))
        connect(save2, &QAbstractButton::clicked, this, &TfrmLivestockData::bitbtnSaveLivestockRecordClick);
    // The Breeding page's breed combo edits the same breed.
    if (auto* breed = findChild<Platform::DBLookupCombo*>(QStringLiteral("wwDBLookupCombo1"))) {
        connect(breed, &Platform::DBLookupCombo::closeUp, this, [] { AnimalBreedChanged(); });
        connect(breed, &Platform::DBLookupCombo::exited, this, [] { AnimalBreedChanged(); });
    }
    // After the Quick Entry wizard the views show the animals' new purchase and sale data.
    connect(ui->tbshtPurchasing_Selling, &TPurchaseSalePage::quickEntryClosed, this, [this] {
        // Both views are refreshed, since each shows purchase and sale fields.
        RefreshGrid(dxDBVRKGrid(), false);
        RefreshTreeList(dxDBPedigreeTreeList(), false);
    });
    // Emitted by PrepareLivestockCalculations, so both pages load their ranges and comparison
    // after the EPD lookups are refreshed.
    connect(this, &TfrmLivestockData::calculationsPrepared, ui->tbshtMaternalScoring,
            &TMaternalScoringPage::LoadScoreRanges);
    connect(this, &TfrmLivestockData::calculationsPrepared, ui->tbshtEPDComparison,
            &TEPDComparisonPage::LoadComparison);

    connect(m_gridView, &TLivestockGridViewPage::previewRequested, this, &TfrmLivestockData::PreviewGridView);
    connect(m_pedigree, &TLivestockPedigreePage::previewRequested, this, &TfrmLivestockData::PreviewPedigree);
    connect(m_pedigree, &TLivestockPedigreePage::groupingRequested, this, &TfrmLivestockData::SetPedigreeGrouping);
    for (TDetailGridPage* page : m_detailPages)
        connect(page, &TDetailGridPage::previewRequested, this, &TfrmLivestockData::PreviewDetailGrid);

    // The Compare ADG page's refresh reopens its table before reloading the grid.
    connect(ui->tbshtCompareADG, &TCompareADGPage::refreshRequested, this, &TfrmLivestockData::RefreshLivestockGrid);

    // Entering the navigator posts the animal once (not on every mouse move or key), and
    // the form sees every key first: both through one application-wide filter.
    qApp->installEventFilter(this);
}

void TfrmLivestockData::FormCreate()
{
    // The navigator's views take the herd once, after their binding, layout files and
    // fonts are set, instead of sorting and laying out every animal at each step.
    const HeldViewRows holdGrid(dxDBVRKGrid()), holdTree(dxDBPedigreeTreeList());
    {
        // The signals are blocked, so these tab changes run none of the change handlers, with
        // their posts and refreshes, before anything is bound.
        const QSignalBlocker b1(ui->pgctlMain), b2(ui->pgctlPerformance), b3(ui->epgctlEPDs), b4(ui->pgctlNavigation);
        ui->pgctlMain->setCurrentWidget(ui->tbshtVitalStats);
        ui->pgctlPerformance->setCurrentWidget(ui->tbshtBreeding);
        ui->epgctlEPDs->setCurrentWidget(ui->tbshtEPDForCurrentAnimal);
        ui->pgctlNavigation->setCurrentWidget(ui->tbshtPedigree);
    }
    // Binds by the Fast Inserts setting; with the pedigree tab showing in that mode, only the tree
    // is bound.
    BindLivestockNavigators(false);
    if (Platform::TableStore::Table* table = animalsTable()) {
        // The table's current order is kept as the grid's order, to be restored when the grid view
        // shows again.
        GridIndexName = table->indexName();
        GridIndexFieldNames = table->indexFieldNames();
    }
    PrepareLivestockCalculations();
    // A saved tab index of 0 opens the grid view instead of the pedigree.
    if (SavedSettings.LivestockNavigatorTabIndex == 0) {
        const QSignalBlocker block(ui->pgctlNavigation);
        ui->pgctlNavigation->setCurrentWidget(ui->tbshtGridView);
        // In Fast Inserts mode the view now showing is the one to follow the animals.
        BindLivestockNavigators(false);
    }
    // Layouts load while the holds are on; both holds end at the closing brace, giving one layout
    // for all these steps.
    InitializeLivestockGrids();
}

// ---- views and their binding -----------------------------------------------------------

Platform::DataGrid* TfrmLivestockData::dxDBVRKGrid() const
{
    // Every access to the grid ends a pending hold first, so callers always get laid-out rows.
    showGridViewRows();
    return m_gridView->grid();
}

void TfrmLivestockData::holdGridViewRows()
{
    // m_gridRowsHeld makes the hold one level deep: a second hold does nothing, and
    // showGridViewRows ends it only once.
    if (m_gridRowsHeld)
        return;
    m_gridRowsHeld = true;
    m_gridView->grid()->model()->beginUpdate();
}

void TfrmLivestockData::showGridViewRows() const
{
    if (!m_gridRowsHeld)
        return;
    // Cleared in a const method, so the flag can be changed from const accessors such as
    // printLink.
    m_gridRowsHeld = false;
    m_gridView->grid()->model()->endUpdate();
}

Platform::TreeList* TfrmLivestockData::dxDBPedigreeTreeList() const
{
    return m_pedigree->tree();
}

QTabWidget* TfrmLivestockData::pgctlNavigation() const
{
    return ui->pgctlNavigation;
}

QTabWidget* TfrmLivestockData::pgctlMain() const
{
    return ui->pgctlMain;
}

QTabWidget* TfrmLivestockData::pgctlPerformance() const
{
    return ui->pgctlPerformance;
}

Platform::GridPrintLink* TfrmLivestockData::printLink(const QString& name) const
{
    // Releases the grid hold, so the grid link prints the current rows.
    showGridViewRows();
    for (Platform::GridPrintLink* link : m_printer->links())
        if (link->objectName() == name)
            return link;
    return nullptr;
}

TDetailGridPage* TfrmLivestockData::detailPage(const QString& gridName) const
{
    for (TDetailGridPage* page : m_detailPages)
        if (page->grid()->objectName() == gridName)
            return page;
    return nullptr;
}

bool TfrmLivestockData::navigatorShowsGridView() const
{
    return ui->pgctlNavigation->currentWidget() == ui->tbshtGridView;
}

void TfrmLivestockData::setSource(Platform::GridView* view, bool bound)
{
    // A null source unbinds the view.
    Platform::GridRowSource* wanted = bound ? m_animals : nullptr;
    // Binding again what is bound would reload every row for nothing.
    if (view->source() != wanted)
        view->setSource(wanted);
}

// Binds both views when bindBoth is set or Fast Inserts is off; otherwise only the showing
// navigator is bound. For example, with Fast Inserts on and the grid showing, the grid is bound,
// the tree is unbound and the saved grid order is put back if the table has another index.
void TfrmLivestockData::BindLivestockNavigators(bool bindBoth)
{
    Platform::WaitCursor wait;
    Platform::DataGrid* grid = m_gridView->grid();
    if (bindBoth || !SavedSettings.FastInserts) {
        setSource(grid, true);
        setSource(dxDBPedigreeTreeList(), true);
    } else if (navigatorShowsGridView()) {
        setSource(grid, true);
        setSource(dxDBPedigreeTreeList(), false);
        if (auto* table = animalsTable(); table && !GridIndexName.isEmpty() && table->indexName() != GridIndexName)
            Platform::runGuarded("TfrmLivestockData::BindLivestockNavigators",
                                 [&] { table->setIndexName(GridIndexName); });
    } else {
        setSource(dxDBPedigreeTreeList(), true);
        setSource(grid, false);
    }
}

// With Fast Inserts off the views stay bound through an insert; otherwise both are unbound, and
// the next save binds them again.
void TfrmLivestockData::UnbindLivestockNavigators()
{
    if (!SavedSettings.FastInserts)
        return;
    Platform::WaitCursor wait;
    setSource(m_gridView->grid(), false);
    setSource(dxDBPedigreeTreeList(), false);
}

void TfrmLivestockData::pgctlNavigationChange()
{
    // Leaving for the pedigree holds the hidden grid's rows, so the index change below does not
    // lay them out.
    if (!navigatorShowsGridView())
        holdGridViewRows();
    BindLivestockNavigators(true);
    auto* table = animalsTable();
    // The saved order is restored by index name when there is one, else by field names, and only
    // then are the grid rows released.
    if (navigatorShowsGridView()) {
        // The order in use before the pedigree took the table, by name or by fields.
        if (table && !GridIndexName.isEmpty())
            Platform::runGuarded("TfrmLivestockData::pgctlNavigationChange",
                                 [&] { table->setIndexName(GridIndexName); });
        else if (table && !GridIndexFieldNames.isEmpty())
            Platform::runGuarded("TfrmLivestockData::pgctlNavigationChange",
                                 [&] { table->setIndexFieldNames(GridIndexFieldNames); });
        showGridViewRows();
        return;
    }
    if (!table)
        return;
    // The grid's order is saved before the pedigree index replaces it.
    GridIndexName = table->indexName();
    GridIndexFieldNames = table->indexFieldNames();
    Platform::WaitCursor wait;
    // Grouped by sire the table uses SI_SireID, otherwise SI_DamID.
    const QString index =
        m_pedigree->groupBySire()->isChecked() ? QStringLiteral("SI_SireID") : QStringLiteral("SI_DamID");
    Platform::runGuarded("TfrmLivestockData::pgctlNavigationChange", [&] { table->setIndexName(index); });
}

void TfrmLivestockData::SetPedigreeGrouping(const QString& parentFieldName)
{
    Platform::TreeList* tree = dxDBPedigreeTreeList();
    DataSet* animals = animalsTable();
    QString animalId;
    // The current Animal ID is kept when the table is open and holds rows, so the same animal can
    // be found again after the regrouping.
    if (animals && animals->isActive() && !animals->isEmpty())
        animalId = animals->fieldByName(QStringLiteral("Animal ID")).asString();
    Platform::WaitCursor wait;
    tree->setParentFieldName(parentFieldName);
    if (animals && !animalId.isEmpty())
        Platform::quietly("fLivestockData", "the tree stays on the row it shows; only the grouping changed", [&] {
            animals->locate(QStringLiteral("Animal ID"), animalId, Platform::TableStore::LocateOption::None);
        });
    // The tree's current node is set from the source's current row.
    if (tree->source())
        tree->setCurrentSourceRow(tree->source()->currentRow());
}

void TfrmLivestockData::RevealFoundPedigreeNode()
{
    dxDBPedigreeTreeList()->revealParentOfCurrent(kRevealMaxChildren);
}

void TfrmLivestockData::gotoAnimal(AnimalMove move)
{
    // The grid is reached through dxDBVRKGrid, so a held grid is laid out before the move.
    Platform::GridView* view =
        navigatorShowsGridView() ? static_cast<Platform::GridView*>(dxDBVRKGrid()) : dxDBPedigreeTreeList();
    switch (move) {
    case AnimalMove::First:
        view->gotoFirst();
        break;
    case AnimalMove::Prior:
        view->gotoPrior();
        break;
    case AnimalMove::Next:
        view->gotoNext();
        break;
    case AnimalMove::Last:
        view->gotoLast();
        break;
    }
}

void TfrmLivestockData::GotoFirstAnimal()
{
    // A click runs the button's connected handler, just as the user's click does.
    ui->rxsbVRKGotoFirst->click();
}

void TfrmLivestockData::postOnEnteringNavigator()
{
    // A question raised by the post must not start a second post.
    if (m_posting)
        return;
    m_posting = true;
    bitbtnSaveLivestockRecordClick();
    m_posting = false;
}

// ---- grids -------------------------------------------------------------------------------

void TfrmLivestockData::InitializeLivestockGrids()
{
    Platform::TreeList* tree = dxDBPedigreeTreeList();
    Platform::DataGrid* grid = dxDBVRKGrid();
    // The grid is taken through dxDBVRKGrid, so any hold set by holdGridViewRows ends before it is
    // initialised.
    InitializeGrid(grid, true);

    tree->setLayoutFileName(GetLivestockTreeFileName());
    tree->setLayoutSection(QStringLiteral("VRKLivestockTree"));
    tree->setStoreToIniFile(true);
    // The tree's layout is stored in an ini file, under its own section.
    tree->loadLayout();

    grid->setLayoutFileName(GetLivestockGridFileName());
    grid->setLayoutSection(QStringLiteral("VRKLivestockGrid"));
    grid->loadLayout();
    // The grid starts unfiltered, whatever filter its saved layout held.
    grid->clearFilter();

    for (TDetailGridPage* page : m_detailPages)
        page->initializeLayout();
    ApplyLivestockGridFonts();
}

void TfrmLivestockData::ApplyLivestockGridFonts()
{
    // One font and colour for every view and print link; the tree's link gets the tree-list
    // setter, and every other link the grid setter.
    const auto [font, color] = ChosenGridFont();
    SetTreeListFonts(dxDBPedigreeTreeList(), font, color);
    SetGridFonts(dxDBVRKGrid(), font, color);
    for (TDetailGridPage* page : m_detailPages)
        SetGridFonts(page->grid(), font, color);
    SetTreeListReportLinkFonts(m_treeLink, font, color);
    for (Platform::GridPrintLink* link : m_printer->links())
        if (link != m_treeLink)
            SetGridReportLinkFonts(link, font, color);
}

bool TfrmLivestockData::PrepareLivestockCalculations()
{
    // Without the data module nothing is done and the result is still true; any exception is
    // reported and gives false.
    try {
        if (DM_Livestock) {
            RefreshEPDLookups();
            emit calculationsPrepared();
            // Applied after the pages have loaded their data from calculationsPrepared.
            ui->tbshtCompareADG->applyHideZeroValues();
        }
        return true;
    } catch (...) {
        Platform::reportFailure("TfrmLivestockData::PrepareLivestockCalculations", SettingsAfterOpenFailedMessage());
        return false;
    }
}

void TfrmLivestockData::RefreshLivestockGrid()
{
    TDetailGridPage* page = detailPage(QStringLiteral("dxDBGridCompareADG"));
    DataSet* adg = DM_Livestock ? DM_Livestock->tblLivestockDataCompareADG : nullptr;
    // Needs both the Compare ADG page and its table; otherwise nothing is reloaded.
    if (!page || !adg)
        return;
    // Reopened before the reload so the groups that open are those of the fresh rows.
    Platform::runGuarded("TfrmLivestockData::RefreshLivestockGrid", [&] {
        adg->close();
        adg->open();
    });
    // Reloads the page's grid from the reopened table.
    RefreshGrid(page->grid(), true);
}

void TfrmLivestockData::CollapsePedigreeAndRefreshGrid()
{
    // The tree is collapsed and the grid view refreshed.
    dxDBPedigreeTreeList()->collapseAll();
    RefreshGrid(dxDBVRKGrid(), false);
}

void TfrmLivestockData::CollapsePedigreeAfterPost()
{
    // The grid view took the posted row from the animals table; reloading it would read
    // the whole herd again.
    dxDBPedigreeTreeList()->collapseAll();
}

void TfrmLivestockData::RefreshRateOfGainChart()
{
    // Called by the screen when the animal changes while the Rate of Gain page shows.
    ui->dbcRateOfGainChart->redraw();
}

void TfrmLivestockData::ShowMaternalScore()
{
    ui->tbshtMaternalScoring->ShowMaternalScore();
}

// ---- pages -------------------------------------------------------------------------------

void TfrmLivestockData::ResetPage()
{
    // Shows the Vital Stats page, the page a new animal starts on.
    ui->pgctlMain->setCurrentWidget(ui->tbshtVitalStats);
}

void TfrmLivestockData::pgctlMainChange()
{
    if (!DM_Livestock)
        return;
    // Changing the main tab refreshes the performance pages without posting.
    RefreshPerformancePages(true);
}

void TfrmLivestockData::pgctlPerformanceChange()
{
    if (!DM_Livestock)
        return;
    // The animal is posted so the pages read stored values; the pages are refreshed whether or not
    // the post succeeds.
    PostDataSetOrReport(DM_Livestock->tblLivestockData, QStringLiteral("frmLivestockData"));
    RefreshPerformancePages(true);
    // The Compare ADG table is reloaded only when that page is the one showing.
    if (ShowsCompareADGPage())
        RefreshLivestockGrid();
}

void TfrmLivestockData::epgctlEPDsChange()
{
    if (!DM_Livestock)
        return;
    // The EPDs table is posted along with the animal.
    PostDataSetOrReport(DM_Livestock->tblLivestockData, QStringLiteral("frmLivestockData"));
    PostDataSetOrReport(DM_Livestock->tblEPDs, QStringLiteral("frmLivestockData"));
    RefreshPerformancePages(true);
}

LivestockScreenHooks::MainPage TfrmLivestockData::CurrentMainPage() const
{
    // Any page not listed here counts as Other.
    const QWidget* page = ui->pgctlMain->currentWidget();
    if (page == ui->tbshtVitalStats)
        return MainPage::VitalStats;
    if (page == ui->tbshtPerformance)
        return MainPage::Performance;
    if (page == ui->tbshtPictures)
        return MainPage::Pictures;
    return MainPage::Other;
}

LivestockScreenHooks::PerformancePage TfrmLivestockData::CurrentPerformancePage() const
{
    const QWidget* page = ui->pgctlPerformance->currentWidget();
    if (page == ui->tbshtMaternalScoring)
        return PerformancePage::MaternalScoring;
    if (page == ui->tbshtEPDs)
        return PerformancePage::EPDs;
    if (page == ui->tbshtRateOfGain)
        return PerformancePage::RateOfGain;
    if (page == ui->tbshtCarcass)
        return PerformancePage::Carcass;
    if (page == ui->tbshtCompareADG)
        return PerformancePage::CompareADG;
    return PerformancePage::Other;
}

bool TfrmLivestockData::ShowsCompareADGPage() const
{
    return ui->pgctlPerformance->currentWidget() == ui->tbshtCompareADG;
}

bool TfrmLivestockData::ShowsEPDComparisonPage() const
{
    return ui->epgctlEPDs->currentWidget() == ui->tbshtEPDComparison;
}

void TfrmLivestockData::SetBreedingControlsEnabled(bool enabled)
{
    // Runs on every change of the animal's fields: the controls were found once, when the
    // pages were made.
    m_breedingEnabled = enabled;
    // A control in both lists, such as the Breeding New button, is enabled only when breeding is
    // allowed and the tables are open.
    for (QWidget* w : m_breedingControls)
        w->setEnabled(enabled && (m_tablesOpen || !m_tableCommands.contains(w)));
}

void TfrmLivestockData::updateTableCommands()
{
    DataSet* animals = animalsTable();
    // Records whether the table is open, for SetBreedingControlsEnabled; the rule is the mirror of
    // the one there.
    m_tablesOpen = animals && animals->isActive();
    for (QWidget* w : std::as_const(m_tableCommands))
        w->setEnabled(m_tablesOpen && (m_breedingEnabled || !m_breedingControls.contains(w)));
}

void TfrmLivestockData::ShowPictureFile(const QString& fileName)
{
    ui->tbshtPictures->ShowPictureFile(fileName);
}

void TfrmLivestockData::SetCarcassPriceLabel(const QString& text)
{
    ui->tbshtCarcass->SetPriceLabel(text);
}

// ---- previews ----------------------------------------------------------------------------

void TfrmLivestockData::runPreview(Platform::GridPrintLink* link, const QString& reportTitle, const QString& printTitle)
{
    // A null link gives no preview.
    if (!link)
        return;
    // Every preview sets both titles, so none is left over from an earlier one.
    m_printer->setPrintTitle(printTitle);
    link->setReportTitle(reportTitle);
    // The link is made current, so page setup and the designer act on it afterwards.
    m_printer->setCurrentLink(link);
    if (PreviewExecute)
        PreviewExecute(*m_printer);
}

// The navigator's links keep the report title they were given or designed.
void TfrmLivestockData::PreviewGridView()
{
    // The grid's rows are laid out before they are printed.
    showGridViewRows();
    runPreview(m_gridLink, m_gridLink->reportTitle(), kPrintTitle);
}

void TfrmLivestockData::PreviewPedigree()
{
    runPreview(m_treeLink, m_treeLink->reportTitle(), kPrintTitle);
}

void TfrmLivestockData::PreviewDetailGrid(TDetailGridPage* page)
{
    // A page without its info has no title to build and is not previewed.
    if (!page || !page->info())
        return;
    const DetailGridPageInfo& info = *page->info();
    QString tagNo;
    // The tag number is read only from an open table that holds rows; otherwise the title is built
    // with an empty tag.
    if (DataSet* animals = animalsTable(); animals && animals->isActive() && !animals->isEmpty())
        tagNo = animals->fieldByName(QStringLiteral("Tag No")).asString();
    const QString title = DetailPreviewTitle(info, tagNo);
    // The Compare ADG chart heads its pages with its own title.
    runPreview(page->printLink(), title, info.titleWithTagNo ? kPrintTitle : title);
}

// ---- the animal commands of the top bar ----------------------------------------------------

void TfrmLivestockData::sbNewLivestockRecordClick()
{
    DataSet* animals = animalsTable();
    if (!animals)
        return;
    // In Fast Inserts mode the views are unbound before the append, and the next save binds them
    // again.
    UnbindLivestockNavigators();
    // A failed append leaves the page and the focus as they were.
    if (!Platform::runGuarded("TfrmLivestockData::sbNewLivestockRecordClick", [&] { animals->append(); }))
        return;
    ResetPage();
    ui->tbshtVitalStats->focusTagNo();
}

bool TfrmLivestockData::bitbtnSaveLivestockRecordClick()
{
    if (!DM_Livestock)
        return false;
    // Both tables are posted even when the first fails, the views are bound again, and the result
    // is true only when both posts succeeded.
    const bool animalSaved = PostDataSetOrReport(DM_Livestock->tblLivestockData, QStringLiteral("frmLivestockData"));
    const bool customSaved = PostDataSetOrReport(DM_Livestock->tblCustom, QStringLiteral("frmLivestockData"));
    BindLivestockNavigators(false);
    return animalSaved && customSaved;
}

void TfrmLivestockData::sbDeleteLivestockRecordClick()
{
    DataSet* animals = animalsTable();
    if (!animals || !animals->isActive())
        return;
    // An empty table gets a message instead of the question.
    if (animals->isEmpty()) {
        Platform::messages().showInformation(NoLivestockToDeleteText());
        return;
    }
    // No is the default: a hurried Enter must not delete an animal with all its records.
    if (!Platform::messages().askYesNoDefaultNo(DeleteLivestockQuestion()))
        return;
    DeleteCurrentRecord(animals);
    // The grid view is refreshed once the current record has been deleted.
    RefreshGrid(dxDBVRKGrid(), true);
}

void TfrmLivestockData::SaveAndInsertAnimal()
{
    // Works only from the Vital Stats page; a failed post keeps the animal and starts no new one.
    if (!DM_Livestock || CurrentMainPage() != MainPage::VitalStats)
        return;
    if (PostDataSetOrReport(DM_Livestock->tblLivestockData, QStringLiteral("frmLivestockData")))
        ui->sbNewLivestockRecord->click();
}

bool TfrmLivestockData::FormCloseQuery()
{
    // PostTables tells its own failure; the screen closes only as the program ends.
    if (DM_Livestock)
        static_cast<void>(PostTables(DM_Livestock, 0));
    // The navigator tab is saved for the next FormCreate, where 0 opens the grid view; closing is
    // always allowed.
    SavedSettings.LivestockNavigatorTabIndex = ui->pgctlNavigation->currentIndex();
    return true;
}

// ---- events ------------------------------------------------------------------------------

bool TfrmLivestockData::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are previewed, and entering or focusing either navigator posts the animal; an event is
    // swallowed only when keyPreview handled it.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (keyPreview(watched, event))
            return true;
        break;
    case QEvent::Enter:
        // Mouse entry is tested on the viewports, the widgets that receive it.
        if (watched == m_gridView->grid()->view()->viewport() || watched == dxDBPedigreeTreeList()->view()->viewport())
            postOnEnteringNavigator();
        break;
    case QEvent::FocusIn:
        if (watched == m_gridView->grid()->view() || watched == dxDBPedigreeTreeList()->view())
            postOnEnteringNavigator();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmLivestockData::keyPreview(QObject* watched, QEvent* event)
{
    // Only the pass to the focused widget itself, inside this screen, is handled, so each key acts
    // once and other windows are untouched.
    QWidget* focus = QApplication::focusWidget();
    // A key reaches the filter once for its receiver and again for each parent it passes.
    if (!focus || watched != focus || !isAncestorOf(focus))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A plain Return or Enter moves the focus to the next control; with any modifier the key
    // passes on.
    if (event->type() == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && key->modifiers() == Qt::NoModifier) {
        // Grids move to their next cell and memos start a new line themselves.
        if (insideGridOrMemo(focus))
            return false;
        focusNextChild();
        return true;
    }
    // Releasing Insert, but not a repeat while it is held, saves and inserts an animal; the event
    // still passes on.
    if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_Insert && !key->isAutoRepeat()) {
        SaveAndInsertAnimal();
        return false;
    }
    return false;
}

// ---- operations on the screen while it exists ----------------------------------------------

bool ShowLivestockScreen(QMdiArea* mdiArea)
{
    // The factory builds the screen only when none exists; the constructor sets frmLivestockData,
    // which is then returned.
    return Platform::ShowScreen(
        mdiArea, QStringLiteral("subLivestockData"),
        [] {
            if (!frmLivestockData)
                new TfrmLivestockData;
            return frmLivestockData;
        },
        "ShowLivestockScreen", LivestockOpenFailedMessage());
}

bool ShowAnimalOnLivestockScreen(QWidget* from, const QString& animalID, const QString& source)
{
    bool found = false;
    // A thrown failure makes located false; a closed table or an unknown Animal ID makes found
    // false, and both show the error.
    const Platform::Outcome located = Platform::attempt([&] {
        found = DM_Livestock && DM_Livestock->tblLivestockData->isActive()
                && DM_Livestock->tblLivestockData->locate(QStringLiteral("Animal ID"), animalID);
    });
    if (!located || !found) {
        ShowError(CurrentAnimalLocateFailedMessage(), source, located.evenIfTold());
        return false;
    }
    QWidget* window = from ? from->window() : nullptr;
    // The window's livestock action is preferred when it exists and is enabled; otherwise the
    // screen is shown in the MDI area of the caller's sub-window, or with none.
    QAction* livestockButton = window ? window->findChild<QAction*>(QStringLiteral("spLivestock")) : nullptr;
    if (livestockButton && livestockButton->isEnabled()) {
        livestockButton->trigger();
    } else {
        auto* sub = from ? qobject_cast<QMdiSubWindow*>(from->parentWidget()) : nullptr;
        ShowLivestockScreen(sub ? sub->mdiArea() : nullptr);
    }
    // Whichever route opened it, the screen starts on its Vital Stats page.
    ResetLivestockScreenPage();
    return true;
}

void ResetLivestockScreenPage()
{
    if (frmLivestockData)
        frmLivestockData->ResetPage();
}

void BindLivestockNavigators(bool bindBoth)
{
    if (frmLivestockData)
        frmLivestockData->BindLivestockNavigators(bindBoth);
}

void UnbindLivestockNavigators()
{
    if (frmLivestockData)
        frmLivestockData->UnbindLivestockNavigators();
}

void ApplyLivestockGridFonts()
{
    if (frmLivestockData)
        frmLivestockData->ApplyLivestockGridFonts();
}

void RevealFoundPedigreeNode()
{
    if (frmLivestockData)
        frmLivestockData->RevealFoundPedigreeNode();
}

bool LivestockScreenCloseQuery()
{
    // With no screen there is nothing to save, and closing is allowed.
    return !frmLivestockData || frmLivestockData->FormCloseQuery();
}

void FreeLivestockScreen()
{
    Platform::FreeScreen(frmLivestockData);
}

bool FindLivestockRecord(bool findFirst, QString& searchField, QString& fieldValue)
{
    if (!frmLivestockData) {
        Platform::messages().showInformation(LivestockNotActiveText());
        return false;
    }
    // The search defaults to the tag number; searchField is passed by reference, so the caller
    // sees which field was used.
    if (searchField.isEmpty())
        searchField = QStringLiteral("Tag No");
    const bool found = ExecuteLocateDialog(frmLivestockData->animalsSource(), findFirst, searchField, fieldValue);
    // A found animal is revealed in the pedigree tree as well.
    if (found)
        frmLivestockData->RevealFoundPedigreeNode();
    return found;
}

void RefreshLivestockScreen()
{
    TfrmLivestockData* form = frmLivestockData;
    // Nothing is refreshed without the screen or an open animals table.
    if (!form || !DM_Livestock || !DM_Livestock->tblLivestockData->isActive())
        return;
    Platform::WaitCursor wait;
    // The form is painted before the rebinding and reloads, which run under the wait cursor.
    form->repaint();
    form->BindLivestockNavigators(false);
    RefreshGrid(form->dxDBVRKGrid(), false);
    RefreshTreeList(form->dxDBPedigreeTreeList(), false);
}

void PreviewLivestockGridView()
{
    if (frmLivestockData)
        frmLivestockData->PreviewGridView();
}

void ExportLivestockGridView(GridExportKind kind)
{
    if (!frmLivestockData)
        return;
    // Exports the grid view to a file the user chooses, starting in the export folder.
    ExportGridAskingForFile(kind, frmLivestockData->dxDBVRKGrid(), GetExportFolder());
}

void PreviewLivestockPedigree()
{
    if (frmLivestockData)
        frmLivestockData->PreviewPedigree();
}

void LivestockPageSetup()
{
    if (frmLivestockData)
        frmLivestockData->dxComponentPrinter()->pageSetup(frmLivestockData);
}

void LivestockReportDesigner()
{
    if (!frmLivestockData)
        return;
    Platform::ComponentPrinter* printer = frmLivestockData->dxComponentPrinter();
    // The designer's title names the link it designs.
    const Platform::GridPrintLink* link = printer->currentLink();
    const QString name = link ? link->objectName() : QString();
    // The grid link gets "Grid View", the tree link "Pedigree", any other link its report title,
    // and no link an empty caption.
    const QString caption = name == QLatin1String("dxcplVRKGrid")        ? QStringLiteral("Grid View")
                            : name == QLatin1String("dxcplPedigreeList") ? QStringLiteral("Pedigree")
                            : link                                       ? link->reportTitle()
                                                                         : QString();
    Platform::designCurrentLink(*printer, frmLivestockData, caption);
}
