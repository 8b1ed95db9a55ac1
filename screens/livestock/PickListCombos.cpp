/*
 * Binds the animal pick-list combos and the list-edit buttons to the list tables of DM_VRKLists.
 * BindPickListCombos configures each combo it finds on a page from AnimalPickLists and hooks up
 * its edit button. AddListTableButtons adds edit buttons to the detail pages' bars from
 * ListTableButtons. Both edit paths open the list editor and then refresh whatever shows that
 * list: other combos in the window over the same table, and the detail grids' list columns.
 * Combos, pages and buttons a screen lacks are skipped.
 */
#include "screens/livestock/PickListCombos.h"

#include "screens/livestock/AnimalEntry.h"
#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/GridButtonBar.h"

#include "database/dVRKLists.h"
#include "database/pVRKCommon.h"
#include "screens/lists/fListEditor.h"

#include "platform/dataaware/DBLookupCombo.h"
#include "platform/tablestore/Table.h"

#include <QHBoxLayout>
#include <QToolButton>

using Platform::DBLookupCombo;
using Platform::TableStore::DataSet;
using Platform::TableStore::Table;

namespace {

QString tableFile(DataSet* list)
{
    // Empty for a dataset that is not a Table; EditComboList then refreshes no combos.
    auto* table = qobject_cast<Table*>(list);
    return table ? table->tableName() : QString();
}

// The score lists drop down in "Score" order, on their first row.
void orderByScore(DBLookupCombo* combo)
{
    auto* list = qobject_cast<Table*>(combo->lookupTable());
    if (!list)
        return;
    Platform::runGuarded("orderByScore", [list] {
        // The case-insensitive check avoids resetting an index that is already on Score under
        // another spelling.
        if (list->indexFieldNames().compare(QLatin1String("Score"), Qt::CaseInsensitive) != 0)
            list->setIndexFieldNames(QStringLiteral("Score"));
        if (!list->isActive())
            list->open();
        // Back to the first row in Score order on every drop-down.
        list->first();
    });
}

} // namespace

bool EditComboList(DBLookupCombo* combo)
{
    const bool result = EditLookupList(GetDatabaseFolder(), combo);
    // With no combo there is nothing to refresh, and the editor's result is still returned.
    if (!combo)
        return result;
    const QString file = tableFile(combo->lookupTable());
    // The editor reopened the module's lists; the combos show their texts anew.
    for (DBLookupCombo* other : combo->window()->findChildren<DBLookupCombo*>())
        if (!file.isEmpty() && tableFile(other->lookupTable()).compare(file, Qt::CaseInsensitive) == 0)
            other->refreshList();
    // The grid columns over the same list as well.
    RefreshDetailListColumns(combo->window(), combo->lookupTable());
    return result;
}

const QList<ListTableButton>& ListTableButtons()
{
    // Each row holds the page object name, button object name, caption, hint and list table. The
    // Tests and Rate of Gain pages get two buttons each.
    static const QList<ListTableButton> buttons = {
        {"tbshtMedicalRecords", "sbMedicineList", "Medicines", "Edit the Medicine list", "tblMedicineList"},
        {"tbshtFeedRecords", "sbFeedList", "Feeds", "Edit the Types of Feed list", "tblTypeOfFeedList"},
        {"tbshtExpenses", "sbExpenseList", "Expenses", "Edit the Expense Descriptions list", "tblExpensesList"},
        {"tbshtTests", "sbTestDescriptionsList", "TD", "Edit the Test Descriptions list", "tblTestDescriptionsList"},
        {"tbshtTests", "sbTestResultsList", "TR", "Edit the Test Results list", "tblTestResultsList"},
        {"tbshtMeasurements", "sbFrameScoreList", "FS", "Edit the Frame Score list", "tblFrameScoreList"},
        {"tbshtBreeding", "sbEditBreedingMethodList", "BM", "Edit the Breeding Method list", "tblBreedingMethodList"},
        {"pnlRateOfGainGrid", "sbEditWeightDescList", "Weights", "Edit the Weight Descriptions list",
         "tblRateOfGainDescList"},
        {"pnlRateOfGainGrid", "sbEditDamAdjustmentFactorsList", "AF", "Edit the Adjustment Factors List for Dam",
         "tblWeightAdjustmentFactorsList"},
    };
    return buttons;
}

