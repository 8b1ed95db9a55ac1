/*
 * Runs the pasture records screen, which has three grids: the pasture records, the stays (animals
 * pastured) of the current record, and a query of the animals in every pasture, grouped by pasture
 * and season. The constructor builds data sources and row sources over the livestock datasets,
 * then columns, print links, bars, filter dialogs, the delete menu and the splitter. It wires the
 * controls, registers itself in frmPastureRecords and, last, runs FormCreate, which opens the
 * tables and attaches the grids. Records always post before their stays. AnimalsInPasturesStale
 * marks the query grid as due for reopening; the free functions at the end reach the screen only
 * through frmPastureRecords.
 */
#include "screens/pasture/fPastureRecords.h"
#include "ui_fPastureRecords.h"

#include "screens/pasture/pPastureScreen.h"

#include "components/dxGridMenus.h"
#include "components/pCommonDBDialogs.h"
#include "components/pDevExpress.h"
#include "platform/widgets/GridGlyphs.h"
#include "screens/lists/fListEditor.h"
#include "screens/livestock/fLivestockData.h"
#include "screens/pasturewizard/fEditAnimalsPastured.h"

#include "calculations/pPastureHeadCounts.h"
#include "database/FieldNames.h"
#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pCommonDB.h"
#include "database/pCurrentPasture.h"
#include "database/pPastureRules.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/ProgramFolders.h"
#include "platform/core/TextHelpers.h"

#include "platform/core/Cursor.h"
#include "platform/core/Exception.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DataControls.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/dataaware/LocateDialog.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPrint.h"
#include "platform/widgets/ScreenSubWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>

#include <optional>

using Platform::TableStore::DataSet;

// The one pasture screen the free functions below work on. The constructor sets it; the destructor
// clears it only while it still points at that screen, and ShowPastureScreen creates a screen when
// it is null.
TfrmPastureRecords* frmPastureRecords = nullptr;

