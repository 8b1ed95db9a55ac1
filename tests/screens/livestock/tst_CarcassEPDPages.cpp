// The Carcass, "EPDs for Current Animal" and EPD Comparison pages driven as a user drives
// them: carcass figures worked out when a field is left, the delete question, pedigree
// EPDs, the ranking bars and the comparison of two animals.

#include "tests/screens/livestock/LivestockScreenFixture.h"

#include "calculations/pPerformanceHooks.h"
#include "database/ScreenHooks.h"
#include "screens/livestock/EPDsPage.h"

#include "platform/dataaware/DBDateEdit.h"
#include "platform/dataaware/DBEdit.h"
#include "platform/dataaware/DBLookupCombo.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using Platform::DBEdit;
using Platform::DBLookupCombo;

// The fixture drives the real screen with the performance calculations bound, so that leaving a
// field, saving, or moving between animals runs the same record rules the program runs.
class CarcassEPDPagesTest : public LivestockScreenTest {
protected:
    void SetUp() override
    {
        LivestockScreenTest::SetUp();
        // The hooks in place are copied before BindPerformanceCalculations replaces them, so that
        // TearDown can put back exactly what was there.
        m_savedHooks = Calculations();
        // The record rules work out figures and redraw the bars as in the program.
        BindPerformanceCalculations();
    }
    void TearDown() override
    {
        // The screen and main window are freed first, while the bound hooks are still in place.
        // The saved hooks are restored only after that.
        LivestockScreenTest::TearDown();
        Calculations() = m_savedHooks;
    }

