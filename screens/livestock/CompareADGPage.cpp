/*
 * Runs the Compare ADG page, which holds pointers to tables it does not own. setTables stores the
 * Compare ADG and animals tables and applies the hide-zero filter. setup, run after the screen has
 * set up the grid page, makes the data source, sets the footers and the graph column, and installs
 * the screen and print draw hooks that send graph cells to ADGGraph. m_minGraphWidth holds 400 or
 * 130, following "Hide Graph", and keepGraphWidth enforces it on show and after header resizes.
 */
#include "screens/livestock/CompareADGPage.h"
#include "ui_CompareADGPage.h"

#include "screens/livestock/ADGGraph.h"
#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/pLivestockData.h"

#include "components/pDevExpress.h"

#include "database/FieldNames.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DBNavigator.h"
#include "platform/dataaware/DataSource.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrint.h"
#include "platform/tablestore/DataSet.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>

using Platform::TableStore::DataSet;

namespace {

// The filter text never changes. Ticking the box only turns it on or off.
const QString kFilter = QStringLiteral("[Average Daily Gain] > 0");
const QString kAverageFormat = QStringLiteral("Avg is ##0.00");

} // namespace

bool GoToAnimal(DataSet& animals, const QVariant& animalId)
{
    // An invalid or empty ID returns false without touching the table.
    if (!animals.isActive() || !animalId.isValid() || animalId.toString().isEmpty())
        return false;
    try {
        return animals.locate(kAnimalID, animalId, Platform::TableStore::LocateOption::None);
    } catch (...) {
        Platform::loggedQuietly("GoToAnimal", "the animal is taken as not found");
        return false;
    }
}

TCompareADGPage::TCompareADGPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TCompareADGPage>())
{
    ui->setupUi(this);
    // Its buttons before anything measures the row.
    using Button = Platform::DBNavigator::Button;
    ui->dbnCompADG->setVisibleButtons({Button::SaveBookmark, Button::RestoreBookmark, Button::Locate});
    connect(ui->chkbCompADGHideZeroValues, &QCheckBox::clicked, this, &TCompareADGPage::chkbCompADGHideZeroValuesClick);
    connect(ui->chkbCompADGHideADGGraph, &QCheckBox::clicked, this, &TCompareADGPage::chkbCompADGHideADGGraphClick);
    connect(ui->sbGoToAnimal, &QPushButton::clicked, this, &TCompareADGPage::sbGoToAnimalClick);
}

TCompareADGPage::~TCompareADGPage() = default;

TDetailGridPage* TCompareADGPage::gridPage() const
{
    return ui->pnlCompareADGGrid;
}

Platform::DataGrid* TCompareADGPage::grid() const
{
    return ui->pnlCompareADGGrid->grid();
}

Platform::GridColumn* TCompareADGPage::graphColumn() const
{
    // The column is found by the grid's object name plus "ADGGraph". If no column has that name
    // this returns null, which every caller here checks.
    return grid()->columnByName(grid()->objectName() + QStringLiteral("ADGGraph"));
}

bool TCompareADGPage::hideZeroValues() const
{
    return ui->chkbCompADGHideZeroValues->isChecked();
}

bool TCompareADGPage::hideGraph() const
{
    return ui->chkbCompADGHideADGGraph->isChecked();
}

void TCompareADGPage::setTables(DataSet* compareADG, DataSet* animals)
{
    m_table = compareADG;
    m_animals = animals;
    if (m_table)
        Platform::quietly(
            "TCompareADGPage::setTables",
            "the screen applies the filter again as it prepares its calculations and reports a failure there",
            [this] { applyHideZeroValues(); });
}

