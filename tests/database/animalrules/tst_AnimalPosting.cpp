// Inserting and posting animals through tblLivestockData: keys, defaults, derived fields,
// the follow-up work after a post, refusals of bad input and the post-error repair.

#include "tests/database/animalrules/AnimalHerdFixture.h"

#include <QDateTime>

using AnimalPosting = AnimalHerd;

TEST_F(AnimalPosting, NewAnimalTakesItsKeyFromPrefixAndCounterWithItsDefaults)
{
    // With the counter at 41, append raises it to 42 and builds the key as prefix + "00000000042".
    setCounter("00000000041");
    // Taken one second early so that a Date Entered stamped within the same second still compares
    // as not earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    animals().append();
    EXPECT_EQ(animals().fieldByName("Animal ID").asString(), prefix() + "00000000042");
    EXPECT_EQ(counter(), "00000000042");
    EXPECT_GE(animals().fieldByName("Date Entered").asDateTime(), before);
    for (const char* units :
         {"Birth Weight Units", "Weaning Weight Units", "Selling Weight Units", "Avg Daily Gain Wt Units"})
        EXPECT_EQ(animals().fieldByName(units).asString(), "lbs") << units;
    // Purchase Weight Units is the one weight-units field left without the "lbs" default.
    EXPECT_TRUE(animals().fieldByName("Purchase Weight Units").isNull());
    for (const char* flag : {"Twin", "Replacement", "Purchased", "Sold", "Culled", "Orphan"})
        EXPECT_EQ(animals().fieldByName(flag).asString(), "N") << flag;
    for (const char* flag : {"Show In Lists", "Show In Reports"})
        EXPECT_EQ(animals().fieldByName(flag).asString(), "Y") << flag;

    animals().fieldByName("Tag No").setValue("A1");
    animals().fieldByName("Sex").setValue("F");
    animals().fieldByName("Date of Birth").setValue(QDate(2001, 3, 14));
    animals().fieldByName("Date Bred").setValue(QDate(2003, 3, 1));
    animals().fieldByName("Gestation Period").setValue(283);
    animals().fieldByName("Date Purchased").setValue(QDate(2002, 5, 1));
    animals().fieldByName("Calving Ease").setValue(2);
    animals().fieldByName("Calving Period").setValue(1);
    // The post fills the derived fields checked below: month and year of birth, image number,
    // calving date, parent defaults and flags.
    animals().post();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();

    const QString id = prefix() + "00000000042";
    EXPECT_EQ(stored(id, "Tag No").toString(), "A1");
    EXPECT_EQ(stored(id, "MonthOfBirth").toInt(), 3);
    EXPECT_EQ(stored(id, "YearOfBirth").toInt(), 2001);
    EXPECT_EQ(stored(id, "Image Number").toInt(), 0);
    // 2003-03-01 plus a gestation of 283 days gives 2003-12-09.
    EXPECT_EQ(stored(id, "Expected Calving Date").toString(), "2003-12-09");
    // Parents that were not chosen are stored as "-1". GetAncestorID also returns "-1" for a
    // missing ancestor.
    EXPECT_EQ(stored(id, "Dam ID").toString(), "-1");
    EXPECT_EQ(stored(id, "Sire ID").toString(), "-1");
    EXPECT_EQ(stored(id, "Dead").toString(), "N");
    // Purchased starts as "N" on append and becomes "Y" because a Date Purchased was set.
    EXPECT_EQ(stored(id, "Purchased").toString(), "Y");
    EXPECT_EQ(stored(id, "Sold").toString(), "N");
    EXPECT_EQ(stored(id, "Maternal Score").toInt(), 3);
    EXPECT_FALSE(stored(id, "Date Last Modified").isNull());
    // The bound maternal-score calculation is counted through maternalScoreCalls and runs once for
    // this post.
    EXPECT_EQ(maternalScoreCalls, 1);
}

