// The detail grid pages of the Livestock screen driven as a user would: New, Save, Delete,
// the drop-downs of the list columns and what choosing from them fills in, the days fed,
// the breeding rules and the Rate of Gain Save, each page's navigator and its locate, a list
// edited through a page's list button offered by the grid's drop-down at once.

#include "tests/FocusedKeys.h"
#include "tests/screens/livestock/LivestockScreenFixture.h"

#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/DetailPageRules.h"
#include "screens/livestock/LivestockSearch.h"
#include "screens/livestock/pLivestockData.h"

#include "database/dVRKLists.h"
#include "database/pCommonDB.h"
#include "screens/lists/fListEditor.h"

#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/DBNavigator.h"
#include "platform/dataaware/LocateDialog.h"
#include "platform/grid/DataGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <optional>

namespace {

using Platform::MessageKind;

bool isDate(const ts::DataSet& ds, const QString& field)
{
    return ds.fieldByName(field).type() == ts::FieldType::Date;
}

// A value of the field that differs for each i: the grid groups the rows apart by it.
QVariant distinctValue(const ts::DataSet& ds, const QString& field, int i)
{
    return isDate(ds, field) ? QVariant(QDate(2020, 1, 1 + i)) : QVariant(QStringLiteral("Row %1").arg(i));
}

void emptyTable(ts::DataSet& ds)
{
    if (!ds.isActive())
        ds.open();
    while (!ds.isEmpty()) {
        ds.first();
        ds.deleteRecord();
    }
}

} // namespace

class DetailPagesTest : public LivestockScreenTest {
protected:
    TDetailGridPage* page(const char* grid) { return frmLivestockData->detailPage(QString::fromLatin1(grid)); }

    // Starts editing the cell of the grid's current row under the field; its editor.
    QWidget* editCell(TDetailGridPage* p, const char* field)
    {
        Platform::DataGrid* g = p->grid();
        g->setCurrentSourceRow(g->source()->currentRow());
        const QModelIndex current = g->view()->currentIndex();
        const QModelIndex cell = current.siblingAtColumn(g->columnByField(QString::fromLatin1(field))->index());
        g->view()->setCurrentIndex(cell);
        g->view()->edit(cell);
        return g->view()->indexWidget(cell);
    }
    void type(const QString& text) { typeAtFocus(text); }
    void press(Qt::Key key) { pressAtFocus(key); }
    // Rows of a herd table, read straight from the store.
    qint64 count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        return DM_Livestock->dbLivestock
            ->scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where))
            .toLongLong();
    }
    static bool focusIn(QWidget* w)
    {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }
};

// Every grid page: the information box when the animal has none of its rows, the question
// with No as its default, No keeps the row, Yes deletes it; the pages that reload their grid
// open its groups again, the Measurements page leaves them as they were.
TEST_F(DetailPagesTest, DeleteTextsAndGroupsOfEveryPage)
{
    struct Case {
        const char* grid;
        const char* noRows;
        const char* question;
        bool reloads;
    };
    const Case cases[] = {
        {"dxDBGridMedRec", "There are no medical records for the current animal.",
         "Are you sure you want to delete the current medical record?", true},
        {"dxDBGridFeedRec", "There are no feed records for the current animal.",
         "Are you sure you want to delete the current feed record?", true},
        {"dxDBGridExpenses", "There are no expense records for the current animal.",
         "Are you sure you want to delete the current expense record?", true},
        {"dxDBGridBreeding", "There are no breeding records for the current animal.",
         "Are you sure you want to delete the current breeding record?", true},
        {"dxDBGridRateOfGain", "There are no weight records for the current animal.",
         "Are you sure you want to delete the current weight record?", true},
        {"dxDBGridMeasurements", "There are no measurement records for the current animal.",
         "Are you sure you want to delete the current measurement record?", false},
        {"dxDBGridTestRec", "There are no test records for the current animal.",
         "Are you sure you want to delete the current test record?", true},
    };
    addAnimal("Cow", {{"Sex", "F"}, {"Gestation Period", 283}});
    TfrmLivestockData& form = show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        TDetailGridPage* p = page(c.grid);
        ASSERT_TRUE(p && p->deleteButton());
        ts::DataSet& table = *p->dataSet();

        m_messages.clear();
        p->deleteButton()->click();
        EXPECT_EQ(m_messages.texts(MessageKind::Information), QStringList{c.noRows});
        EXPECT_EQ(m_messages.count(MessageKind::Question), 0);

        // Three rows the grid groups apart, the groups closed.
        Platform::DataGrid* g = p->grid();
        const QString groupField = QString::fromLatin1(
            p->info()->columns.front().hidden ? p->info()->columns[2].field : p->info()->columns.front().field);
        for (int i = 0; i < 3; ++i) {
            table.append();
            table.fieldByName(groupField).setValue(distinctValue(table, groupField, i));
            table.post();
        }
        g->groupBy(g->columnByField(groupField));
        g->collapseAll();

        m_messages.clear();
        m_messages.queueAnswer(false);
        p->deleteButton()->click();
        ASSERT_EQ(m_messages.count(MessageKind::Question), 1);
        EXPECT_EQ(m_messages.recorded().front().text, c.question);
        EXPECT_TRUE(m_messages.recorded().front().defaultNo);
        EXPECT_EQ(table.recordCount(), 3);

        m_messages.queueAnswer(true);
        p->deleteButton()->click();
        EXPECT_EQ(table.recordCount(), 2);
        // The group of the row now current opens to show it; the other opens only on a reload.
        ASSERT_EQ(g->model()->rowCount(), 2);
        EXPECT_EQ(g->isGroupExpanded(g->model()->index(0, 0)) && g->isGroupExpanded(g->model()->index(1, 0)),
                  c.reloads);

        g->clearGrouping();
        m_messages.setDefaultAnswer(true);
        p->deleteButton()->click();
        p->deleteButton()->click();
        m_messages.setDefaultAnswer(false);
        EXPECT_EQ(table.recordCount(), 0);
    }
    (void)form;
}

