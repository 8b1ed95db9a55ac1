/*
 * Builds the flat animals grid page. The constructor wires the generated form, gives the button
 * bar its button names and the grid, turns on the filter row and popup menus, and relays the bar's
 * preview request as the page's own signal. setup must then be called with the row source. It keys
 * rows by Animal ID and adds the fixed visible columns in list order, plus a hidden column for
 * every other source field. It then sorts on Tag No and counts rows by it. grid() and buttonBar()
 * hand out the form's widgets, which the page keeps owning.
 */
#include "screens/livestock/LivestockGridViewPage.h"
#include "ui_LivestockGridViewPage.h"

#include "screens/livestock/GridButtonBar.h"

#include "components/dxGridMenus.h"

#include "platform/grid/DataGrid.h"

const QStringList& LivestockGridVisibleFields()
{
    // Function-local static, built on the first call; the returned reference stays valid for the
    // whole program, so callers may keep it.
    static const QStringList fields = {"Tag No",
                                       "Sex",
                                       "Date of Birth",
                                       "MonthOfBirth",
                                       "YearOfBirth",
                                       "Colour",
                                       "Tag Colour",
                                       "Current Pasture",
                                       "Butchered",
                                       "Culled",
                                       "Orphan",
                                       "Birth Weight",
                                       "Group",
                                       "WeaningWeightRatio",
                                       "YearlingWeightRatio",
                                       "CcWeaningWeightRatio",
                                       "CcYearlingWeightRatio",
                                       "Weaning Weight",
                                       "Yearling Weight",
                                       "Weaning Date",
                                       "Most Recent Weight",
                                       "Maternal Score",
                                       "Average Daily Gain"};
    return fields;
}

TLivestockGridViewPage::TLivestockGridViewPage(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TLivestockGridViewPage>())
{
    ui->setupUi(this);
    // Object names for the bar's five buttons; these are the grid view's own and differ from the
    // pedigree page's.
    GridButtonNames names;
    names.fullExpand = "sbVRKGridFullExpand";
    names.fullCollapse = "sbVRKGridFullCollapse";
    names.bestFit = "sbVRKGridResizeColumns";
    names.customize = "sbVRKGridColumnsCustomizing";
    names.preview = "sbPreviewVRKGrid";
    ui->pnlGridViewButtons->setup(names, ui->dxDBVRKGrid);
    // The grid view filters by what is typed under its titles (25 values to pick from).
    ui->dxDBVRKGrid->setShowFilterRow(true);
    ui->dxDBVRKGrid->setFilterRowDropDownRows(25);
    AttachGridPopupMenus(ui->dxDBVRKGrid);
    // A signal-to-signal connection: a Preview click on the bar re-emits previewRequested from the
    // page, so the screen only has to listen to the page.
    connect(ui->pnlGridViewButtons, &TGridButtonBar::previewRequested, this, &TLivestockGridViewPage::previewRequested);
}

TLivestockGridViewPage::~TLivestockGridViewPage() = default;

Platform::DataGrid* TLivestockGridViewPage::grid() const
{
    return ui->dxDBVRKGrid;
}

TGridButtonBar* TLivestockGridViewPage::buttonBar() const
{
    return ui->pnlGridViewButtons;
}

void TLivestockGridViewPage::setup(const Platform::GridRowSource& fields)
{
    Platform::DataGrid* g = ui->dxDBVRKGrid;
    // Animal ID is not in the visible list, so its column, if the source has the field, is one of
    // the hidden ones added below.
    g->setKeyFieldName(QStringLiteral("Animal ID"));
    // The column changes go in as one batch between beginUpdate and endUpdate.
    g->beginUpdate();
    const QStringList& visible = LivestockGridVisibleFields();
    for (const QString& field : visible)
        g->addColumn(field);
    for (int f = 0; f < fields.fieldCount(); ++f) {
        const QString name = fields.fieldName(f);
        // The comparison ignores case, so a source field spelled "TAG NO" gets no second, hidden
        // column beside the visible "Tag No". A visible field gets its column even when the source
        // lacks it.
        if (!visible.contains(name, Qt::CaseInsensitive))
            g->addColumn(name)->setVisible(false);
    }
    // Tag No was added above as the first visible column, so the lookup finds it. The grid opens
    // sorted ascending on it, with a row count in its footer.
    Platform::GridColumn* tag = g->columnByField(QStringLiteral("Tag No"));
    tag->setSortOrder(Platform::SortOrder::Ascending);
    tag->setFooterSummaryType(Platform::SummaryType::Count);
    tag->setFooterFormat(QStringLiteral("Count is 0"));
    g->setGroupPanelFontColor(Qt::white);
    g->endUpdate();
}
