/*
 * Drives the EPD comparison page, where two lookup combos each pick an animal whose EPDs are
 * compared side by side. The choice is stored in the current row of tblEPDComparisons as
 * Animal_ID1 or Animal_ID2. LoadComparison, and a chosen close-up for one side, fill m_panel
 * through UpdateEPDComparisonFirst/Second and ShowEPDComparison. showPanel then copies m_panel's
 * label texts onto child labels by object name and writes each side's tag number into its combo.
 * setup() must run once the data module exists, since the combos get their lookup tables there.
 */
#include "screens/livestock/EPDComparisonPage.h"
#include "ui_EPDComparisonPage.h"

#include "database/dLivestock.h"
#include "database/pCommonDB.h"

#include "platform/core/Failure.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/DataSource.h"
#include "platform/tablestore/Query.h"
#include "platform/tablestore/Table.h"

#include <QLabel>
#include <QLineEdit>

using Platform::DBLookupCombo;
using Platform::TableStore::DataSet;
using Platform::TableStore::Query;

namespace {

QString idField(int side)
{
    // Side 1 maps to Animal_ID1. Any other value, not just 2, maps to Animal_ID2, and lookupList
    // and combo follow the same split.
    return side == 1 ? QStringLiteral("Animal_ID1") : QStringLiteral("Animal_ID2");
}

DataSet* comparisons()
{
    return DM_Livestock ? DM_Livestock->tblEPDComparisons : nullptr;
}

DataSet* lookupList(int side)
{
    if (!DM_Livestock)
        return nullptr;
    return side == 1 ? DM_Livestock->qryLivestockDataEPDLookup1 : DM_Livestock->qryLivestockDataEPDLookup2;
}

// The animal the comparison row names for a side; empty when none.
QString chosenAnimal(int side)
{
    DataSet* c = comparisons();
    // With no comparison row there is no chosen animal. A null ID field likewise gives an empty
    // string, which tagNoOf turns into an empty tag.
    if (!c || !c->isActive() || c->isEmpty())
        return {};
    const auto* f = c->findField(idField(side));
    return f && !f->isNull() ? f->asString() : QString();
}

// The tag number of one animal, read alone: the combos' lists hold the whole herd's
// animals with EPDs and are read only when one drops down.
QString tagNoOf(const QString& animalID)
{
    if (animalID.isEmpty() || !DM_Livestock || !DM_Livestock->tblLivestockData)
        return {};
    try {
        // A one-row parameterised query on tblLivestockData's database. This avoids moving the
        // combos' lookup lists just to show a tag.
        Query q(DM_Livestock->tblLivestockData->databaseName(),
                QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\" WHERE \"Animal ID\" = ?"));
        // Parameters are numbered from 1, so this binds the single ? to the animal ID.
        q.setParam(1, animalID);
        q.open();
        return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("Tag No")).asString();
    } catch (...) {
        // Any failure of the query is logged quietly and shown as an empty tag, so showing the
        // panel never throws from here.
        Platform::loggedQuietly("tagNoOf", "the tag number is taken as empty");
        return {};
    }
}

} // namespace

TEPDComparisonPage::TEPDComparisonPage(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TEPDComparisonPage>())
{
    ui->setupUi(this);
    for (int side : {1, 2}) {
        DBLookupCombo* c = combo(side);
        c->setLookupField(QStringLiteral("Tag No"));
        // Each pair is a field of the lookup list and its drop-down column width.
        c->setColumns({{QStringLiteral("Tag No"), 15},
                       {QStringLiteral("Date of Birth"), 13},
                       {QStringLiteral("Name"), 20},
                       {QStringLiteral("Breed"), 15}});
        c->setStyle(DBLookupCombo::Style::DropDownList);
        c->setDropDownRows(12);
        // The list drops down on its first row.
        connect(c, &DBLookupCombo::dropDown, this, [side] {
            DataSet* list = lookupList(side);
            if (list && list->isActive())
                Platform::runGuarded("TEPDComparisonPage::TEPDComparisonPage", [list] { list->first(); });
        });
    }
    // Only a row taken counts: a list closed without a choice stands on its first row,
    // which is not the animal the combo shows.
    connect(ui->dblcEPDCompareAnimal1, &DBLookupCombo::closeUp, this, [this](bool chosen) {
        if (chosen)
            dblcEPDCompareAnimal1CloseUp();
    });
    connect(ui->dblcEPDCompareAnimal2, &DBLookupCombo::closeUp, this, [this](bool chosen) {
        if (chosen)
            dblcEPDCompareAnimal2CloseUp();
    });
}