TEST_F(DetailPagesTest, NewWithoutAnimalsAppendsNothing)
{
    TfrmLivestockData& form = show();
    for (const char* grid : {"dxDBGridMedRec", "dxDBGridFeedRec", "dxDBGridExpenses", "dxDBGridBreeding",
                             "dxDBGridRateOfGain", "dxDBGridMeasurements", "dxDBGridTestRec"}) {
        SCOPED_TRACE(grid);
        TDetailGridPage* p = page(grid);
        ASSERT_TRUE(p->newButton());
        m_messages.clear();
        p->newButton()->click();
        EXPECT_TRUE(m_messages.lastText().startsWith("There are no animal records in the database."))
            << m_messages.lastText().toStdString();
        EXPECT_FALSE(p->dataSet()->isEditing());
        EXPECT_EQ(p->dataSet()->recordCount(), 0);
    }
    // New did not turn the screen to a page it could not fill.
    EXPECT_EQ(form.pgctlMain()->currentIndex(), 0);
}

TEST_F(DetailPagesTest, NewTurnsToItsPageAndFocusesTheGrid)
{
    addAnimal("Cow", {{"Sex", "F"}});
    TfrmLivestockData& form = show();
    TDetailGridPage* weights = page("dxDBGridRateOfGain");
    find<QAbstractButton>("sbNewWeight")->click();
    EXPECT_EQ(weights->dataSet()->state(), ts::DataSet::State::Insert);
    EXPECT_EQ(form.pgctlMain()->currentWidget()->objectName(), "tbshtPerformance");
    EXPECT_EQ(form.pgctlPerformance()->currentWidget()->objectName(), "tbshtRateOfGain");
    EXPECT_EQ(find<QAbstractButton>("sbNewWeight")->toolTip(), "Insert a new weight record for the current animal");
    EXPECT_EQ(find<QAbstractButton>("sbNewMedicalRecord")->toolTip(),
              "Insert a new medical record for the current animal");
    EXPECT_EQ(find<QAbstractButton>("bitbtnSaveMedicalRecord")->toolTip(),
              "Save the changes to the current medical record for the current animal");
    EXPECT_EQ(find<QAbstractButton>("sbDeleteMedicalRecord")->toolTip(),
              "Delete the current medical record for the current animal");
    EXPECT_EQ(find<QAbstractButton>("BitBtn2")->toolTip(),
              "Open the Quick Entry Wizard to add Test Records to multiple animals");
    // Only the Medical, Feed, Expenses and Tests pages open the Quick Entry wizard.
    for (const char* grid : {"dxDBGridBreeding", "dxDBGridRateOfGain", "dxDBGridMeasurements"})
        EXPECT_FALSE(page(grid)->quickEntryButton()) << grid;
}

// What choosing a list row fills into the row being edited, and nothing while it browses.
TEST_F(DetailPagesTest, CloseUpDefaults)
{
    struct Case {
        const char* tag;
        ListCloseUp rule;
        QVariantMap chosen;
        QVariantMap before;
        QVariantMap after;
        bool browsing = false;
    };
    const QVariant none;
    const QVariantMap medicine{{"Medicine", "Ivomec"}, {"Unit_Cost", 2.5}, {"Units", "ml"}};
    const QVariantMap feed{{"Type of Feed", "Hay"}, {"Default Unit Price", 3.0}, {"Default Units", "bu"}};
    const Case cases[] = {
        {"a medicine fills an empty cost and units",
         ListCloseUp::Medicine,
         medicine,
         {{"Unit_Cost", none}, {"Amount Units", none}},
         {{"Unit_Cost", 2.5}, {"Amount Units", "ml"}}},
        {"a medicine replaces a cost of 0",
         ListCloseUp::Medicine,
         medicine,
         {{"Unit_Cost", 0.0}, {"Amount Units", "cc's"}},
         {{"Unit_Cost", 2.5}, {"Amount Units", "cc's"}}},
        {"a medicine keeps a cost of 0.50",
         ListCloseUp::Medicine,
         medicine,
         {{"Unit_Cost", 0.5}, {"Amount Units", none}},
         {{"Unit_Cost", 0.5}, {"Amount Units", "ml"}}},
        {"a feed keeps a unit price and fills empty units",
         ListCloseUp::TypeOfFeed,
         feed,
         {{"Unit Price", 4.0}, {"Amount Units", none}},
         {{"Unit Price", 4.0}, {"Amount Units", "bu"}}},
        {"a feed fills an empty unit price",
         ListCloseUp::TypeOfFeed,
         feed,
         {{"Unit Price", none}, {"Amount Units", "lbs"}},
         {{"Unit Price", 3.0}, {"Amount Units", "lbs"}}},
        {"an expense overwrites the amount",
         ListCloseUp::ExpenseDescription,
         {{"Description of Expense", "Vet"}, {"CostPerAnimal", 12.0}},
         {{"Amount", 5.0}},
         {{"Amount", 12.0}}},
        {"an expense without a cost empties the amount",
         ListCloseUp::ExpenseDescription,
         {{"Description of Expense", "Hauling"}, {"CostPerAnimal", none}},
         {{"Amount", 5.0}},
         {{"Amount", none}}},
        {"a browsed row takes nothing",
         ListCloseUp::Medicine,
         medicine,
         {{"Unit_Cost", none}},
         {{"Unit_Cost", none}},
         true},
    };
    addAnimal("Cow");
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ts::DataSet* list = c.rule == ListCloseUp::Medicine     ? DM_VRKLists->tblMedicineList
                            : c.rule == ListCloseUp::TypeOfFeed ? DM_VRKLists->tblTypeOfFeedList
                                                                : DM_VRKLists->tblExpensesList;
        ts::DataSet* record = c.rule == ListCloseUp::Medicine     ? DM_Livestock->tblMedicalRecords
                              : c.rule == ListCloseUp::TypeOfFeed ? DM_Livestock->tblFeedRecords
                                                                  : DM_Livestock->tblExpenses;
        emptyTable(*list);
        list->append();
        for (auto [field, value] : c.chosen.asKeyValueRange())
            list->fieldByName(field).setValue(value);
        list->post();

        record->append();
        for (auto [field, value] : c.before.asKeyValueRange())
            record->fieldByName(field).setValue(value);
        if (c.browsing)
            record->post();
        ApplyListCloseUp(c.rule, *list, *record);
        for (auto [field, value] : c.after.asKeyValueRange()) {
            const QVariant got = record->fieldByName(field).value();
            if (value.isNull())
                EXPECT_TRUE(got.isNull()) << field.toStdString() << " = " << got.toString().toStdString();
            else
                EXPECT_EQ(got.toString(), value.toString()) << field.toStdString();
        }
        if (record->isEditing())
            record->cancel();
    }
}

