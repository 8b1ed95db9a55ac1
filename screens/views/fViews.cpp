#include "screens/views/fViews.h"
#include "ui_fViews.h"

#include "screens/views/pViews.h"

#include "components/dxGridMenus.h"
#include "components/pDevExpress.h"
#include "screens/livestock/fLivestockData.h"

#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pVRKCommon.h"
#include "platform/core/Dates.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/ProgramFolders.h"
#include "platform/core/TextHelpers.h"

#include "platform/core/Cursor.h"
#include "platform/core/Exception.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DataSource.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPrint.h"
#include "platform/widgets/ScreenSubWindow.h"
#include "platform/widgets/SplitterPaneLimit.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

using Platform::TableStore::DataSet;

TfrmViews* frmViews = nullptr;

namespace {

const QString kSource = QStringLiteral("frmViews");
const QString kKeyField = QStringLiteral("Animal_ID");
constexpr int kCommentsPageMargin = 160;
constexpr int kCommentsDefaultHeight = 110;

// The grid's columns: field, caption, width wide enough for the caption and a few tag
// numbers, footer total and its format.
struct BirthAverageColumn {
    const char* field;
    const char* caption;
    int width;
    Platform::SummaryType footer;
    const char* footerFormat;
};

const BirthAverageColumn kColumns[] = {
    {"Animal_ID", "Animal_ID", 100, Platform::SummaryType::None, nullptr},
    {"DamTagNo", "Dam's Tag No", 95, Platform::SummaryType::Count, "Count is 0"},
    {"OffspringTagNos", "Offspring Tag No's", 220, Platform::SummaryType::None, nullptr},
    {"MaleCount", "Male Count", 80, Platform::SummaryType::Sum, "Sum is 0"},
    {"FemaleCount", "Female Count", 90, Platform::SummaryType::Sum, "Sum is 0"},
    {"TotalCount", "Total Count", 80, Platform::SummaryType::Sum, "Sum is 0"},
    {"Group", "Dam's Group", 110, Platform::SummaryType::None, nullptr},
    {"DeadOffspringTagNos", "Dead Offspring Tag No's", 160, Platform::SummaryType::None, nullptr},
    {"OrphanOffspringTagNos", "Orphan Offspring Tag No's", 170, Platform::SummaryType::None, nullptr},
    {"CulledOffspringTagNos", "Culled Offspring Tag No's", 170, Platform::SummaryType::None, nullptr},
    {"Comments", "Comments", 200, Platform::SummaryType::None, nullptr},
};

DataSet* birthAverages()
{
    return DM_Views ? DM_Views->qryBirthAverages : nullptr;
}

// The dam of the current row; empty when there is none.
QString currentDamID()
{
    DataSet* rows = birthAverages();
    if (!rows || !rows->isActive() || rows->isEmpty())
        return {};
    const Platform::TableStore::Field& id = rows->fieldByName(kKeyField);
    return id.isNull() ? QString() : id.asString();
}

void setThemeIcon(QAbstractButton* button, const char* themeName)
{
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(themeName));
    if (!icon.isNull())
        button->setIcon(icon);
}

// The first dam current, and the group row above her in sight when the list is grouped.
void showFirstRow(Platform::DataGrid* grid)
{
    grid->gotoFirst();
    grid->view()->scrollToTop();
}

// The same when the first dam is current already (the screen shown again).
void keepFirstRowsInSight(Platform::DataGrid* grid)
{
    if (grid->model()->viewPositionOf(grid->currentSourceRow()) == 0)
        grid->view()->scrollToTop();
}

// SuspendPageRefresh set for one showing and cleared after it on every path: a showing
// that failed must not leave the Livestock pages standing still either.
class PageRefreshSuspended {
public:
    PageRefreshSuspended() { SuspendPageRefresh = true; }
    ~PageRefreshSuspended() { SuspendPageRefresh = false; }
    PageRefreshSuspended(const PageRefreshSuspended&) = delete;
    PageRefreshSuspended& operator=(const PageRefreshSuspended&) = delete;
};

