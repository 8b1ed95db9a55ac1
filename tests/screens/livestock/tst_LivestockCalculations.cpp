// The Rate of Gain page's recalculations driven as a user drives them: the Calculate button,
// the drop-down menu's runs over all animals with the screen refreshed on the same animal, the
// ticks kept in the settings, the results-log questions, Calculate Automatically and the
// weaning-date button.

#include "tests/screens/livestock/LivestockScreenFixture.h"

#include "calculations/pPerformanceHooks.h"
#include "screens/livestock/LivestockCalculations.h"

#include "platform/core/TextFileViewer.h"
#include "platform/grid/DataGrid.h"
#include "platform/tablestore/Statement.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace {

// The exact question offered after a run over all animals in which at least one animal failed; it
// is compared whole against the recorded texts, so its wording and its CR-LF breaks must match the
// screen's text character for character.
const QString Question = QStringLiteral("Warning: the calculations were not successfull for all animals.\r\n\r\n"
                                        "Do you want to view the results log?");

} // namespace

// Adds calves with known vital statistics and reads the results back with SQL on the herd
// database, so each check sees what was saved and not only what the screen holds.
class LivestockCalculationsTest : public LivestockScreenTest {
protected:
    void SetUp() override
    {
        LivestockScreenTest::SetUp();
        // After a fatal failure in the base set-up there is no screen or database to bind to, so
        // the rest of the set-up is skipped.
        if (HasFatalFailure())
            return;
        BindPerformanceCalculations();
        // The calves have no dam in the herd: no factor could be had.
        SavedSettings.UseDamAdjustmentFactors = false;
    }

    // The herd database the screen writes to; the helpers below query it directly, bypassing the
    // screen's data sets.
    ts::Database& herd() { return *DM_Livestock->dbLivestock; }

    // Born 1 March 2023, weaned 185 days later: 80 + 205 x 420 / 185 = 545.4 without factors.
    QString addCalf(const QString& tag, const std::map<QString, QVariant>& more = {})
    {
        // Overrides in `more` replace these defaults key by key, so a test can null a single
        // field, as the calf without a weaning weight does, and keep the rest.
        std::map<QString, QVariant> fields{{"Sex", "S"},
                                           {"Dam ID", "-1"},
                                           {"Date of Birth", QDate(2023, 3, 1)},
                                           {"Birth Weight", 80},
                                           {"Birth Weight Units", "lbs"},
                                           {"Weaning Date", QDate(2023, 9, 2)},
                                           {"Weaning Weight", 500},
                                           {"Yearling Weight", 900}};
        for (const auto& [k, v] : more)
            fields[k] = v;
        return addAnimal(tag, fields);
    }
    // ASSERT_TRUE in a helper ends only the helper, so the calling test carries on after a missing
    // animal, with the failure recorded.
    void gotoAnimal(const QString& id) { ASSERT_TRUE(animals().locate("Animal ID", id)); }

    // Looks the item up by object name under the drop-down menu and throws rather than returning
    // null, so a renamed item fails the test instead of crashing on a null reference.
    QAction& item(const char* name)
    {
        auto* a = frmLivestockData->findChild<QMenu*>("pmnuCalcAdjustedWts")->findChild<QAction*>(name);
        if (!a)
            throw std::runtime_error(std::string("no item ") + name);
        return *a;
    }
    // The field name goes into the SQL as a quoted identifier and the animal ID as a bound
    // parameter.
    QVariant stored(const QString& id, const char* field)
    {
        return herd().scalar(QStringLiteral("SELECT \"%1\" FROM \"LivestockData\" WHERE \"Animal ID\" = ?")
                                 .arg(QString::fromLatin1(field)),
                             {id});
    }
    // `where` is pasted in as raw SQL and defaults to "1", which is true for every row, so the
    // plain call counts all of the animal's weighings.
    int weighings(const QString& id, const char* where = "1")
    {
        return herd()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM \"RateOfGain\" WHERE \"Animal ID\" = ? AND %1")
                        .arg(QString::fromLatin1(where)),
                    {id})
            .toInt();
    }
    // The results logs are looked for in the database folder named in the settings.
    QString logPath(const char* file) const { return QDir(SavedSettings.DatabasePath).filePath(file); }

    // Records the paths the screen asks the viewer to open, so a Yes to the log question can be
    // checked without a window.
    Platform::TextFileViewerRecorder m_viewer;
};