// Choosing a medicine in the Medical grid's drop-down fills the row as the table above says.
TEST_F(DetailPagesTest, ChoosingAMedicineInTheGridFillsTheRow)
{
    addAnimal("Cow");
    ts::DataSet& medicines = *DM_VRKLists->tblMedicineList;
    emptyTable(medicines);
    medicines.append();
    medicines.fieldByName("Medicine").setValue("Ivomec");
    medicines.fieldByName("Unit_Cost").setValue(2.5);
    medicines.fieldByName("Units").setValue("ml");
    medicines.post();
    show();
    TDetailGridPage* p = page("dxDBGridMedRec");
    find<QAbstractButton>("sbNewMedicalRecord")->click();
    auto* combo = qobject_cast<Platform::DBLookupCombo*>(editCell(p, "Medicine"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->columns().size(), 3); // laid out by dxDBGrLayoutMedRec
    ASSERT_TRUE(combo->showDropDown());
    combo->closeDropDown(true);
    ts::DataSet& rows = *p->dataSet();
    EXPECT_EQ(rows.fieldByName("Medicine").asString(), "Ivomec");
    EXPECT_DOUBLE_EQ(rows.fieldByName("Unit_Cost").asFloat(), 2.5);
    EXPECT_EQ(rows.fieldByName("Amount Units").asString(), "ml");
    find<QAbstractButton>("bitbtnSaveMedicalRecord")->click();
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_FALSE(rows.isEditing());
}

TEST_F(DetailPagesTest, EmptyListAsksBeforeTheColumnDropsDown)
{
    addAnimal("Cow");
    emptyTable(*DM_VRKLists->tblMedicineList);
    show();
    TDetailGridPage* p = page("dxDBGridMedRec");
    find<QAbstractButton>("sbNewMedicalRecord")->click();
    auto* combo = qobject_cast<Platform::DBLookupCombo*>(editCell(p, "Medicine"));
    ASSERT_TRUE(combo);
    m_messages.clear();
    m_messages.queueAnswer(false);
    EXPECT_FALSE(combo->showDropDown());
    EXPECT_EQ(m_messages.texts(MessageKind::Question),
              QStringList{"The Medicine list is empty.\r\nDo you want to edit the Medicine list?"});
    // The weight descriptions have no such question.
    EXPECT_STREQ(p->info()->columns[1].emptyListText, "Medicine");
    EXPECT_TRUE(
        page("dxDBGridRateOfGain")->grid()->columnByField("Weight_Description")->cellEditor().emptyListText.isEmpty());
}

TEST_F(DetailPagesTest, DaysFedRule)
{
    struct Case {
        const char* tag;
        bool editing, inserting;
        QVariant start, end;
        std::optional<double> days;
    };
    const QDate march1(2024, 3, 1), march31(2024, 3, 31);
    const Case cases[] = {
        {"an edited row from March 1 to 31 is fed 30 days", true, false, march1, march31, 30.0},
        {"a new row waits for its post", true, true, march1, march31, std::nullopt},
        {"a browsed row is left alone", false, false, march1, march31, std::nullopt},
        {"no end date, no days", true, false, march1, QVariant(), std::nullopt},
        {"an end before the start counts back", true, false, march31, march1, -30.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaysFedOnColumnChange(c.editing, c.inserting, c.start, c.end), c.days) << c.tag;
}

TEST_F(DetailPagesTest, DaysFedShowWhenTheFocusLeavesTheColumn)
{
    addAnimal("Cow");
    ts::DataSet& feed = *DM_Livestock->tblFeedRecords;
    show();
    TDetailGridPage* p = page("dxDBGridFeedRec");
    Platform::DataGrid* g = p->grid();
    find<QAbstractButton>("sbNewFeedRecord")->click();
    feed.fieldByName("Start Date").setValue(QDate(2024, 3, 1));
    feed.fieldByName("End Date").setValue(QDate(2024, 3, 2));
    g->setCurrentSourceRow(g->source()->currentRow());
    g->setFocusedColumn(g->columnByField("Start Date"));
    g->setFocusedColumn(g->columnByField("Amount Per Day"));
    // While the row is new, changing columns computes nothing; its post does.
    EXPECT_TRUE(feed.fieldByName("Number of Days Fed").isNull());
    find<QAbstractButton>("bitbtnSaveFeedRecords")->click();
    EXPECT_DOUBLE_EQ(feed.fieldByName("Number of Days Fed").asFloat(), 1.0);

    // Edited in the grid: the days appear as soon as the focus leaves the column.
    auto* end = qobject_cast<QLineEdit*>(editCell(p, "End Date"));
    ASSERT_TRUE(end);
    end->setText("3/31/2024");
    g->setFocusedColumn(g->columnByField("Amount Per Day"));
    EXPECT_EQ(feed.state(), ts::DataSet::State::Edit);
    EXPECT_DOUBLE_EQ(feed.fieldByName("Number of Days Fed").asFloat(), 30.0);
}

// A weighing typed into the grid: Tab takes the typed cell and opens the next column's cell,
// the list column's Tab goes on as well, Shift+Tab goes back; the typed date stays in the row.
TEST_F(DetailPagesTest, TabGoesOnToTheNextCellOfTheRowBeingTyped)
{
    addAnimal("Cow", {{"Sex", "F"}});
    show();
    TDetailGridPage* p = page("dxDBGridRateOfGain");
    Platform::DataGrid* g = p->grid();
    QTreeView* view = g->view();
    const auto columnOf = [g](const char* field) { return g->columnByField(QString::fromLatin1(field))->index(); };
    find<QAbstractButton>("sbNewWeight")->click();
    auto* date = qobject_cast<QLineEdit*>(editCell(p, "Date_Weighed"));
    ASSERT_TRUE(date);
    date->setText("5/1/2026");
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(p->dataSet()->fieldByName("Date_Weighed").asDate(), QDate(2026, 5, 1));
    ASSERT_EQ(view->currentIndex().column(), columnOf("Weight_Description"));
    auto* description = qobject_cast<Platform::DBLookupCombo*>(view->indexWidget(view->currentIndex()));
    ASSERT_TRUE(description);
    QTest::keyClick(description->lineEdit(), Qt::Key_Tab);
    ASSERT_EQ(view->currentIndex().column(), columnOf("Weight"));
    QWidget* weight = view->indexWidget(view->currentIndex());
    ASSERT_TRUE(weight);
    QTest::keyClick(weight, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->currentIndex().column(), columnOf("Weight_Description"));
    EXPECT_TRUE(view->indexWidget(view->currentIndex()));

    // Back to the row's first cell, then once more: there is no cell before it, so the editing
    // ends there instead of opening the same cell again.
    description = qobject_cast<Platform::DBLookupCombo*>(view->indexWidget(view->currentIndex()));
    ASSERT_TRUE(description);
    QTest::keyClick(description->lineEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(view->currentIndex().column(), columnOf("Date_Weighed"));
    date = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    ASSERT_TRUE(date);
    QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->currentIndex().column(), columnOf("Date_Weighed"));
    EXPECT_FALSE(view->indexWidget(view->currentIndex())) << "no editor opened again";
    EXPECT_EQ(p->dataSet()->fieldByName("Date_Weighed").asDate(), QDate(2026, 5, 1));
}

// A drop-down cell that already holds a choice: what is typed replaces the choice, as in a text
// cell, never adds to it ("lbs" then "bu" typed is "bu", not "lbsbu").
TEST_F(DetailPagesTest, TypingIntoADropDownCellReplacesItsChoice)
{
    addAnimal("Cow");
    show();
    TDetailGridPage* p = page("dxDBGridFeedRec");
    find<QAbstractButton>("sbNewFeedRecord")->click();
    struct Case {
        const char* tag;
        QString stored;
    };
    for (const Case& c : {Case{"a choice of the list", "lbs"}, Case{"a text of its own", "tons"}}) {
        p->dataSet()->fieldByName("Amount Units").setValue(c.stored);
        auto* units = qobject_cast<QComboBox*>(editCell(p, "Amount Units"));
        ASSERT_TRUE(units && units->lineEdit()) << c.tag;
        EXPECT_EQ(units->currentText(), c.stored) << c.tag;
        QTest::keyClicks(units->lineEdit(), "bu");
        p->grid()->setFocusedColumn(p->grid()->columnByField("Unit Price"));
        EXPECT_EQ(p->dataSet()->fieldByName("Amount Units").asString(), "bu") << c.tag;
    }
}

// New, then typing at once: the Measurements grid's first columns (its keys) are hidden, so the
// typing goes into the first shown cell, never into a key out of sight.
TEST_F(DetailPagesTest, TypingAfterNewStartsInTheFirstShownCell)
{
    addAnimal("Cow", {{"Sex", "F"}});
    show();
    TDetailGridPage* p = page("dxDBGridMeasurements");
    QTreeView* view = p->grid()->view();
    find<QAbstractButton>("sbNewMeasurementRecord")->click();
    const QString key = p->dataSet()->fieldByName("Measurement ID").asString();
    ASSERT_FALSE(key.isEmpty());
    QTest::keyClick(view, Qt::Key_6);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    ASSERT_TRUE(editor);
    EXPECT_EQ(view->currentIndex().column(), p->grid()->columnByField("Date Measured")->index());
    EXPECT_EQ(editor->text(), "6") << "the first key typed is the cell's";
    QTest::keyClicks(editor, "/2/2026");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(p->dataSet()->fieldByName("Date Measured").asDate(), QDate(2026, 6, 2));
    EXPECT_EQ(p->dataSet()->fieldByName("Measurement ID").asString(), key);
}

// A weighing typed after New lands where it was typed, whatever cell the last edit ended in;
// a weight that is no number is refused in words naming the field, never stored as its digits.
TEST_F(DetailPagesTest, AWeighingTypedAfterNewIsKeptWhereItWasTyped)
{
    addAnimal("Cow", {{"Sex", "F"}});
    show();
    TDetailGridPage* p = page("dxDBGridRateOfGain");
    Platform::DataGrid* g = p->grid();
    QTreeView* view = g->view();
    ts::DataSet& weighings = *p->dataSet();
    // Types into the current cell as a user does (into its editor when one is open), then Tab.
    const auto typeInto = [view](const QString& text) {
        QWidget* editor = view->indexWidget(view->currentIndex());
        QString rest = text;
        if (!editor) {
            QTest::keyClick(view, text.at(0).toLatin1());
            editor = view->indexWidget(view->currentIndex());
            rest = text.mid(1);
        }
        if (auto* combo = qobject_cast<Platform::DBLookupCombo*>(editor))
            editor = combo->lineEdit();
        ASSERT_TRUE(editor);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && rest == text)
            line->selectAll();
        QTest::keyClicks(editor, rest);
        QTest::keyClick(editor, Qt::Key_Tab);
    };

    // The first weighing, its last edit in the Weight column.
    find<QAbstractButton>("sbNewWeight")->click();
    typeInto("4/1/2026");
    view->setCurrentIndex(view->currentIndex().siblingAtColumn(g->columnByField("Weight")->index()));
    typeInto("450");
    find<QAbstractButton>("bitbtnSaveWeights")->click();
    ASSERT_EQ(weighings.recordCount(), 1);
    ASSERT_NE(g->focusedColumn(), g->columnByField("Date_Weighed"));

    find<QAbstractButton>("sbNewWeight")->click();
    EXPECT_EQ(g->focusedColumn(), g->columnByField("Date_Weighed"));
    typeInto("5/1/2026");
    ASSERT_EQ(g->focusedColumn(), g->columnByField("Weight_Description"));
    auto* description = qobject_cast<Platform::DBLookupCombo*>(view->indexWidget(view->currentIndex()));
    ASSERT_TRUE(description);
    QTest::keyClick(description->lineEdit(), Qt::Key_Tab);
    ASSERT_EQ(g->focusedColumn(), g->columnByField("Weight"));
    m_messages.clear();
    typeInto("5o5");
    EXPECT_EQ(m_messages.errors(), QStringList{"\"5o5\" is not a valid number for the field \"Weight\"."});
    EXPECT_TRUE(weighings.fieldByName("Weight").isNull()) << "never 55";
    // The refused cell is open again with what was typed, so the correction goes there.
    ASSERT_EQ(g->focusedColumn(), g->columnByField("Weight"));
    auto* refused = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text(), "5o5");
    typeInto("505");
    find<QAbstractButton>("bitbtnSaveWeights")->click();
    EXPECT_EQ(weighings.recordCount(), 2);
    EXPECT_EQ(DM_Livestock->dbLivestock
                  ->scalar("SELECT \"Weight\" FROM \"RateOfGain\" WHERE \"Date_Weighed\" = ?", {"2026-05-01"})
                  .toDouble(),
              505.0);
    // Units and days come from the animal at each save: nothing typed there could be kept.
    for (const char* derived : {"Weight_Units", "Days_From_Birth"})
        EXPECT_FALSE(
            view->currentIndex().siblingAtColumn(g->columnByField(QString::fromLatin1(derived))->index()).flags()
            & Qt::ItemIsEditable)
            << derived;
}

