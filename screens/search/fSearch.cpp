/*
 * A modal dialog that lists any dataset in a grid and lets the user pick one row. ShowSearchScreen
 * builds the single dialog on first use, calls Prepare with the caller's parameters and runs it.
 * Prepare rebinds the data source, row source and filter dialog to the dataset, builds the columns
 * and loads the saved layout. The column best fit waits for showEvent, and done saves the layout
 * on every close and, for Go to Record, moves the dataset to the chosen row.
 */
#include "screens/search/fSearch.h"
#include "ui_fSearch.h"

#include "screens/search/pSearch.h"

#include "components/dxGridMenus.h"
#include "components/pCommonDBDialogs.h"
#include "components/pDevExpress.h"
#include "platform/widgets/GridGlyphs.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/ProgramFolders.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/FileDialogs.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/dataaware/LocateDialog.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridPrint.h"
#include "platform/tablestore/DataSet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QTreeView>

#include <optional>

// A guarded pointer: it turns null when the dialog is deleted, so the next ShowSearchScreen builds
// a new one.
QPointer<TfrmSearch> frmSearch;

namespace {

const QString kSource = QStringLiteral("frmSearch");

// The export menu: its items and the export behind each.
struct ExportInfo {
    const char* item;
    const char* caption;
    GridExportKind kind;
};

// Each entry becomes one action of the export menu, and its kind is captured by value for
// exportGrid.
const ExportInfo kExports[] = {
    {"mnuiExportToMicrosoftExcel", "Export To Microsoft Excel...", GridExportKind::Excel},
    {"mnuiExportToTextcsv", "Export To Text (csv)...", GridExportKind::CSV},
    {"mnuiExportToTextTab", "Export To Text (tab delimited)...", GridExportKind::Text},
    {"mnuiExportToHTML", "Export To HTML...", GridExportKind::HTML},
};

QSize screenSize(const QWidget* w)
{
    // A widget that is not yet placed on a screen reports none, so the primary screen's size is
    // used.
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s->availableGeometry().size();
}

} // namespace