    // The main window is made active before the tabs are chosen because focus changes, and so
    // leaving a field, need an active window. The optional EPD sub-page is chosen inside the EPDs
    // page. Events are processed at the end so that the page-change handlers have run before the
    // test reads anything.
    TfrmLivestockData& openOn(const char* performancePage, const char* epdPage = nullptr)
    {
        TfrmLivestockData& form = show();
        QApplication::setActiveWindow(m_main.get());
        form.pgctlMain()->setCurrentWidget(find("tbshtPerformance"));
        form.pgctlPerformance()->setCurrentWidget(find(performancePage));
        if (epdPage)
            find<QTabWidget>("epgctlEPDs")->setCurrentWidget(find(epdPage));
        QApplication::processEvents();
        return form;
    }
    // Focus is moved in as Tab would move it, and the text is selected, so the keys replace any
    // existing value. The field is left only when focus later moves elsewhere.
    void type(DBEdit* edit, const QString& text)
    {
        focusOn(edit);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    ts::Table& carcass() { return *DM_Livestock->tblCarcassRecords; }
    ts::Table& epds() { return *DM_Livestock->tblEPDs; }

    // An animal with an EPD record holding the given values (the current animal after).
    QString addAnimalWithEPDs(const QString& tag, const std::map<QString, QVariant>& epdValues,
                              const std::map<QString, QVariant>& animalFields = {})
    {
        // No Animal ID is set on the EPD record here. storedEPD later finds these values by the ID
        // that addAnimal returned for the new animal.
        const QString id = addAnimal(tag, animalFields);
        epds().append();
        for (const auto& [name, value] : epdValues)
            epds().fieldByName(name).setValue(value);
        epds().post();
        return id;
    }
    void gotoAnimal(const QString& id)
    {
        // The locate is exact (no partial or case-free option). It fails the test if the animal is
        // absent.
        ASSERT_TRUE(animals().locate("Animal ID", id, ts::LocateOption::None));
        QApplication::processEvents();
    }
    QVariant storedEPD(const QString& animalID, const char* field)
    {
        // A second table object on the same database file reads what was actually stored,
        // independent of the screen table's position and any edit in progress.
        ts::Table t(epds().databaseName(), epds().tableName());
        t.open();
        return t.lookup("Animal ID", {animalID}, field);
    }
    QString label(const char* name) { return find<QLabel>(name)->text(); }
    // Chooses the animal of the tag in a comparison combo as the user does: drop down,
    // highlight its row, take it.
    void chooseInCombo(const char* comboName, const QString& tag)
    {
        // The drop-down must open; it refuses, for example, when its list is empty. Every row is
        // scanned for the tag, so a duplicate tag ends on its last row. Highlighting that row and
        // closing with true takes it, as a user's choice would.
        auto* combo = find<DBLookupCombo>(comboName);
        ASSERT_TRUE(combo->showDropDown());
        ts::DataSet* list = combo->lookupTable();
        const int tagField = list->fieldByName("Tag No").index();
        int row = -1;
        for (int r = 0; r < list->recordCount(); ++r)
            if (list->valueAt(r, tagField).toString() == tag)
                row = r;
        ASSERT_GE(row, 0) << tag.toStdString();
        combo->listView()->setCurrentIndex(combo->listView()->model()->index(row, 0));
        combo->closeDropDown(true);
    }

    // This holds the calculation hooks that were in place before SetUp bound the performance ones.
    CalculationHooks m_savedHooks;
};

// ---- carcass -------------------------------------------------------------------------------

TEST_F(CarcassEPDPagesTest, LeavingACarcassFieldWorksOutItsFigure)
{
    // Each case types its pairs in order and then moves focus to the body score, which leaves the
    // last edit. 750 carcass against 1200 live gives 750 / 1200 = 0.625, stored as 62.5 percent. A
    // rib-eye area of 12 against 800 tested gives 12 / (800 / 100) = 1.5.
    struct Case {
        const char* tag;
        std::vector<std::pair<const char*, const char*>> typed; // edit, text; the last one is left
        const char* field;
        double expected;
    };
    const Case cases[] = {
        {"carcass weight left gives the percent yield",
         {{"dbeCarcassLiveWt", "1200"}, {"wwDBEdit2", "750"}},
         "Percent Yield",
         62.5},
        {"live weight left gives it too", {{"wwDBEdit2", "750"}, {"dbeCarcassLiveWt", "1200"}}, "Percent Yield", 62.5},
        {"a live weight under 1 gives 0", {{"wwDBEdit2", "750"}, {"dbeCarcassLiveWt", "0.994"}}, "Percent Yield", 0},
        {"rib-eye area left gives the REA ratio", {{"wwDBEdit5", "800"}, {"dbeActualREA", "12"}}, "REA Ratio", 1.5},
        {"tested weight left gives it too", {{"dbeActualREA", "12"}, {"wwDBEdit5", "800"}}, "REA Ratio", 1.5},
    };
    // Each case gets its own new animal (C1 to C5), so it starts without a carcass record and is
    // counted alone. openOn is called again for each one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        addAnimal(QStringLiteral("C%1").arg(++n));
        openOn("tbshtCarcass");
        for (const auto& [edit, text] : c.typed)
            type(find<DBEdit>(edit), QString::fromLatin1(text));
        // The figure appears on leaving the field, before any Save.
        focusOn(find<DBEdit>("dbeBodyScore"));
        // The record is still being edited, which shows the figure was worked out on leaving the
        // field and not by the Save.
        EXPECT_NE(carcass().state(), ts::DataSet::State::Browse);
        EXPECT_DOUBLE_EQ(carcass().fieldByName(c.field).asFloat(), c.expected);
        find<QPushButton>("bitbtnSaveCarcass")->click();
        EXPECT_EQ(carcass().state(), ts::DataSet::State::Browse);
        // Saving leaves exactly one carcass record for the new animal, whichever field was typed
        // first.
        EXPECT_EQ(carcass().recordCount(), 1);
        EXPECT_DOUBLE_EQ(carcass().fieldByName(c.field).asFloat(), c.expected);
        EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    }
}