void TCompareADGPage::setup()
{
    Platform::DataGrid* g = grid();

    m_source = new Platform::DataSource(m_table, this);
    ui->dbnCompADG->setDataSource(m_source);

    // The column changes are batched between beginUpdate and endUpdate, so the grid lays out once.
    g->beginUpdate();
    if (Platform::GridColumn* c = g->columnByField(QStringLiteral("Birth Weight"))) {
        c->setFooterSummaryType(Platform::SummaryType::Average);
        c->setFooterFormat(kAverageFormat);
    }
    if (Platform::GridColumn* c = g->columnByField(QStringLiteral("Most Recent Weight")))
        c->setFooterSummaryType(Platform::SummaryType::Max);
    if (Platform::GridColumn* graph = graphColumn()) {
        graph->setAlignment(Qt::AlignLeft);
        graph->setReadOnly(true);
        graph->setAllowGrouping(false);
        graph->setWidth(ADGGraphColumnWidth);
        graph->setSortOrder(Platform::SortOrder::Ascending);
        graph->setFooterSummaryType(Platform::SummaryType::Average);
        graph->setFooterFormat(kAverageFormat);
    }
    g->endUpdate();
    // The minimum starts at the shown-graph width.
    m_minGraphWidth = ADGGraphColumnWidth;

    // The cell's own colours: the row's background, or the selection on a selected row.
    g->setCustomDrawCell([this, g](QPainter& painter, const QRect& cell, const Platform::GridColumn& column,
                                   int sourceRow, const Platform::DataGrid::CellColors& colors) {
        // false lets the grid draw other columns, and the hidden graph's values, itself. true
        // means the cell is fully drawn here.
        if (!drawsGraph(column))
            return false;
        DrawADGGraphCell(false, painter, g->cellFont(), QRectF(cell), valueAt(sourceRow), colors.background,
                         colors.text);
        return true;
    });
    if (Platform::GridPrintLink* link = gridPage()->printLink())
        link->setCustomDrawCell(
            {[this](const Platform::GridColumn& column) { return drawsGraph(column); },
             [this](QPainter& painter, const QRectF& cell, const QFont& font, const Platform::GridColumn& column,
                    int sourceRow) { DrawADGPrintCell(painter, font, cell, valueAt(sourceRow), column.width()); }});

    // A double-click does the same as the Go To Animal button.
    connect(g, &Platform::DataGrid::doubleClicked, this, &TCompareADGPage::sbGoToAnimalClick);
    // Best fit, a drag or a layout file may leave the column narrower than it may be.
    connect(g->view()->header(), &QHeaderView::sectionResized, this, [this] {
        // The width is set later from the event loop, after the header has finished its own
        // resize, rather than from inside its signal.
        QMetaObject::invokeMethod(
            this, [this] { keepGraphWidth(); }, Qt::QueuedConnection);
    });
}

bool TCompareADGPage::drawsGraph(const Platform::GridColumn& column) const
{
    return !hideGraph() && &column == graphColumn();
}

double TCompareADGPage::valueAt(int sourceRow) const
{
    const Platform::DataGrid* g = grid();
    const Platform::GridColumn* graph = graphColumn();
    // With no source, no graph column or a negative field index, the value is 0, which draws no
    // bar.
    if (!g->source() || !graph || graph->field() < 0)
        return 0.0;
    return ADGValue(g->source()->value(sourceRow, graph->field()));
}

void TCompareADGPage::keepGraphWidth()
{
    Platform::GridColumn* graph = graphColumn();
    // This only widens the column: a column wider than the minimum is left as it is.
    if (graph && graph->width() < m_minGraphWidth)
        graph->setWidth(m_minGraphWidth);
}

void TCompareADGPage::showEvent(QShowEvent* event)
{
    // The width is fixed before the base show, so the page first appears at its final width.
    keepGraphWidth();
    QWidget::showEvent(event);
}

void TCompareADGPage::chkbCompADGHideZeroValuesClick()
{
    if (!m_table)
        return;
    // A filter failure is shown by runGuarded, and the grid is reloaded either way.
    Platform::runGuarded("TCompareADGPage::chkbCompADGHideZeroValuesClick", [this] { applyHideZeroValues(); });
    RefreshGrid(grid(), true);
}

void TCompareADGPage::applyHideZeroValues()
{
    if (!m_table)
        return;
    // The expression is set before filtering is turned on, so turning it on always uses this text.
    m_table->setFilter(kFilter);
    m_table->setFiltered(hideZeroValues());
}

void TCompareADGPage::chkbCompADGHideADGGraphClick()
{
    // For example, ticking Hide Graph shrinks the column to 130, and unticking it restores 400.
    // keepGraphWidth then holds the new value.
    m_minGraphWidth = hideGraph() ? ADGPlainColumnWidth : ADGGraphColumnWidth;
    if (Platform::GridColumn* graph = graphColumn())
        graph->setWidth(m_minGraphWidth);
    // The screen does the refresh, since it must close and reopen the table around reloading the
    // grid.
    emit refreshRequested();
}

void TCompareADGPage::sbGoToAnimalClick()
{
    if (!m_animals)
        return;
    // The grid's current key is looked up as the animal's "Animal ID".
    const QVariant animalId = grid()->currentKey();
    if (GoToAnimal(*m_animals, animalId))
        return;
    // The cursor is reset before the information box appears.
    Platform::resetCursor();
    Platform::messages().showInformation(CannotLocateAnimalText());
}