TfrmSearch::TfrmSearch(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSearch>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSearch"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);

    m_datSearch = new Platform::DataSource(this);
    m_datSearch->setObjectName(QStringLiteral("datSearch"));
    // The row source starts without a dataset; Prepare gives it one, and the grid reads its rows
    // through it.
    m_rows = new Platform::DataSetRowSource(nullptr, this);
    m_fltdlgSearch = new Platform::FilterDialog(this);
    m_fltdlgSearch->setObjectName(QStringLiteral("fltdlgSearch"));
    m_fltdlgSearch->setCaption(QStringLiteral("Filter Search Records"));
    m_printer = new Platform::ComponentPrinter(this);
    m_printer->setObjectName(QStringLiteral("dxComponentPrinter"));
    m_printer->setPrintTitle(QStringLiteral("Pastorin Records"));
    // The print link is bound to the search grid, so a preview prints its rows under the title
    // passed to PrintGrid.
    m_printLink = m_printer->addLink(ui->dxDBGridSearch, QString(), QStringLiteral("dxComponentPrinterLinkSearch"));

    Platform::DataGrid* grid = ui->dxDBGridSearch;
    grid->setLayoutSection(QStringLiteral("VRKSearchGrid"));
    grid->setAutoSearch(true);
    grid->setAutoSort(true);
    grid->setMultiSort(true);
    grid->setStoreToIniFile(true);
    AttachGridPopupMenus(grid);

    const struct {
        QToolButton* button;
        GridGlyph glyph;
    } glyphs[] = {
        {ui->rxsbSearchGotoFirst, GridGlyph::First},
        {ui->rxsbSearchGotoPrev, GridGlyph::Prior},
        {ui->rxsbSearchGotoNext, GridGlyph::Next},
        {ui->rxsbSearchGotoLast, GridGlyph::Last},
        {ui->sbSearchGridResizeColumns, GridGlyph::ResizeColumns},
        {ui->sbSearchGridFullExpand, GridGlyph::FullExpand},
        {ui->sbSearchGridFullCollapse, GridGlyph::FullCollapse},
        {ui->sbSearchPreviewGrid, GridGlyph::PreviewGrid},
        {ui->sbFilterSearch, GridGlyph::Filter},
        {ui->sbSearchColumnsCustomizing, GridGlyph::CustomizeColumns},
        {ui->rxsbExport, GridGlyph::Export},
    };
    for (const auto& g : glyphs) {
        g.button->setIcon(GridGlyphIcon(g.glyph));
        g.button->setIconSize(QSize(16, 16));
    }
    // The five lines of help and not a pixel more.
    const QFontMetrics metrics(ui->Memo4->font());
    // For example, a line spacing of 16 and a document margin of 4 give 16 × 5 + 8 + 4 = 92
    // pixels.
    ui->Memo4->setFixedHeight(metrics.lineSpacing() * 5 + 2 * int(ui->Memo4->document()->documentMargin()) + 4);
    ui->rxsbSearchGotoPrev->setRepeating(true, 75, 75);
    ui->rxsbSearchGotoNext->setRepeating(true, 75, 75);

    m_exportMenu = new QMenu(this);
    m_exportMenu->setObjectName(QStringLiteral("PopupMenu1"));
    for (const ExportInfo& e : kExports) {
        QAction* a = m_exportMenu->addAction(QString::fromLatin1(e.caption));
        a->setObjectName(QString::fromLatin1(e.item));
        connect(a, &QAction::triggered, this, [this, kind = e.kind] { exportGrid(kind); });
    }
    ui->rxsbExport->setMenu(m_exportMenu);
    // InstantPopup opens the export menu on the first click of the button.
    ui->rxsbExport->setPopupMode(QToolButton::InstantPopup);

    using Button = Platform::DBNavigator::Button;
    ui->dbnSearch->setDataSource(m_datSearch);
    ui->dbnSearch->setVisibleButtons({Button::Locate});
    ui->dbnSearch->setHint(Button::Locate, QStringLiteral("Locate a specific field value"));
    ui->dbnSearch->button(Button::Locate)->setObjectName(QStringLiteral("dbnSearchLocateDialog"));
    ui->dbnSearch->button(Button::Locate)->setRepeating(true, 500, 100);
    // The locate dialog is set up when the navigator creates it, from SearchParams at that moment,
    // so it uses the display field of the search in progress.
    connect(ui->dbnSearch, &Platform::DBNavigator::locateDialogCreated, this,
            [this](Platform::LocateDialog* dialog) { SetupLocateDialog(dialog, SearchParams.DisplayField, true); });

    connect(ui->rxsbSearchGotoFirst, &Platform::RepeatButton::activated, grid, &Platform::DataGrid::gotoFirst);
    connect(ui->rxsbSearchGotoPrev, &Platform::RepeatButton::activated, grid, &Platform::DataGrid::gotoPrior);
    connect(ui->rxsbSearchGotoNext, &Platform::RepeatButton::activated, grid, &Platform::DataGrid::gotoNext);
    connect(ui->rxsbSearchGotoLast, &Platform::RepeatButton::activated, grid, &Platform::DataGrid::gotoLast);
    connect(ui->sbSearchGridResizeColumns, &QToolButton::clicked, grid, &Platform::DataGrid::bestFitAll);
    connect(ui->sbSearchGridFullExpand, &QToolButton::clicked, grid, &Platform::DataGrid::expandAll);
    connect(ui->sbSearchGridFullCollapse, &QToolButton::clicked, grid, &Platform::DataGrid::collapseAll);
    connect(ui->sbSearchPreviewGrid, &QToolButton::clicked, this,
            [this] { PrintGrid(m_printer, m_printLink, SearchParams.Title); });
    connect(ui->sbFilterSearch, &QToolButton::clicked, this, &TfrmSearch::filterSearch);
    connect(ui->sbSearchColumnsCustomizing, &QToolButton::clicked, this, [this] {
        const QSize s = screenSize(this);
        // The column chooser opens near the middle of the screen: on a 1920 × 1040 area it appears
        // at (910, 420).
        ui->dxDBGridSearch->showColumnChooser(QPoint(s.width() / 2 - 50, s.height() / 2 - 100));
    });
    connect(ui->bitbtnGoToRecord, &QPushButton::clicked, this, [this] {
        // GoToRecord is set before accept, so done, which runs inside accept, already sees it.
        GoToRecord = true;
        accept();
    });
    connect(ui->bitbtnClose, &QPushButton::clicked, this, [this] {
        GoToRecord = false;
        reject();
    });
    // The grid reports double clicks on data rows only: a header, group row or
    // footer is no choice of a record.
    connect(grid, &Platform::DataGrid::doubleClicked, ui->bitbtnGoToRecord, &QPushButton::click);
    connect(grid, &Platform::DataGrid::groupingChanged, this, &TfrmSearch::reloadGroupList);

    SizeSearchScreen();
}