TEST_F(CarcassEPDPagesTest, TheFirstFieldTypedGivesTheAnimalACarcassRecordWithItsDefaults)
{
    // The animal's Birth Weight Units value "Kg" is what the new carcass record should take as its
    // Weight Units.
    const QString id = addAnimal("Steer", {{"Date of Birth", QDate(2000, 1, 15)}, {"Birth Weight Units", "Kg"}});
    openOn("tbshtCarcass");
    ASSERT_TRUE(carcass().isEmpty());
    auto* date = find<Platform::DBDateEdit>("wwDBDateTimePicker3");
    // The date is typed as text into the date edit's line edit, in month/day/year order.
    type(date->lineEdit(), "3/20/2001");
    // Moving to another carcass field leaves the date. That first edit puts the carcass table in
    // Insert with the animal's ID, an age of 14.25 months worked out from the two dates, the
    // animal's weight units, and "in" for the rib-eye area.
    focusOn(find<DBEdit>("wwDBEdit5"));
    EXPECT_EQ(carcass().state(), ts::DataSet::State::Insert);
    EXPECT_EQ(carcass().fieldByName("Animal ID").asString(), id);
    EXPECT_DOUBLE_EQ(carcass().fieldByName("Age in Months").asFloat(), 14.25);
    EXPECT_EQ(find<DBEdit>("dbeAgeInMonths")->text().toDouble(), 14.25);
    EXPECT_EQ(carcass().fieldByName("Weight Units").asString(), "Kg");
    EXPECT_EQ(carcass().fieldByName("Rib Eye Area Units").asString(), "in");
    EXPECT_EQ(find<QLabel>("DBTextLiveWeightUnits")->text(), "Kg");
    find<QPushButton>("bitbtnSaveCarcass")->click();
    // After the save, the price label takes the record's weight unit.
    EXPECT_EQ(label("lblPricePerUnitLabel"), "Price ($/Kg)");
    // The percent yield is the record rules' to work out, never typed.
    EXPECT_TRUE(find<DBEdit>("dbePercentYield")->isReadOnly());
}

// With no record, delete gives exactly one Information message and asks nothing. After that, each
// case answers the question through the queued reply. A record is made by typing and saving only
// when none is left, so the "Yes" case deletes the record that the "No" case kept.
TEST_F(CarcassEPDPagesTest, DeleteTellsWhenThereIsNoRecordAndOtherwiseAsksWithNoAsDefault)
{
    addAnimal("Bare");
    openOn("tbshtCarcass");
    find<QToolButton>("sbDeleteCarcassdata")->click();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.recorded().last().kind, Platform::MessageKind::Information);
    EXPECT_EQ(m_messages.lastText(), "There is no carcass data for the current animal.");

    struct Case {
        const char* tag;
        bool yes;
        int left;
    };
    for (const Case& c : {Case{"No keeps it", false, 1}, Case{"Yes deletes it", true, 0}}) {
        SCOPED_TRACE(c.tag);
        if (carcass().isEmpty()) {
            type(find<DBEdit>("dbeBodyScore"), "5");
            find<QPushButton>("bitbtnSaveCarcass")->click();
        }
        m_messages.clear();
        m_messages.queueAnswer(c.yes);
        find<QToolButton>("sbDeleteCarcassdata")->click();
        ASSERT_EQ(m_messages.count(), 1);
        EXPECT_EQ(m_messages.lastText(), "Are you sure you want to delete the carcass data for the current animal?");
        // No is the default button of the question.
        EXPECT_TRUE(m_messages.recorded().last().defaultNo);
        EXPECT_EQ(carcass().recordCount(), c.left);
    }
}

// The combo's list is the Tested By table of the lists module. Once that table is emptied, opening
// the list returns false and asks to edit it. The queued No answer declines.
TEST_F(CarcassEPDPagesTest, TheTestedByComboOffersItsListAndAsksWhenItIsEmpty)
{
    addAnimal("T1");
    openOn("tbshtCarcass");
    auto* testedBy = find<DBLookupCombo>("dblcTestedBy");
    EXPECT_EQ(testedBy->lookupTable(), DM_VRKLists->tblTestedByList);
    EXPECT_EQ(find<QToolButton>("sbEditTestedByList")->toolTip(), "Edit the Tested By list");
    DM_Livestock->dbLivestock->emptyTable("TestedByList.db");
    m_messages.queueAnswer(false);
    EXPECT_FALSE(testedBy->showDropDown());
    EXPECT_EQ(m_messages.lastText(), "The Tested By list is empty.\r\nDo you want to edit the Tested By list?");
}

// ---- EPDs for the current animal -----------------------------------------------------------------

