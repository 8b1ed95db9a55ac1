// The Vital Stats and Maternal Scoring pages driven as a user drives them: entering and
// saving animals, the dam and sire lists, dates, the delete question, breeds, list buttons.

#include "tests/screens/livestock/LivestockScreenFixture.h"

#include "calculations/pPerformanceHooks.h"
#include "database/ScreenHooks.h"
#include "database/dVRKLists.h"
#include "database/pCommonDB.h"
#include "database/pRecordKeys.h"
#include "database/pVRKCommon.h"
#include "screens/lists/fListEditor.h"

#include "platform/dataaware/DBComboBox.h"
#include "platform/dataaware/DBDateEdit.h"
#include "platform/dataaware/DBEdit.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/TreeList.h"
#include "platform/tablestore/Query.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using Platform::DBLookupCombo;

namespace {

// Reads "Tag No" from every record of a lookup dataset in record order, resolving the field index
// once; an empty dataset gives an empty list.
QStringList listTags(ts::DataSet* list)
{
    QStringList tags;
    const int field = list->fieldByName("Tag No").index();
    for (int r = 0; r < list->recordCount(); ++r)
        tags << list->valueAt(r, field).toString();
    return tags;
}

// Row of a tag in the combo's lookup table, or -1 when no record carries it; the first match wins
// if two animals share a tag.
int rowOfTag(DBLookupCombo* combo, const QString& tag)
{
    const QStringList tags = listTags(combo->lookupTable());
    return int(tags.indexOf(tag));
}

} // namespace

// Adds helpers for the Vital Stats tests on top of the livestock screen fixture.
class VitalStatsTest : public LivestockScreenTest {
protected:
    // Making the main window active and running pending events lets QApplication::focusWidget()
    // report the focus the tests move, which it does only inside the active window.
    TfrmLivestockData& open()
    {
        TfrmLivestockData& form = show();
        QApplication::setActiveWindow(m_main.get());
        QApplication::processEvents();
        return form;
    }
    QLineEdit* lineOf(DBLookupCombo* c) { return c->lineEdit(); }
    // The prefix every new Animal ID begins with, built from the common folder and the saved
    // database description.
    QString prefix() { return GetDatabasePrefix(GetCommonFolder(), SavedSettings.DatabaseDescription); }
    // Reads one field through a table opened separately on the same database, so the value is what
    // was posted, not the screen's edit buffer; an Animal ID that is no longer stored gives a null
    // value.
    QVariant stored(const QString& animalID, const char* field)
    {
        ts::Table t(animals().databaseName(), animals().tableName());
        t.open();
        return t.lookup("Animal ID", {animalID}, field);
    }
};

TEST_F(VitalStatsTest, ANewAnimalIsStoredWithItsKeyWhenItsTagIsLeft)
{
    addAnimal("Old");
    TfrmLivestockData& form = open();
    const int before = animals().recordCount();
    // A new record opens on the Vital Stats page with the focus on the tag.
    find<QToolButton>("sbNewLivestockRecord")->click();
    auto* tag = find<Platform::DBEdit>("dbeTagNo");
    EXPECT_EQ(form.pgctlMain()->currentWidget(), find("tbshtVitalStats"));
    EXPECT_EQ(QApplication::focusWidget(), tag);
    EXPECT_EQ(animals().state(), ts::DataSet::State::Insert);

    QTest::keyClicks(tag, "T100");
    find<Platform::DBComboBox>("dbcSex")->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), so the test emits it as a user's choice would.
    emit find<Platform::DBComboBox>("dbcSex")->activated(0);
    // Leaving the tag for the date of birth is what saves the new animal; no Save button is
    // pressed.
    focusOn(find<Platform::DBDateEdit>("dbdtDateOfBirth")->lineEdit());
    EXPECT_EQ(animals().state(), ts::DataSet::State::Browse) << m_messages.lastText().toStdString();
    EXPECT_EQ(animals().recordCount(), before + 1);
    const QString id = currentAnimal();
    // The generated key is 15 characters long and starts with the database prefix.
    EXPECT_EQ(id.size(), 15);
    EXPECT_TRUE(id.startsWith(prefix())) << id.toStdString();
    EXPECT_EQ(stored(id, "Tag No").toString(), "T100");
    // Index 0 of the Sex combo stores "F", and the save fills Date Entered and the Birth Weight
    // Units default of "lbs" without any input.
    EXPECT_EQ(stored(id, "Sex").toString(), "F");
    EXPECT_FALSE(stored(id, "Date Entered").isNull());
    EXPECT_EQ(stored(id, "Birth Weight Units").toString(), "lbs");
    // The grid view shows it.
    Platform::DataGrid* grid = form.dxDBVRKGrid();
    bool inGrid = false;
    // Scans column 0 of every grid row for the new tag.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        inGrid |= grid->model()->index(r, 0).data().toString() == "T100";
    EXPECT_TRUE(inGrid);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