TfrmSearch::~TfrmSearch()
{
    // The grid lets go of the row source before the dialog's children, the row source among them,
    // are destroyed.
    ui->dxDBGridSearch->setSource(nullptr);
}

void TfrmSearch::SizeSearchScreen()
{
    // SearchScreenGeometry changes only a size still at 600 × 400, so once the window is enlarged,
    // later calls keep the user's size and only recentre it.
    const QRect place = SearchScreenGeometry(screenSize(this), size());
    resize(place.size());
    // move() places the frame: under a window manager the title bar, not the inside of
    // the window, is at the screen's left and top.
    move(place.topLeft());
}

void TfrmSearch::Prepare(const recSearchParams& params)
{
    SearchParams = params;
    GoToRecord = false;
    Platform::DataGrid* grid = ui->dxDBGridSearch;
    // The grid is detached while the dataset is swapped and reopened, so it does not follow the
    // close and open; it is attached again once the dataset is open.
    grid->setSource(nullptr);
    m_datSearch->setDataSet(params.DataSet);
    m_rows->setDataSet(params.DataSet);
    // A null DataSet is accepted: the sources are cleared and nothing is reopened.
    if (params.DataSet) {
        params.DataSet->close();
        params.DataSet->open();
    }
    grid->setSource(m_rows);
    m_fltdlgSearch->setDataSource(m_datSearch);

    {
        // The grid follows the dataset again once the columns, look and sort are set:
        // one reload then, instead of one for every column built.
        struct HeldBack {
            Platform::TableStore::DataSet* d;
            // This guard pairs disableControls with enableControls, so the dataset updates its
            // controls again even when a step below throws; a null dataset is skipped.
            explicit HeldBack(Platform::TableStore::DataSet* ds) : d(ds)
            {
                if (d)
                    d->disableControls();
            }
            ~HeldBack()
            {
                if (d)
                    d->enableControls();
            }
        } heldBack(params.DataSet);
        // No current row to bring back while the columns are built: each would lay out every row.
        grid->view()->setCurrentIndex(QModelIndex());
        // A failure to build the columns is reported, but Prepare goes on with whatever columns
        // exist.
        if (!CreateGridColumns(grid, params.KeyField))
            ShowError(SearchGridColumnsFailedMessage(), kSource);
        // The look and the user's font first, so that the best fit measures the text as shown.
        InitializeGrid(grid, true);
        SetGridFonts(grid, params.FontDialog);
        // Cleared first, so that a failure inside the quiet block below leaves neither the
        // expanding nor a pending best fit.
        m_bestFitPending = false;
        // A display field that names no column leaves the grid unsorted and without a count.
        if (Platform::GridColumn* display = grid->columnByField(params.DisplayField)) {
            Platform::quietly("fSearch", "the result grid shows its rows unsorted and without the count", [&] {
                grid->beginUpdate();
                display->setSortOrder(Platform::SortOrder::Ascending);
                display->setFooterFormat(QStringLiteral("Count is 0"));
                display->setFooterSummaryType(Platform::SummaryType::Count);
                grid->endUpdate();
                // The best fit measures the rows on screen: it runs when the window is shown.
                m_bestFitPending = true;
            });
        }
    }
    // The rows were read once when the grid took the dataset again; the groups open.
    if (m_bestFitPending)
        grid->expandAll();
    SizeSearchScreen();

    // The resolved file is stored back in SearchParams, so done saves to the same file the layout
    // was loaded from.
    SearchParams.LayoutFile = SearchLayoutFileName(params.LayoutFile, GetSettingsFolder(),
                                                   params.DataSet ? params.DataSet->name() : QString());
    grid->setLayoutFileName(SearchParams.LayoutFile);
    grid->loadLayout();
    // Any filter left on the grid is dropped after loading, so each search starts with all rows.
    grid->clearFilter();
}