TEST_F(CarcassEPDPagesTest, CalculateEPDsFillsTheAnimalsRecordFromItsPedigree)
{
    // With these parents, each calf EPD is the parents' mean: birth weight (2 + 1) / 2 = 1.5,
    // weaning (20 + 10) / 2 = 15, milk (4 + 6) / 2 = 5, yearling (40 + 30) / 2 = 35. The maternal
    // weaning EPD is half the weaning EPD plus the milk EPD: 15 / 2 + 5 = 12.5.
    const QString sire = addAnimalWithEPDs(
        "Sire",
        {{"Birth_Weight_EPD", 2.0}, {"Weaning_Weight_EPD", 20.0}, {"Milk_EPD", 4.0}, {"Yearling_Weight_EPD", 40.0}},
        {{"Sex", "B"}});
    const QString dam = addAnimalWithEPDs(
        "Dam",
        {{"Birth_Weight_EPD", 1.0}, {"Weaning_Weight_EPD", 10.0}, {"Milk_EPD", 6.0}, {"Yearling_Weight_EPD", 30.0}},
        {{"Sex", "F"}});
    const QString calf =
        addAnimal("Calf", {{"Sire ID", sire}, {"Sire Tag No", "Sire"}, {"Dam ID", dam}, {"Dam Tag No", "Dam"}});
    openOn("tbshtEPDs", "tbshtEPDForCurrentAnimal");
    // The calf, added last, is the current animal, and it starts with no EPD record.
    ASSERT_EQ(currentAnimal(), calf);
    ASSERT_TRUE(epds().isEmpty());
    find<QToolButton>("sbCalculateEPDs")->click();
    // No EPDs to overwrite: nothing is asked, a record is made.
    EXPECT_EQ(m_messages.count(), 0) << m_messages.lastText().toStdString();
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Birth_Weight_EPD").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Maternal_Weaning_Wt_EPD").toDouble(), 12.5);
    const std::pair<const char*, double> shown[] = {
        {"dbeBWEPD", 1.5}, {"dbeWWEPD", 15}, {"dbeMilkEPD", 5}, {"dbeYWEPD", 35}, {"dbeMWWEPD", 12.5}};
    for (const auto& [edit, value] : shown)
        EXPECT_DOUBLE_EQ(find<DBEdit>(edit)->text().toDouble(), value) << edit;
    EXPECT_TRUE(find<DBEdit>("dbeMWWEPD")->isReadOnly());
    EXPECT_EQ(find<DBEdit>("dbeMWWEPD")->toolTip(), "1/2 of the Weaning Weight EPD + the Milk EPD");

    // Again: the EPDs now there are overwritten only on Yes.
    m_messages.queueAnswer(false);
    find<QToolButton>("sbCalculateEPDs")->click();
    EXPECT_EQ(m_messages.lastText(), "The existing EPDs will be overwritten.\r\nAre you sure?");
}

// The maternal weaning EPD is worked out on save from the typed values: 20 / 2 + 5 = 15. The
// accuracy is read back as the text "0.45".
TEST_F(CarcassEPDPagesTest, TypedEPDsAreSavedAndTheMaternalWeaningEPDFollows)
{
    const QString id = addAnimal("Typed");
    openOn("tbshtEPDs", "tbshtEPDForCurrentAnimal");
    type(find<DBEdit>("dbeWWEPD"), "20");
    type(find<DBEdit>("dbeMilkEPD"), "5");
    type(find<DBEdit>("dbeBWAcc"), "0.45");
    find<QPushButton>("bitbtnSaveEPDs")->click();
    EXPECT_EQ(epds().state(), ts::DataSet::State::Browse);
    EXPECT_DOUBLE_EQ(storedEPD(id, "Maternal_Weaning_Wt_EPD").toDouble(), 15);
    EXPECT_EQ(storedEPD(id, "Birth_Weight_ACC").toString(), "0.45");
    EXPECT_DOUBLE_EQ(find<DBEdit>("dbeMWWEPD")->text().toDouble(), 15);
}

// No animal is added, so the herd opened in SetUp has none. Both buttons give the same single
// message and make no EPD record.
TEST_F(CarcassEPDPagesTest, TheEPDButtonsOfAHerdWithoutAnimalsOnlySaySo)
{
    openOn("tbshtEPDs", "tbshtEPDForCurrentAnimal");
    for (const char* button : {"sbCalculateEPDs", "sbCalcEPDRanking"}) {
        SCOPED_TRACE(button);
        m_messages.clear();
        find<QToolButton>(button)->click();
        ASSERT_EQ(m_messages.count(), 1);
        EXPECT_EQ(m_messages.lastText(), "There are no animal records in the database.\r\n"
                                         "Please insert the appropriate animal record then try again.");
        EXPECT_TRUE(epds().isEmpty());
    }
}