// The same blank-tag question is answered No and then Yes, on one new animal.
TEST_F(VitalStatsTest, ABlankTagAsksAndNoKeepsTheAnimalYesCancelsIt)
{
    addAnimal("Old");
    open();
    const int before = animals().recordCount();
    auto* tag = find<Platform::DBEdit>("dbeTagNo");
    auto* name = find<Platform::DBEdit>("dbeName");

    find<QToolButton>("sbNewLivestockRecord")->click();
    QTest::keyClicks(name, "Bessie");
    m_messages.queueAnswer(false);
    // Entering the tag and leaving it while it is still blank raises the question; the name typed
    // first shows that No keeps what was entered.
    focusOn(tag);
    focusOn(name);
    EXPECT_EQ(m_messages.lastText(), "The Tag No field is blank.\rDo you want to cancel the current record?");
    EXPECT_EQ(animals().state(), ts::DataSet::State::Insert);
    EXPECT_EQ(animals().fieldByName("Name").asString(), "Bessie");

    // Yes drops the unposted animal, so the count returns to its value before the insert, and the
    // question has been asked twice in all.
    m_messages.queueAnswer(true);
    focusOn(tag);
    focusOn(name);
    EXPECT_EQ(animals().state(), ts::DataSet::State::Browse);
    EXPECT_EQ(animals().recordCount(), before);
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 2);
}

// Two-digit years 00 to 49 read as 20xx and 50 to 99 as 19xx; a four-digit year is taken as typed.
TEST_F(VitalStatsTest, DatesReadTwoDigitYearsIn1950To2049)
{
    const QString id = addAnimal("D1");
    open();
    auto* birth = find<Platform::DBDateEdit>("dbdtDateOfBirth")->lineEdit();
    auto* death = find<Platform::DBDateEdit>("dbdtDateOfDeath")->lineEdit();
    struct Case {
        const char* typed;
        QDate date;
    };
    const Case cases[] = {{"7/4/49", QDate(2049, 7, 4)},
                          {"7/4/50", QDate(1950, 7, 4)},
                          {"12/31/99", QDate(1999, 12, 31)},
                          {"1/1/00", QDate(2000, 1, 1)},
                          {"3/1/2003", QDate(2003, 3, 1)}};
    for (const Case& c : cases) {
        focusOn(birth);
        // Selecting all makes the typed date replace the one entered in the previous case.
        birth->selectAll();
        QTest::keyClicks(birth, c.typed);
        // Leaving the field commits the typed text, then Save posts it; each case is read back
        // from the stored row.
        focusOn(death);
        find<QPushButton>("bitbtnSaveLivestockRecord")->click();
        EXPECT_EQ(stored(id, "Date of Birth").toDate(), c.date) << c.typed;
    }
}

// A date or a weight refused on the page keeps the focus: the correction typed after the
// refusal goes into the refused field, not into the next one (a date of death, a units combo).
TEST_F(VitalStatsTest, ACorrectionTypedAfterARefusalLandsInTheRefusedField)
{
    open();
    auto* tag = find<Platform::DBEdit>("dbeTagNo");
    auto* birth = find<Platform::DBDateEdit>("dbdtDateOfBirth")->lineEdit();
    auto* weight = find<Platform::DBEdit>("dbeBirthWeight");
    find<QToolButton>("sbNewLivestockRecord")->click();
    QTest::keyClicks(tag, "R1");
    // Tab from the tag saves the animal and moves on to the date of birth, so its key can be read
    // before the edits below.
    QTest::keyClick(tag, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), birth);
    const QString id = currentAnimal();

    // The letter o in the year makes the text unreadable as a date.
    QTest::keyClicks(birth, "3/1/2o26");
    QTest::keyClick(birth, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(m_messages.errors(), QStringList{"\"3/1/2o26\" is not a valid date for the field \"Date of Birth\"."});
    // The focus stays in the date, so the next keys go there; the stored 3/1/2026 below shows the
    // correction replaced the refused text.
    EXPECT_EQ(QApplication::focusWidget(), birth);
    QTest::keyClicks(birth, "3/1/2026");
    QTest::keyClick(birth, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), find<Platform::DBDateEdit>("dbdtDateOfDeath")->lineEdit());

    focusOn(weight);
    weight->selectAll();
    // Same pattern for a number: the letter o makes "5o5" unreadable as a weight.
    QTest::keyClicks(weight, "5o5");
    QTest::keyClick(weight, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), weight);
    QTest::keyClicks(weight, "505");
    QTest::keyClick(weight, Qt::Key_Tab);
    QApplication::processEvents();
    // Once accepted, Tab moves on to the units combo, the next stop after the weight.
    EXPECT_EQ(QApplication::focusWidget(), find("dbcbBirthWeightUnits"));
    find<QPushButton>("bitbtnSaveLivestockRecord")->click();

    EXPECT_EQ(animals().state(), ts::DataSet::State::Browse) << m_messages.lastText().toStdString();
    EXPECT_EQ(stored(id, "Date of Birth").toDate(), QDate(2026, 3, 1));
    // A refused date of birth never reaches the date of death: it stays null and Dead stays "N".
    EXPECT_TRUE(stored(id, "Date of Death").isNull());
    EXPECT_EQ(stored(id, "Dead").toString(), "N");
    EXPECT_EQ(stored(id, "Birth Weight").toDouble(), 505.0);
    EXPECT_EQ(stored(id, "Birth Weight Units").toString(), "lbs");
    // Exactly two errors over the whole test, one per refusal; the corrections add none.
    EXPECT_EQ(m_messages.errors(), (QStringList{"\"3/1/2o26\" is not a valid date for the field \"Date of Birth\".",
                                                "\"5o5\" is not a valid number for the field \"Birth Weight\"."}));
}