// Column titles read as words on every detail grid, as on the Grid View: no stored field name
// with its underscores.
TEST_F(DetailPagesTest, ColumnTitlesAreWords)
{
    show();
    for (const DetailGridPageInfo& info : DetailGridPages()) {
        TDetailGridPage* p = page(info.grid);
        if (!p)
            continue;
        Platform::DataGrid* g = p->grid();
        for (int i = 0; i < g->columnCount(); ++i)
            EXPECT_FALSE(g->column(i)->caption().contains(u'_'))
                << info.grid << " " << g->column(i)->caption().toStdString();
    }
    Platform::DataGrid* gains = page("dxDBGridRateOfGain")->grid();
    QStringList titles;
    for (const char* field : {"Date_Weighed", "Weight_Description", "Weight", "Weight_Units", "Days_From_Birth"})
        titles << gains->columnByField(QString::fromLatin1(field))->caption();
    EXPECT_EQ(titles,
              (QStringList{"Date Weighed", "Weight Description", "Weight", "Weight Units", "Days From 1st Weigh-in"}));
}

TEST_F(DetailPagesTest, BreedingSaveWarnsWithoutGestationAndStillSaves)
{
    addAnimal("Cow", {{"Sex", "F"}});
    ts::DataSet& breeding = *DM_Livestock->tblBreedingData;
    show();
    find<QAbstractButton>("sbNewBreedingRecord")->click();
    breeding.fieldByName("BreedingDate").setValue(QDate(2024, 5, 1));
    m_messages.clear();
    find<QAbstractButton>("bitbtnSaveBreedingRecord")->click();
    EXPECT_EQ(m_messages.texts(MessageKind::Information), QStringList{GestationNotSetText()});
    EXPECT_EQ(GestationNotSetText().split("\r\n").size(), 4);
    EXPECT_EQ(breeding.recordCount(), 1);
    EXPECT_FALSE(breeding.isEditing());

    // With a gestation period the due date follows the breeding date.
    animals().edit();
    animals().fieldByName("Gestation Period").setValue(283);
    animals().post();
    m_messages.clear();
    find<QAbstractButton>("sbNewBreedingRecord")->click();
    breeding.fieldByName("BreedingDate").setValue(QDate(2024, 6, 1));
    find<QAbstractButton>("bitbtnSaveBreedingRecord")->click();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.lastText().toStdString();
    EXPECT_EQ(breeding.recordCount(), 2);
    EXPECT_EQ(breeding.fieldByName("DueDate").asDate(), QDate(2024, 6, 1).addDays(283));

    // Save with nothing being edited on a cow without breeding rows adds no blank row.
    addAnimal("Heifer", {{"Sex", "F"}, {"Gestation Period", 283}});
    find<QAbstractButton>("bitbtnSaveBreedingRecord")->click();
    EXPECT_EQ(breeding.recordCount(), 0);
}