// Counts the screen's own closing and reopening of the list while it lasts.
class OwnReload {
public:
    explicit OwnReload(int& depth) : m_depth(depth) { ++m_depth; }
    ~OwnReload() { --m_depth; }
    OwnReload(const OwnReload&) = delete;
    OwnReload& operator=(const OwnReload&) = delete;

private:
    int& m_depth;
};

} // namespace

TfrmViews::TfrmViews(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmViews>())
{
    ui->setupUi(this);
    setThemeIcon(ui->sbGoToDam, "go-jump");
    setThemeIcon(ui->sbSaveBirthAverages, "document-save");
    setThemeIcon(ui->bitbtnRefresh, "view-refresh");

    m_rows = new Platform::DataSetRowSource(birthAverages(), this);
    m_commentsSource = new Platform::DataSource(DM_Views ? DM_Views->tblLivestockDataComments : nullptr, this);
    m_commentsSource->setObjectName(QStringLiteral("dslLivestockDataComments"));
    ui->dbmBirthAveragesComments->setDataSource(m_commentsSource);
    ui->dbmBirthAveragesComments->setDataField(QStringLiteral("Comments"));

    Platform::DataGrid* grid = ui->dxDBGridBirthAverages;
    CreateBirthAverageColumns();
    AttachGridPopupMenus(grid);

    m_printer = new Platform::ComponentPrinter(this);
    m_printer->setObjectName(QStringLiteral("dxCompPrinter"));
    m_printer->setPrintTitle(QStringLiteral("Pastorin Records"));
    m_printLink = m_printer->addLink(grid, QString(), QStringLiteral("dxCompPrinterBirthAVGLink"));

    ui->GridToolbar1->setGrid(grid);
    ui->GridToolbar1->setExportDir(GetExportFolder());
    ui->GridNavigator1->setGrid(grid);

    ui->SplitterControl1->setStretchFactor(0, 1);
    ui->SplitterControl1->setStretchFactor(1, 0);
    ui->SplitterControl1->setSizes({400, kCommentsDefaultHeight});
    // The comments keep their minimum height (50 pixels) and at most the page's height less 160.
    Platform::LimitPaneHeightToPage(ui->pnlBirthAverageBottom, ui->tblshtBirthAverage, kCommentsPageMargin);

    connectControls();
    frmViews = this;
    SetViewsScreen(this);
    FormCreate();
}

TfrmViews::~TfrmViews()
{
    if (ViewsScreen() == this)
        SetViewsScreen(nullptr);
    if (frmViews == this)
        frmViews = nullptr;
}

void TfrmViews::connectControls()
{
    connect(ui->bitbtnRefresh, &QPushButton::clicked, this, &TfrmViews::bitbtnRefreshClick);
    connect(ui->plBirthYear, &QComboBox::activated, this, [this] { pickListCloseUp(ui->plBirthYear, m_yearText); });
    connect(ui->plGroup, &QComboBox::activated, this, [this] { pickListCloseUp(ui->plGroup, m_groupText); });
    connect(ui->sbSaveBirthAverages, &QToolButton::clicked, this, &TfrmViews::sbSaveBirthAveragesClick);
    connect(ui->sbGoToDam, &QToolButton::clicked, this, &TfrmViews::sbGoToDamClick);
    // The grid reports double clicks on data rows only.
    connect(ui->dxDBGridBirthAverages, &Platform::DataGrid::doubleClicked, ui->sbGoToDam, &QToolButton::click);
    connect(ui->dxDBGridBirthAverages, &Platform::DataGrid::groupingChanged, this,
            &TfrmViews::dxDBGridBirthAveragesReloadGroupList);
    connect(ui->GridToolbar1, &TGridToolbar::beforeAction, this, [this](TGridToolbar::TGridToolbarBtn button) {
        if (button == TGridToolbar::nbPreviewGrid)
            PrintGrid(m_printer, m_printLink, QStringLiteral("Birth Average:  ") + BirthAverageText());
    });
    connect(ui->cbShowCommentsPrevew, &QCheckBox::clicked, this, &TfrmViews::cbShowCommentsPrevewClick);
    ui->dbmBirthAveragesComments->installEventFilter(this);
    if (DM_Views)
        connect(DM_Views->tblLivestockDataComments, &DataSet::changed, this,
                [this](DataSet::Change what, int) { commentsChanged(int(what)); });
    // Closing the herd database closes the list: the birth average shown no longer
    // belongs to what the grid shows.
    if (DataSet* rows = birthAverages())
        connect(rows, &DataSet::changed, this, [this, rows] {
            if (m_ownReload == 0 && !rows->isActive())
                ShowRefreshPrompt();
        });
}