TEST_F(AnimalPosting, NoDatabasePrefixNoNewAnimal)
{
    // The settings name a description that "Databases.db" does not list: the counter
    // alone (11 characters) would be no record key.
    SavedSettings.DatabaseDescription = "Not Listed";
    m_messages.clear();
    EXPECT_THROW(animals().append(), ts::Abort);
    EXPECT_EQ(animals().state(), ts::DataSet::State::Browse);
    ASSERT_EQ(m_messages.errors().size(), 1);
    EXPECT_TRUE(m_messages.errors()[0].startsWith("Error: cannot insert a new record."))
        << m_messages.errors()[0].toStdString();
    EXPECT_EQ(count("LivestockData"), 0);
}

TEST_F(AnimalPosting, ExpectedCalvingDateCases)
{
    struct Case {
        const char* tag;
        QDate bred;
        std::optional<int> gestation;
        QDate pregChecked;
        std::optional<int> daysFromConception;
        QDate expected; // invalid: none
    };
    // With a breeding date, that date plus gestation is used and the check is ignored. Otherwise
    // the check date minus the days from conception plus gestation: 2003-06-01 - 90 = 2003-03-03,
    // and + 283 = 2003-12-11. Without a gestation there is no date.
    const Case cases[] = {
        {"bred plus gestation", {2003, 3, 1}, 283, {}, {}, {2003, 12, 9}},
        {"breeding date wins over the check", {2003, 3, 1}, 283, {2003, 6, 1}, 90, {2003, 12, 9}},
        {"pregnancy check", {}, 283, {2003, 6, 1}, 90, {2003, 12, 11}},
        {"check without gestation has no date", {}, {}, {2003, 6, 1}, 90, {}},
        {"bred without gestation has no date", {2003, 3, 1}, {}, {}, {}, {}},
        {"nothing known", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto due = ExpectedCalvingDate(c.bred, c.gestation, c.pregChecked, c.daysFromConception);
        EXPECT_EQ(due.value_or(QDate()), c.expected) << c.tag;
    }
}

TEST_F(AnimalPosting, DerivedFieldsOnPost)
{
    struct Case {
        const char* sex;
        int image;
    };
    // Image Number follows Sex: F 0, M 1, S 2, B 3, and 4 for a blank sex.
    const Case sexes[] = {{"F", 0}, {"M", 1}, {"S", 2}, {"B", 3}, {"", 4}};
    for (const Case& c : sexes) {
        const QString id = addAnimal(QString("S-") + c.sex, {{"Sex", QString(c.sex)}});
        EXPECT_EQ(stored(id, "Image Number").toInt(), c.image) << c.sex;
    }

    // A male keeps the calving date it has; only females are recomputed.
    const QString bull = addAnimal("M1", {{"Sex", "M"}, {"Expected Calving Date", QDate(2004, 1, 1)}});
    EXPECT_EQ(stored(bull, "Expected Calving Date").toString(), "2004-01-01");

    // A sold animal stays sold when the date is cleared; a death makes it dead.
    const QString steer =
        addAnimal("S9", {{"Sex", "S"}, {"Date Sold", QDate(2004, 2, 2)}, {"Date of Birth", QDate(2003, 2, 2)}});
    ASSERT_TRUE(animals().locate("Animal ID", steer));
    animals().edit();
    // Clearing Date Sold does not reset Sold to "N". Setting Date of Death turns Dead to "Y".
    animals().fieldByName("Date Sold").clear();
    animals().fieldByName("Date of Birth").clear();
    animals().fieldByName("Date of Death").setValue(QDate(2004, 3, 3));
    animals().post();
    EXPECT_EQ(stored(steer, "Sold").toString(), "Y");
    EXPECT_EQ(stored(steer, "Dead").toString(), "Y");
    // Month and year follow a cleared birth date rather than keeping the old one.
    EXPECT_TRUE(stored(steer, "MonthOfBirth").isNull());
    EXPECT_TRUE(stored(steer, "YearOfBirth").isNull());

    // A cow checked pregnant without a breeding date keeps the date from the check,
    // also when only the derived fields are set (as the upgrade does on other datasets).
    const QString cow = addAnimal("C1", {{"Sex", "F"},
                                         {"Gestation Period", 283},
                                         {"Date Preg Checked", QDate(2003, 6, 1)},
                                         {"Days From Conception", 90}});
    EXPECT_EQ(stored(cow, "Expected Calving Date").toString(), "2003-12-11");
    // A second table on the same file is used to call SetDerivedFields directly in edit mode. The
    // cancel at the end writes nothing.
    ts::Table other(herdName(), "LivestockData.DB");
    other.open();
    ASSERT_TRUE(other.locate("Animal ID", cow));
    other.edit();
    ASSERT_TRUE(SetDerivedFields(other));
    EXPECT_EQ(other.fieldByName("Expected Calving Date").asDate(), QDate(2003, 12, 11));
    other.cancel();
}

TEST_F(AnimalPosting, BlankTagNumberAsksAndNoKeepsTheEntriesYesCancels)
{
    animals().append();
    const QString id = animals().fieldByName("Animal ID").asString();
    animals().fieldByName("Name").setValue("Daisy");
    // Answering No to the blank Tag No question aborts the post but keeps the record in Insert,
    // with its entries and key.
    m_messages.queueAnswer(false);
    EXPECT_THROW(animals().post(), ts::Abort);
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question),
              QStringList({"The Tag No field is blank.\rDo you want to cancel the current record?"}));
    EXPECT_EQ(animals().state(), ts::DataSet::State::Insert);
    EXPECT_EQ(animals().fieldByName("Name").asString(), "Daisy");
    EXPECT_EQ(animals().fieldByName("Animal ID").asString(), id);

    // Answering Yes cancels the insert, so the table returns to Browse and no row is written.
    m_messages.queueAnswer(true);
    EXPECT_THROW(animals().post(), ts::Abort);
    EXPECT_EQ(animals().state(), ts::DataSet::State::Browse);
    EXPECT_EQ(count("LivestockData"), 0);
}