TEST_F(LivestockCalculationsTest, TheButtonTheMenuAndItsCaptions)
{
    // Set before show() so the menu's ticks checked below come from these settings: yearling on,
    // dam factors off, automatic on.
    SavedSettings.Calc365DayAdjustedWeight = true;
    SavedSettings.UseDamAdjustmentFactors = false;
    SavedSettings.CalcAdjustedWeightsAutomatically = true;
    show();
    auto* calc = find<QToolButton>("sbCalcAdjustedWeights");
    EXPECT_EQ(calc->text(), "Calculate");
    EXPECT_EQ(calc->toolTip(),
              "Calculate the Adjusted 205 Day Weight and Adjusted Yealing Weight for the selected animal");
    auto* dropDown = find<QToolButton>("sbCalcAdjustedWtDropDown");
    ASSERT_EQ(dropDown->menu(), find<QMenu>("pmnuCalcAdjustedWts"));

    struct Item {
        const char* name;
        const char* caption;
        int checked; // -1 not checkable
    };
    // Empty names mark the separators; the order of the table is the order of the menu.
    const Item items[] = {
        {"pmnuiRecalculateAdjustedWeightsAll", "&Calculate Adjusted Wts. for all animals", -1},
        {"pmnuiRecalculateAverageDailyGainAll", "&Re-calculate Average Daily Gain for all animals", -1},
        {"pmnuiReCalculateAdjustedWtsforallanimals", "Re-calculate &Weight Ratios for all animals", -1},
        {"", "", -1},
        {"pmnuiCopyWeightsFromVitalStats", "C&opy Weights From Vital Stats", -1},
        {"pmnuiCopyWeightsFromVitalStatsForAllAnimals", "Co&py Weights From Vital Stats for all animals", -1},
        {"", "", -1},
        {"pmnuiIncludeAdjustedYearlingWtCalc", "Include Adjusted Yearling Wt. Calc.", 1},
        {"pmnuiUseDamAdjustmentFactors", "Use Dam Adjustment Factors", 0},
        {"pmuniCalcAdjustedWtsAutomatically", "Calculate Automatically", 1},
    };
    const QList<QAction*> actions = dropDown->menu()->actions();
    // Checked first so that indexing items[i] in the loop stays in range.
    ASSERT_EQ(actions.size(), int(std::size(items)));
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(items[i].caption);
        EXPECT_EQ(actions[i]->isSeparator(), *items[i].name == 0);
        EXPECT_EQ(actions[i]->objectName(), items[i].name);
        EXPECT_EQ(actions[i]->text(), items[i].caption);
        EXPECT_EQ(actions[i]->isCheckable(), items[i].checked >= 0);
        if (items[i].checked >= 0) {
            EXPECT_EQ(actions[i]->isChecked(), items[i].checked == 1);
        }
    }
    EXPECT_EQ(item("pmnuiIncludeAdjustedYearlingWtCalc").toolTip(),
              "If checked, the Adjusted Yearling Weight will be included in the calculations.");
}

TEST_F(LivestockCalculationsTest, TheTicksPersistInTheSettingsFile)
{
    show();
    const char* ticks[] = {"pmnuiIncludeAdjustedYearlingWtCalc", "pmnuiUseDamAdjustmentFactors",
                           "pmuniCalcAdjustedWtsAutomatically"};
    QList<bool> before;
    for (const char* t : ticks) {
        before << item(t).isChecked();
        // Triggering a checkable item flips its tick, so each setting should end up the opposite
        // of `before`.
        item(t).trigger();
    }
    // Written at once: a program that ends without its shut-down keeps them too.
    SavedSettings = recSavedSettings();
    // The flags compared below come from LoadSettings after SavedSettings has been overwritten, so
    // they show what was stored and not what the triggers left in memory.
    LoadSettings();
    EXPECT_EQ(SavedSettings.Calc365DayAdjustedWeight, !before[0]);
    EXPECT_EQ(SavedSettings.UseDamAdjustmentFactors, !before[1]);
    EXPECT_EQ(SavedSettings.CalcAdjustedWeightsAutomatically, !before[2]);

    // A fresh screen must show the stored ticks.
    restart();
    show();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(item(ticks[i]).isChecked(), !before[i]) << ticks[i];
}