bool TfrmViews::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the memo keeps what was typed: closing the herd database (another one
    // chosen in the main window) would otherwise drop it.
    if (watched == ui->dbmBirthAveragesComments && event->type() == QEvent::FocusOut && DM_Views)
        PostDataSetOrReport(DM_Views->tblLivestockDataComments, kSource);
    return QWidget::eventFilter(watched, event);
}

void TfrmViews::CreateBirthAverageColumns()
{
    Platform::DataGrid* grid = ui->dxDBGridBirthAverages;
    grid->beginUpdate();
    grid->setKeyFieldName(kKeyField);
    for (const BirthAverageColumn& c : kColumns) {
        const QString field = QString::fromLatin1(c.field);
        Platform::GridColumn* column =
            grid->addColumn(field, QString::fromLatin1(c.caption), grid->objectName() + RemoveBlanks(field));
        column->setWidth(c.width);
        if (c.footer != Platform::SummaryType::None) {
            column->setFooterSummaryType(c.footer);
            column->setFooterFormat(QString::fromLatin1(c.footerFormat));
        }
    }
    Platform::GridColumn* key = grid->columnByField(kKeyField);
    key->setVisible(false);
    key->setDisableCustomizing(true);
    key->setAllowGrouping(false);
    key->setAllowSorting(false);
    grid->columnByField(QStringLiteral("DamTagNo"))->setSortOrder(Platform::SortOrder::Ascending);
    const auto name = [grid](const char* field) { return grid->objectName() + QString::fromLatin1(field); };
    grid->setSummaryGroups(
        {{QStringLiteral("Default"),
          true,
          {{QStringLiteral("DamTagNo"), Platform::SummaryType::Count, QStringLiteral("Count is 0"), name("DamTagNo")},
           {QStringLiteral("MaleCount"), Platform::SummaryType::Sum, QStringLiteral("Sum is 0.00"), name("MaleCount")},
           {QStringLiteral("FemaleCount"), Platform::SummaryType::Sum, QStringLiteral("Sum is 0.00"),
            name("FemaleCount")}}}});
    grid->setPreviewFieldName(QStringLiteral("Comments"));
    grid->endUpdate();
}

void TfrmViews::FormCreate()
{
    OwnReload own(m_ownReload);
    try {
        if (!DM_Views)
            throw Platform::Error(QStringLiteral("the birth averages are not loaded"));
        DM_Views->qryBirthAverages->close();
        DM_Views->qryBirthAverages->open();
        DM_Views->tblLivestockDataLookup->open();
    } catch (...) {
        // An empty grid without a word would leave the user guessing.
        Platform::reportFailure("TfrmViews::FormCreate", ViewsOpenFailedMessage());
    }
    // Bound once the list is open: the rows are read once, not again after the reopening.
    ui->dxDBGridBirthAverages->setSource(m_rows);
    LoadViewsGridLayout();
    Platform::quietly("fViews", "the birth year list keeps what it holds; the grid still shows its rows",
                      [&] { FillBirthYears(); });
    Platform::quietly("fViews", "the group list may hold All Groups alone; the grid still shows its rows",
                      [&] { FillGroups(); });
    LoadBirthAverageSettings();
    Platform::DataGrid* grid = ui->dxDBGridBirthAverages;
    if (Platform::GridColumn* tag = grid->columnByField(QStringLiteral("DamTagNo")))
        grid->sortBy(tag, Platform::SortOrder::Ascending);
    showFirstRow(grid);
    DataSet* rows = birthAverages();
    if (!rows || !rows->isActive() || rows->isEmpty())
        ShowRefreshPrompt();
}