TEST_F(AnimalPosting, CalfMarksEveryEarlierBreedingRowOfItsDamCalved)
{
    const QString dam = addAnimal("D1", {{"Sex", "F"}});
    const QString otherCow = addAnimal("D2", {{"Sex", "F"}});
    struct Row {
        const char* key;
        QString animal;
        const char* bred;
        const char* exposed;
        bool calved;
    };
    // The calf is born 2004-02-10. The dam's rows with a breeding or last-exposed date before the
    // birth are marked calved. The row bred 2004-05-20 is after the birth, and the other cow's row
    // is left alone.
    const Row rows[] = {
        {"000100000000901", dam, "2001-05-01", nullptr, true},       // an earlier season
        {"000100000000902", dam, "2003-05-01", nullptr, true},       // this calf's
        {"000100000000903", dam, nullptr, "2003-06-01", true},       // exposure only
        {"000100000000904", dam, "2004-05-20", "2004-06-01", false}, // after the birth
        {"000100000000905", otherCow, "2003-05-01", nullptr, false}, // another cow
    };
    for (const Row& r : rows)
        herd().execute(
            "INSERT INTO \"BreedingData\" (\"BreedingDataID\", \"Animal ID\", \"BreedingDate\", "
            "\"LastDateExposed\", \"Calved\") VALUES (?, ?, ?, ?, 'N')",
            {r.key, r.animal, r.bred ? QVariant(r.bred) : QVariant(), r.exposed ? QVariant(r.exposed) : QVariant()});

    addAnimal("Calf", {{"Dam ID", dam}, {"Date of Birth", QDate(2004, 2, 10)}});
    for (const Row& r : rows)
        EXPECT_EQ(
            herd().scalar("SELECT \"Calved\" FROM \"BreedingData\" WHERE \"BreedingDataID\" = ?", {r.key}).toString(),
            r.calved ? "Y" : "N")
            << r.key;
    // The calf's dam tag number is taken from the dam's row.
    EXPECT_EQ(animals().fieldByName("Dam Tag No").asString(), "D1");
}