TEST_F(LivestockCalculationsTest, EveryRunShowsTheNewFiguresOnTheSameAnimal)
{
    show();
    // With the yearling weight left out, the adjusted-weights run makes a single calculated row,
    // so the locate below finds the 205-day figure.
    item("pmnuiIncludeAdjustedYearlingWtCalc").setChecked(false);
    struct Case {
        const char* item;
        // What the current animal shows afterwards, read from the screen's own tables.
        std::function<void(const QString& id)> check;
    };
    const Case cases[] = {
        {"pmnuiRecalculateAverageDailyGainAll",
         [this](const QString& id) {
             EXPECT_DOUBLE_EQ(animals().fieldByName("Average Daily Gain").asFloat(), 2.0);
             EXPECT_DOUBLE_EQ(stored(id, "Average Daily Gain").toDouble(), 2.0);
         }},
        {"pmnuiRecalculateAdjustedWeightsAll",
         [this](const QString&) {
             // The weighings grid of the animal shows the calculated row.
             ts::DataSet& rog = *DM_Livestock->tblRateOfGain;
             EXPECT_TRUE(rog.locate("Calculated", "Y"));
             // 545.4 is the figure from addCalf's vital statistics.
             EXPECT_DOUBLE_EQ(rog.fieldByName("Weight").asFloat(), 545.4);
         }},
        {"pmnuiReCalculateAdjustedWtsforallanimals",
         [this](const QString& id) {
             EXPECT_FALSE(animals().fieldByName("WeaningWeightRatio").isNull());
             EXPECT_EQ(animals().fieldByName("WeaningWeightRatio").value(), stored(id, "WeaningWeightRatio"));
         }},
        {"pmnuiCopyWeightsFromVitalStatsForAllAnimals",
         [this](const QString& id) {
             EXPECT_TRUE(DM_Livestock->tblRateOfGain->locate("Weight_Description", "Yearling Weight"));
             // W1 is the weighing at birth already: no birth row beside it.
             EXPECT_EQ(weighings(id, "\"Weight_Description\" = 'Birth Weight'"), 0);
             // Four rows: W1 and W2 plus the copied weaning and yearling weights.
             EXPECT_EQ(weighings(id), 4);
         }},
        {"pmnuiCopyWeightsFromVitalStats",
         [this](const QString& id) {
             EXPECT_EQ(weighings(id, "\"Weight_Description\" = 'Weaning Weight'"), 1);
             EXPECT_TRUE(DM_Livestock->tblRateOfGain->locate("Weight_Description", "Weaning Weight"));
             EXPECT_EQ(m_messages.lastText(), "Done copying Weights from Vital Stats (if they existed).");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Every case starts from an empty herd so that counts and calculated rows belong to that
        // case alone; the refresh makes the screen drop the deleted rows.
        herd().execute("DELETE FROM \"RateOfGain\"");
        herd().execute("DELETE FROM \"LivestockData\"");
        animals().refresh();
        addCalf("A");
        const QString b = addCalf("B");
        // B has an animal on each side, so a run over all animals has to move away from it and
        // come back.
        addCalf("C");
        // Weighings the screen has not read: 80 at birth, 480 after 200 days -> 2.0 a day.
        herd().execute(
            "INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", \"Weight\", "
            "\"Days_From_Birth\") VALUES ('W1', ?1, '2023-03-01', 80, 0), ('W2', ?1, '2023-09-17', 480, 200)",
            {b});
        gotoAnimal(b);
        m_messages.clear();
        // A results-log question, if one comes, is answered No and opens nothing; the check at the
        // end still fails on any error.
        m_messages.setDefaultAnswer(false);

        item(c.item).trigger();
        // After every run the screen is back on B and out of edit mode.
        EXPECT_EQ(currentAnimal(), b);
        EXPECT_FALSE(animals().isEditing());
        c.check(b);
        EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    }
}

TEST_F(LivestockCalculationsTest, TheLogIsOfferedOnlyWhenAnAnimalFailedAndYesOpensIt)
{
    show();
    addCalf("A");
    addCalf("B");
    item("pmnuiRecalculateAdjustedWeightsAll").trigger();
    // Two complete calves: nothing fails, so there is no question and no log.
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 0);
    EXPECT_TRUE(m_viewer.opened().isEmpty());

    // Without a weaning weight this calf cannot be worked out, so the next run fails for one
    // animal.
    addCalf("C", {{"Weaning Weight", QVariant()}});
    // The queued Yes answers the single question and should open the adjusted-weight log.
    m_messages.queueAnswer(true);
    item("pmnuiRecalculateAdjustedWeightsAll").trigger();
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question), QStringList({Question}));
    EXPECT_EQ(m_viewer.opened(), QStringList({logPath("AdjustedWeightMessages.txt")}));

    m_messages.clear();
    m_messages.queueAnswer(false);
    item("pmnuiRecalculateAverageDailyGainAll").trigger(); // nobody has weighings
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question), QStringList({Question}));
    EXPECT_EQ(m_viewer.opened().size(), 1); // No opens nothing
}