namespace {

// Source name passed with every post and error report from this screen.
const QString kSource = QStringLiteral("frmPastureRecords");

// One grid column: the dataset field it shows, its caption, its width in pixels, whether it starts
// visible, and whether the grid refuses edits in it.
struct ColumnDecl {
    const char* field;
    const char* caption;
    int width;
    bool visible;
    bool readOnly;
};

// The pastures grid shows every column read-only; "Pasture Records ID" is hidden but is the
// kRecordID key the grid and the stays look up by.
const ColumnDecl kPastureColumns[] = {
    {"Pasture", "Pasture", 130, true, true},
    {"Pasture Season", "Pasture Season", 110, true, true},
    {"Date Moved In", "Date Moved In", 95, true, true},
    {"Date Moved Out", "Date Moved Out", 100, true, true},
    {"Number of Days Pastured", "Number of Days Pastured", 155, true, true},
    {"Cost Per Day", "Cost Per Day", 90, true, true},
    {"Number of Cows", "Number of Cows", 110, true, true},
    {"Number of Calves", "Number of Calves", 115, true, true},
    {"Number of Bulls", "Number of Bulls", 110, true, true},
    {"Total Number Pastured", "Total Number Pastured", 145, true, true},
    {"Pasture Records ID", "Pasture Records ID", 100, false, true},
};

// "Tag No" is wide enough for its footer's count of a large herd ("Count is 22912").
const ColumnDecl kAnimalsPasturedColumns[] = {
    {"Tag No", "Tag No", 110, true, true},
    {"Date of Birth", "Date of Birth", 90, true, true},
    {"Sex", "Sex", 40, true, true},
    {"Date Moved In", "Date Moved In", 100, true, false},
    {"Date Moved Out", "Date Moved Out", 100, true, false},
    {"Number of Days Pastured", "Days Pastured", 90, true, true},
    {"MostRecentWt", "Most Recent Weight", 130, true, true},
    {"lkWeightUnits", "Weight Units", 85, true, true},
    {"lkReferenceTagNo", "Reference Tag No", 110, false, true},
    {"lkTattooNo", "Tattoo No", 90, false, true},
    {"lkRegistrationNo", "Registration No", 110, false, true},
    {"lkName", "Name", 110, false, true},
    {"Colour", "Colour", 80, false, true},
    {"lkGroup", "Group", 90, false, true},
    {"lkBreed", "Breed", 90, false, true},
    {"Animals Pastured ID", "Animals Pastured ID", 100, false, true},
};

// Columns of the all-pastures query. "Pasture" and "Pasture Season" start hidden; CreateColumns
// makes them the grid's two grouping levels.
const ColumnDecl kAnimalsInPasturesColumns[] = {
    {"Pasture", "Pasture", 120, false, true},
    {"Pasture Season", "Pasture Season", 110, false, true},
    {"Tag No", "Tag No", 120, true, true},
    {"Sex", "Sex", 40, true, true},
    {"Date Moved In", "Date Moved In", 100, true, true},
    {"Date Moved Out", "Date Moved Out", 100, true, true},
    {"Number of Days Pastured", "Number of Days Pastured", 155, true, true},
    {"Average Daily Gain", "Average Daily Gain", 125, true, true},
    {"Avg Daily Gain Wt Units", "Avg Daily Gain Wt Units", 155, true, true},
    {"Most Recent Weight", "Most Recent Weight", 130, true, true},
    {"Date of Birth", "Date of Birth", 90, true, true},
    {"Reference Tag No", "Reference Tag No", 110, false, true},
    {"Tag Colour", "Tag Colour", 80, false, true},
    {"Tattoo No", "Tattoo No", 90, false, true},
    {"Registration No", "Registration No", 110, false, true},
    {"Name", "Name", 110, false, true},
    {"Breed", "Breed", 90, false, true},
    {"Group", "Group", 90, false, true},
    {"Current Pasture", "Current Pasture", 130, false, true},
    {"Colour", "Colour", 80, false, true},
    {"Birth Weight", "Birth Weight", 80, false, true},
    {"Birth Weight Units", "Birth Weight Units", 90, false, true},
    {"Weaning Weight", "Weaning Weight", 90, false, true},
    {"Weaning Weight Units", "Weaning Weight Units", 100, false, true},
    {"Yearling Weight", "Yearling Weight", 90, false, true},
    {"Weaning Date", "Weaning Date", 90, false, true},
    {"Maternal Score", "Maternal Score", 90, false, true},
    {"Dam Tag No", "Dam Tag No", 90, false, true},
    {"Sire Tag No", "Sire Tag No", 90, false, true},
    {"Animals Pastured ID", "Animals Pastured ID", 100, false, true},
};

// Adds the columns inside one begin/end update, so the grid lays out once rather than once per
// column. Each column's object name is the grid's object name plus the field with RemoveBlanks
// applied, so the same field in two grids gets two different names, which the summary group in
// CreateColumns refers to.
template <size_t N>
void addColumns(Platform::DataGrid* grid, const QString& keyField, const ColumnDecl (&columns)[N])
{
    grid->beginUpdate();
    grid->setKeyFieldName(keyField);
    for (const ColumnDecl& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        Platform::GridColumn* column =
            grid->addColumn(field, QString::fromLatin1(c.caption), grid->objectName() + RemoveBlanks(field));
        column->setWidth(c.width);
        column->setVisible(c.visible);
        column->setReadOnly(c.readOnly);
    }
    grid->endUpdate();
}

// Gives the column a footer that counts rows. The column is returned so the caller can chain a
// sort order onto it.
Platform::GridColumn* countFooter(Platform::DataGrid* grid, const QString& field)
{
    Platform::GridColumn* column = grid->columnByField(field);
    column->setFooterSummaryType(Platform::SummaryType::Count);
    column->setFooterFormat(QStringLiteral("Count is 0"));
    return column;
}

// These three accessors return null while DM_Livestock is not set, so every caller must allow for
// a null dataset.
DataSet* pastureRecords()
{
    return DM_Livestock ? DM_Livestock->tblPastureRecords : nullptr;
}
DataSet* animalsPastured()
{
    return DM_Livestock ? DM_Livestock->tblAnimalsPastured : nullptr;
}
DataSet* animalsInPastures()
{
    return DM_Livestock ? DM_Livestock->qryAnimalsInPastures : nullptr;
}

// False for a null, closed or empty dataset.
bool hasRows(DataSet* ds)
{
    return ds && ds->isActive() && !ds->isEmpty();
}

// Returns an empty string when there is no row to read, when the field is null, or when any
// exception is thrown (logged quietly). An empty dataset still gives its value while it is active
// in Insert state, because the new row has fields. Callers therefore read an empty result as "no
// value" and cannot tell a blank field from a failure.
QString fieldText(DataSet* ds, const QString& field)
{
    try {
        if (!hasRows(ds) && !(ds && ds->isActive() && ds->state() == DataSet::State::Insert))
            return {};
        const Platform::TableStore::Field& f = ds->fieldByName(field);
        return f.isNull() ? QString() : f.asString();
    } catch (...) {
        Platform::loggedQuietly("fieldText", "the field's text is taken as empty");
        return {};
    }
}

// Turns a text button into a 16 by 16 icon-only button at least 26 pixels wide.
void showAsPicture(QToolButton* button, GridGlyph glyph)
{
    button->setIcon(GridGlyphIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setMinimumWidth(26);
}

// Opens only a dataset that exists and is closed, so calling it on an open table leaves its
// current row alone.
void openIfClosed(DataSet* ds)
{
    if (ds && !ds->isActive())
        ds->open();
}

} // namespace

// The order matters. The data sources come first because binding and the navigators use them. The
// print links must exist before FormCreate, whose ApplyPastureGridFonts sets fonts on them.
// frmPastureRecords is set before FormCreate, so anything FormCreate calls can already find the
// screen.
TfrmPastureRecords::TfrmPastureRecords(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmPastureRecords>())
{
    ui->setupUi(this);
    createDataSources();
    bindDetailsPage();
    CreateColumns();
    for (Platform::DataGrid* grid :
         {ui->dxDBPasturesGrid, ui->dxDBGridAnimalsInCurrentPasture, ui->dxDBGridAnimalsInPastures})
        AttachGridPopupMenus(grid);
    createPrintLinks();
    setUpGridBars();
    createFilterDialogs();
    createDeleteAnimalsMenu();
    setUpSplitter();

    // Count Automatically needs the head count bound to the stays' rules; the program
    // does not bind it elsewhere.
    BindPastureCalculations();
    // previewGrid runs whatever this holds; by default it previews with this screen as parent.
    PreviewExecute = [this](Platform::ComponentPrinter& printer) { printer.preview(this); };
    connectControls();
    frmPastureRecords = this;
    SetPastureScreen(this);
    FormCreate();
}

// Clears each registration only while it still names this screen, so a screen created later keeps
// its own.
TfrmPastureRecords::~TfrmPastureRecords()
{
    if (PastureScreen() == this)
        SetPastureScreen(nullptr);
    if (frmPastureRecords == this)
        frmPastureRecords = nullptr;
}

// Each dataset gets two views: a DataSource for the navigators, the bound details page and the
// filters, and a row source that FormCreate hands to the grid. Both take the dataset as it is now,
// which is null when DM_Livestock is missing, and the screen owns them.
void TfrmPastureRecords::createDataSources()
{
    m_datPastureRecords = new Platform::DataSource(pastureRecords(), this);
    m_datPastureRecords->setObjectName(QStringLiteral("datPastureRecords"));
    m_datAnimalsPastured = new Platform::DataSource(animalsPastured(), this);
    m_datAnimalsPastured->setObjectName(QStringLiteral("datAnimalsPastured"));
    m_datAnimalsInPastures = new Platform::DataSource(animalsInPastures(), this);
    m_datAnimalsInPastures->setObjectName(QStringLiteral("datAnimalsInPastures"));
    m_pastureRows = new Platform::DataSetRowSource(pastureRecords(), this);
    m_animalsPasturedRows = new Platform::DataSetRowSource(animalsPastured(), this);
    m_animalsInPasturesRows = new Platform::DataSetRowSource(animalsInPastures(), this);
}

void TfrmPastureRecords::bindDetailsPage()
{
    // The details page, bound to the current pasture record by the fields its layout names.
    Platform::BindDataControls(ui->tbshtPastureDetails, m_datPastureRecords);
    // The two lookup combos on the details page, each with its list table (null without
    // DM_VRKLists), the button that opens that list's editor, and the list's name for messages.
    const struct {
        Platform::DBLookupCombo* combo;
        Platform::TableStore::Table* list;
        QToolButton* listButton;
        const char* listName;
    } combos[] = {
        {ui->dblcPasture, DM_VRKLists ? DM_VRKLists->tblPastureList : nullptr, ui->sbPasturesList, "Pasture"},
        {ui->dblcPastureSeason, DM_VRKLists ? DM_VRKLists->tblPastureSeasonsList : nullptr, ui->sbPastureSeasonsList,
         "Pasture Seasons"},
    };
    // Each combo looks up and shows the very field it is bound to, as one column, as a drop-down
    // list of 20 rows.
    for (const auto& c : combos) {
        const QString field = c.combo->dataField();
        c.combo->setLookupTable(c.list);
        c.combo->setLookupField(field);
        c.combo->setColumns({{field, 30, field}});
        c.combo->setStyle(Platform::DBLookupCombo::Style::DropDownList);
        c.combo->setDropDownRows(20);
        QToolButton* listButton = c.listButton;
        // The check builds its question around the list's name.
        const QString listName = QString::fromLatin1(c.listName);
        // When the list is empty, the check can click the list button, which connectControls wires
        // to EditLookupList so the user can fill the list.
        c.combo->setEmptyListCheck(listName, [listButton] { listButton->click(); });
        c.combo->setNotInListHelp(listName, listButton->toolTip());
    }
}

void TfrmPastureRecords::createPrintLinks()
{
    // One printer with one link per grid; previewGrid picks the current link before each preview.
    // Only the pastures link prints landscape.
    m_printer = new Platform::ComponentPrinter(this);
    m_printer->setObjectName(QStringLiteral("dxComponentPrinter"));
    m_printer->setPrintTitle(PastureScreenPrintTitle());
    dxComponentPrinterPastures =
        m_printer->addLink(ui->dxDBPasturesGrid, QString(), QStringLiteral("dxComponentPrinterPastures"));
    dxComponentPrinterPastures->setOrientation(QPageLayout::Landscape);
    dxComponentPrinterAnimalsPast = m_printer->addLink(ui->dxDBGridAnimalsInCurrentPasture, QString(),
                                                       QStringLiteral("dxComponentPrinterAnimalsPast"));
    dxComponentPrinterAnimalsInPastures = m_printer->addLink(ui->dxDBGridAnimalsInPastures, QString(),
                                                             QStringLiteral("dxComponentPrinterAnimalsInPastures"));
}

// Each bar works on its own grid and exports to the program's export folder. The navigators show
// only the buttons listed; insert, delete and save have buttons of their own on this screen.
void TfrmPastureRecords::setUpGridBars()
{
    ui->GridToolbarPastures->setGrid(ui->dxDBPasturesGrid);
    ui->GridToolbarAnimalsPast->setGrid(ui->dxDBGridAnimalsInCurrentPasture);
    ui->GridToolbarAnimalsInPastures->setGrid(ui->dxDBGridAnimalsInPastures);
    for (TGridToolbar* bar : {ui->GridToolbarPastures, ui->GridToolbarAnimalsPast, ui->GridToolbarAnimalsInPastures})
        bar->setExportDir(GetExportFolder());

    using B = Platform::DBNavigator::Button;
    ui->dbnPastureRecords->setDataSource(m_datPastureRecords);
    ui->dbnPastureRecords->setVisibleButtons({B::Cancel, B::SaveBookmark, B::RestoreBookmark, B::Locate});
    ui->dbnAnimalsPastured->setDataSource(m_datAnimalsPastured);
    ui->dbnAnimalsPastured->setVisibleButtons({B::Cancel, B::Locate});
    ui->wwNavigatorAnimalsInPastures->setDataSource(m_datAnimalsInPastures);
    ui->wwNavigatorAnimalsInPastures->setVisibleButtons({B::SaveBookmark, B::RestoreBookmark, B::Locate});
    for (Platform::DBNavigator* nav : {ui->dbnPastureRecords, ui->dbnAnimalsPastured, ui->wwNavigatorAnimalsInPastures})
        nav->setRepeat(500, 100);
}

// Filter dialogs for the pastures grid and the all-pastures grid only; the current pasture's stays
// have no filter button.
void TfrmPastureRecords::createFilterDialogs()
{
    fltdlgPastureRecords = new Platform::FilterDialog(this);
    fltdlgPastureRecords->setObjectName(QStringLiteral("fltdlgPastureRecords"));
    fltdlgAnimalsInPastures = new Platform::FilterDialog(this);
    fltdlgAnimalsInPastures->setObjectName(QStringLiteral("fltdlgAnimalsInPastures"));
}

// The drop-down under the delete button offers two removals, both through DeletePastureAnimals:
// only the animals moved out, or all of them. InstantPopup opens the menu on the first click.
void TfrmPastureRecords::createDeleteAnimalsMenu()
{
    pmDeleteAnimals = new QMenu(this);
    pmDeleteAnimals->setObjectName(QStringLiteral("pmDeleteAnimals"));
    QAction* movedOut = pmDeleteAnimals->addAction(DeleteAnimalsMovedOutCaption());
    movedOut->setObjectName(QStringLiteral("pmnuiDeleteAnimalsMovedOut"));
    QAction* all = pmDeleteAnimals->addAction(DeleteAllAnimalsCaption());
    all->setObjectName(QStringLiteral("pmnuiDeleteAll"));
    connect(movedOut, &QAction::triggered, this, [this] { DeletePastureAnimals(PastureAnimalsToDelete::MovedOut); });
    connect(all, &QAction::triggered, this, [this] { DeletePastureAnimals(PastureAnimalsToDelete::All); });
    ui->sbDeleteAnimalDropDown->setMenu(pmDeleteAnimals);
    ui->sbDeleteAnimalDropDown->setPopupMode(QToolButton::InstantPopup);
}

// Stretch factor 0 keeps the pastures pane's width when the window is resized, so the other pane
// takes all the change. The maximum width comes from the screen's width, or from 1280 when the
// widget has no screen yet.
void TfrmPastureRecords::setUpSplitter()
{
    // The pastures pane is dragged between its minimum width (the layout's) and its maximum.
    ui->pnlPastures->setMaximumWidth(PasturesPaneMaximumWidth(screen() ? screen()->geometry().width() : 1280));
    ui->splctlPastures->setStretchFactor(0, 0);
    ui->splctlPastures->setStretchFactor(1, 1);
    ui->splctlPastures->setSizes({560, 600});
}

// The pastures grid is keyed by kRecordID and sorted by pasture name; both stay grids are keyed by
// kStayID, which sbGoToPastureClick locates by. The stays of the current pasture sort by tag
// number.
void TfrmPastureRecords::CreateColumns()
{
    addColumns(ui->dxDBPasturesGrid, kRecordID, kPastureColumns);
    countFooter(ui->dxDBPasturesGrid, QStringLiteral("Pasture"))->setSortOrder(Platform::SortOrder::Ascending);
    addColumns(ui->dxDBGridAnimalsInCurrentPasture, kStayID, kAnimalsPasturedColumns);
    countFooter(ui->dxDBGridAnimalsInCurrentPasture, QStringLiteral("Tag No"))
        ->setSortOrder(Platform::SortOrder::Ascending);
    Platform::DataGrid* view = ui->dxDBGridAnimalsInPastures;
    addColumns(view, kStayID, kAnimalsInPasturesColumns);
    // Only "Date Moved In" sorts the stays of a season; equal dates keep the query's order
    // by tag number.
    countFooter(view, QStringLiteral("Tag No"));
    view->columnByField(QStringLiteral("Date Moved In"))->setSortOrder(Platform::SortOrder::Ascending);
    view->columnByField(QStringLiteral("Pasture"))->setGroupIndex(0);
    view->columnByField(QStringLiteral("Pasture Season"))->setGroupIndex(1);
    // The "Default" summary group counts tag numbers in each pasture and season group, tied to the
    // "Tag No" column by the name addColumns gave it.
    view->setSummaryGroups({{QStringLiteral("Default"),
                             true,
                             {{QStringLiteral("Tag No"), Platform::SummaryType::Count, QStringLiteral("Count is 0"),
                               view->columnByField(QStringLiteral("Tag No"))->name()}}}});
}

// The four buttons move the grid's focused row. Prior and next repeat every 75 ms while held, so a
// long list can be scrolled by holding the button down.
void TfrmPastureRecords::connectNavigation(const GridMoveButtons& buttons, Platform::DataGrid* grid)
{
    connect(buttons.first, &QToolButton::clicked, grid, &Platform::DataGrid::gotoFirst);
    connect(buttons.prior, &QToolButton::clicked, grid, &Platform::DataGrid::gotoPrior);
    connect(buttons.next, &QToolButton::clicked, grid, &Platform::DataGrid::gotoNext);
    connect(buttons.last, &QToolButton::clicked, grid, &Platform::DataGrid::gotoLast);
    for (QToolButton* held : {buttons.prior, buttons.next}) {
        held->setAutoRepeat(true);
        held->setAutoRepeatInterval(75);
    }
    // Pictures, as on the other screens' grid bars, so the bars fit beside the pastures
    // grid on a small screen.
    showAsPicture(buttons.first, GridGlyph::First);
    showAsPicture(buttons.prior, GridGlyph::Prior);
    showAsPicture(buttons.next, GridGlyph::Next);
    showAsPicture(buttons.last, GridGlyph::Last);
}

// Wires every button, combo, page and grid signal on the screen to its handler.
void TfrmPastureRecords::connectControls()
{
    connect(ui->sbInsertLivestockRecord, &QToolButton::clicked, this,
            &TfrmPastureRecords::sbInsertLivestockRecordClick);
    connect(ui->sbSavePastureRecord, &QToolButton::clicked, this, &TfrmPastureRecords::sbSavePastureRecordClick);
    connect(ui->sbSaveAnimalsPastured, &QToolButton::clicked, this, &TfrmPastureRecords::sbSaveAnimalsPasturedClick);
    connect(ui->sbDeleteLivestockRecord, &QToolButton::clicked, this,
            &TfrmPastureRecords::sbDeleteLivestockRecordClick);
    connect(ui->sbDeleteAnimal, &QToolButton::clicked, this, &TfrmPastureRecords::sbDeleteAnimalClick);
    connect(ui->sbEditAnimalsPastured, &QToolButton::clicked, this, &TfrmPastureRecords::sbEditAnimalsPasturedClick);
    connect(ui->sbGoToAnimal, &QToolButton::clicked, this, &TfrmPastureRecords::sbGoToAnimalClick);
    connect(ui->sbGoToAnimal1, &QToolButton::clicked, this, &TfrmPastureRecords::sbGoToAnimalClick);
    connect(ui->sbGoToPasture, &QToolButton::clicked, this, &TfrmPastureRecords::sbGoToPastureClick);
    connect(ui->sbCalcNoOfAnimals, &QToolButton::clicked, this, &TfrmPastureRecords::sbCalcNoOfAnimalsClick);
    connect(ui->chkbCalcAnimalsInPastureAutomatically, &QCheckBox::clicked, this,
            &TfrmPastureRecords::chkbCalcAnimalsInPastureAutomaticallyClick);
    connect(ui->sbPasturesList, &QToolButton::clicked, this,
            [this] { EditLookupList(GetDatabaseFolder(), ui->dblcPasture); });
    connect(ui->sbPastureSeasonsList, &QToolButton::clicked, this,
            [this] { EditLookupList(GetDatabaseFolder(), ui->dblcPastureSeason); });
    connect(ui->dblcPasture, &Platform::DBLookupCombo::dropDown, this, &TfrmPastureRecords::dblcPastureDropDown);
    connect(ui->dblcPasture, &Platform::DBLookupCombo::closeUp, this, &TfrmPastureRecords::dblcPastureCloseUp);
    // The season list is opened only when its drop-down opens, and any failure is guarded so the
    // drop-down still opens.
    connect(ui->dblcPastureSeason, &Platform::DBLookupCombo::dropDown, this, [] {
        if (DM_VRKLists)
            Platform::runGuarded("TfrmPastureRecords::connectControls",
                                 [] { openIfClosed(DM_VRKLists->tblPastureSeasonsList); });
    });
    connect(ui->pgctlPastureRecords, &QTabWidget::currentChanged, this, &TfrmPastureRecords::pgctlPastureRecordsChange);
    connect(ui->sbFilterPastures, &QToolButton::clicked, this,
            [this] { filterGrid(ui->dxDBPasturesGrid, m_datPastureRecords, fltdlgPastureRecords); });
    connect(ui->sbFilterAnimalsInPastures, &QToolButton::clicked, this,
            [this] { filterGrid(ui->dxDBGridAnimalsInPastures, m_datAnimalsInPastures, fltdlgAnimalsInPastures); });
    showAsPicture(ui->sbFilterPastures, GridGlyph::Filter);
    showAsPicture(ui->sbFilterAnimalsInPastures, GridGlyph::Filter);
    connectNavigation(
        {ui->rxsbPasturesGotoFirst, ui->rxsbPasturesGotoPrior, ui->rxsbPasturesGotoNext, ui->rxsbPasturesGotoLast},
        ui->dxDBPasturesGrid);
    connectNavigation({ui->rxsbAnimalPastGotoFirst, ui->rxsbAnimalPastGotoPrior, ui->rxsbAnimalPastGotoNext,
                       ui->rxsbAnimalPastGotoLast},
                      ui->dxDBGridAnimalsInCurrentPasture);
    connectNavigation({ui->rxsbAnimalsInPasturesGotoFirst, ui->rxsbAnimalsInPasturesGotoPrior,
                       ui->rxsbAnimalsInPasturesGotoNext, ui->rxsbAnimalsInPasturesGotoLast},
                      ui->dxDBGridAnimalsInPastures);

    const struct {
        TGridToolbar* bar;
        PastureGrid grid;
    } previews[] = {{ui->GridToolbarPastures, PastureGrid::Pastures},
                    {ui->GridToolbarAnimalsPast, PastureGrid::AnimalsPastured},
                    {ui->GridToolbarAnimalsInPastures, PastureGrid::AnimalsInPastures}};
    for (const auto& p : previews) {
        const PastureGrid grid = p.grid;
        // The preview button of each bar is caught in beforeAction, so previewGrid can set the
        // link and its title before a preview runs.
        connect(p.bar, &TGridToolbar::beforeAction, this, [this, grid](TGridToolbar::TGridToolbarBtn button) {
            if (button == TGridToolbar::nbPreviewGrid)
                previewGrid(grid);
        });
    }
    const struct {
        Platform::DBNavigator* nav;
        const char* field;
    } locates[] = {{ui->dbnPastureRecords, "Pasture"},
                   {ui->dbnAnimalsPastured, "Tag No"},
                   {ui->wwNavigatorAnimalsInPastures, "Tag No"}};
    // Each navigator's locate dialog starts on the field given here.
    for (const auto& l : locates) {
        const QString field = QString::fromLatin1(l.field);
        connect(l.nav, &Platform::DBNavigator::locateDialogCreated, this,
                [field](Platform::LocateDialog* dialog) { SetupLocateDialog(dialog, field, true); });
    }
    // Regrouping a grid rebuilds its summary groups and lays the groups out again through
    // reloadGroups.
    for (Platform::DataGrid* grid :
         {ui->dxDBPasturesGrid, ui->dxDBGridAnimalsInCurrentPasture, ui->dxDBGridAnimalsInPastures})
        connect(grid, &Platform::DataGrid::groupingChanged, this, [this, grid] { reloadGroups(grid); });
    // Moving to another column of an edited stay works its days out again.
    connect(ui->dxDBGridAnimalsInCurrentPasture, &Platform::DataGrid::focusedColumnChanged, this, [] {
        DataSet* stays = animalsPastured();
        if (stays && stays->isActive() && stays->state() == DataSet::State::Edit)
            CalculateDaysPastured(stays);
    });
    // A double click on the all-pastures grid acts like the second Go To Animal button. Since that
    // grid is on the view page, sbGoToAnimalClick reads the animal from the query's row.
    connect(ui->dxDBGridAnimalsInPastures, &Platform::DataGrid::doubleClicked, ui->sbGoToAnimal1, &QToolButton::click);
}

// Marking the query stale means the first PostPastureTables while the view page shows reopens it;
// FormCreate opens only the tables, never the query. The grids get their row sources only after
// the tables are opened, and InitializePastureGrids then loads their saved layouts.
void TfrmPastureRecords::FormCreate()
{
    AnimalsInPasturesStale = true;
    ui->pgctlPastureRecords->setCurrentWidget(ui->tbsthEditPastureRecords);
    ui->pgctlPastureDetails->setCurrentWidget(ui->tbshtPastureDetails);
    {
        // Restores the saved choice with the box's signals blocked. The click handler, which saves
        // the setting and counts heads, does not run.
        const QSignalBlocker block(ui->chkbCalcAnimalsInPastureAutomatically);
        ui->chkbCalcAnimalsInPastureAutomatically->setChecked(SavedSettings.CalcAnimalsInPastureAutomatically);
    }
    if (DM_Livestock) {
        Platform::runGuarded("TfrmPastureRecords::FormCreate", [] {
            openIfClosed(DM_Livestock->tblLivestockLookup);
            openIfClosed(DM_Livestock->tblPastureRecords);
            openIfClosed(DM_Livestock->tblAnimalsPastured);
        });
    }
    if (DM_VRKLists)
        Platform::runGuarded("TfrmPastureRecords::FormCreate", [] {
            openIfClosed(DM_VRKLists->tblPastureList);
            openIfClosed(DM_VRKLists->tblPastureSeasonsList);
        });
    ui->dxDBPasturesGrid->setSource(m_pastureRows);
    ui->dxDBGridAnimalsInCurrentPasture->setSource(m_animalsPasturedRows);
    ui->dxDBGridAnimalsInPastures->setSource(m_animalsInPasturesRows);
    InitializePastureGrids();
}

// The stays grid is the only editable one, matching its editable move-in and move-out columns.
// Each grid loads its layout from its own file and section; the filter is cleared after the load,
// so each grid always opens unfiltered.
void TfrmPastureRecords::InitializePastureGrids()
{
    const struct {
        Platform::DataGrid* grid;
        bool readOnly;
        QString file;
        const char* section;
    } grids[] = {
        {ui->dxDBPasturesGrid, true, GetPasturesGridFileName(), "VRKPasturesGrid"},
        {ui->dxDBGridAnimalsInCurrentPasture, false, GetAnimalsPasturedGridFileName(), "VRKAnimalsPasturedGrid"},
        {ui->dxDBGridAnimalsInPastures, true, GetAnimalsInPasturesGridFileName(), "VRKAnimalsInPasturesGrid"},
    };
    for (const auto& g : grids) {
        InitializeGrid(g.grid, g.readOnly);
        g.grid->setLayoutFileName(g.file);
        g.grid->setLayoutSection(QString::fromLatin1(g.section));
        g.grid->loadLayout();
        g.grid->clearFilter();
    }
    ui->dxDBPasturesGrid->setShowGroupPanel(true);
    ui->dxDBPasturesGrid->setShowFooter(true);
    ui->dxDBPasturesGrid->setShowRowFooter(true);
    ApplyPastureGridFonts();
}

// One chosen font and colour go on all three grids and all three print links, so a preview prints
// in the font the grid shows.
void TfrmPastureRecords::ApplyPastureGridFonts()
{
    const auto [font, color] = ChosenGridFont();
    for (Platform::DataGrid* grid :
         {ui->dxDBPasturesGrid, ui->dxDBGridAnimalsInCurrentPasture, ui->dxDBGridAnimalsInPastures})
        SetGridFonts(grid, font, color);
    for (Platform::GridPrintLink* link :
         {dxComponentPrinterPastures, dxComponentPrinterAnimalsPast, dxComponentPrinterAnimalsInPastures})
        SetGridReportLinkFonts(link, font, color);
}

Platform::DataGrid* TfrmPastureRecords::dxDBPasturesGrid() const
{
    return ui->dxDBPasturesGrid;
}
Platform::DataGrid* TfrmPastureRecords::dxDBGridAnimalsInCurrentPasture() const
{
    return ui->dxDBGridAnimalsInCurrentPasture;
}
Platform::DataGrid* TfrmPastureRecords::dxDBGridAnimalsInPastures() const
{
    return ui->dxDBGridAnimalsInPastures;
}
QTabWidget* TfrmPastureRecords::pgctlPastureRecords() const
{
    return ui->pgctlPastureRecords;
}
QTabWidget* TfrmPastureRecords::pgctlPastureDetails() const
{
    return ui->pgctlPastureDetails;
}

// Empty when there is no current pasture record or its ID is null. Several handlers take an empty
// ID to mean "no record" and stop.
QString TfrmPastureRecords::currentPastureRecordsID() const
{
    return fieldText(pastureRecords(), kRecordID);
}

// Enter and Return move focus to the next control as Tab would. A plain text edit, a grid, or a
// widget whose parent is a grid (such as a cell editor) keeps the key for its own use.
void TfrmPastureRecords::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focused = focusWidget();
        const bool keeps = focused
                           && (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<Platform::DataGrid*>(focused)
                               || qobject_cast<Platform::DataGrid*>(focused->parentWidget()));
        if (!keeps) {
            focusNextChild();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// ---- the operations other screens reach -------------------------------------------------

bool TfrmPastureRecords::PostPastureTables(bool force)
{
    // The stays post only if the records posted, since && stops at the first failure. The query is
    // reopened when forced, or when it is stale and its page is showing, whether or not the posts
    // succeeded. The stale mark clears only when the guarded reopen succeeds. The return value
    // reports only the posts.
    const bool posted =
        PostDataSetOrReport(pastureRecords(), kSource) && PostDataSetOrReport(animalsPastured(), kSource);
    if (force
        || (AnimalsInPasturesStale && ui->pgctlPastureRecords->currentWidget() == ui->tbshtViewAnimalsInPastures)) {
        // The grid lays its rows out once, after the reopening (its own refresh would run
        // the query a second time).
        if (ui->dxDBGridAnimalsInPastures->refreshAfter(
                [] {
                    return Platform::runGuarded("TfrmPastureRecords::PostPastureTables", [] {
                        DataSet* q = animalsInPastures();
                        q->close();
                        q->open();
                    });
                },
                true)) {
            AnimalsInPasturesStale = false;
        }
    }
    return posted;
}

// Refused with no current record; otherwise it runs the free function of the same name under a
// wait cursor.
Platform::Outcome TfrmPastureRecords::UpdatePastureCurrentPasture()
{
    const QString id = currentPastureRecordsID();
    if (id.isEmpty())
        return Platform::Outcome::refused();
    Platform::WaitCursor wait;
    return ::UpdatePastureCurrentPasture(id);
}

// Runs the free function over every record under a wait cursor and passes on its result.
bool TfrmPastureRecords::UpdateAllCurrentPastures()
{
    Platform::WaitCursor wait;
    return ::UpdateAllCurrentPastures();
}

void TfrmPastureRecords::RefreshPasturesGrid()
{
    RefreshGrid(ui->dxDBPasturesGrid, false);
}

void TfrmPastureRecords::RefreshAnimalsInCurrentPastureGrid()
{
    RefreshGrid(ui->dxDBGridAnimalsInCurrentPasture, false);
}

// Repaints first, then refreshes the pastures grid. A query found closed is opened rather than
// refreshed and the method returns, clearing the stale mark only when the opening succeeds. On the
// refresh path the mark is cleared unconditionally.
void TfrmPastureRecords::RefreshFromDatabase()
{
    Platform::WaitCursor wait;
    repaint();
    RefreshGrid(ui->dxDBPasturesGrid, false);
    DataSet* q = animalsInPastures();
    if (q && !q->isActive()) {
        // Closed under the screen (work that closes the herd's datasets on its way): the
        // refresh opens it again, laying the grid out once.
        if (ui->dxDBGridAnimalsInPastures->refreshAfter(
                [q] { return Platform::runGuarded("TfrmPastureRecords::RefreshFromDatabase", [q] { q->open(); }); },
                true))
            AnimalsInPasturesStale = false;
        return;
    }
    // A refresh of the query runs it again.
    RefreshGrid(ui->dxDBGridAnimalsInPastures, false);
    AnimalsInPasturesStale = false;
}

// The target follows the page on show. The view page searches the query by tag number; the edit
// page searches the records by pasture on the details tab, and the stays by tag number on any
// other tab. Each target keeps its own field and value in memory. For example, the first search on
// the details tab finds memory.pastureRecords.field empty, sets it to "Pasture", and later
// searches reuse whatever field the user last chose.
bool TfrmPastureRecords::FindRecord(bool findFirst, PastureFindMemory& memory)
{
    Platform::DataSource* source = m_datAnimalsInPastures;
    FindMemory* remembered = &memory.animalsInPastures;
    QString firstField = QStringLiteral("Tag No");
    if (ui->pgctlPastureRecords->currentWidget() == ui->tbsthEditPastureRecords) {
        if (ui->pgctlPastureDetails->currentWidget() == ui->tbshtPastureDetails) {
            source = m_datPastureRecords;
            remembered = &memory.pastureRecords;
            firstField = QStringLiteral("Pasture");
        } else {
            source = m_datAnimalsPastured;
            remembered = &memory.animalsPastured;
        }
    }
    if (remembered->field.isEmpty())
        remembered->field = firstField;
    return ExecuteLocateDialog(source, findFirst, remembered->field, remembered->value);
}

// A failed dataset refresh is only logged; the grid is refreshed either way, with true passed to
// RefreshGrid.
void TfrmPastureRecords::RefreshAnimalsPastured()
{
    Platform::loggedQuietly("TfrmPastureRecords::RefreshAnimalsPastured", "the stays show on the grid's next refresh",
                            RefreshDataSet(animalsPastured()));
    RefreshGrid(ui->dxDBGridAnimalsInCurrentPasture, true);
}

// ---- pasture records ---------------------------------------------------------------------

void TfrmPastureRecords::sbInsertLivestockRecordClick()
{
    // Insert needs the records table open. Once the guarded insert succeeds, the details tab comes
    // to the front with the pasture combo focused, ready for the new record's name.
    DataSet* records = pastureRecords();
    if (!records || !records->isActive())
        return;
    if (!Platform::runGuarded("TfrmPastureRecords::sbInsertLivestockRecordClick", [records] { records->insert(); }))
        return;
    ui->pgctlPastureDetails->setCurrentWidget(ui->tbshtPastureDetails);
    ui->dblcPasture->setFocus();
}

void TfrmPastureRecords::sbSavePastureRecordClick()
{
    postBothTables();
}

// Shared by Save, Go To Animal and the previews. The pastures grid is refreshed even when a post
// fails, and the result tells the caller whether to go on.
bool TfrmPastureRecords::postBothTables()
{
    // The stays wait for their record: a record that did not post keeps them unposted.
    const bool posted =
        PostDataSetOrReport(pastureRecords(), kSource) && PostDataSetOrReport(animalsPastured(), kSource);
    RefreshPasturesGrid();
    return posted;
}

void TfrmPastureRecords::sbSaveAnimalsPasturedClick()
{
    // Posts only the stays; a pending record edit stays as it is.
    PostDataSetOrReport(animalsPastured(), kSource);
}

void TfrmPastureRecords::sbDeleteLivestockRecordClick()
{
    // The checks run in order: any record at all, then the user's yes, then a successful delete.
    // The records are reopened with kRecordID and the stays refreshed, each failure only logged,
    // then both grids are refreshed. Every current pasture is then updated, because the deleted
    // record's ID is gone and a single-record update would use whichever record is current now.
    DataSet* records = pastureRecords();
    if (!hasRows(records)) {
        Platform::messages().showInformation(NoPastureRecordsMessage());
        return;
    }
    if (!Platform::messages().askYesNo(DeletePastureRecordQuestion()))
        return;
    if (!DeleteCurrentRecord(records))
        return;
    Platform::loggedQuietly("TfrmPastureRecords::sbDeletePastureRecordClick",
                            "the record is deleted; the grids show it on their next refresh",
                            ReopenDataSet(records, kRecordID));
    Platform::loggedQuietly("TfrmPastureRecords::sbDeletePastureRecordClick",
                            "the record is deleted; the grids show it on their next refresh",
                            RefreshDataSet(animalsPastured()));
    RefreshPasturesGrid();
    RefreshAnimalsInCurrentPastureGrid();
    if (!UpdateAllCurrentPastures())
        ShowError(CannotUpdateAllCurrentPasturesMessage(), kSource);
}

// ---- animals pastured -------------------------------------------------------------------

void TfrmPastureRecords::sbDeleteAnimalClick()
{
    // Removes the focused stay only; the current pasture update then runs for the current record
    // alone, and a refused or failed outcome is shown with its details.
    DataSet* stays = animalsPastured();
    if (!hasRows(stays)) {
        Platform::messages().showInformation(NoAnimalsToDeleteMessage());
        return;
    }
    if (!Platform::messages().askYesNo(DeleteSelectedAnimalQuestion()))
        return;
    if (!DeleteCurrentRecord(stays))
        return;
    RefreshAnimalsInCurrentPastureGrid();
    if (const Platform::Outcome updated = UpdatePastureCurrentPasture(); !updated)
        ShowError(CannotUpdateAllCurrentPasturesMessage(), kSource, updated);
}

void TfrmPastureRecords::DeletePastureAnimals(PastureAnimalsToDelete which)
{
    // Removes the current record's stays through RemoveAnimalFromPasture with "-1" as its second
    // argument; the third argument is true only for the moved-out choice. Afterwards the heads are
    // counted and the move dates set from the stays left, whatever the automatic setting, then the
    // current pastures and both grids are updated.
    DataSet* stays = animalsPastured();
    if (!hasRows(stays)) {
        Platform::messages().showInformation(NoAnimalsToDeleteMessage());
        return;
    }
    if (!Platform::messages().askYesNo(DeletePastureAnimalsQuestion(which)))
        return;
    const QString id = currentPastureRecordsID();
    if (!RemoveAnimalFromPasture(id, QStringLiteral("-1"), which == PastureAnimalsToDelete::MovedOut)) {
        ShowError(CannotRemoveAnimalsMessage(), kSource);
        return;
    }
    Platform::loggedQuietly("TfrmPastureRecords::deleteAnimals",
                            "the stays are removed; the grid shows it on its next refresh", RefreshDataSet(stays));
    CalculateAnimalsInPasture(id);
    UpdatePastureDates(pastureRecords(), id);
    if (const Platform::Outcome updated = UpdatePastureCurrentPasture(); !updated)
        ShowError(CannotUpdateAllCurrentPasturesMessage(), kSource, updated);
    RefreshPasturesGrid();
    RefreshAnimalsInCurrentPastureGrid();
}

void TfrmPastureRecords::sbEditAnimalsPasturedClick()
{
    // Any pending edit must post before the wizard runs, and a record is required for it to work
    // on.
    if (!PostDataSetOrReport(pastureRecords(), kSource) || !PostDataSetOrReport(animalsPastured(), kSource))
        return;
    if (currentPastureRecordsID().isEmpty()) {
        Platform::messages().showInformation(PastureRecordNeededMessage());
        return;
    }
    // The wizard writes many stays at once: the heads are counted once at the end, not
    // after every stay.
    const bool automatic = SavedSettings.CalcAnimalsInPastureAutomatically;
    // The suspension starts here, and counting.reset() ends it right after the wizard rather than
    // at the end of the method. The setting is read before the wizard runs.
    std::optional<SuspendAutomaticPastureCount> counting(std::in_place);
    QStringList changed;
    Platform::quietly("fPastureRecords",
                      "the wizard reports its own failures; the automatic count comes back below either way", [&] {
                          ShowEditAnimalsPasturedWizard(&changed);
                          RefreshAnimalsPastured();
                          if (!UpdateAllCurrentPastures())
                              ShowError(CannotUpdateAllCurrentPasturesMessage(), kSource);
                      });
    counting.reset();
    // The current record, and the record a Relocate moved the animals into: its heads
    // changed as much as the current one's.
    const QString id = currentPastureRecordsID();
    // For example, with changed = {"12"} from a Relocate and current record "7", the list becomes
    // {"7", "12"}, and each record is counted once. A current ID already in the list is not added
    // twice.
    if (!id.isEmpty() && !changed.contains(id))
        changed.prepend(id);
    if (automatic) {
        for (const QString& record : std::as_const(changed))
            CalculateAnimalsInPasture(record);
    }
    // The records are reopened so the grid shows the new counts. Marking the query stale makes its
    // page reopen it the next time it shows.
    Platform::loggedQuietly("TfrmPastureRecords",
                            "the head counts are written; the grid shows them on its next refresh",
                            ReopenDataSet(pastureRecords(), kRecordID));
    RefreshPasturesGrid();
    AnimalsInPasturesStale = true;
}

// Counts the current record on request, whatever the automatic setting. A record row with an empty
// ID is reported as an error, not as missing records.
void TfrmPastureRecords::sbCalcNoOfAnimalsClick()
{
    DataSet* records = pastureRecords();
    if (!hasRows(records)) {
        Platform::messages().showInformation(NoPastureRecordsMessage());
        return;
    }
    const QString id = currentPastureRecordsID();
    if (id.isEmpty()) {
        ShowError(CannotCalculateAnimalsInPastureMessage(), kSource);
        return;
    }
    CalculateAnimalsInPasture(id);
    Platform::loggedQuietly("TfrmPastureRecords",
                            "the head counts are written; the grid shows them on its next refresh",
                            ReopenDataSet(records, kRecordID));
    RefreshPasturesGrid();
}

// The choice is saved at once. Turning it on counts the current record straight away; turning it
// off changes nothing else.
void TfrmPastureRecords::chkbCalcAnimalsInPastureAutomaticallyClick(bool checked)
{
    SavedSettings.CalcAnimalsInPastureAutomatically = checked;
    SaveSettings();
    const QString id = currentPastureRecordsID();
    if (checked && !id.isEmpty()) {
        CalculateAnimalsInPasture(id);
        Platform::loggedQuietly("TfrmPastureRecords",
                                "the head counts are written; the grid shows them on its next refresh",
                                ReopenDataSet(pastureRecords(), kRecordID));
        RefreshPasturesGrid();
    }
}

// Remembers the name before the list opens, so dblcPastureCloseUp can tell whether the user
// changed it.
void TfrmPastureRecords::dblcPastureDropDown()
{
    OldPastureName = ui->dblcPasture->text();
    if (DM_VRKLists)
        Platform::runGuarded("TfrmPastureRecords::dblcPastureDropDown",
                             [] { openIfClosed(DM_VRKLists->tblPastureList); });
}

// Whether to ask at all is left to PastureRenameNeedsAsking, given the old name, the new one and
// whether the record is being edited or inserted. On a yes the old name is updated so a repeated
// close-up does not ask again. On a no, both the field and the combo's text go back to the old
// name.
void TfrmPastureRecords::dblcPastureCloseUp()
{
    DataSet* records = pastureRecords();
    if (!records || !records->isActive())
        return;
    const bool editing = records->state() == DataSet::State::Edit || records->state() == DataSet::State::Insert;
    const QString now = fieldText(records, QStringLiteral("Pasture"));
    if (!PastureRenameNeedsAsking(OldPastureName, now, editing))
        return;
    if (Platform::messages().askYesNo(RenamePastureQuestion())) {
        // Asked once per choice: the list may report its closing more than once.
        OldPastureName = now;
        return;
    }
    const QString old = OldPastureName;
    Platform::runGuarded("TfrmPastureRecords::dblcPastureCloseUp",
                         [records, &old] { records->fieldByName(QStringLiteral("Pasture")).setValue(old); });
    ui->dblcPasture->lineEdit()->setText(old);
}

// ---- going to an animal or a pasture ----------------------------------------------------

void TfrmPastureRecords::sbGoToAnimalClick()
{
    // An edit that cannot be saved stays on screen for the user to put right.
    if (!postBothTables())
        return;
    // On the view page the animal comes from the query's row; on the edit page, from the focused
    // stay.
    const bool viewPage = ui->pgctlPastureRecords->currentWidget() == ui->tbshtViewAnimalsInPastures;
    const QString animalID = fieldText(viewPage ? animalsInPastures() : animalsPastured(), kAnimalID);
    if (animalID.isEmpty()) {
        Platform::messages().showInformation(NoAnimalsToSearchMessage());
        return;
    }
    ShowAnimalOnLivestockScreen(this, animalID, kSource);
}

void TfrmPastureRecords::sbGoToPastureClick()
{
    // Both IDs come from the query's focused row. The pasture is found first, and the stays grid
    // is refreshed because the current record has just changed; then the stay is found within that
    // record. Only when both are found do the pages switch and the stays grid take focus.
    DataSet* rows = animalsInPastures();
    const QString recordID = fieldText(rows, kRecordID);
    const QString stayID = fieldText(rows, kStayID);
    if (recordID.isEmpty() || stayID.isEmpty()) {
        Platform::messages().showInformation(NoPasturesOrAnimalsToSearchMessage());
        return;
    }
    if (!ui->dxDBPasturesGrid->locateKey(recordID)) {
        ShowError(CannotLocatePastureMessage(), kSource);
        return;
    }
    RefreshAnimalsInCurrentPastureGrid();
    if (!ui->dxDBGridAnimalsInCurrentPasture->locateKey(stayID)) {
        ShowError(CannotLocateAnimalMessage(), kSource);
        return;
    }
    ui->pgctlPastureRecords->setCurrentWidget(ui->tbsthEditPastureRecords);
    ui->pgctlPastureDetails->setCurrentWidget(ui->tbshtAnimalsPastured);
    ui->dxDBGridAnimalsInCurrentPasture->setFocus();
}

// ---- pages, grids, previews -------------------------------------------------------------

void TfrmPastureRecords::pgctlPastureRecordsChange()
{
    // Leaving or entering a page posts both tables, and reopens the query when the view page now
    // shows and the query is stale.
    PostPastureTables(false);
}

// Collapsing and then expanding every group lays the new grouping out with all groups open.
void TfrmPastureRecords::reloadGroups(Platform::DataGrid* grid)
{
    SetGridSummaryGroup(grid);
    grid->collapseAll();
    grid->expandAll();
}

// The dialog runs against the source with an empty string; the filter is then applied, and the
// grid is shown filtered.
void TfrmPastureRecords::filterGrid(Platform::DataGrid* grid, Platform::DataSource* source,
                                    Platform::FilterDialog* dialog)
{
    ExecuteFilterDialog(dialog, source, QString());
    ExecuteFilter(source, dialog, [grid] { ShowFilteredGrid(grid, true); });
}

// The two edit-page grids post first. The all-pastures grid previews without posting, since its
// query does not show unsaved edits anyway.
void TfrmPastureRecords::previewGrid(PastureGrid grid)
{
    // A preview of the edit page after a failed post would print rows that are not saved.
    if (grid != PastureGrid::AnimalsInPastures && !postBothTables())
        return;
    // Only the stays' title carries the current record's pasture and season; for the other two
    // grids both stay empty.
    Platform::GridPrintLink* link = dxComponentPrinterAnimalsInPastures;
    QString pasture, season;
    if (grid == PastureGrid::Pastures) {
        link = dxComponentPrinterPastures;
    } else if (grid == PastureGrid::AnimalsPastured) {
        link = dxComponentPrinterAnimalsPast;
        pasture = fieldText(pastureRecords(), QStringLiteral("Pasture"));
        season = fieldText(pastureRecords(), QStringLiteral("Pasture Season"));
    }
    m_printer->setCurrentLink(link);
    link->setReportTitle(PastureGridPrintTitle(grid, pasture, season));
    if (PreviewExecute)
        PreviewExecute(*m_printer);
}

// ---- showing -----------------------------------------------------------------------------

bool ShowPastureScreen(QMdiArea* mdiArea)
{
    // The constructor registers the new screen in frmPastureRecords, so the result of new is not
    // kept. Each showing, new or not, refreshes the stays and posts both tables.
    return Platform::ShowScreen(
        mdiArea, QStringLiteral("subPastureRecords"),
        [] {
            if (!frmPastureRecords)
                new TfrmPastureRecords;
            frmPastureRecords->RefreshAnimalsPastured();
            frmPastureRecords->PostPastureTables(false);
            return frmPastureRecords;
        },
        "ShowPastureScreen", CannotInitializePastureScreenMessage());
}

// Does nothing while no pasture screen exists.
void ApplyPastureGridFonts()
{
    if (frmPastureRecords)
        frmPastureRecords->ApplyPastureGridFonts();
}

// With no screen there is nothing to post, so it reports success.
bool PostPastureTables(bool force)
{
    return !frmPastureRecords || frmPastureRecords->PostPastureTables(force);
}

// Frees the screen through Platform::FreeScreen; the destructor clears frmPastureRecords.
void FreePastureScreen()
{
    Platform::FreeScreen(frmPastureRecords);
}

void RefreshPastureScreen()
{
    // Refreshes only while the screen exists and the records table is open.
    if (frmPastureRecords && pastureRecords() && pastureRecords()->isActive())
        frmPastureRecords->RefreshFromDatabase();
}

bool FindPastureRecord(bool findFirst, PastureFindMemory& memory)
{
    // Tells the user the screen is not open and reports that nothing was found.
    if (!frmPastureRecords) {
        Platform::messages().showInformation(PastureScreenNotActiveMessage());
        return false;
    }
    return frmPastureRecords->FindRecord(findFirst, memory);
}