void TfrmViews::LoadViewsGridLayout()
{
    Platform::DataGrid* grid = ui->dxDBGridBirthAverages;
    InitializeGrid(grid, true);
    grid->setLayoutFileName(GetBirthAveragesGridFileName());
    grid->setLayoutSection(QStringLiteral("VRKBirthAveragesGrid"));
    grid->loadLayout();
    grid->clearFilter();
    // The tick decides the preview rows, whatever the grid's defaults show.
    ShowGridPreview(grid, ui->cbShowCommentsPrevew->isChecked());
    ApplyViewsGridFonts();
}

void TfrmViews::FillBirthYears()
{
    const QSignalBlocker block(ui->plBirthYear);
    ui->plBirthYear->clear();
    ui->plBirthYear->addItems(BirthYearList(GetCurrentYear()));
    selectText(ui->plBirthYear, m_yearText, QString::number(GetCurrentYear()));
}

void TfrmViews::FillGroups()
{
    const QSignalBlocker block(ui->plGroup);
    ui->plGroup->clear();
    ui->plGroup->addItem(AllGroupsText);
    selectText(ui->plGroup, m_groupText, AllGroupsText);
    if (!DM_Views)
        return;
    Platform::TableStore::Query* groups = DM_Views->qryTemp;
    groups->close();
    // In the order of the list's key, as the table shows its rows.
    groups->setSql(QStringLiteral("SELECT * FROM \"GroupDescList\" ORDER BY \"GroupID\""));
    groups->open();
    for (groups->first(); !groups->eof(); groups->next()) {
        const QString group = groups->fieldByName(QStringLiteral("GroupDescription")).asString();
        // A row without a description would be one more way to say all groups.
        if (!group.isEmpty())
            ui->plGroup->addItem(group);
    }
    groups->close();
}

bool TfrmViews::selectText(QComboBox* list, QString& shownText, const QString& text)
{
    const int index = list->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    const QSignalBlocker block(list);
    list->setCurrentIndex(index);
    shownText = text;
    return true;
}

void TfrmViews::LoadBirthAverageSettings()
{
    BirthAverageSettings stored;
    const bool read = ReadBirthAverageSettings(GetBirthAverageSettingsFileName(), stored);
    // A stored year or group no longer in its list falls back to all years or all
    // groups; the stored birth average no longer describes that choice.
    const bool known = read && selectText(ui->plBirthYear, m_yearText, stored.birthYear)
                       && selectText(ui->plGroup, m_groupText, stored.group);
    if (!known) {
        selectText(ui->plBirthYear, m_yearText, AllYearsText);
        selectText(ui->plGroup, m_groupText, AllGroupsText);
        ShowRefreshPrompt();
        return;
    }
    setBirthAverageText(stored.birthAverage);
    if (stored.birthAverage.isEmpty())
        ShowRefreshPrompt();
}

void TfrmViews::SaveBirthAverageSettings()
{
    WriteBirthAverageSettings(GetBirthAverageSettingsFileName(),
                              {ui->plBirthYear->currentText(), ui->plGroup->currentText(), BirthAverageText()});
}

QString TfrmViews::BirthAverageText() const
{
    return ui->edBirthAveragePercent->text();
}

void TfrmViews::setBirthAverageText(const QString& text)
{
    ui->edBirthAveragePercent->setText(text);
    ui->edBirthAveragePercent->setCursorPosition(0);
}

void TfrmViews::ShowRefreshPrompt()
{
    setBirthAverageText(RefreshPromptText);
}

Platform::DataGrid* TfrmViews::dxDBGridBirthAverages() const
{
    return ui->dxDBGridBirthAverages;
}

void TfrmViews::RefreshBirthAveragesGrid()
{
    RefreshGrid(ui->dxDBGridBirthAverages, false);
}

// ---- Refresh and the birth average ------------------------------------------------------

void TfrmViews::bitbtnRefreshClick()
{
    // Comments typed into the memo are kept: the rebuild reloads the dam they belong to.
    if (DM_Views && !PostDataSetOrReport(DM_Views->tblLivestockDataComments, kSource))
        return;
    // The settings name what the list holds: a failed rebuild keeps the last list, and
    // the settings of that one stay too.
    if (RefreshBirthAverages(ui->plBirthYear->currentText(), ui->plGroup->currentText()))
        SaveBirthAverageSettings();
}