// RankingGauge turns a bar's minimum, maximum and position into values a progress bar can draw. A
// position outside the range is moved to its nearer end. A range of one value gets its maximum
// raised by 1, with the position at that new end, so the bar shows full.
TEST(EPDRankingGauge, KeepsEveryBarDrawable)
{
    struct Case {
        const char* tag;
        TEPDRankingBar bar;
        TRankingGauge expected;
    };
    const Case cases[] = {
        {"inside its range", {-50, 150, 150}, {-50, 150, 150}},
        {"no EPD", {0, 100, 0}, {0, 100, 0}},
        {"a stale position above the range stays at its end", {0, 100, 180}, {0, 100, 100}},
        {"a stale position below the range stays at its start", {-20, 100, -90}, {-20, 100, -20}},
        {"a breed of one value is drawn full", {125, 125, 125}, {125, 126, 126}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RankingGauge(c.bar), c.expected) << c.tag;
}

// Ranking sets each Angus animal's minimum and maximum birth weight EPD to those found among the
// breed's EPDs, here -0.5 and 1.5. The bars work in hundredths, so that range is drawn from -50 to
// 150, with High at 150 and Low at -50. Before ranking, the bar shows the unranked 0 to 100 at 0.
TEST_F(CarcassEPDPagesTest, CalculateRankingSetsTheBreedRangeAndTheBarsFollowTheAnimal)
{
    const QString high = addAnimalWithEPDs("High", {{"Birth_Weight_EPD", 1.5}}, {{"Breed", "Angus"}});
    const QString low = addAnimalWithEPDs("Low", {{"Birth_Weight_EPD", -0.5}}, {{"Breed", "Angus"}});
    addAnimal("NoEPDs", {{"Breed", "Angus"}});
    openOn("tbshtEPDs", "tbshtEPDForCurrentAnimal");
    gotoAnimal(high);
    auto* bw = find<QProgressBar>("pbBWEPD");
    EXPECT_EQ(std::tuple(bw->minimum(), bw->maximum(), bw->value()), std::tuple(0, 100, 0));

    find<QToolButton>("sbCalcEPDRanking")->click();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    for (const QString& id : {high, low}) {
        EXPECT_DOUBLE_EQ(storedEPD(id, "Min_BW_EPD").toDouble(), -0.5);
        EXPECT_DOUBLE_EQ(storedEPD(id, "Max_BW_EPD").toDouble(), 1.5);
    }
    EXPECT_EQ(std::tuple(bw->minimum(), bw->maximum(), bw->value()), std::tuple(-50, 150, 150));
    EXPECT_DOUBLE_EQ(find<QLabel>("DBTextMinBWEPD")->text().toDouble(), -0.5);
    EXPECT_DOUBLE_EQ(find<QLabel>("DBTextMaxBWEPD")->text().toDouble(), 1.5);
    // A trait without an EPD stays at 0 to 100.
    auto* ww = find<QProgressBar>("pbWWEPD");
    EXPECT_EQ(std::tuple(ww->minimum(), ww->maximum(), ww->value()), std::tuple(0, 100, 0));

    // Moving to another animal redraws the bars with that animal's position in the same range.
    gotoAnimal(low);
    EXPECT_EQ(std::tuple(bw->minimum(), bw->maximum(), bw->value()), std::tuple(-50, 150, -50));
}

// ---- EPD comparison ----------------------------------------------------------------------------

TEST_F(CarcassEPDPagesTest, TheComparisonShowsBothAnimalsAndTheirDifferencesAndIsKept)
{
    // The expected panel shows the numbers. Weaning 12.5 - 10.25 = 2.25. Birth weight 1.234 is
    // shown as 1.23, and 1.234 - 1.1 = 0.134 is shown as 0.13. B has no weaning accuracy, so its
    // label is empty. Neither animal has a milk EPD, so the milk difference is empty.
    const QString a = addAnimalWithEPDs(
        "A", {{"Weaning_Weight_EPD", 12.5}, {"Birth_Weight_EPD", 1.234}, {"Weaning_Weight_ACC", "0.45"}});
    const QString b = addAnimalWithEPDs("B", {{"Weaning_Weight_EPD", 10.25}, {"Birth_Weight_EPD", 1.1}});
    openOn("tbshtEPDs", "tbshtEPDComparison");
    EXPECT_EQ(label("lblEPDCompareCaption"), "Select the animals from the pick lists below to compare their EPDs.");
    chooseInCombo("dblcEPDCompareAnimal1", "A");
    chooseInCombo("dblcEPDCompareAnimal2", "B");
    // Choosing both animals stores the pair in the comparisons table as Animal_ID1 and Animal_ID2.
    ASSERT_FALSE(DM_Livestock->tblEPDComparisons->isEmpty());
    EXPECT_EQ(DM_Livestock->tblEPDComparisons->fieldByName("Animal_ID1").asString(), a);
    EXPECT_EQ(DM_Livestock->tblEPDComparisons->fieldByName("Animal_ID2").asString(), b);

    auto expectPanel = [&] {
        const std::pair<const char*, const char*> shown[] = {
            {"lblWWEPDComp1", "12.5"}, {"lblWWEPDComp2", "10.25"}, {"lblWWEPDDiff", "2.25"},
            {"lblBWEPDComp1", "1.23"}, {"lblBWEPDComp2", "1.1"},   {"lblBWEPDDiff", "0.13"},
            {"lblWWEPDAcc1", "0.45"},  {"lblWWEPDAcc2", ""},       {"lblMilkEPDDiff", ""},
        };
        for (const auto& [name, text] : shown)
            EXPECT_EQ(label(name), text) << name;
        EXPECT_EQ(find<DBLookupCombo>("dblcEPDCompareAnimal1")->text(), "A");
        EXPECT_EQ(find<DBLookupCombo>("dblcEPDCompareAnimal2")->text(), "B");
    };
    expectPanel();

    // A list closed without a choice stands on its first row, yet keeps the pair.
    auto* second = find<DBLookupCombo>("dblcEPDCompareAnimal2");
    // Opening the second list puts its lookup table on the first row, "A". Closing with false
    // takes nothing, so B stays the second animal.
    ASSERT_TRUE(second->showDropDown());
    EXPECT_EQ(second->lookupTable()->fieldByName("Tag No").asString(), "A");
    second->closeDropDown(false);
    EXPECT_EQ(DM_Livestock->tblEPDComparisons->fieldByName("Animal_ID2").asString(), b);
    EXPECT_EQ(DM_Livestock->tblEPDComparisons->fieldByName("Animal_ID1").asString(), a);
    expectPanel();

    // The next run shows the same pair.
    restart();
    openOn("tbshtEPDs", "tbshtEPDComparison");
    expectPanel();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

// After B's EPD record is gone, B's column and every difference are empty. A's own column still
// shows its values.
TEST_F(CarcassEPDPagesTest, AnAnimalWithoutEPDsEmptiesItsColumnAndEveryDifference)
{
    const QString a = addAnimalWithEPDs("A", {{"Weaning_Weight_EPD", 12.5}, {"Birth_Weight_EPD", 1.0}});
    const QString b = addAnimalWithEPDs("B", {{"Weaning_Weight_EPD", 10.25}});
    openOn("tbshtEPDs", "tbshtEPDComparison");
    chooseInCombo("dblcEPDCompareAnimal1", "A");
    chooseInCombo("dblcEPDCompareAnimal2", "B");
    ASSERT_EQ(label("lblWWEPDDiff"), "2.25");

    // B loses its EPD record; the comparison shown again has nothing for it.
    gotoAnimal(b);
    // gotoAnimal(b) has just made B current, and the record deleted here is the one whose loss
    // empties B's column below.
    epds().deleteRecord();
    // Switching to another EPD page and back is what redraws the comparison here; the deletion
    // alone is not relied on to do it.
    find<QTabWidget>("epgctlEPDs")->setCurrentWidget(find("tbshtEPDForCurrentAnimal"));
    find<QTabWidget>("epgctlEPDs")->setCurrentWidget(find("tbshtEPDComparison"));
    QApplication::processEvents();
    for (const char* name : {"lblBWEPDComp2", "lblWWEPDComp2", "lblMilkEPDComp2", "lblMWWEPDComp2", "lblYWEPDComp2",
                             "lblBWEPDDiff", "lblWWEPDDiff", "lblMilkEPDDiff", "lblMWWEPDDiff", "lblYWEPDDiff"})
        EXPECT_EQ(label(name), "") << name;
    EXPECT_EQ(label("lblWWEPDComp1"), "12.5");
    EXPECT_EQ(label("lblBWEPDComp1"), "1.0");
}