// While the herd's tables are closed (the open database removed in the Database List Editor)
// the commands that need them are disabled instead of failing with the engine's words; they
// come back with the tables, the Breeding page's still only for a cow.
TEST_F(DetailPagesTest, CommandsAreDisabledWhileTheHerdsTablesAreClosed)
{
    addAnimal("Bull", {{"Sex", "M"}});
    show();
    const char* commands[] = {"sbNewLivestockRecord",
                              "sbDeleteLivestockRecord",
                              "bitbtnSaveLivestockRecord",
                              "bitbtnSaveLivestockRecord2",
                              "sbNewWeight",
                              "bitbtnSaveWeights",
                              "sbDeleteWeight",
                              "sbNewMedicalRecord",
                              "bitbtnQuickEntryMedicalRecords"};
    const auto enabled = [&] {
        QStringList on;
        for (const char* name : commands)
            if (find<QAbstractButton>(name)->isEnabled())
                on << QString::fromLatin1(name);
        return on;
    };
    const QStringList all = enabled();
    EXPECT_EQ(all.size(), int(std::size(commands)));
    ASSERT_TRUE(OpenCloseTables(DM_Livestock, 0, false));
    EXPECT_EQ(enabled(), QStringList());
    m_messages.clear();
    find<QAbstractButton>("sbNewLivestockRecord")->click();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    ASSERT_TRUE(OpenCloseTables(DM_Livestock, 0, true));
    EXPECT_EQ(enabled(), all);
    EXPECT_FALSE(find<QAbstractButton>("sbNewBreedingRecord")->isEnabled()) << "a bull has no breeding records";
}