TEST_F(AnimalPosting, AfterPostRecomputesRatiosAndMostRecentWeightAndTellsTheScreens)
{
    ScreenRecorder screens;
    SetLivestockScreen(&screens);
    SetPastureScreen(&screens);

    const QString dam = addAnimal("D1", {{"Sex", "F"}, {"Birth Weight", 70.0}});
    // ratioCalls records each ratio calculation as "calf|dam". The dam has neither a weaning nor a
    // yearling weight, so no ratio calculation runs for it.
    EXPECT_TRUE(ratioCalls.isEmpty()) << "no weaning or yearling weight: no ratios";
    // With only a birth weight, that weight is the most recent one.
    EXPECT_EQ(stored(dam, "Most Recent Weight").toDouble(), 70.0);
    EXPECT_TRUE(screens.pasturesStale);
    EXPECT_EQ(screens.collapses, 1);

    const QString calf = addAnimal("C1", {{"Dam ID", dam}, {"Weaning Weight", 512.5}});
    // The calf has a weaning weight, so one ratio calculation runs for it, paired with its dam.
    EXPECT_EQ(ratioCalls, QStringList({calf + "|" + dam}));
    // What the weight update wrote shows in the animals table after the post.
    EXPECT_EQ(stored(calf, "Most Recent Weight").toDouble(), 512.5);
    EXPECT_EQ(animals().fieldByName("Most Recent Weight").asFloat(), 512.5);
    EXPECT_EQ(animals().fieldByName("Animal ID").asString(), calf);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    // The scratch table is left as it was found: closed, and over the whole herd when opened.
    ts::Table& scratch = *DM_Livestock->tblLivestockDataTemp;
    EXPECT_FALSE(scratch.isActive());
    scratch.open();
    // Opened here it shows both animals, dam and calf, i.e. the whole herd with no filter left
    // behind.
    EXPECT_EQ(scratch.recordCount(), 2);
    // Already open, it is used as it is and stays open over the whole herd.
    animals().edit();
    animals().fieldByName("Weaning Weight").setValue(520.0);
    animals().post();
    // The edit's new weaning weight of 520 replaces 512.5 as the most recent weight.
    EXPECT_EQ(stored(calf, "Most Recent Weight").toDouble(), 520.0);
    EXPECT_TRUE(scratch.isActive());
    EXPECT_EQ(scratch.recordCount(), 2);
    scratch.close();

    // Cancelling an insert binds the navigators again.
    animals().append();
    animals().cancel();
    ASSERT_FALSE(screens.navigatorBinds.empty());
    EXPECT_FALSE(screens.navigatorBinds.back());
}

TEST_F(AnimalPosting, UnboundCalculationsAreSkipped)
{
    // An empty CalculationHooks leaves every calculation unbound, so the post skips them without
    // reporting an error.
    Calculations() = CalculationHooks();
    const QString id = addAnimal("A1", {{"Weaning Weight", 400.0}, {"Calving Ease", 3}});
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_TRUE(stored(id, "Maternal Score").isNull());
    // The most recent weight is no calculation of calculations/: the herd database keeps it.
    EXPECT_EQ(stored(id, "Most Recent Weight").toDouble(), 400.0);
}