bool TfrmViews::RefreshBirthAverages(const QString& year, const QString& group)
{
    OwnReload own(m_ownReload);
    try {
        if (!DM_Views || !DM_Views->UpdateBirthAverages(year, group)) {
            ShowError(BirthAveragesUpdateFailedMessage(), kSource);
            return false;
        }
        // Closed with the herd database another one replaced: the dams' comments again.
        if (!DM_Views->tblLivestockDataComments->isActive())
            DM_Views->tblLivestockDataComments->open();
        Platform::DataGrid* grid = ui->dxDBGridBirthAverages;
        RefreshGrid(grid, true);
        showFirstRow(grid);
        if (!CalculateBirthAveragePercent(year, group)) {
            ShowError(BirthAveragePercentFailedMessage(), kSource);
            return false;
        }
        m_yearText = year;
        m_groupText = group;
        return true;
    } catch (...) {
        Platform::reportFailure("TfrmViews::RefreshBirthAverages", BirthAveragesUpdateFailedMessage());
        return false;
    }
}

bool TfrmViews::CalculateBirthAveragePercent(const QString& year, const QString& group)
{
    try {
        if (!DM_Views || !DM_Views->tblBirthAverages->isActive()) {
            setBirthAverageText(QString());
            return true;
        }
        const int total = DM_Views->GetTotalOffspring();
        const int rows = DM_Views->tblBirthAverages->recordCount();
        setBirthAverageText(BirthAveragePercentText(total, rows, year, group));
        // A total that could not be read is a failure the user is told of.
        return total >= 0;
    } catch (...) {
        Platform::loggedQuietly("TfrmViews::CalculateBirthAveragePercent",
                                "shown on the screen in the percentage's place");
        setBirthAverageText(BirthAveragePercentErrorText());
        return false;
    }
}

void TfrmViews::pickListCloseUp(QComboBox* list, QString& shownText)
{
    if (list->currentText() == shownText)
        return;
    shownText = list->currentText();
    ShowRefreshPrompt();
}

// ---- Save, Go To Dam ---------------------------------------------------------------------

void TfrmViews::sbSaveBirthAveragesClick()
{
    if (!DM_Views)
        return;
    OwnReload own(m_ownReload);
    // What did not save stays in its edit for the user to correct: reopening would drop it.
    if (!PostDataSetOrReport(DM_Views->tblBirthAverages, kSource)
        || !PostDataSetOrReport(DM_Views->tblLivestockDataComments, kSource))
        return;
    reopenList();
    // Go To Dam follows at once: the Livestock screen reads the comment before it is shown.
    showPostedComment();
}

void TfrmViews::reopenList()
{
    if (const Platform::Outcome reopened = ReopenDataSet(DM_Views->qryBirthAverages, kKeyField); !reopened)
        Platform::reportFailure("TfrmViews::reopenList", QString(), reopened);
    if (!DM_Views->tblLivestockDataComments->isActive())
        Platform::runGuarded("TfrmViews::reopenList", [] { DM_Views->tblLivestockDataComments->open(); });
    RefreshGrid(ui->dxDBGridBirthAverages, true);
}

void TfrmViews::commentsChanged(int change)
{
    DataSet* comments = DM_Views ? DM_Views->tblLivestockDataComments : nullptr;
    if (!comments)
        return;
    if (DataSet::Change(change) == DataSet::Change::FieldValue) {
        m_commentTyped = true;
        return;
    }
    // Every post counts, however it came (leaving the memo, another dam, Save, Refresh): the
    // Livestock screen would otherwise show the older text and save it back.
    if (!m_commentTyped || comments->isEditing())
        return;
    m_commentTyped = false;
    if (m_commentPosted)
        return;
    m_commentPosted = true;
    // Not inside the post: the list is read again once the dam change that posted is done.
    QTimer::singleShot(0, this, &TfrmViews::showPostedComment);
}