TEST_F(VitalStatsTest, DamAndSireListsOfferTheEligibleAnimals)
{
    // The ages are taken from today so the 180-day line falls between the two bulls on any run
    // date.
    const QDate today = QDate::currentDate();
    struct Animal {
        const char* tag;
        const char* sex;
        QDate born;
        const char* inLists;
    };
    // From this herd: for "Heifer calf" the dam list is only "Cow", since the animal itself and
    // "Show In Lists" = "N" animals are left out. The sire list keeps "Bull 180" but not "Bull
    // 179", keeps an "M" with no birth date, and leaves out the hidden bull, the steer and the "?"
    // animal.
    const Animal herd[] = {
        {"Cow", "F", today.addYears(-4), "Y"},         {"Heifer calf", "F", today.addDays(-20), "Y"},
        {"Hidden cow", "F", today.addYears(-5), "N"},  {"Bull 180", "B", today.addDays(-180), "Y"},
        {"Bull 179", "B", today.addDays(-179), "Y"},   {"Male no birth", "M", QDate(), "Y"},
        {"Hidden bull", "B", today.addYears(-3), "N"}, {"Steer", "S", today.addYears(-2), "Y"},
        {"Unknown", "?", today.addYears(-2), "Y"},
    };
    for (const Animal& a : herd)
        addAnimal(a.tag, {{"Sex", a.sex},
                          {"Date of Birth", a.born.isValid() ? QVariant(a.born) : QVariant()},
                          {"Show In Lists", a.inLists}});
    open();
    ASSERT_TRUE(animals().locate("Tag No", "Heifer calf"));
    auto* dam = find<DBLookupCombo>("dblcDamID");
    auto* sire = find<DBLookupCombo>("dblcSireID");
    // The list is built when the focus enters the combo, for the current animal, which is why Cow
    // below gets a different list.
    focusOn(lineOf(dam));
    EXPECT_EQ(listTags(dam->lookupTable()), (QStringList{"Cow"})) << "never itself, never hidden";
    focusOn(lineOf(sire));
    EXPECT_EQ(listTags(sire->lookupTable()), (QStringList{"Bull 180", "Male no birth"}));

    ASSERT_TRUE(animals().locate("Tag No", "Cow"));
    focusOn(lineOf(dam));
    // For Cow the list is the 20-day-old heifer calf, so a young female is still offered as a dam.
    EXPECT_EQ(listTags(dam->lookupTable()), (QStringList{"Heifer calf"}));
    EXPECT_EQ(dam->columns().size(), 3);

    // The drop-down button enters the combo too, so its list is the current animal's.
    ASSERT_TRUE(animals().locate("Tag No", "Heifer calf"));
    // The focus is put elsewhere first so that the drop-down button, not focusOn, is what enters
    // the combo.
    focusOn(find("dbeName"));
    dam->dropButton()->click();
    EXPECT_TRUE(dam->isDroppedDown());
    EXPECT_EQ(listTags(dam->lookupTable()), (QStringList{"Cow"}));
    dam->closeDropDown(false);
}

TEST_F(VitalStatsTest, ADamChosenFillsTheKeyAndAnEmptySireFromHerLatestBreeding)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}});
    const QString plainCow = addAnimal("Plain cow", {{"Sex", "F"}});
    const QString bull = addAnimal("Bull", {{"Sex", "B"}});
    // The breeding rows are appended while Cow is the current animal.
    ts::Table& breeding = *DM_Livestock->tblBreedingData;
    ASSERT_TRUE(animals().locate("Animal ID", cow));
    auto breed = [&](const QDate& due, const QString& sireID, const QString& sireTag) {
        breeding.append();
        breeding.fieldByName("DueDate").setValue(due);
        breeding.fieldByName("BredToSireID").setValue(sireID);
        breeding.fieldByName("BredToSireTagNo").setValue(sireTag);
        breeding.post();
    };
    // Two breedings: the later due date, 2021-03-01, belongs to Bull, so his ID and tag are the
    // ones expected on the calf. The 2020 sire's ID matches no animal in the herd.
    breed(QDate(2020, 3, 1), "00019999999999", "Old bull");
    breed(QDate(2021, 3, 1), bull, "Bull");
    const QString calf = addAnimal("Calf");
    // A calf that already has a sire, so choosing its dam must leave that sire alone; "-1" is the
    // Sire ID stored for no key.
    const QString sired = addAnimal("Sired calf", {{"Sire Tag No", "Other"}, {"Sire ID", "-1"}});
    const QString lone = addAnimal("Lone calf");
    open();
    auto* dam = find<DBLookupCombo>("dblcDamID");

    // Locates the animal, enters the dam combo, picks the dam's row from the drop-down and saves.
    auto chooseDam = [&](const QString& animal, const QString& damTag) {
        ASSERT_TRUE(animals().locate("Animal ID", animal));
        focusOn(lineOf(dam));
        ASSERT_TRUE(dam->showDropDown());
        ASSERT_TRUE(dam->chooseRow(rowOfTag(dam, damTag)));
        find<QPushButton>("bitbtnSaveLivestockRecord")->click();
    };
    chooseDam(calf, "Cow");
    EXPECT_EQ(stored(calf, "Dam ID").toString(), cow);
    EXPECT_EQ(stored(calf, "Dam Tag No").toString(), "Cow");
    EXPECT_EQ(stored(calf, "Sire ID").toString(), bull) << "the latest due date's sire";
    EXPECT_EQ(stored(calf, "Sire Tag No").toString(), "Bull");

    chooseDam(sired, "Cow");
    EXPECT_EQ(stored(sired, "Dam ID").toString(), cow);
    EXPECT_EQ(stored(sired, "Sire Tag No").toString(), "Other");
    EXPECT_EQ(stored(sired, "Sire ID").toString(), "-1");

    // Plain cow has no breeding rows, so the empty sire stays empty: a blank tag and "-1".
    chooseDam(lone, "Plain cow");
    EXPECT_EQ(stored(lone, "Dam ID").toString(), plainCow);
    EXPECT_EQ(stored(lone, "Sire Tag No").toString(), "");
    EXPECT_EQ(stored(lone, "Sire ID").toString(), "-1");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