TEPDComparisonPage::~TEPDComparisonPage() = default;

DBLookupCombo* TEPDComparisonPage::combo(int side) const
{
    return side == 1 ? ui->dblcEPDCompareAnimal1 : ui->dblcEPDCompareAnimal2;
}

void TEPDComparisonPage::setup()
{
    for (int side : {1, 2})
        combo(side)->setLookupTable(lookupList(side));
}

void TEPDComparisonPage::LoadComparison()
{
    DataSet* c = comparisons();
    // comparisons() is non-null only when DM_Livestock is, so the dereference of DM_Livestock here
    // is covered by that check.
    if (!c || !DM_Livestock->qryEPDComparisons)
        return;
    // The first side is filled, then the second, then ShowEPDComparison works on the filled panel;
    // showPanel comes last so the labels get the final texts.
    UpdateEPDComparisonFirst(*c, *DM_Livestock->qryEPDComparisons, m_panel);
    UpdateEPDComparisonSecond(*c, *DM_Livestock->qryEPDComparisons, m_panel);
    ShowEPDComparison(m_panel);
    showPanel();
}

void TEPDComparisonPage::showPanel()
{
    // Labels are found by object name among this page's children. A key with no such label is
    // skipped.
    for (auto it = m_panel.Labels.cbegin(); it != m_panel.Labels.cend(); ++it)
        if (auto* label = findChild<QLabel*>(it.key()))
            label->setText(it.value());
    for (int side : {1, 2}) {
        DBLookupCombo* c = combo(side);
        const QString tag = tagNoOf(chosenAnimal(side));
        // The text is written only when it differs, so a combo already showing the right tag is
        // left as it is.
        if (c->lineEdit()->text() != tag)
            c->lineEdit()->setText(tag);
    }
}

void TEPDComparisonPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the page is shown, both sides are re-read from the stored comparison row.
    if (DM_Livestock && comparisons() && comparisons()->isActive())
        LoadComparison();
}

void TEPDComparisonPage::dblcEPDCompareAnimal1CloseUp()
{
    compareAnimalChosen(1);
}

void TEPDComparisonPage::dblcEPDCompareAnimal2CloseUp()
{
    compareAnimalChosen(2);
}

void TEPDComparisonPage::compareAnimalChosen(int side)
{
    DataSet* c = comparisons();
    DataSet* list = lookupList(side);
    // Stops when there is no comparison table or the side's lookup list is missing, inactive or
    // empty.
    if (!c || !list || !list->isActive() || list->isEmpty())
        return;
    // The lookup list's current row, the one taken in the drop-down, carries the ID under the same
    // field name that the comparison row uses for this side.
    const QString chosen = list->fieldByName(idField(side)).asString();
    if (chosen.isEmpty() || combo(side)->text().isEmpty())
        return;
    const bool stored = Platform::runGuarded("TEPDComparisonPage::compareAnimalChosen", [&] {
        c->edit();
        c->fieldByName(idField(side)).setValue(chosen);
    });
    // If the edit fails or the post is refused, the panel is left unchanged.
    if (!stored || !PostDataSetOrReport(c, QStringLiteral("frmLivestockData")))
        return;
    // Only the side that was chosen is recomputed; the other side's figures in m_panel stay as
    // they were.
    if (side == 1)
        UpdateEPDComparisonFirst(*c, *DM_Livestock->qryEPDComparisons, m_panel);
    else
        UpdateEPDComparisonSecond(*c, *DM_Livestock->qryEPDComparisons, m_panel);
    ShowEPDComparison(m_panel);
    showPanel();
}