TEST_F(LivestockCalculationsTest, ARunsResultsSurviveALaterSaveOfTheAnimal)
{
    show();
    const QString a = addCalf("A");
    herd().execute("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", \"Weight\", "
                   "\"Days_From_Birth\") VALUES ('W1', ?1, '2023-03-01', 80, 0), ('W2', ?1, '2023-09-17', 480, 200)",
                   {a});
    gotoAnimal(a);
    // The run writes the average daily gain and the latest weight; the save after the edit must
    // keep them rather than put back the record's older values.
    item("pmnuiRecalculateAverageDailyGainAll").trigger();
    animals().edit();
    animals().fieldByName("Name").setValue("Renamed");
    find<QPushButton>("bitbtnSaveLivestockRecord")->click();
    EXPECT_EQ(stored(a, "Name").toString(), "Renamed");
    EXPECT_DOUBLE_EQ(stored(a, "Average Daily Gain").toDouble(), 2.0);
    // 480 is W2, the later of the two weighings.
    EXPECT_DOUBLE_EQ(stored(a, "Most Recent Weight").toDouble(), 480);
}

TEST_F(LivestockCalculationsTest, CalculateWorksOutTheCurrentAnimalAndShowsItsRows)
{
    SavedSettings.Calc365DayAdjustedWeight = true;
    show();
    const QString a = addCalf("A");
    find<QToolButton>("sbCalcAdjustedWeights")->click();
    EXPECT_EQ(m_messages.lastText(), "Successfully calculated the adjusted weights.");
    // With the yearling weight included, Calculate makes two calculated rows: the 205-day and the
    // yearling.
    EXPECT_EQ(weighings(a, "\"Calculated\" = 'Y'"), 2);
    // The animal had no other weighings, so the grid holds just those two rows.
    EXPECT_EQ(DM_Livestock->tblRateOfGain->recordCount(), 2);
    EXPECT_EQ(currentAnimal(), a);
}

TEST_F(LivestockCalculationsTest, CalculateAutomaticallyWorksOutTheWeightsWhenTheirInputsAreSaved)
{
    SavedSettings.Calc365DayAdjustedWeight = false;
    show();
    const QString a = addCalf("A");
    EXPECT_EQ(weighings(a, "\"Calculated\" = 'Y'"), 0);

    // Ticking it works the current animal out once, with its boxes.
    item("pmuniCalcAdjustedWtsAutomatically").trigger();
    // One calculated row, because the yearling weight is left out.
    EXPECT_EQ(weighings(a, "\"Calculated\" = 'Y'"), 1);
    EXPECT_EQ(m_messages.lastText(), "Successfully calculated the adjusted weights.");
    m_messages.clear();

    struct Case {
        const char* tag;
        const char* field;
        QVariant value;
        double adjusted; // the calculated row afterwards
    } cases[] = {
        {"a new weaning weight", "Weaning Weight", 520, 567.6}, // 80 + 205 x 440 / 185
        {"a field the weights do not use", "Name", "Bess", 567.6},
        {"a new birth weight", "Birth Weight", 100, 567.6}, // 100 + 205 x 420 / 185 = 565.4
    };
    // The cases share one animal and run in order, so the weaning weight here is still 520 from
    // the first case: 100 + 205 x (520 - 100) / 185 = 565.4.
    cases[2].adjusted = 565.4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each case edits and saves through the screen's own button, which is what should set off
        // the automatic calculation.
        animals().edit();
        animals().fieldByName(c.field).setValue(c.value);
        find<QPushButton>("bitbtnSaveLivestockRecord")->click();
        EXPECT_NEAR(herd().scalar("SELECT \"Weight\" FROM \"RateOfGain\" WHERE \"Calculated\" = 'Y'").toDouble(),
                    c.adjusted, 1e-9);
        EXPECT_EQ(currentAnimal(), a);
    }
    // Saved without boxes.
    EXPECT_EQ(m_messages.count(), 0) << m_messages.lastText().toStdString();

    // Unticked, a save changes nothing more.
    item("pmuniCalcAdjustedWtsAutomatically").trigger();
    animals().edit();
    animals().fieldByName("Weaning Weight").setValue(600);
    find<QPushButton>("bitbtnSaveLivestockRecord")->click();
    // A weaning weight of 600 would give a different figure; 565.4 is still the value from the
    // last automatic run.
    EXPECT_NEAR(herd().scalar("SELECT \"Weight\" FROM \"RateOfGain\" WHERE \"Calculated\" = 'Y'").toDouble(), 565.4,
                1e-9);
}