TEST_F(AnimalPosting, BadInputIsRefusedAndTheRecordKeptAsTyped)
{
    const QString bull = addAnimal("B1", {{"Sex", "B"}});
    const QString cow = addAnimal("C1", {{"Sex", "F"}});
    const QString youngCow =
        addAnimal("C2", {{"Sex", "F"}, {"Date of Birth", QDate(2010, 4, 2)}, {"Show In Lists", "N"}});
    const QString youngBull = addAnimal("B2", {{"Sex", "B"}, {"Date of Birth", QDate(2010, 4, 2)}});
    // Four animals exist here; the ten refused posts below must leave that count unchanged.
    const qint64 rowsBefore = count("LivestockData");
    // Born 2006-03-01, the new animal is older than C2 and B2, which were born 2010-04-02. This
    // drives the two "born after the calf" cases.
    const QDate born(2006, 3, 1);

    struct Case {
        const char* tag;
        std::map<QString, QVariant> fields;
        bool selfAsSire;
        const char* message;
    };
    const Case cases[] = {
        {"death before birth",
         {{"Date of Birth", QDate(2004, 3, 1)}, {"Date of Death", QDate(2004, 2, 1)}},
         false,
         "The Date of Death cannot be earlier than the Date of Birth.\r\nPlease correct either date and save again."},
        {"a male dam",
         {{"Dam ID", bull}},
         false,
         "The selected dam (Tag No \"B1\") is not a female.\r\nPlease select a female as the dam."},
        {"a female sire",
         {{"Sire ID", cow}},
         false,
         "The selected sire (Tag No \"C1\") is a female.\r\nPlease select a male as the sire."},
        {"its own sire", {}, true, "An animal cannot be its own sire.\r\nPlease select a different sire."},
        {"a dam born after the calf",
         {{"Date of Birth", born}, {"Dam ID", youngCow}},
         false,
         "The selected dam (Tag No \"C2\") was born on 4/2/2010, after this animal's Date of Birth (3/1/2006).\r\n"
         "Please select a different dam or correct the Date of Birth."},
        {"a sire born after the calf",
         {{"Date of Birth", born}, {"Sire ID", youngBull}},
         false,
         "The selected sire (Tag No \"B2\") was born on 4/2/2010, after this animal's Date of Birth (3/1/2006).\r\n"
         "Please select a different sire or correct the Date of Birth."},
        {"weaned before birth",
         {{"Date of Birth", born}, {"Weaning Date", born.addDays(-1)}},
         false,
         "The Weaning Date cannot be earlier than the Date of Birth.\r\nPlease correct either date and save again."},
        {"a negative birth weight",
         {{"Birth Weight", -70.0}},
         false,
         "The \"Birth Weight\" field cannot be negative.\r\nPlease correct it and save again."},
        {"a negative yearling weight",
         {{"Yearling Weight", -1.0}},
         false,
         "The \"Yearling Weight\" field cannot be negative.\r\nPlease correct it and save again."},
        {"a negative selling price",
         {{"Selling Price", -900.0}},
         false,
         "The \"Selling Price\" field cannot be negative.\r\nPlease correct it and save again."},
    };
    // Each case starts a fresh insert with Tag No "New" and expects a single warning. The record
    // stays in Insert as typed until it is cancelled before the next case.
    for (const Case& c : cases) {
        m_messages.clear();
        animals().append();
        animals().fieldByName("Tag No").setValue("New");
        for (const auto& [name, value] : c.fields)
            animals().fieldByName(name).setValue(value);
        // The key is only known after append, so the self-sire case copies the generated Animal ID
        // into Sire ID here.
        if (c.selfAsSire)
            animals().fieldByName("Sire ID").setValue(animals().fieldByName("Animal ID").value());
        EXPECT_THROW(animals().post(), ts::Abort) << c.tag;
        EXPECT_EQ(m_messages.texts(Platform::MessageKind::Warning), QStringList({c.message})) << c.tag;
        EXPECT_EQ(animals().state(), ts::DataSet::State::Insert) << c.tag;
        EXPECT_EQ(animals().fieldByName("Tag No").asString(), "New") << c.tag;
        animals().cancel();
    }
    EXPECT_EQ(count("LivestockData"), rowsBefore);

    // A tag number with quotes is stored as typed and found again by the lookups.
    const QString quoted = QStringLiteral("O'Hara \"7\"; DROP TABLE x --");
    const QString id = addAnimal(quoted, {{"Sex", "F"}});
    EXPECT_EQ(stored(id, "Tag No").toString(), quoted);
    ASSERT_TRUE(animals().locate("Animal ID", bull));
    ASSERT_TRUE(SetDamLookupList());
    QStringList dams;
    for (DM_Livestock->qryDamLookup->first(); !DM_Livestock->qryDamLookup->eof(); DM_Livestock->qryDamLookup->next())
        dams << DM_Livestock->qryDamLookup->fieldByName("Tag No").asString();
    // With the bull current, the dam list holds the females C1 and the quoted tag. C2 is left out
    // because its Show In Lists is "N".
    EXPECT_EQ(dams, QStringList({"C1", quoted}));
}