void TfrmSearch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag is cleared first, so the best fit runs once per Prepare and not on every later
    // show; clicking the button runs the same bestFitAll the user gets.
    if (m_bestFitPending) {
        m_bestFitPending = false;
        ui->sbSearchGridResizeColumns->click();
    }
}

// QDialog routes Go to Record, Close, Escape and the frame's close button through done, so the
// layout is saved on every close.
void TfrmSearch::done(int result)
{
    Platform::DataGrid* grid = ui->dxDBGridSearch;
    // A grid whose layout file name was cleared gets the one that Prepare resolved.
    if (grid->layoutFileName().isEmpty())
        grid->setLayoutFileName(SearchParams.LayoutFile);
    grid->saveLayout();
    // currentSourceRow maps the grid's row, after sorting and grouping, back to a row of the
    // dataset; a negative value means no data row, and the dataset then stays where it was.
    if (result == QDialog::Accepted && GoToRecord && grid->currentSourceRow() >= 0)
        m_rows->setCurrentRow(grid->currentSourceRow());
    QDialog::done(result);
}

void TfrmSearch::reloadGroupList()
{
    // Resetting the summary group and then collapsing and expanding everything rebuilds the group
    // rows, so after a grouping change every group shows open with its summaries.
    Platform::DataGrid* grid = ui->dxDBGridSearch;
    SetGridSummaryGroup(grid);
    grid->collapseAll();
    grid->expandAll();
}

void TfrmSearch::filterSearch()
{
    ExecuteFilterDialog(m_fltdlgSearch, m_datSearch, SearchParams.DisplayField);
    // The filter read the rows again and the grid laid them out, on the dataset's first
    // record: reading and laying them out once more would show the same; the groups open.
    if (m_fltdlgSearch->execute())
        ui->dxDBGridSearch->expandAll();
}

void TfrmSearch::exportGrid(GridExportKind kind)
{
    // The user is asked for the file, starting in the program's export folder.
    ExportGridAskingForFile(kind, ui->dxDBGridSearch, GetExportFolder());
}

bool ShowSearchScreen(const recSearchParams& params)
{
    try {
        // Held in an optional so that the wait cursor ends before exec and not while the user
        // works in the dialog.
        std::optional<Platform::WaitCursor> wait(std::in_place);
        if (!frmSearch) {
            // The dialog takes as its parent the window the user is in: an open modal dialog
            // first, otherwise the active window.
            QWidget* parent = QApplication::activeModalWidget();
            if (!parent)
                parent = QApplication::activeWindow();
            frmSearch = new TfrmSearch(parent);
            if (!parent) // a window of its own: freed when the program ends
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, frmSearch.data(), &QObject::deleteLater);
        }
        frmSearch->Prepare(params);
        wait.reset();
        frmSearch->exec();
        // frmSearch is checked again because the dialog may have been deleted while exec ran, for
        // instance by the deleteLater at quit.
        return frmSearch && frmSearch->GoToRecord;
    } catch (...) {
        // Any exception from building or preparing the dialog ends here: the cursor is reset, the
        // failure is reported, and the caller gets false, as for Close.
        Platform::resetCursor();
        Platform::reportFailure("ShowSearchScreen", SearchOpenFailedMessage());
        return false;
    }
}