TEST_F(LivestockCalculationsTest, TheWeaningDateIsBirthPlus205DaysAndIsSavedOnMoving)
{
    show();
    const QString a = addAnimal("A", {{"Date of Birth", QDate(2001, 3, 1)}});
    const QString b = addAnimal("B");
    gotoAnimal(a);
    find<QToolButton>("sbCalcWeaningDate")->click();
    EXPECT_TRUE(animals().isEditing());
    // 1 March 2001 plus 205 days is 22 September 2001.
    EXPECT_EQ(animals().fieldByName("Weaning Date").asDate(), QDate(2001, 9, 22));
    // While the record is still being edited the date has not reached the table.
    EXPECT_FALSE(stored(a, "Weaning Date").isValid());

    // Moving to another animal saves it, as any edit.
    find<QToolButton>(currentTag() == "A" ? "rxsbVRKGotoNext" : "rxsbVRKGotoPrev")->click();
    EXPECT_EQ(stored(a, "Weaning Date").toString(), "2001-09-22");
    EXPECT_EQ(currentAnimal(), b);

    // No date of birth: it says so and changes nothing.
    find<QToolButton>("sbCalcWeaningDate")->click();
    EXPECT_EQ(m_messages.lastText(), "The Date of Birth must be entered before the Weaning Date can be calculated.\r\n"
                                     "Please enter the correct Date of Birth and try again.");
    // B has no date of birth, so only the message appears and no edit is opened.
    EXPECT_FALSE(animals().isEditing());

    // Leaving the screen (the program's closing) saves it too.
    const QString c = addAnimal("C", {{"Date of Birth", QDate(2004, 2, 29)}});
    find<QToolButton>("sbCalcWeaningDate")->click();
    EXPECT_TRUE(animals().isEditing());
    EXPECT_TRUE(LivestockScreenCloseQuery());
    // 29 February 2004 plus 205 days is 21 September 2004, and the close query wrote it.
    EXPECT_EQ(stored(c, "Weaning Date").toString(), "2004-09-21");
}

TEST_F(LivestockCalculationsTest, TheMainWindowsItemsRunTheScreensItems)
{
    EXPECT_FALSE(ClickLivestockCalculation("pmnuiRecalculateAverageDailyGainAll")); // no screen yet
    show();
    const QString a = addCalf("A");
    EXPECT_TRUE(ClickLivestockCalculation("pmnuiCopyWeightsFromVitalStats"));
    // With no weighings yet, the birth, weaning and yearling weights are all copied, giving three
    // rows.
    EXPECT_EQ(weighings(a), 3);
}

TEST_F(LivestockCalculationsTest, GroupedGridsShowEveryGroupExpanded)
{
    show();
    const QString a = addCalf("A");
    item("pmnuiCopyWeightsFromVitalStats").trigger();
    auto* grid = find<Platform::DataGrid>("dxDBGridRateOfGain");
    // The user drags a column into the group box and the grid starts collapsed.
    grid->collapseAll();
    grid->groupBy(grid->columnByField("Weight_Description"));
    QTreeView* view = grid->view();
    QAbstractItemModel* model = view->model();
    int groups = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex group = model->index(r, 0);
        // Rows without children are not groups and are skipped.
        if (model->rowCount(group) == 0)
            continue;
        ++groups;
        EXPECT_TRUE(view->isExpanded(group)) << r;
    }
    // One group per description copied: birth, weaning and yearling.
    EXPECT_EQ(groups, 3);
}