bool EditListTable(const QString& listTable)
{
    Table* table = DM_VRKLists ? DM_VRKLists->table(listTable) : nullptr;
    if (!table)
        return false;
    // Only the weight adjustment factors list is opened here before the editor runs. If opening
    // fails inside runGuarded, the editor still runs.
    if (table == DM_VRKLists->tblWeightAdjustmentFactorsList && !table->isActive())
        Platform::runGuarded("EditListTable", [table] { table->open(); });
    return ShowListEditor(GetDatabaseFolder(), table->tableName());
}

void AddListTableButtons(QWidget* screen)
{
    for (const ListTableButton& b : ListTableButtons()) {
        auto* page = screen->findChild<TDetailGridPage*>(QString::fromLatin1(b.page));
        // A page that already holds a button of that name is skipped, so a second call adds no
        // duplicates.
        if (!page || page->findChild<QToolButton*>(QString::fromLatin1(b.button)))
            continue;
        auto* button = new QToolButton(page->buttonBar());
        button->setObjectName(QString::fromLatin1(b.button));
        button->setText(QString::fromLatin1(b.caption));
        button->setToolTip(QString::fromLatin1(b.hint));
        button->setFocusPolicy(Qt::NoFocus);
        page->buttonBar()->extraLayout()->addWidget(button);
        const QString table = QString::fromLatin1(b.table);
        QObject::connect(button, &QToolButton::clicked, button, [table, screen] {
            EditListTable(table);
            // The table is looked up again at click time, so the refresh gets the module's current
            // table object, or null when the module is gone.
            RefreshDetailListColumns(screen, DM_VRKLists ? DM_VRKLists->table(table) : nullptr);
        });
    }
}

void BindPickListCombos(QWidget* page)
{
    for (const PickListCombo& p : AnimalPickLists()) {
        auto* combo = page->findChild<DBLookupCombo*>(QString::fromLatin1(p.combo));
        if (!combo)
            continue;
        // Lookup field, columns, optional display field, style and list table come from the
        // combo's AnimalPickLists row; the table is null without the module.
        combo->setLookupField(QString::fromLatin1(p.lookupField));
        combo->setColumns(p.columns);
        if (p.displayField)
            combo->setDisplayField(QString::fromLatin1(p.displayField));
        combo->setStyle(p.dropDownList ? DBLookupCombo::Style::DropDownList : DBLookupCombo::Style::DropDown);
        combo->setLookupTable(DM_VRKLists ? DM_VRKLists->table(QString::fromLatin1(p.listTable)) : nullptr);

        auto* button = page->findChild<QToolButton*>(QString::fromLatin1(p.button));
        if (button) {
            button->setToolTip(QString::fromLatin1(p.buttonHint));
            QObject::connect(button, &QToolButton::clicked, combo, [combo] { EditComboList(combo); });
        }
        // Only drop-down-list combos get not-in-list help. Its subject is the empty-list text when
        // there is one, else the display field.
        if (p.dropDownList)
            combo->setNotInListHelp(QString::fromLatin1(p.emptyListText ? p.emptyListText : p.displayField),
                                    QString::fromLatin1(p.buttonHint));
        // With empty-list text, an empty list clicks the edit button when the page has one.
        // Without it, the combo counts as a score list and is reordered on each drop-down.
        if (p.emptyListText) {
            combo->setEmptyListCheck(QString::fromLatin1(p.emptyListText), [button] {
                if (button)
                    button->click();
            });
        } else {
            QObject::connect(combo, &DBLookupCombo::dropDown, combo, [combo] { orderByScore(combo); });
        }
    }
}