TEST_F(DetailPagesTest, BreedingIsForFemalesOnly)
{
    addAnimal("Bull", {{"Sex", "M"}});
    const QString cow = addAnimal("Cow", {{"Sex", "F"}});
    show();
    auto* newButton = find<QAbstractButton>("sbNewBreedingRecord");
    auto* save = find<QAbstractButton>("bitbtnSaveBreedingRecord");
    Platform::DataGrid* grid = page("dxDBGridBreeding")->grid();
    EXPECT_TRUE(newButton->isEnabled() && save->isEnabled() && grid->isEnabled());
    animals().locate("Tag No", "Bull", ts::LocateOption::None);
    EXPECT_FALSE(newButton->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    animals().locate("Animal ID", cow, ts::LocateOption::None);
    EXPECT_TRUE(newButton->isEnabled() && save->isEnabled() && grid->isEnabled());
}

TEST_F(DetailPagesTest, RateOfGainSaveWithoutWeighingsAddsNoRow)
{
    addAnimal("Steer", {{"Sex", "S"}, {"Avg Daily Gain Wt Units", "lbs"}});
    ts::DataSet& weights = *DM_Livestock->tblRateOfGain;
    show();
    auto* save = find<QAbstractButton>("bitbtnSaveWeights");
    for (int i = 0; i < 3; ++i)
        save->click();
    EXPECT_EQ(weights.recordCount(), 0);
    EXPECT_FALSE(weights.isEditing());

    // An unchanged weighing is still posted: its post rules run again.
    weights.append();
    weights.fieldByName("Date_Weighed").setValue(QDate(2024, 1, 10));
    weights.fieldByName("Weight").setValue(500);
    weights.post();
    EXPECT_EQ(weights.fieldByName("Weight_Units").asString(), "lbs");
    animals().edit();
    animals().fieldByName("Avg Daily Gain Wt Units").setValue("Kg");
    animals().post();
    save->click();
    EXPECT_EQ(weights.recordCount(), 1);
    EXPECT_EQ(weights.fieldByName("Weight_Units").asString(), "Kg");
}

// Entering the Breeding grid lists the bulls; choosing one in Bred To keeps its key too, and
// an edited breeding date gives the due date at once.
TEST_F(DetailPagesTest, BredToSireAndDueDateWhileEditing)
{
    const QString bull = addAnimal("B12", {{"Sex", "M"}, {"Show In Lists", "Y"}, {"Date of Birth", QDate(2015, 1, 1)}});
    addAnimal("Cow", {{"Sex", "F"}, {"Gestation Period", 283}});
    show();
    // The grid is entered when the focus comes into it: the window has to be the active one.
    m_main->activateWindow();
    QApplication::setActiveWindow(m_main.get());
    TDetailGridPage* p = page("dxDBGridBreeding");
    ts::DataSet& breeding = *p->dataSet();
    find<QAbstractButton>("sbNewBreedingRecord")->click();
    ASSERT_EQ(breeding.state(), ts::DataSet::State::Insert);
    EXPECT_TRUE(DM_Livestock->qryBredToSireLookup->isActive());

    auto* date = qobject_cast<QLineEdit*>(editCell(p, "BreedingDate"));
    ASSERT_TRUE(date);
    date->setText("6/1/2024");
    p->finishCellEditing();
    EXPECT_EQ(breeding.fieldByName("BreedingDate").asDate(), QDate(2024, 6, 1));
    EXPECT_EQ(breeding.fieldByName("DueDate").asDate(), QDate(2024, 6, 1).addDays(283));

    auto* sire = qobject_cast<Platform::DBLookupCombo*>(editCell(p, "BredToSireTagNo"));
    ASSERT_TRUE(sire);
    ASSERT_TRUE(sire->showDropDown());
    ASSERT_TRUE(sire->chooseRow(0));
    EXPECT_EQ(breeding.fieldByName("BredToSireTagNo").asString(), "B12");
    EXPECT_EQ(breeding.fieldByName("BredToSireID").asString(), bull);
    EXPECT_EQ(breeding.state(), ts::DataSet::State::Insert);
}

// Each grid page's navigator: its four buttons and hints on the page's own table, and its
// locate dialog starting on the page's search field (exact, any case, Find First) and finding
// the current animal's row by it. The Breeding navigator's dialog keeps its own defaults.
TEST_F(DetailPagesTest, EachPagesNavigatorLocatesARowByItsSearchField)
{
    struct Case {
        const char* grid;
        const char* navigator;
        const char* searchField; // nullptr: the dialog's own defaults
        const char* field;       // what the user locates by
        const char* noun;
    };
    const Case cases[] = {
        {"dxDBGridMedRec", "dbnMedicalRecords", "Medicine", "Medicine", "medical record"},
        {"dxDBGridFeedRec", "dbnFeedRecords", "Type of Feed", "Type of Feed", "feed record"},
        {"dxDBGridExpenses", "dbnExpenses", "Description of Expense", "Description of Expense", "expense record"},
        {"dxDBGridRateOfGain", "dbnRateOfGain", "Weight_Description", "Weight_Description", "weight record"},
        {"dxDBGridMeasurements", "dbnMeasurements", "Date Measured", "Date Measured", "measurement record"},
        {"dxDBGridTestRec", "dbnTestRecords", "Test Description", "Test Description", "test record"},
        {"dxDBGridBreeding", "dbnBreedingData", nullptr, "BreedingDate", "breeding record"},
    };
    using Button = Platform::DBNavigator::Button;
    using Platform::LocateDialog;
    addAnimal("Cow", {{"Sex", "F"}, {"Gestation Period", 283}});
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        TDetailGridPage* p = page(c.grid);
        auto* nav = find<Platform::DBNavigator>(c.navigator);
        ASSERT_EQ(p->navigator(), nav);
        EXPECT_TRUE(nav->isVisibleTo(p));
        EXPECT_EQ(nav->visibleButtons(),
                  (QList<Button>{Button::Cancel, Button::SaveBookmark, Button::RestoreBookmark, Button::Locate}));
        EXPECT_EQ(nav->hint(Button::Cancel), "Cancel changes made to current record");
        EXPECT_EQ(nav->hint(Button::Locate), QString("Locate a specific ") + c.noun);
        ts::DataSet& table = *p->dataSet();
        ASSERT_EQ(nav->dataSource()->dataSet(), &table);

        // Three rows; the first current.
        const QString field = QString::fromLatin1(c.field);
        for (int i = 0; i < 3; ++i) {
            table.append();
            table.fieldByName(field).setValue(distinctValue(table, field, i));
            table.post();
        }
        table.first();
        const QVariant wanted = distinctValue(table, field, 2);
        const QString typed = isDate(table, field) ? wanted.toDate().toString("M/d/yyyy") : wanted.toString().toLower();

        QString startField;
        LocateDialog::Match match{};
        bool caseSensitive = true;
        LocateDialog::DefaultButton button{};
        QMetaObject::Connection seen =
            QObject::connect(nav, &Platform::DBNavigator::locateDialogCreated, [&](LocateDialog* d) {
                QTimer::singleShot(0, d, [&, d] {
                    // As the user meets it, after the screen's own set-up.
                    startField = d->searchField();
                    match = d->match();
                    caseSensitive = d->caseSensitive();
                    button = d->defaultButton();
                    d->setSearchField(field);
                    d->setFieldValue(typed);
                    d->findFirstButton()->click();
                });
            });
        nav->button(Button::Locate)->click();
        QObject::disconnect(seen);
        EXPECT_EQ(table.fieldByName(field).value(), wanted);
        EXPECT_EQ(table.recNo(), 2);

        if (c.searchField) {
            EXPECT_EQ(startField, c.searchField);
            EXPECT_EQ(match, LocateDialog::Match::Exact);
            EXPECT_FALSE(caseSensitive);
            EXPECT_EQ(button, LocateDialog::DefaultButton::FindFirst);
        } else {
            LocateDialog own(nav->dataSource());
            EXPECT_EQ(startField, own.searchField());
            EXPECT_EQ(match, own.match());
            EXPECT_EQ(caseSensitive, own.caseSensitive());
        }

        // Cancel throws away the change of the row being edited.
        table.edit();
        table.fieldByName(field).setValue(distinctValue(table, field, 7));
        ASSERT_TRUE(nav->button(Button::Cancel)->isEnabled());
        nav->button(Button::Cancel)->click();
        EXPECT_FALSE(table.isEditing());
        EXPECT_EQ(table.fieldByName(field).value(), wanted);
    }
    // Every navigator the screen sets a locate field for is on the screen.
    for (const LivestockLocateInfo& l : LivestockLocates())
        EXPECT_NO_THROW(find<Platform::DBNavigator>(l.navigator)) << l.navigator;
}