// A dam born after the calf, chosen from the list or typed in full, is refused when the
// calf is saved, naming her and both dates; the calf stays in edit with her as typed.
TEST_F(VitalStatsTest, ADamBornAfterTheCalfIsRefusedAndTheCalfKeptAsTyped)
{
    // The dam is born 2020-04-02, after the calf's 2019-03-01, so either way of choosing her must
    // be refused at the save.
    addAnimal("Young cow", {{"Sex", "F"}, {"Date of Birth", QDate(2020, 4, 2)}});
    const QString calf = addAnimal("Calf", {{"Date of Birth", QDate(2019, 3, 1)}});
    open();
    ASSERT_TRUE(animals().locate("Animal ID", calf));
    auto* dam = find<DBLookupCombo>("dblcDamID");
    // Dates are written month/day/year without leading zeros, and the two lines are joined by
    // "\r\n".
    const QString refusal = "The selected dam (Tag No \"Young cow\") was born on 4/2/2020, after this animal's "
                            "Date of Birth (3/1/2019).\r\nPlease select a different dam or correct the Date of Birth.";
    const auto choose = [&](bool fromList) {
        focusOn(lineOf(dam));
        if (fromList) {
            ASSERT_TRUE(dam->showDropDown());
            ASSERT_TRUE(dam->chooseRow(rowOfTag(dam, "Young cow")));
        } else {
            lineOf(dam)->selectAll();
            QTest::keyClicks(lineOf(dam), "Young cow");
            dam->closeDropDown(false);
            focusOn(find("dbeName"));
        }
    };
    for (const bool fromList : {true, false}) {
        SCOPED_TRACE(fromList ? "chosen from the list" : "typed");
        m_messages.clear();
        choose(fromList);
        find<QPushButton>("bitbtnSaveLivestockRecord")->click();
        EXPECT_EQ(m_messages.texts(Platform::MessageKind::Warning), QStringList{refusal});
        EXPECT_TRUE(animals().isEditing());
        EXPECT_EQ(lineOf(dam)->text(), "Young cow");
        // The stored Dam ID is still the "-1" the calf was added with, so nothing of the refused
        // choice was posted.
        EXPECT_EQ(stored(calf, "Dam ID").toString(), "-1");
        // Cancelling restores the stored calf before the next round.
        animals().cancel();
    }
}

TEST_F(VitalStatsTest, ADamOutsideTheHerdKeepsHerTagWithoutAKeyAndAClearedDamLosesBoth)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}});
    const QString calf = addAnimal("Calf", {{"Dam ID", cow}, {"Dam Tag No", "Cow"}});
    open();
    ASSERT_TRUE(animals().locate("Animal ID", calf));
    auto* dam = find<DBLookupCombo>("dblcDamID");
    auto* name = find<Platform::DBEdit>("dbeName");
    focusOn(lineOf(dam));
    lineOf(dam)->selectAll();
    // A tag that matches no animal in the herd.
    QTest::keyClicks(lineOf(dam), "Neighbour 7");
    dam->closeDropDown(false);
    focusOn(name);
    find<QPushButton>("bitbtnSaveLivestockRecord")->click();
    EXPECT_EQ(stored(calf, "Dam Tag No").toString(), "Neighbour 7");
    // The typed tag is kept as text, and "-1" replaces Cow's key stored before.
    EXPECT_EQ(stored(calf, "Dam ID").toString(), "-1");

    // Typed in full, a herd dam's tag takes her key as a choice from the list does.
    focusOn(lineOf(dam));
    lineOf(dam)->selectAll();
    QTest::keyClicks(lineOf(dam), "Cow");
    dam->closeDropDown(false);
    focusOn(name);
    find<QPushButton>("bitbtnSaveLivestockRecord")->click();
    EXPECT_EQ(stored(calf, "Dam ID").toString(), cow);

    // Emptied: no tag and no key, so the pedigree no longer puts the calf under her.
    focusOn(lineOf(dam));
    lineOf(dam)->selectAll();
    // Select-all and Backspace empty the combo's text.
    QTest::keyClick(lineOf(dam), Qt::Key_Backspace);
    dam->closeDropDown(false);
    focusOn(name);
    find<QPushButton>("bitbtnSaveLivestockRecord")->click();
    EXPECT_EQ(stored(calf, "Dam Tag No").toString(), "");
    EXPECT_EQ(stored(calf, "Dam ID").toString(), "-1");
}