// ---- the post-error repair ------------------------------------------------------------------

TEST_F(AnimalPosting, RepeatedKeyFromADamagedCounterIsRepairedAndTheEntriesKept)
{
    // The shipped pick lists already hold keys: the herd's counter starts past them.
    const qint64 base = counter().toLongLong();
    // Keys are the prefix plus base + n padded to 11 digits, so A1, A2 and A3 take key(1), key(2)
    // and key(3).
    const auto key = [&](qint64 n) { return prefix() + QString::number(base + n).rightJustified(11, '0'); };
    addAnimal("A1");
    addAnimal("A2");
    EXPECT_EQ(addAnimal("A3"), key(3));
    // Setting the counter to base + 1 makes the next append hand out key(2), which A2 already
    // holds.
    setCounter(QString::number(base + 1).rightJustified(11, '0')); // damaged: behind the keys in use

    animals().append();
    EXPECT_EQ(animals().fieldByName("Animal ID").asString(), key(2));
    animals().fieldByName("Tag No").setValue("A4");
    animals().fieldByName("Name").setValue("Bess");
    m_messages.clear();
    EXPECT_THROW(animals().post(), ts::Abort);

    const QStringList errors = m_messages.errors();
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].startsWith("An error occurred when trying to save the current record.\r\n"
                                     "This error was corrected so please try again."))
        << errors[0].toStdString();
    EXPECT_EQ(animals().state(), ts::DataSet::State::Insert);
    EXPECT_EQ(animals().fieldByName("Tag No").asString(), "A4");
    EXPECT_EQ(animals().fieldByName("Name").asString(), "Bess");
    // The repair moves the counter past the highest key in use (key(3)) to key(4) and re-keys the
    // pending record, keeping Tag No and Name.
    EXPECT_EQ(animals().fieldByName("Animal ID").asString(), key(4));
    EXPECT_EQ(prefix() + counter(), key(4));
    EXPECT_EQ(stored(key(2), "Tag No").toString(), "A2") << "the holder of the key is untouched";

    // The retry posts under key(4), giving four animals in all, while A2 keeps key(2).
    animals().post(); // the second attempt succeeds
    EXPECT_EQ(stored(key(4), "Name").toString(), "Bess");
    EXPECT_EQ(count("LivestockData"), 4);
}

TEST_F(AnimalPosting, RepeatedKeyInAnotherTableOfTheModuleIsRepairedTheSameWay)
{
    ts::Table& pastures = *DM_Livestock->tblPasturesLookup;
    // The pasture key is set by hand, so the second row repeats it on purpose.
    const QString key = prefix() + "00000000500";
    pastures.append();
    pastures.fieldByName("Pasture ID").setValue(key);
    pastures.fieldByName("Pasture").setValue("North");
    pastures.post();

    pastures.append();
    pastures.fieldByName("Pasture ID").setValue(key);
    pastures.fieldByName("Pasture").setValue("South");
    m_messages.clear();
    EXPECT_THROW(pastures.post(), ts::Abort);
    ASSERT_EQ(m_messages.errors().size(), 1);
    EXPECT_TRUE(m_messages.errors()[0].startsWith("An error occurred when trying to save the current record."));
    // The repeated 500 is repaired to 501, the same way as for animals, and "South" is kept for
    // the retry.
    EXPECT_EQ(pastures.fieldByName("Pasture ID").asString(), prefix() + "00000000501");
    EXPECT_EQ(pastures.fieldByName("Pasture").asString(), "South");
    pastures.post();
    EXPECT_EQ(count("PastureList", "\"Pasture\" IN ('North', 'South')"), 2);
}