// A medicine added through the Medical page's list button is offered by the Medicine column's
// drop-down at once: by the drop-down open while the list was edited and by the next one.
TEST_F(DetailPagesTest, AListEditedThroughItsButtonIsOfferedByTheColumnAtOnce)
{
    addAnimal("Cow");
    ts::DataSet& medicines = *DM_VRKLists->tblMedicineList;
    emptyTable(medicines);
    medicines.append();
    medicines.fieldByName("Medicine").setValue("Ivomec");
    medicines.post();
    show();
    TDetailGridPage* p = page("dxDBGridMedRec");
    const auto offers = [](Platform::DBLookupCombo* combo, const QString& text) {
        if (!combo->showDropDown())
            return false;
        bool found = false;
        const QAbstractItemModel* m = combo->listView()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            found |= m->index(r, 0).data().toString() == text;
        combo->closeDropDown(false);
        return found;
    };

    find<QAbstractButton>("sbNewMedicalRecord")->click();
    auto* open = qobject_cast<Platform::DBLookupCombo*>(editCell(p, "Medicine"));
    ASSERT_TRUE(open);
    ASSERT_FALSE(offers(open, "Penicillin"));
    QString edited;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(frmListEditor);
        edited = frmListEditor->tblCurrentList()->tableName().toLower();
        frmListEditor->findChild<QPushButton*>("sbNewRecord")->click();
        frmListEditor->tblCurrentList()->fieldByName("Medicine").setValue("Penicillin");
        frmListEditor->findChild<QPushButton*>("BitBtn_Close")->click();
    });
    find<QToolButton>("sbMedicineList")->click();
    EXPECT_EQ(edited, "medicinelist.db");
    EXPECT_TRUE(offers(open, "Penicillin"));
    ASSERT_TRUE(open->showDropDown());
    ASSERT_TRUE(open->chooseRow(0));
    find<QAbstractButton>("bitbtnSaveMedicalRecord")->click();

    find<QAbstractButton>("sbNewMedicalRecord")->click();
    auto* next = qobject_cast<Platform::DBLookupCombo*>(editCell(p, "Medicine"));
    ASSERT_TRUE(next);
    EXPECT_TRUE(offers(next, "Penicillin"));
}