TEST_F(VitalStatsTest, ABreedGivesOnlyACowItsGestationPeriod)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}, {"Date Bred", QDate(2003, 3, 1)}});
    const QString steer = addAnimal("Steer", {{"Sex", "S"}});
    open();
    auto* vitalStatsBreed = find<DBLookupCombo>("dblcBreed");
    // The Breeding page's breed combo edits the same breed.
    auto* breedingBreed = find<DBLookupCombo>("wwDBLookupCombo1");
    auto chooseBreed = [&](const QString& animal, const QString& name, DBLookupCombo* breed) {
        ASSERT_TRUE(animals().locate("Animal ID", animal));
        ASSERT_TRUE(breed->showDropDown());
        int row = -1;
        ts::DataSet* list = breed->lookupTable();
        // The wanted row is found by scanning the Breed column; if two rows share the name, the
        // last one is used.
        for (int r = 0; r < list->recordCount(); ++r)
            if (list->valueAt(r, list->fieldByName("Breed").index()).toString() == name)
                row = r;
        ASSERT_GE(row, 0);
        // The row is highlighted in the list view before closing the drop-down with true, where
        // the typed cases close with false.
        breed->listView()->setCurrentIndex(breed->listView()->model()->index(row, 0));
        breed->closeDropDown(true);
        find<QPushButton>("bitbtnSaveLivestockRecord")->click();
    };
    chooseBreed(cow, "Hereford", vitalStatsBreed);
    EXPECT_EQ(stored(cow, "Breed").toString(), "Hereford");
    // Hereford's list entry gives 285 days, so a cow bred 2003-03-01 is due 2003-12-11;
    // Simmental's 287 gives 2003-12-13.
    EXPECT_EQ(stored(cow, "Gestation Period").toInt(), 285);
    EXPECT_EQ(stored(cow, "Expected Calving Date").toDate(), QDate(2003, 3, 1).addDays(285));
    chooseBreed(cow, "Simmental", breedingBreed);
    EXPECT_EQ(stored(cow, "Gestation Period").toInt(), 287);
    EXPECT_EQ(stored(cow, "Expected Calving Date").toDate(), QDate(2003, 3, 1).addDays(287));
    chooseBreed(steer, "Hereford", vitalStatsBreed);
    EXPECT_EQ(stored(steer, "Breed").toString(), "Hereford");
    // The steer stores the breed but its Gestation Period stays null.
    EXPECT_TRUE(stored(steer, "Gestation Period").isNull());
}

TEST_F(VitalStatsTest, InsertSavesTheAnimalAndStartsTheNextUnlessTheSaveIsRefused)
{
    addAnimal("Old");
    open();
    auto* tag = find<Platform::DBEdit>("dbeTagNo");
    find<QToolButton>("sbNewLivestockRecord")->click();
    QTest::keyClicks(tag, "I1");
    // Insert saves the current animal and starts the next one.
    QTest::keyClick(tag, Qt::Key_Insert);
    // Old plus I1 make two records, and the animal just started in Insert state is not yet
    // counted.
    EXPECT_EQ(animals().recordCount(), 2);
    // A separate table shows I1 was posted, not just held by the screen.
    ts::Table stored(animals().databaseName(), animals().tableName());
    stored.open();
    EXPECT_TRUE(stored.locate("Tag No", "I1"));
    EXPECT_EQ(animals().state(), ts::DataSet::State::Insert) << "the next animal is started";
    EXPECT_EQ(QApplication::focusWidget(), tag);

    // A blank tag refuses the save (No: the animal stays for editing), so no animal is started.
    QTest::keyClicks(find<Platform::DBEdit>("dbeName"), "Second");
    // The next animal has a name but no tag; No keeps it for editing, so Insert neither saves it
    // nor starts another.
    m_messages.queueAnswer(false);
    QTest::keyClick(tag, Qt::Key_Insert);
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 1);
    EXPECT_EQ(animals().state(), ts::DataSet::State::Insert);
    EXPECT_EQ(animals().fieldByName("Name").asString(), "Second");
    EXPECT_EQ(animals().recordCount(), 2);
}

TEST_F(VitalStatsTest, DeleteAsksWithNoAsDefaultAndAnEmptyHerdOnlySaysSo)
{
    open();
    auto* del = find<QToolButton>("sbDeleteLivestockRecord");
    del->click();
    // With no animals there is no question, only the message.
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 0);
    EXPECT_EQ(m_messages.lastText(), "There are no livestock records to delete.");

    const QString a = addAnimal("A");
    m_messages.clear();
    m_messages.queueAnswer(false);
    del->click();
    ASSERT_EQ(m_messages.count(Platform::MessageKind::Question), 1);
    EXPECT_EQ(m_messages.recorded().last().text,
              "If you delete the current livestock record you will be deleting all of the information connected to "
              "that record including the medical records, feed records, etc.\r\nAre you sure?");
    // The question defaults to No, so the record stays until the second click is answered Yes.
    EXPECT_TRUE(m_messages.recorded().last().defaultNo);
    EXPECT_EQ(animals().recordCount(), 1);

    m_messages.queueAnswer(true);
    del->click();
    EXPECT_EQ(animals().recordCount(), 0);
    // A null Tag No means the row is gone from the stored table.
    EXPECT_TRUE(stored(a, "Tag No").isNull());
}