TEST_F(AnimalPosting, CounterThatIsNotANumberIsRepairedBeforeTheKeyIsGiven)
{
    addAnimal("A1");
    const QString last = addAnimal("A2");
    // A counter that is no number is repaired at append: the next key is the highest in use plus
    // one, with mid(4) stripping the prefix from A2's key.
    setCounter("x7");
    m_messages.clear();
    animals().append();
    EXPECT_EQ(animals().fieldByName("Animal ID").asString(),
              prefix() + QString::number(last.mid(4).toLongLong() + 1).rightJustified(11, '0'));
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    animals().cancel();
}

TEST_F(AnimalPosting, OtherEngineFailureIsReportedAsItIsAndTheRecordKept)
{
    addAnimal("A1");
    // The trigger fails every insert with a message that is not a repeated key, so the engine text
    // reaches the error unchanged.
    herd().execute("CREATE TRIGGER refuse_animals BEFORE INSERT ON \"LivestockData\" "
                   "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    animals().append();
    const QString id = animals().fieldByName("Animal ID").asString();
    const QString counterBefore = counter();
    animals().fieldByName("Tag No").setValue("A2");
    m_messages.clear();
    EXPECT_THROW(animals().post(), ts::Abort);

    const QStringList errors = m_messages.errors();
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(
        errors[0].startsWith("Error: cannot save the current record of the following dataset: tblLivestockData"))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("the disk is full")) << errors[0].toStdString();
    EXPECT_EQ(animals().state(), ts::DataSet::State::Insert);
    EXPECT_EQ(animals().fieldByName("Tag No").asString(), "A2");
    EXPECT_EQ(animals().fieldByName("Animal ID").asString(), id);
    // A failure that is not a repeated key leaves the counter and the pending key as they were.
    // After the trigger is dropped, the same key posts.
    EXPECT_EQ(counter(), counterBefore) << "no key repair for a failure that is not a repeated key";

    herd().execute("DROP TRIGGER refuse_animals");
    animals().post();
    EXPECT_EQ(stored(id, "Tag No").toString(), "A2");
}

TEST_F(AnimalPosting, FailedRepairNamesTheDatasetAndKeepsTheRecord)
{
    addAnimal("A1");
    const QString second = addAnimal("A2");
    // The counter is set one below A2's number, so append hands out A2's key and the post hits a
    // repeated key.
    setCounter(QString::number(second.mid(4).toLongLong() - 1).rightJustified(11, '0'));
    animals().append();
    animals().fieldByName("Tag No").setValue("A3");
    // The trigger is created after append, so the counter still advanced once. It then blocks the
    // repair's update of IDTable, so the repair fails.
    herd().execute("CREATE TRIGGER lock_counter BEFORE UPDATE ON \"IDTable\" "
                   "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    m_messages.clear();
    EXPECT_THROW(animals().post(), ts::Abort);
    const QStringList errors = m_messages.errors();
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(
        errors.last().startsWith("Error: cannot insert a new record into the following dataset: tblLivestockData"))
        << errors.join("\n").toStdString();
    EXPECT_EQ(animals().state(), ts::DataSet::State::Insert);
    EXPECT_EQ(animals().fieldByName("Tag No").asString(), "A3");
    animals().cancel();
}

TEST_F(AnimalPosting, TemporaryPurchasingRowGetsItsFlags)
{
    // The temporary tables are opened for this test and closed again at its end.
    ASSERT_TRUE(DM_Livestock->SetTempTablesActive(true));
    ts::Table& temp = *DM_Livestock->tblTempPurchasingSellingData;
    temp.append();
    temp.fieldByName("Date Purchased").setValue(QDate(2004, 1, 5));
    temp.post();
    EXPECT_EQ(temp.fieldByName("Purchased").asString(), "Y");
    // A Date Purchased marks the row Purchased "Y" on post without marking it Sold.
    EXPECT_NE(temp.fieldByName("Sold").asString(), "Y");
    ASSERT_TRUE(DM_Livestock->SetTempTablesActive(false));
}