void TfrmViews::showPostedComment()
{
    if (!m_commentPosted)
        return;
    m_commentPosted = false;
    if (DM_Livestock && DM_Livestock->tblLivestockData->isActive()
        && DM_Livestock->tblLivestockData->state() == DataSet::State::Browse)
        Platform::runGuarded("TfrmViews::showPostedComment", [] { DM_Livestock->tblLivestockData->refresh(); });
    if (m_ownReload > 0 || !DM_Views || !DM_Views->qryBirthAverages->isActive()
        || DM_Views->tblLivestockDataComments->isEditing())
        return;
    OwnReload own(m_ownReload);
    reopenList();
}

void TfrmViews::sbGoToDamClick()
{
    ui->sbSaveBirthAverages->click();
    const QString damID = currentDamID();
    if (damID.isEmpty()) {
        Platform::messages().showInformation(NoAnimalsToSearchText());
        return;
    }
    ShowAnimalOnLivestockScreen(this, damID, objectName());
}

// ---- the grid, the preview and the splitter --------------------------------------------

void TfrmViews::dxDBGridBirthAveragesReloadGroupList()
{
    Platform::DataGrid* grid = ui->dxDBGridBirthAverages;
    SetGridSummaryGroup(grid);
    grid->collapseAll();
    grid->expandAll();
}

void TfrmViews::cbShowCommentsPrevewClick(bool checked)
{
    ShowGridPreview(ui->dxDBGridBirthAverages, checked);
}

void TfrmViews::ApplyViewsGridFonts()
{
    const auto [font, color] = ChosenGridFont();
    SetGridFonts(ui->dxDBGridBirthAverages, font, color);
    SetGridReportLinkFonts(m_printLink, font, color);
}

// ---- showing and closing -----------------------------------------------------------------

bool TfrmViews::FormCloseQuery()
{
    // The screen closes only as the program ends: a save that fails is told, not retried.
    if (DM_Views) {
        PostDataSetOrReport(DM_Views->tblBirthAverages, kSource);
        PostDataSetOrReport(DM_Views->tblLivestockDataComments, kSource);
    }
    return true;
}

void TfrmViews::ReloadComments()
{
    if (!DM_Views)
        return;
    OwnReload own(m_ownReload);
    // Closing a herd database closes the list: the herd open now shows its own last list,
    // of which the birth average shown knows nothing.
    if (!DM_Views->qryBirthAverages->isActive()) {
        if (Platform::runGuarded("TfrmViews::ReloadComments", [] { DM_Views->qryBirthAverages->open(); }))
            RefreshGrid(ui->dxDBGridBirthAverages, true);
        ShowRefreshPrompt();
    }
    const QString damID = currentDamID();
    PostDataSetOrReport(DM_Views->tblLivestockDataComments, kSource);
    if (const Platform::Outcome refreshed = RefreshDataSet(DM_Views->tblLivestockDataComments); !refreshed)
        Platform::reportFailure("TfrmViews::ReloadComments", QString(), refreshed);
    if (!damID.isEmpty() && DM_Views->qryBirthAverages->isActive())
        Platform::runGuarded("TfrmViews::ReloadComments",
                             [&] { DM_Views->qryBirthAverages->locate(kKeyField, damID); });
}

bool ShowViewsScreen(QMdiArea* mdiArea)
{
    // The Livestock screen's pages stay still while this one is made, whatever happens.
    PageRefreshSuspended suspended;
    return Platform::ShowScreen(
        mdiArea, QStringLiteral("subViews"),
        [] {
            if (!frmViews)
                new TfrmViews;
            frmViews->ReloadComments();
            return frmViews;
        },
        "ShowViewsScreen", ViewsOpenFailedMessage(),
        [](QWidget*) { keepFirstRowsInSight(frmViews->dxDBGridBirthAverages()); });
}

void ApplyViewsGridFonts()
{
    if (frmViews)
        frmViews->ApplyViewsGridFonts();
}

bool ViewsScreenCloseQuery()
{
    return !frmViews || frmViews->FormCloseQuery();
}

void FreeViewsScreen()
{
    Platform::FreeScreen(frmViews);
}