TEST_F(VitalStatsTest, SexComboStoresTheCodeAndHintsSpellOutTheAnimal)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}});
    addAnimal("Calf", {{"Dam ID", cow}, {"Dam Tag No", "Cow"}, {"Sex", "S"}});
    open();
    auto* sex = find<Platform::DBComboBox>("dbcSex");
    // Five sexes, and the combo shows the calf's "S" as "Steer"; item 0 carries an icon.
    EXPECT_EQ(sex->count(), 5);
    EXPECT_EQ(sex->currentText(), "Steer");
    EXPECT_FALSE(sex->itemIcon(0).isNull());
    // An Enter event sets each hint: the sex's name, the dam's tag, an empty sire hint as the calf
    // has no sire, and the animal's own tag.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(sex, &enter);
    EXPECT_EQ(sex->toolTip(), "Steer");
    QApplication::sendEvent(find("dblcDamID"), &enter);
    EXPECT_EQ(find("dblcDamID")->toolTip(), "Cow");
    QApplication::sendEvent(find("dblcSireID"), &enter);
    EXPECT_EQ(find("dblcSireID")->toolTip(), "");
    QApplication::sendEvent(find("dbeTagNo"), &enter);
    EXPECT_EQ(find("dbeTagNo")->toolTip(), "Calf");

    // "Male (for breeding)" stores the code "B", and the save sets Image Number to 3.
    const int bull = sex->findText("Male (for breeding)");
    sex->setCurrentIndex(bull);
    emit sex->activated(bull);
    find<QPushButton>("bitbtnSaveLivestockRecord")->click();
    EXPECT_EQ(animals().fieldByName("Sex").asString(), "B");
    EXPECT_EQ(animals().fieldByName("Image Number").asInteger(), 3);
}

TEST_F(VitalStatsTest, AListButtonOpensTheListEditorAndTheCombosOfferTheNewRow)
{
    addAnimal("A");
    open();
    auto* colour = find<DBLookupCombo>("dblcColour");
    EXPECT_EQ(find<QToolButton>("sbColourList")->toolTip(), "Edit the Colour list");
    const int before = DM_VRKLists->tblColourList->recordCount();
    QString page, list;
    // The timer runs inside the editor's event loop, as the click only returns once the editor
    // closes; it records the page and list, adds a "Dun" row and closes.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(frmListEditor);
        page = QString::number(frmListEditor->currentPage());
        list = frmListEditor->tblCurrentList()->tableName();
        frmListEditor->findChild<QPushButton*>("sbNewRecord")->click();
        frmListEditor->tblCurrentList()->fieldByName("Colour").setValue("Dun");
        frmListEditor->findChild<QPushButton*>("BitBtn_Close")->click();
    });
    find<QToolButton>("sbColourList")->click();
    EXPECT_EQ(page, "1");
    // Table names are compared in lower case, since the check ignores the case of the file name.
    EXPECT_EQ(list.toLower(), "colourlist.db");
    ASSERT_TRUE(colour->showDropDown());
    // The combo's list has one row more than before, so it shows the row added in the editor.
    EXPECT_EQ(colour->listView()->model()->rowCount(), before + 1);
    colour->closeDropDown(false);
    bool offered = false;
    for (int r = 0; r < colour->listView()->model()->rowCount(); ++r)
        offered |= colour->listView()->model()->index(r, 0).data().toString() == "Dun";
    EXPECT_TRUE(offered);
}

TEST_F(VitalStatsTest, AnEmptyListAsksToEditItAndYesOpensTheEditor)
{
    addAnimal("A");
    // The table is emptied on disk, so the list dataset is refreshed before the combo is tried.
    DM_Livestock->dbLivestock->emptyTable("ColourList.DB");
    open();
    ASSERT_TRUE(RefreshDataSet(DM_VRKLists->tblColourList));
    auto* colour = find<DBLookupCombo>("dblcColour");
    m_messages.queueAnswer(false);
    // An empty list refuses the drop-down and asks; No opens no editor.
    EXPECT_FALSE(colour->showDropDown());
    EXPECT_EQ(m_messages.lastText(), "The Colour list is empty.\r\nDo you want to edit the Colour list?");
    EXPECT_EQ(frmListEditor, nullptr);

    bool editorShown = false;
    // Yes opens the editor on page 1; the timer closes it, and the drop-down is still refused.
    QTimer::singleShot(0, [&] {
        editorShown = frmListEditor && frmListEditor->currentPage() == 1;
        if (frmListEditor)
            frmListEditor->reject();
    });
    m_messages.queueAnswer(true);
    EXPECT_FALSE(colour->showDropDown());
    EXPECT_TRUE(editorShown);
    // The group question names its list the same way.
    DM_Livestock->dbLivestock->emptyTable("GroupDescList.DB");
    m_messages.queueAnswer(false);
    EXPECT_FALSE(find<DBLookupCombo>("dblcGroup")->showDropDown());
    EXPECT_EQ(m_messages.lastText(), "The Group list is empty.\r\nDo you want to edit the Group list?");
}

