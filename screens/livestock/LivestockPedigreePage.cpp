/*
 * Builds the pedigree tree page. The constructor wires the generated form, gives the button bar
 * its tree button names and preview hint, and relays its preview request. It also turns clicks on
 * the two grouping radio buttons into groupingRequested, carrying the parent field to use. setup
 * keys the tree by Animal ID under Dam ID parents and adds the visible columns in list order, with
 * hidden columns for the other source fields. It then sorts on Tag No and widens that column for
 * indentation. The page does not regroup itself; whoever handles groupingRequested does, and
 * groupBySire() exposes the radio button so the choice can be read or set.
 */
#include "screens/livestock/LivestockPedigreePage.h"
#include "ui_LivestockPedigreePage.h"

#include "screens/livestock/GridButtonBar.h"

#include "platform/grid/TreeList.h"

#include <QFontMetrics>
#include <QTreeView>

const QStringList& PedigreeTreeVisibleFields()
{
    // Built once. It has Date Bred and Bred To Sire Tag No, which the flat grid's list lacks, and
    // leaves out that list's birth weight, recent weight, daily gain and maternal score columns.
    static const QStringList fields = {"Tag No",
                                       "Date of Birth",
                                       "YearOfBirth",
                                       "MonthOfBirth",
                                       "Colour",
                                       "Sex",
                                       "WeaningWeightRatio",
                                       "YearlingWeightRatio",
                                       "CcWeaningWeightRatio",
                                       "CcYearlingWeightRatio",
                                       "Weaning Weight",
                                       "Yearling Weight",
                                       "Date Bred",
                                       "Bred To Sire Tag No",
                                       "Group",
                                       "Current Pasture",
                                       "Orphan",
                                       "Culled"};
    return fields;
}

TLivestockPedigreePage::TLivestockPedigreePage(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TLivestockPedigreePage>())
{
    ui->setupUi(this);
    GridButtonNames names;
    names.fullExpand = "sbFullExpandLivestockTree";
    names.fullCollapse = "sbFullCollapseLivestockTree";
    names.bestFit = "sbVRKTreeResizeColumns";
    names.customize = "sbVRKTreeColumnsCustomizing";
    names.preview = "sbPreviewVRKTree";
    // Only this page sets a preview hint; the grid view page leaves it at the bar's default.
    names.previewHint = "Preview/Print the Pedigree list";
    ui->pnlPedigreeButtons->setup(names, ui->dxDBPedigreeTreeList);
    connect(ui->pnlPedigreeButtons, &TGridButtonBar::previewRequested, this, &TLivestockPedigreePage::previewRequested);
    // clicked is emitted for user clicks and not for setChecked, so checking a radio button in
    // code emits no groupingRequested.
    connect(ui->rbGroupByDam, &QRadioButton::clicked, this,
            [this] { emit groupingRequested(QStringLiteral("Dam ID")); });
    connect(ui->rbGroupBySire, &QRadioButton::clicked, this,
            [this] { emit groupingRequested(QStringLiteral("Sire ID")); });
}

TLivestockPedigreePage::~TLivestockPedigreePage() = default;

Platform::TreeList* TLivestockPedigreePage::tree() const
{
    return ui->dxDBPedigreeTreeList;
}

TGridButtonBar* TLivestockPedigreePage::buttonBar() const
{
    return ui->pnlPedigreeButtons;
}

QRadioButton* TLivestockPedigreePage::groupBySire() const
{
    return ui->rbGroupBySire;
}

void TLivestockPedigreePage::setup(const Platform::GridRowSource& fields)
{
    Platform::TreeList* t = ui->dxDBPedigreeTreeList;
    t->setKeyFieldName(QStringLiteral("Animal ID"));
    // Initial parent field. The radio buttons emit "Dam ID" or "Sire ID" so the screen can switch
    // it.
    t->setParentFieldName(QStringLiteral("Dam ID"));
    // Columns go in before the tree has rows: each one added rebuilds the tree.
    const QStringList& visible = PedigreeTreeVisibleFields();
    for (const QString& field : visible)
        t->addColumn(field);
    for (int f = 0; f < fields.fieldCount(); ++f) {
        const QString name = fields.fieldName(f);
        // Case-insensitive, as on the grid page, so a differently spelled visible field gets no
        // duplicate hidden column.
        if (!visible.contains(name, Qt::CaseInsensitive))
            t->addColumn(name)->setVisible(false);
    }
    // Tag No is the first visible column added above, so the lookup finds it.
    Platform::GridColumn* tag = t->columnByField(QStringLiteral("Tag No"));
    tag->setSortOrder(Platform::SortOrder::Ascending);
    // Calves sit indented under their dams: a tag three generations down is shown whole.
    tag->setWidth(QFontMetrics(t->view()->font()).horizontalAdvance(QStringLiteral("00-00000"))
                  + 4 * t->view()->indentation() + 8);
}