// Tab on from the last cell of a breeding row (its Calved box) goes on into a new row of the
// grid, never out to the animal list's filter; the row left is stored, the new one typed
// into at its first cell.
TEST_F(DetailPagesTest, TabFromTheLastCellOfARowGoesOnInTheGrid)
{
    addAnimal("Cow", {{"Sex", "F"}, {"Gestation Period", 283}});
    addAnimal("Heifer", {{"Sex", "F"}, {"Gestation Period", 283}});
    show();
    QApplication::setActiveWindow(m_main.get());
    TDetailGridPage* p = page("dxDBGridBreeding");
    Platform::DataGrid* g = p->grid();
    ts::DataSet& breeding = *p->dataSet();
    find<QAbstractButton>("sbNewBreedingRecord")->click();
    ASSERT_TRUE(focusIn(g->view()));
    type("3/1/2026");
    const Platform::GridColumn* calved = g->columnByField("Calved");
    for (int cells = 0; g->focusedColumn() != calved && cells < 10; ++cells)
        press(Qt::Key_Tab);
    ASSERT_EQ(g->focusedColumn(), calved);
    press(Qt::Key_Tab);
    EXPECT_TRUE(focusIn(g->view())) << "the focus left the grid";
    EXPECT_EQ(animals().recordCount(), 2) << "the herd was filtered";
    EXPECT_EQ(breeding.state(), ts::DataSet::State::Insert);
    EXPECT_EQ(g->focusedColumn(), g->columnByField("BreedingDate"));
    EXPECT_EQ(count("BreedingData", "\"BreedingDate\" LIKE '2026-03-01%'"), 1);
    type("4/1/2026");
    press(Qt::Key_Tab);
    find<QAbstractButton>("bitbtnSaveBreedingRecord")->click();
    EXPECT_EQ(count("BreedingData"), 2);
}

// A new row nothing was typed into is never stored: not by New again, Save, nor by going on to
// another animal; a row typed into is, New again leaving it.
TEST_F(DetailPagesTest, ANewRowLeftBlankIsNeverStored)
{
    addAnimal("Cow");
    addAnimal("Calf");
    show();
    QApplication::setActiveWindow(m_main.get());
    TDetailGridPage* p = page("dxDBGridMedRec");
    ts::DataSet& med = *p->dataSet();
    const auto click = [this](const char* name) { find<QAbstractButton>(name)->click(); };
    click("sbNewMedicalRecord");
    click("sbNewMedicalRecord");
    click("bitbtnSaveMedicalRecord");
    EXPECT_EQ(med.state(), ts::DataSet::State::Browse);
    click("sbNewMedicalRecord");
    click("rxsbVRKGotoNext");
    click("rxsbVRKGotoPrev");
    EXPECT_EQ(count("MedicalRecords"), 0);

    click("sbNewMedicalRecord");
    type("3/1/2026");
    click("sbNewMedicalRecord");
    click("bitbtnSaveMedicalRecord");
    EXPECT_EQ(count("MedicalRecords"), 1);
    EXPECT_EQ(count("MedicalRecords", "\"Date Administered\" LIKE '2026-03-01%'"), 1);
    EXPECT_EQ(med.recordCount(), 1);
}