TEST_F(VitalStatsTest, ScoresStoreTheListScoreShowTheDescriptionAndMoveTheGauges)
{
    addAnimal("Cow", {{"Sex", "F"}});
    // The calculation hooks are saved here and restored at the end.
    const CalculationHooks saved = Calculations();
    BindPerformanceCalculations(); // the maternal score is summed by the post, as in the program
    TfrmLivestockData& form = open();
    form.pgctlMain()->setCurrentWidget(find("tbshtPerformance"));
    form.pgctlPerformance()->setCurrentWidget(find("tbshtMaternalScoring"));
    auto* ease = find<DBLookupCombo>("dblcCalvingEase");
    ASSERT_TRUE(ease->showDropDown());
    ts::DataSet* list = ease->lookupTable();
    // The list starts on its first record and is ordered by score, so row 2 holds score 3.
    EXPECT_EQ(list->recNo(), 0);
    const int row = 2; // third by score
    EXPECT_EQ(list->valueAt(row, list->fieldByName("Score").index()).toInt(), 3);
    ease->listView()->setCurrentIndex(ease->listView()->model()->index(row, 0));
    ease->closeDropDown(true);
    EXPECT_EQ(animals().fieldByName("Calving Ease").asInteger(), 3);
    // The field stores the score, the combo shows its description, and the gauge shows 3 on a
    // scale of 5.
    EXPECT_EQ(ease->text(), "Major difficulty, hard pull");
    EXPECT_EQ(find<QProgressBar>("pbCalvingEase")->value(), 3);
    EXPECT_EQ(find<QProgressBar>("pbCalvingEase")->maximum(), 5);

    // This page has its own Save button, with a "1" suffix.
    find<QPushButton>("bitbtnSaveLivestockRecord1")->click();
    EXPECT_EQ(animals().state(), ts::DataSet::State::Browse);
    // With only Calving Ease scored, the post sums the Maternal Score to 3, which the label and
    // its gauge then show.
    EXPECT_EQ(animals().fieldByName("Maternal Score").asInteger(), 3);
    EXPECT_EQ(find<QLabel>("dbtMaternalScore")->text(), "3");
    EXPECT_EQ(find<QProgressBar>("pbMaternalScore")->value(), 3);
    Calculations() = saved;
}

TEST_F(VitalStatsTest, DetailPageListButtonsOpenTheEditorOnTheirList)
{
    addAnimal("A");
    open();
    struct Case {
        const char* button;
        const char* file;
    };
    // Each button must open the editor on page 1 with this table, compared in lower case.
    const Case cases[] = {{"sbMedicineList", "medicinelist.db"},
                          {"sbTestResultsList", "testresultslist.db"},
                          {"sbEditDamAdjustmentFactorsList", "weightadjustmentfactorslist.db"},
                          {"sbEditBreedListBreeding", "breedlist.db"}};
    // The adjustment factors open even when their table was never opened.
    DM_VRKLists->tblWeightAdjustmentFactorsList->close();
    for (const Case& c : cases) {
        QString list;
        QTimer::singleShot(0, [&] {
            // If no editor is open, list stays empty and the check fails naming the button.
            if (!frmListEditor)
                return;
            if (frmListEditor->currentPage() == 1)
                list = frmListEditor->tblCurrentList()->tableName().toLower();
            frmListEditor->reject();
        });
        find<QToolButton>(c.button)->click();
        EXPECT_EQ(list, c.file) << c.button;
    }
    // This list button shows its short "TD" text.
    EXPECT_EQ(find<QToolButton>("sbTestDescriptionsList")->text(), "TD");
    EXPECT_EQ(find<QToolButton>("sbFeedList")->toolTip(), "Edit the Types of Feed list");
}

