#include "DetailGridPage.h"
#include "ui_DetailGridPage.h"

#include "LivestockIcons.h"

#include "components/dxGridMenus.h"
#include "components/pCommonDBDialogs.h"
#include "components/pDevExpress.h"

#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridPrint.h"
#include "platform/tablestore/DataSet.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

TDetailGridPage::TDetailGridPage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TDetailGridPage>())
{
    ui->setupUi(this);
    connect(ui->gridButtons, &TGridButtonBar::previewRequested, this, [this] { emit previewRequested(this); });
}

TDetailGridPage::~TDetailGridPage() = default;

namespace {

// Widths before any layout file: each column shows its whole title and, for text, up to 20
// characters of its field (a medicine's name is not cut to "IBR-BVD-PI...").
void setStartingWidths(Platform::DataGrid* grid, Platform::TableStore::DataSet* dataSet)
{
    using Platform::TableStore::FieldType;
    const QFontMetrics cells(grid->cellFont());
    const QFontMetrics titles(grid->headerFont());
    for (int i = 0; i < grid->columnCount(); ++i) {
        Platform::GridColumn* c = grid->column(i);
        int width = std::max(c->width(), titles.horizontalAdvance(c->caption()) + 24);
        if (const Platform::TableStore::Field* f = dataSet ? dataSet->findField(c->fieldName()) : nullptr) {
            if (f->type() == FieldType::Alpha)
                width = std::max(width, std::min(f->size(), 20) * cells.averageCharWidth() + 12);
            else if (f->type() == FieldType::Date)
                width = std::max(width, cells.horizontalAdvance(QStringLiteral("12/31/2000")) + 12);
        }
        c->setWidth(width);
    }
}

} // namespace

Platform::DataGrid* TDetailGridPage::grid() const
{
    return ui->grid;
}

TGridButtonBar* TDetailGridPage::buttonBar() const
{
    return ui->gridButtons;
}

void TDetailGridPage::setup(const DetailGridPageInfo& info, Platform::TableStore::DataSet* dataSet,
                            Platform::ComponentPrinter* printer)
{
    m_info = &info;
    Platform::DataGrid* g = ui->grid;
    g->setObjectName(QString::fromLatin1(info.grid));
    ui->gridButtons->setObjectName(g->objectName() + QStringLiteral("Buttons"));
    g->setKeyFieldName(QString::fromLatin1(info.keyField));
    g->beginUpdate();
    for (const DetailColumn& c : info.columns) {
        Platform::GridColumn* column = g->addColumn(
            QString::fromLatin1(c.field), c.caption ? QString::fromLatin1(c.caption) : QString(),
            c.name ? g->objectName() + QString::fromLatin1(c.name) : QString());
        column->setVisible(!c.hidden);
        if (info.countField && QLatin1String(info.countField) == QLatin1String(c.field)) {
            column->setFooterSummaryType(Platform::SummaryType::Count);
            column->setFooterFormat(QStringLiteral("Count is 0"));
        }
    }
    g->endUpdate();
    setStartingWidths(g, dataSet);
    m_source = new Platform::DataSetRowSource(dataSet, this);
    g->setSource(m_source);
    ui->gridButtons->setup(info.buttons, g);
    AttachGridPopupMenus(g);
    if (printer)
        m_link = printer->addLink(g, {}, QString::fromLatin1(info.printLink));

    if (info.filterButton) {
        m_dataSource = new Platform::DataSource(dataSet, this);
        m_filterDialog = new Platform::FilterDialog(this);
        auto* button = new QToolButton(ui->gridButtons);
        button->setObjectName(QString::fromLatin1(info.filterButton));
        button->setToolTip(info.filterHint ? QString::fromLatin1(info.filterHint)
                                           : QStringLiteral("Filter the ") + QString::fromLatin1(info.buttons.recordNoun)
                                                 + QStringLiteral("s"));
        button->setFocusPolicy(Qt::NoFocus);
        ApplyLivestockIcon(button, LivestockIcon::Filter);
        ui->gridButtons->extraLayout()->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this] { filter(); });
    }
}

bool TDetailGridPage::filter()
{
    Platform::DataGrid* g = ui->grid;
    return ExecuteFilter(m_dataSource, m_filterDialog, [g] {
        RefreshGrid(g, true);
        g->gotoFirst();
    });
}

void TDetailGridPage::initializeLayout()
{
    if (!m_info)
        return;
    Platform::DataGrid* g = ui->grid;
    InitializeGrid(g, m_info->readOnly);
    g->setLayoutFileName(m_info->layoutFile());
    if (m_info->layoutSection)
        g->setLayoutSection(QString::fromLatin1(m_info->layoutSection));
    g->loadLayout();
    if (!m_info->keepsStoredFilter)
        g->clearFilter();
}