// A new animal saved from the page shows in the grid view at its place in the tag order and
// in the pedigree tree under its dam, as the current animal, without either view reading the
// herd again; what they show is what a full reload shows.
TEST_F(VitalStatsTest, ANewAnimalTakesItsPlaceInTheGridAndUnderItsDamInTheTree)
{
    // Tags sort as text, so the grid order expected after the save is B2, C3, Cow1, D4.
    const QString cow = addAnimal("Cow1", {{"Sex", "F"}});
    addAnimal("B2", {{"Sex", "F"}});
    addAnimal("D4", {{"Sex", "S"}, {"Dam ID", cow}, {"Dam Tag No", "Cow1"}});
    TfrmLivestockData& form = open();
    Platform::DataGrid* grid = form.dxDBVRKGrid();
    Platform::TreeList* tree = form.dxDBPedigreeTreeList();
    ASSERT_TRUE(grid->source());
    ASSERT_TRUE(tree->source());
    const int tagField = grid->source()->fieldIndex("Tag No");
    // Maps each view row back to its source row, so the list follows the grid's on-screen order.
    auto gridTags = [&] {
        QStringList tags;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            tags << grid->source()->value(grid->model()->sourceRow(grid->model()->index(r, 0)), tagField).toString();
        return tags;
    };
    // Each animal's tag with its parent's in the tree, in the tree's order.
    auto treeShape = [&] {
        QStringList shape;
        Platform::TreeListModel* m = tree->treeModel();
        for (const auto& [row, depth] : m->depthFirst()) {
            const QModelIndex parent = m->indexOfSourceRow(row).parent();
            shape << QStringLiteral("%1 under %2")
                         .arg(tree->source()->value(row, tagField).toString(),
                              parent.isValid() ? tree->source()->value(m->sourceRow(parent), tagField).toString()
                                               : QStringLiteral("-"));
        }
        return shape;
    };
    // The spies show that the new animal is fitted into both views in place: no grid rebuild and
    // no tree reset.
    QSignalSpy gridRebuilt(grid->model(), &Platform::GridModel::rowsRebuilt);
    QSignalSpy treeReset(tree->treeModel(), &QAbstractItemModel::modelReset);

    find<QToolButton>("sbNewLivestockRecord")->click();
    // Three stored animals plus the new unposted one.
    EXPECT_EQ(grid->model()->rowCount(), 4); // the unposted animal shows
    QTest::keyClicks(find<Platform::DBEdit>("dbeTagNo"), "C3");
    animals().fieldByName("Dam ID").setValue(cow); // as the dam combo's close-up stores her
    animals().fieldByName("Dam Tag No").setValue("Cow1");
    find<QPushButton>("bitbtnSaveLivestockRecord")->click();
    ASSERT_EQ(animals().state(), ts::DataSet::State::Browse) << m_messages.lastText().toStdString();
    EXPECT_EQ(gridRebuilt.count(), 0);
    EXPECT_EQ(treeReset.count(), 0);

    const QString calf = currentAnimal();
    EXPECT_EQ(gridTags(), QStringList({"B2", "C3", "Cow1", "D4"}));
    EXPECT_EQ(grid->currentSourceRow(), animals().recNo());
    EXPECT_EQ(grid->source()->value(grid->currentSourceRow(), tagField).toString(), "C3");
    EXPECT_EQ(tree->currentSourceRow(), animals().recNo());
    ASSERT_GE(tree->currentParentRow(), 0);
    EXPECT_EQ(tree->source()->value(tree->currentParentRow(), tagField).toString(), "Cow1");
    // The dam's node is collapsed after the post, while the test further down expects it expanded
    // once the pedigree page is shown.
    EXPECT_FALSE(tree->view()->isExpanded(tree->treeModel()->indexOfSourceRow(tree->currentParentRow())))
        << "the tree is collapsed after the post";

    const QStringList placedGrid = gridTags();
    const QStringList placedTree = treeShape();
    EXPECT_TRUE(placedTree.contains("C3 under Cow1")) << placedTree.join(", ").toStdString();
    // A full reload must give the same grid order and tree shape and keep the new calf current.
    RefreshLivestockScreen();
    EXPECT_EQ(gridTags(), placedGrid);
    EXPECT_EQ(treeShape(), placedTree);
    EXPECT_EQ(currentAnimal(), calf);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

// While the Grid View shows, the pedigree tree is not built; an animal saved from the page
// meanwhile is in it under its dam, as the current animal, when the user turns to Pedigree.
TEST_F(VitalStatsTest, AnAnimalSavedWhileTheGridShowsIsInTheTreeWhenPedigreeIsShown)
{
    const QString cow = addAnimal("Cow1", {{"Sex", "F"}});
    addAnimal("B2", {{"Sex", "F"}});
    TfrmLivestockData& form = open();
    form.pgctlNavigation()->setCurrentWidget(find("tbshtGridView"));
    Platform::TreeList* tree = form.dxDBPedigreeTreeList();
    // With the grid view showing, the tree is empty.
    EXPECT_EQ(tree->view()->model()->rowCount(), 0);

    find<QToolButton>("sbNewLivestockRecord")->click();
    QTest::keyClicks(find<Platform::DBEdit>("dbeTagNo"), "C3");
    animals().fieldByName("Dam ID").setValue(cow);
    animals().fieldByName("Dam Tag No").setValue("Cow1");
    find<QPushButton>("bitbtnSaveLivestockRecord")->click();
    ASSERT_EQ(animals().state(), ts::DataSet::State::Browse) << m_messages.lastText().toStdString();
    const QString calf = currentAnimal();
    // Saving an animal does not build the tree while it is hidden.
    EXPECT_EQ(tree->view()->model()->rowCount(), 0);

    form.pgctlNavigation()->setCurrentWidget(find("tbshtPedigree"));
    QApplication::processEvents();
    // Two top-level rows, as C3 sits under Cow1; here the dam is expanded, unlike after a post
    // with the tree already built.
    EXPECT_EQ(tree->view()->model()->rowCount(), 2); // Cow1 and B2
    EXPECT_EQ(currentAnimal(), calf);
    const int idField = tree->source()->fieldIndex("Animal ID");
    EXPECT_EQ(tree->source()->value(tree->currentSourceRow(), idField).toString(), calf);
    ASSERT_GE(tree->currentParentRow(), 0);
    EXPECT_EQ(tree->source()->value(tree->currentParentRow(), idField).toString(), cow);
    EXPECT_TRUE(tree->view()->isExpanded(tree->treeModel()->indexOfSourceRow(tree->currentParentRow())));
}

// The Sex combo takes the code letter typed into it (F, M, S, B, either case), as the animal
// list shows the sex; each is stored when the animal is saved.
TEST_F(VitalStatsTest, TheSexIsSetByTypingItsCodeLetter)
{
    const QString calf = addAnimal("Calf", {{"Sex", "F"}});
    open();
    auto* sex = find<Platform::DBComboBox>("dbcSex");
    // Each letter differs from the sex stored before it, so every save changes the field; the
    // stored code is always the upper-case letter.
    for (const char typed : {'b', 'S', 'm', 'B', 'f'}) {
        focusOn(sex);
        QTest::keyClick(QApplication::focusWidget(), typed);
        find<QPushButton>("bitbtnSaveLivestockRecord")->click();
        EXPECT_EQ(stored(calf, "Sex").toString(), QString(QChar(typed).toUpper())) << typed;
    }
}
