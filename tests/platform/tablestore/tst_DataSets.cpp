// Dataset behaviour: filters, locate, order, master/detail, lookups, events, bookmarks,
// several datasets on one table, rows by position.
#include "tests/platform/tablestore/StoreFixture.h"

#include <QSignalSpy>

using namespace Platform::TableStore;

namespace {
// Collects one field over every visible row by walking from first() to eof(), then returns to the
// saved bookmark. Tests therefore read the current record after calling it and find it unchanged.
QStringList column(DataSet& ds, const char* field)
{
    QStringList out;
    const Bookmark keep = ds.bookmark();
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(QString::fromLatin1(field)).asString();
    ds.gotoBookmark(keep);
    return out;
}
} // namespace

// Adds four animals and three medical records to the base fixture: animal 1 has M1 and M2, animal
// 3 has M3, and animals 2 and 4 have none. Animals 3 and 4 list animal 1 as dam; the others keep
// the default dam "-1".
class HerdFixture : public StoreFixture {
protected:
    // The animals and, following them, the medical records of the current one; both open.
    std::pair<std::unique_ptr<TS::Table>, std::unique_ptr<TS::Table>> animalsWithTheirMedicine()
    {
        auto animals = table(QStringLiteral("LivestockData.DB"));
        auto med = table(QStringLiteral("MedicalRecords.DB"));
        // The detail's index supplies the field, Animal ID, that is matched against the master's
        // Animal ID.
        med->setIndexName(QStringLiteral("SI_AnimalID"));
        med->setMasterSource(animals.get());
        med->setMasterFields(QStringLiteral("Animal ID"));
        // The master is opened before the detail, so the detail opens already following animal 1,
        // the first in primary order.
        animals->open();
        med->open();
        return {std::move(animals), std::move(med)};
    }

    void SetUp() override
    {
        StoreFixture::SetUp();
        db->createTable(animalsDef());
        // The average daily gains 1.25, 0.0, null and 2.5 let the number filters tell zero apart
        // from null.
        addAnimal(QStringLiteral("00010000000001"), QStringLiteral("Red 1"), QStringLiteral("F"), 1.25);
        addAnimal(QStringLiteral("00010000000002"), QStringLiteral("red 2"), QStringLiteral("M"), 0.0);
        addAnimal(QStringLiteral("00010000000003"), QStringLiteral("Blue 3"), QStringLiteral("F"), QVariant(),
                  QStringLiteral("00010000000001"));
        addAnimal(QStringLiteral("00010000000004"), QStringLiteral("Blue 4"), QStringLiteral("S"), 2.5,
                  QStringLiteral("00010000000001"));

        TableDef med;
        med.name = QStringLiteral("MedicalRecords.DB");
        med.fields = {FieldDef(QStringLiteral("Medical Record ID"), FieldType::Alpha, 15),
                      FieldDef(QStringLiteral("Animal ID"), FieldType::Alpha, 15),
                      FieldDef(QStringLiteral("Medicine"), FieldType::Alpha, 100)};
        med.indexes = {IndexDef::primaryKey({QStringLiteral("Medical Record ID")}),
                       IndexDef(QStringLiteral("SI_AnimalID"), {QStringLiteral("Animal ID")}, true)};
        db->createTable(med);
        // Nine positional values fill three rows of three columns in a single INSERT.
        db->execute(QStringLiteral("INSERT INTO \"MedicalRecords\" VALUES (?, ?, ?), (?, ?, ?), (?, ?, ?)"),
                    {QStringLiteral("M1"), QStringLiteral("00010000000001"), QStringLiteral("Penicillin"),
                     QStringLiteral("M2"), QStringLiteral("00010000000001"), QStringLiteral("Ivomec"),
                     QStringLiteral("M3"), QStringLiteral("00010000000003"), QStringLiteral("Scour guard")});
    }
};

TEST_F(HerdFixture, FilterTexts)
{
    struct Case {
        const char* tag;
        const char* filter;
        bool noCase;
        QStringList ids;
    };
    // Each case replaces the filter on one open table. An unquoted number still matches an Alpha
    // key. '=' with '%' acts as a pattern. "= null" and "<> null" pick out the null row and the
    // rest, with 0.0 counted as not null. like with the case flag on lets "RED%" match "Red 1" and
    // "red 2". The last case leaves an empty filter, which shows every row.
    const QList<Case> cases = {
        {"number greater than", "[Average Daily Gain] > 0", false, {"00010000000001", "00010000000004"}},
        {"key without quotes", "[Animal ID] = 00010000000003", false, {"00010000000003"}},
        {"quoted text", "[Tag No] = 'Red 1'", false, {"00010000000001"}},
        {"case-sensitive text", "[Tag No] = 'red 1'", false, {}},
        {"case-insensitive text", "[Tag No] = 'red 1'", true, {"00010000000001"}},
        {"and / or with parentheses",
         "([Sex] = 'F' or [Sex] = 'S') and [Average Daily Gain] > 2",
         false,
         {"00010000000004"}},
        {"null", "[Average Daily Gain] = null", false, {"00010000000003"}},
        {"not null", "[Average Daily Gain] <> null", false, {"00010000000001", "00010000000002", "00010000000004"}},
        {"percent wildcard", "[Tag No] = 'Blue%'", false, {"00010000000003", "00010000000004"}},
        {"like without case", "[Tag No] like 'RED%'", true, {"00010000000001", "00010000000002"}},
        {"not", "not [Sex] = 'F'", false, {"00010000000002", "00010000000004"}},
        {"empty filter shows all", "", false, {"00010000000001", "00010000000002", "00010000000003", "00010000000004"}},
    };
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        t->setFilterCaseInsensitive(c.noCase);
        t->setFilter(QString::fromLatin1(c.filter));
        // From the second case on, the filter is already switched on, so the new text alone has to
        // cause the rows to be read again.
        t->setFiltered(true);
        // column() and recordCount() are both expected to cover only the rows the filter passes.
        EXPECT_EQ(column(*t, "Animal ID"), c.ids);
        EXPECT_EQ(t->recordCount(), c.ids.size());
    }
    // A malformed text is refused and the former filter stays.
    EXPECT_THROW(t->setFilter(QStringLiteral("[No Such Field] = 1")), StoreError);
    EXPECT_THROW(t->setFilter(QStringLiteral("[Tag No] = 'open")), StoreError);
    // The empty filter of the last case is still in force, so all four animals show.
    EXPECT_EQ(t->recordCount(), 4);
}

// Switching the filter on when it is on, or off when it is off, reads nothing: the record
// stays where it is and no grid over the dataset hears of it.
TEST_F(HerdFixture, SwitchingTheFilterToItsOwnStateReadsNothing)
{
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->open();
    // In the first pass the filter text is set while filtering is off; in the second pass it is
    // on.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        t->setFilter(QStringLiteral("[Sex] = 'F'"));
        t->setFiltered(on);
        // last() moves the record off the first row, so a re-read that reset the position would
        // show up in the check below.
        t->last();
        const QString current = t->fieldByName(QStringLiteral("Animal ID")).asString();
        // The spy is created after positioning, so only the repeated switch is counted.
        QSignalSpy changes(t.get(), &DataSet::changed);
        t->setFiltered(on);
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(t->fieldByName(QStringLiteral("Animal ID")).asString(), current);
        // Animals 1 and 3 are the two with Sex F.
        EXPECT_EQ(t->recordCount(), on ? 2 : 4);
    }
    // A change of case still reads the filtered rows again.
    t->setFilter(QStringLiteral("[Tag No] = 'red 1'"));
    // The match is case-sensitive: "red 1" equals neither "Red 1" nor "red 2".
    EXPECT_EQ(t->recordCount(), 0);
    t->setFilterCaseInsensitive(true);
    // With the case flag on, "red 1" matches "Red 1" of animal 1 alone.
    EXPECT_EQ(column(*t, "Animal ID"), QStringList{QStringLiteral("00010000000001")});
}

TEST_F(HerdFixture, LocateVariants)
{
    struct Case {
        const char* tag;
        const char* fields;
        QVariantList values;
        LocateOption opts;
        const char* found;
    };
    // A null found marks a case expected to fail. Field names separated by ';' pair with the
    // values in order. PartialKey matches a prefix of the text, and "%" is expected to be taken
    // literally rather than as a wildcard.
    const QList<Case> cases = {
        {"exact", "Tag No", {QStringLiteral("Blue 3")}, LocateOption::None, "00010000000003"},
        {"exact fails on case", "Tag No", {QStringLiteral("blue 3")}, LocateOption::None, nullptr},
        {"without case", "Tag No", {QStringLiteral("blue 3")}, LocateOption::CaseInsensitive, "00010000000003"},
        {"partial", "Tag No", {QStringLiteral("Blu")}, LocateOption::PartialKey, "00010000000003"},
        {"partial without case",
         "Tag No",
         {QStringLiteral("RED")},
         LocateOption::PartialKey | LocateOption::CaseInsensitive,
         "00010000000001"},
        {"two fields",
         "Sex;Dam ID",
         {QStringLiteral("S"), QStringLiteral("00010000000001")},
         LocateOption::None,
         "00010000000004"},
        {"two fields, one wrong",
         "Sex;Dam ID",
         {QStringLiteral("M"), QStringLiteral("00010000000001")},
         LocateOption::None,
         nullptr},
        {"number", "Average Daily Gain", {2.5}, LocateOption::None, "00010000000004"},
        {"null value", "Average Daily Gain", {QVariant()}, LocateOption::None, "00010000000003"},
        {"wildcards are literal",
         "Tag No",
         {QStringLiteral("%")},
         LocateOption::PartialKey | LocateOption::CaseInsensitive,
         nullptr},
    };
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        t->last(); // a failed locate keeps this position
        const bool ok = t->locate(QString::fromLatin1(c.fields), c.values, c.opts);
        EXPECT_EQ(ok, c.found != nullptr);
        // When a locate fails, the record has to stay on the last row, which is animal 4 in
        // primary order.
        EXPECT_EQ(t->fieldByName(QStringLiteral("Animal ID")).asString(),
                  QString::fromLatin1(c.found ? c.found : "00010000000004"));
    }
    t->first();
    // Starting from the first row, locate finds animal 1. locateNext searches onward from the
    // current record and reaches animal 3. Animal 4 has Sex S, so a second locateNext finds
    // nothing.
    ASSERT_TRUE(t->locate(QStringLiteral("Sex"), QStringLiteral("F")));
    EXPECT_TRUE(t->locateNext(QStringLiteral("Sex"), {QStringLiteral("F")}));
    EXPECT_EQ(t->fieldByName(QStringLiteral("Animal ID")).asString(), QStringLiteral("00010000000003"));
    EXPECT_FALSE(t->locateNext(QStringLiteral("Sex"), {QStringLiteral("F")}));
    // lookup returns the Tag No of the row whose Animal ID matches the given key.
    EXPECT_EQ(
        t->lookup(QStringLiteral("Animal ID"), {QStringLiteral("00010000000002")}, QStringLiteral("Tag No")).toString(),
        QStringLiteral("red 2"));
}

TEST_F(HerdFixture, OrderByIndexNameOrFields)
{
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->open();
    EXPECT_EQ(column(*t, "Animal ID").first(), QStringLiteral("00010000000001")); // primary order
    t->setIndexName(QStringLiteral("SI_TagNo"));                                  // case-insensitive index
    // SI_TagNo ignores case, so "Red 1" and "red 2" sort together after the Blue tags.
    EXPECT_EQ(column(*t, "Tag No"), (QStringList{"Blue 3", "Blue 4", "Red 1", "red 2"}));
    t->setIndexFieldNames(QStringLiteral("Sex;Tag No"));
    // Ordering by field names instead of an index: F (Blue 3, Red 1), then M (red 2), then S (Blue
    // 4), with tags ordered within each sex.
    EXPECT_EQ(column(*t, "Tag No"), (QStringList{"Blue 3", "Red 1", "red 2", "Blue 4"}));
    // An unknown index name throws and leaves the field order from the line above in place.
    EXPECT_THROW(t->setIndexName(QStringLiteral("SI_Nothing")), StoreError);
    EXPECT_EQ(t->indexFieldNames(), QStringLiteral("Sex;Tag No")); // the former order stays
    EXPECT_EQ(column(*t, "Tag No").last(), QStringLiteral("Blue 4"));
}

TEST_F(HerdFixture, MasterDetailFollowsTheMaster)
{
    auto [animals, med] = animalsWithTheirMedicine();
    EXPECT_EQ(column(*med, "Medicine"), (QStringList{"Penicillin", "Ivomec"})); // animal 1, by key order of index
    // Whole columns of a detail are its own rows only, several fields in one reading.
    const std::vector<std::vector<QVariant>> cols =
        med->columnValues({med->fieldByName(QStringLiteral("Medicine")).index(),
                           med->fieldByName(QStringLiteral("Medical Record ID")).index()});
    // One vector per requested field, in the order requested: Medicine first, then Medical Record
    // ID.
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0], (std::vector<QVariant>{QStringLiteral("Penicillin"), QStringLiteral("Ivomec")}));
    EXPECT_EQ(cols[1], (std::vector<QVariant>{QStringLiteral("M1"), QStringLiteral("M2")}));
    // Animal 2 has no records; the next move reaches animal 3, which has M3.
    animals->next();
    EXPECT_TRUE(med->isEmpty());
    animals->next();
    EXPECT_EQ(column(*med, "Medicine"), QStringList{"Scour guard"});

    // A new detail row gets the master's key.
    med->append();
    // Animal ID is not set here; the detail copies it from the master's current row, animal 3.
    med->setValue(QStringLiteral("Medical Record ID"), QStringLiteral("M4"));
    med->setValue(QStringLiteral("Medicine"), QStringLiteral("Vitamin A"));
    EXPECT_EQ(med->fieldByName(QStringLiteral("Animal ID")).asString(), QStringLiteral("00010000000003"));
    med->post();
    // Animal 3 now has M3 and M4.
    EXPECT_EQ(med->recordCount(), 2);

    // An insert that only carries the master's values is dropped when the user moves on.
    med->append();
    // Moving the master away and back while the bare insert is pending discards it, so animal 3
    // still shows only M3 and M4.
    animals->next();
    animals->prior();
    EXPECT_EQ(med->recordCount(), 2);

    // A row linked to another master is accepted and then belongs to that master.
    med->append();
    med->setValue(QStringLiteral("Medical Record ID"), QStringLiteral("M5"));
    // Overwriting the key that the detail filled in links M5 to animal 2.
    med->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000002"));
    med->post();
    // M5 no longer belongs to the rows of the current master, animal 3, so the count stays at two.
    EXPECT_EQ(med->recordCount(), 2);
    // Moving back to animal 2 shows M5, its only record.
    animals->prior();
    EXPECT_EQ(column(*med, "Medical Record ID"), QStringList{"M5"});

    // Closing the master empties the detail; reopening follows again.
    animals->close();
    // With the master closed, the detail holds no rows.
    EXPECT_TRUE(med->isEmpty());
    animals->open();
    // Once reopened, the master is on animal 1, whose records are M1 and M2.
    EXPECT_EQ(med->recordCount(), 2);
}

// Rows typed into a grid: a new row that still holds only what its insert gave it (the
// master's key, the key of the after-insert rule) is dropped wherever it would be stored;
// anything typed into it keeps it. Other datasets keep storing such rows.
TEST_F(HerdFixture, AnUntouchedNewRowOfAGridIsDroppedWhereItWouldBeStored)
{
    struct Case {
        const char* tag;
        bool drops;
        const char* typed; // nullptr: nothing; "": typed, then erased
        // How the test leaves the pending insert: posting it, starting another row and cancelling
        // that one, or moving the master away and back.
        void (*leave)(DataSet& animals, DataSet& med);
        int added;
    };
    const auto post = [](DataSet&, DataSet& med) { med.post(); };
    const auto newAgain = [](DataSet&, DataSet& med) {
        med.append();
        med.cancel();
    };
    const auto otherAnimal = [](DataSet& animals, DataSet&) {
        animals.next();
        animals.prior();
    };
    // The row with drops false is the dataset that does not drop untouched inserts, so its bare
    // row is stored. In the two "typed" rows Medicine was set, so the row is stored even when
    // append() starts another row, and only that second row is cancelled.
    const Case cases[] = {
        {"saved", true, nullptr, post, 0},
        {"New again", true, nullptr, newAgain, 0},
        {"another animal", true, nullptr, otherAnimal, 0},
        {"typed, then erased", true, "", post, 0},
        {"typed", true, "Ivomec", post, 1},
        {"typed, New again", true, "Ivomec", newAgain, 1},
        {"no grid: saved", false, nullptr, post, 1},
    };
    // The key counter is shared by all cases and raised in afterInsert, so every new row gets an
    // ID that has not been used before (M11, M12, and so on).
    int key = 10;
    for (const Case& c : cases) {
        // Every case opens fresh datasets, with the detail on animal 1 and its two records.
        auto [animals, med] = animalsWithTheirMedicine();
        med->setDropsUntouchedInserts(c.drops);
        // The after-insert rule sets the primary key; the test expects this alone not to count as
        // typing.
        med->afterInsert = [&key](DataSet& d) {
            d.setValue(QStringLiteral("Medical Record ID"), QStringLiteral("M%1").arg(++key));
        };
        const int before = med->recordCount();
        med->append();
        // Right after append only the master key and the afterInsert key are set, so the row
        // counts as untouched.
        EXPECT_TRUE(med->isUntouchedInsert()) << c.tag;
        if (c.typed) {
            med->setValue(QStringLiteral("Medicine"), QStringLiteral("Ivomec"));
            EXPECT_FALSE(med->isUntouchedInsert()) << c.tag;
            // The empty typed text clears Medicine again. The row then holds no more than its
            // insert gave it and is dropped.
            if (!*c.typed)
                med->fieldByName(QStringLiteral("Medicine")).clear();
        }
        c.leave(*animals, *med);
        // Whichever way the insert is left, the dataset ends in Browse.
        EXPECT_EQ(med->state(), DataSet::State::Browse) << c.tag;
        EXPECT_EQ(med->recordCount(), before + c.added) << c.tag;
        // The stored table is counted directly: the fixture's three records plus what this case is
        // expected to add.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM \"MedicalRecords\"")).toInt(), 3 + c.added) << c.tag;
        // Rows added by the case are removed, so the next case starts again from M1 to M3.
        db->execute(
            QStringLiteral("DELETE FROM \"MedicalRecords\" WHERE \"Medical Record ID\" NOT IN ('M1', 'M2', 'M3')"));
    }
}

TEST_F(HerdFixture, RangeHoldsTheRowsOfOneKeyUntilLifted)
{
    auto animals = table(QStringLiteral("LivestockData.DB"));
    // A range set before open() takes effect when the table opens.
    animals->setRange(QStringLiteral("Animal ID"), {QStringLiteral("00010000000003")});
    animals->open();
    EXPECT_EQ(column(*animals, "Tag No"), QStringList{"Blue 3"});
    // A key that differs in case is another key.
    animals->setRange(QStringLiteral("Animal ID;Sex"), {QStringLiteral("00010000000004"), QStringLiteral("s")});
    EXPECT_TRUE(animals->isEmpty());
    // A new range replaces the previous one; animals 3 and 4 have dam animal 1.
    animals->setRange(QStringLiteral("Dam ID"), {QStringLiteral("00010000000001")});
    EXPECT_EQ(column(*animals, "Tag No"), (QStringList{"Blue 3", "Blue 4"}));

    // Rows in the range are edited as usual; a row written elsewhere into it is found.
    ASSERT_TRUE(animals->locate(QStringLiteral("Tag No"), QStringLiteral("Blue 4")));
    animals->edit();
    animals->setValue(QStringLiteral("Tag No"), QStringLiteral("Blue 5"));
    animals->post();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\" WHERE \"Animal ID\" = ?"),
                         {QStringLiteral("00010000000004")})
                  .toString(),
              QStringLiteral("Blue 5"));
    // The UPDATE, run outside the dataset, makes animal 2 a calf of dam animal 1, which puts it
    // inside the range.
    db->execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Dam ID\" = ? WHERE \"Animal ID\" = ?"),
                {QStringLiteral("00010000000001"), QStringLiteral("00010000000002")});
    // locateFresh reads in the row the statement changed and finds it, so the range now holds
    // three animals.
    EXPECT_TRUE(animals->locateFresh(QStringLiteral("Animal ID"), {QStringLiteral("00010000000002")}));
    EXPECT_EQ(animals->recordCount(), 3);

    // Lifted, every row shows again; the range also holds across a close and open.
    animals->cancelRange();
    // Once the range is lifted, all four animals show again.
    EXPECT_EQ(animals->recordCount(), 4);
    animals->close();
    // The range is set while the table is closed and applies at the next open.
    animals->setRange(QStringLiteral("Animal ID"), {QStringLiteral("00010000000001")});
    animals->open();
    EXPECT_EQ(column(*animals, "Tag No"), QStringList{"Red 1"});
}

// Whoever hears of the master's change finds the detail on the new master's rows already.
TEST_F(HerdFixture, MasterListenersSeeTheDetailFollowedAlready)
{
    auto [animals, med] = animalsWithTheirMedicine();
    QList<QStringList> seen;
    const QMetaObject::Connection heard =
        QObject::connect(animals.get(), &DataSet::changed, [&](DataSet::Change what, int) {
            if (what == DataSet::Change::RecordMoved || what == DataSet::Change::Reset)
                seen << column(*med, "Medical Record ID");
        });
    animals->next();  // animal 2: none
    animals->next();  // animal 3
    animals->first(); // animal 1
    ASSERT_TRUE(animals->locate(QStringLiteral("Animal ID"), QStringLiteral("00010000000003")));
    animals->refresh();
    // One entry per move: next to animal 2 (none), next to animal 3 (M3), first to animal 1 (M1,
    // M2), locate back to animal 3 (M3), and the refresh (M3 again).
    EXPECT_EQ(seen, (QList<QStringList>{{}, {"M3"}, {"M1", "M2"}, {"M3"}, {"M3"}}));
    // The lambda captures med by reference, so it is disconnected while the datasets still exist.
    QObject::disconnect(heard);
}

// Detail rows are found through a case-insensitive index but still match the master exactly.
TEST_F(HerdFixture, DetailOnACaseInsensitiveIndexMatchesTheMasterExactly)
{
    // C1 names its dam "dam-a" and C2 names it "DAM-A". SI_DamID ignores case, so an index lookup
    // by itself would return both calves.
    addAnimal(QStringLiteral("dam-a"), QStringLiteral("Dam a"));
    addAnimal(QStringLiteral("C1"), QStringLiteral("Calf 1"), QStringLiteral("F"), {}, QStringLiteral("dam-a"));
    addAnimal(QStringLiteral("C2"), QStringLiteral("Calf 2"), QStringLiteral("F"), {}, QStringLiteral("DAM-A"));
    auto dams = table(QStringLiteral("LivestockData.DB"));
    auto calves = table(QStringLiteral("LivestockData.DB"));
    calves->setIndexName(QStringLiteral("SI_DamID"));
    calves->setMasterSource(dams.get());
    calves->setMasterFields(QStringLiteral("Animal ID"));
    dams->open();
    calves->open();
    ASSERT_TRUE(dams->locate(QStringLiteral("Animal ID"), QStringLiteral("dam-a")));
    // Only the exact match, Calf 1, is expected.
    EXPECT_EQ(column(*calves, "Tag No"), QStringList{"Calf 1"});
}

TEST_F(HerdFixture, LookupFields)
{
    TableDef ap;
    ap.name = QStringLiteral("AnimalsPastured.DB");
    ap.fields = {FieldDef(QStringLiteral("Animals Pastured ID"), FieldType::Alpha, 15),
                 FieldDef(QStringLiteral("Animal ID"), FieldType::Alpha, 15)};
    ap.indexes = {IndexDef::primaryKey({QStringLiteral("Animals Pastured ID")})};
    db->createTable(ap);
    // P1 points at animal 2; P2 points at an animal that does not exist.
    db->execute(
        QStringLiteral("INSERT INTO \"AnimalsPastured\" VALUES ('P1', '00010000000002'), ('P2', '00010000000099')"));

    auto lookup = table(QStringLiteral("LivestockData.DB"));
    auto stays = table(QStringLiteral("AnimalsPastured.DB"));
    LookupFieldDef tagNo;
    tagNo.name = QStringLiteral("Tag No");
    tagNo.size = 30;
    tagNo.keyFields = QStringLiteral("Animal ID");
    // The list dataset is a separate Table on the animals table, and this test never calls open()
    // on it.
    tagNo.lookupDataSet = lookup.get();
    tagNo.lookupKeyFields = QStringLiteral("Animal ID");
    tagNo.resultField = QStringLiteral("Tag No");
    stays->addLookupField(tagNo);
    // The copy keeps the key fields and the list; only the name, type, result field and label are
    // changed.
    LookupFieldDef adg = tagNo;
    adg.name = QStringLiteral("MostRecentWt");
    adg.type = FieldType::Number;
    adg.resultField = QStringLiteral("Average Daily Gain");
    adg.displayLabel = QStringLiteral("Most Recent Weight");
    stays->addLookupField(adg);
    stays->open();

    Field& tag = stays->fieldByName(QStringLiteral("Tag No"));
    EXPECT_EQ(tag.kind(), Field::Kind::Lookup);
    EXPECT_EQ(tag.asString(), QStringLiteral("red 2"));
    EXPECT_EQ(stays->fieldByName(QStringLiteral("MostRecentWt")).displayLabel(), QStringLiteral("Most Recent Weight"));
    // Row 1 is P2, whose animal does not exist, so its lookup reads as an invalid QVariant.
    EXPECT_EQ(stays->valueAt(1, tag.index()), QVariant()); // no such animal
    stays->edit();
    // Writing to a lookup field throws, even while the row is being edited.
    EXPECT_THROW(tag.setValue(QStringLiteral("x")), StoreError);
    stays->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000004"));
    // The lookup follows the key in the edit buffer before anything is posted.
    EXPECT_EQ(tag.asString(), QStringLiteral("Blue 4")); // follows the edit buffer
    stays->cancel();
}

// A lookup column read over many rows at once gives each row what its own look-up gives:
// exact text keys only, the first match in the list's order and filter, nothing for a
// missing or empty key, the edit buffer's key for the record being edited.
TEST_F(HerdFixture, LookupColumnsReadAtOnceAgreeWithEachRowsLookup)
{
    TableDef ap;
    ap.name = QStringLiteral("AnimalsPastured.DB");
    ap.fields = {FieldDef(QStringLiteral("Animals Pastured ID"), FieldType::Alpha, 15),
                 FieldDef(QStringLiteral("Animal ID"), FieldType::Alpha, 15),
                 FieldDef(QStringLiteral("Tag"), FieldType::Alpha, 30)};
    ap.indexes = {IndexDef::primaryKey({QStringLiteral("Animals Pastured ID")})};
    db->createTable(ap);
    // Row i takes ids[i % 4] and tags[i % 5], and empty entries are written as NULL. "RED 1"
    // differs from "Red 1" only in case, and "red 2 " has a trailing space, so neither should
    // match exactly.
    const QString ids[] = {QStringLiteral("00010000000002"), QStringLiteral("00010000000099"),
                           QStringLiteral("00010000000001"), QString()};
    const QString tags[] = {QStringLiteral("Red 1"), QStringLiteral("RED 1"), QStringLiteral("Blue 4"), QString(),
                            QStringLiteral("red 2 ")};
    for (int i = 0; i < 100; ++i)
        db->execute(QStringLiteral("INSERT INTO \"AnimalsPastured\" VALUES (?, ?, ?)"),
                    {QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')),
                     ids[i % 4].isEmpty() ? QVariant() : QVariant(ids[i % 4]),
                     tags[i % 5].isEmpty() ? QVariant() : QVariant(tags[i % 5])});

    auto animals = table(QStringLiteral("LivestockData.DB"));
    auto steers = table(QStringLiteral("LivestockData.DB"));
    // Only animal 4 has Sex S, so this list holds a single row.
    steers->setFilter(QStringLiteral("[Sex] = 'S'"));
    steers->setFiltered(true);
    auto stays = table(QStringLiteral("AnimalsPastured.DB"));
    // Each entry gives the lookup field's name, the list dataset, the key field in this table, the
    // key field in the list, and the result field.
    const struct {
        const char* name;
        DataSet* list;
        const char* key;
        const char* keyThere;
        const char* result;
    } lookups[] = {
        {"lkTagNo", animals.get(), "Animal ID", "Animal ID", "Tag No"},
        {"lkSteerOfDam", steers.get(), "Animal ID", "Dam ID", "Tag No"},
        {"lkByTag", animals.get(), "Tag", "Tag No", "Average Daily Gain"},
    };
    std::vector<int> fields;
    for (const auto& l : lookups) {
        LookupFieldDef d;
        d.name = QString::fromLatin1(l.name);
        d.keyFields = QString::fromLatin1(l.key);
        d.lookupDataSet = l.list;
        d.lookupKeyFields = QString::fromLatin1(l.keyThere);
        d.resultField = QString::fromLatin1(l.result);
        // A Tag No result is Alpha; Average Daily Gain is Number.
        d.type = QByteArray(l.result) == "Tag No" ? FieldType::Alpha : FieldType::Number;
        stays->addLookupField(d);
    }
    stays->open();
    for (const auto& l : lookups)
        fields.push_back(stays->fieldByName(QString::fromLatin1(l.name)).index());
    // Reads every requested field row by row with valueAt; this is the reference the bulk read
    // must equal.
    auto eachRow = [&] {
        std::vector<std::vector<QVariant>> out(fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            for (int r = 0; r < stays->recordCount(); ++r)
                out[i].push_back(stays->valueAt(r, fields[i]));
        return out;
    };
    const auto atOnce = stays->columnValues(fields);
    EXPECT_EQ(atOnce, eachRow());
    // Row 0 keys animal 2, whose tag is "red 2".
    EXPECT_EQ(atOnce[0][0].toString(), QStringLiteral("red 2"));
    // Row 2 keys animal 1, dam of both animals 3 and 4, but the filtered list holds only animal 4.
    EXPECT_EQ(atOnce[1][2].toString(), QStringLiteral("Blue 4")); // the steer, not the first calf of the dam
    // Row 0's tag is tags[0], "Red 1", which belongs to animal 1, whose gain is 1.25.
    EXPECT_EQ(atOnce[2][0].toDouble(), 1.25);                     // "Red 1"
    EXPECT_FALSE(atOnce[2][1].isValid());                         // "RED 1": no case-blind match
    EXPECT_FALSE(atOnce[0][1].isValid());                         // no such animal
    EXPECT_FALSE(atOnce[0][3].isValid());                         // no key

    // Row 5 takes ids[1], the missing animal. Changing its key to animal 4 in the edit buffer has
    // to show up at row 5 of the bulk read.
    stays->setRecNo(5);
    stays->edit();
    stays->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000004"));
    const auto editing = stays->columnValues(fields);
    EXPECT_EQ(editing[0][5].toString(), QStringLiteral("Blue 4"));
    EXPECT_EQ(editing, eachRow());
    stays->cancel();
}

TEST_F(HerdFixture, EventsAbortAndRetry)
{
    auto t = table(QStringLiteral("LivestockData.DB"));
    QStringList log;
    // Each handler appends its name to the log, so the order of calls can be checked.
    t->beforeInsert = [&](DataSet&) { log << "beforeInsert"; };
    t->afterInsert = [&](DataSet& d) {
        log << "afterInsert";
        // afterInsert fills Sex; the check after the second post shows the value survived into the
        // stored row.
        d.setValue(QStringLiteral("Sex"), QStringLiteral("F"));
    };
    t->beforePost = [&](DataSet& d) {
        log << "beforePost";
        if (d.fieldByName(QStringLiteral("Tag No")).isNull())
            abortSilently();
    };
    t->afterPost = [&](DataSet&) { log << "afterPost"; };
    t->beforeDelete = [&](DataSet& d) {
        log << "beforeDelete";
        if (d.fieldByName(QStringLiteral("Tag No")).asString() == QLatin1String("keep"))
            abortSilently();
    };
    t->afterDelete = [&](DataSet&) { log << "afterDelete"; };
    t->afterCancel = [&](DataSet&) { log << "afterCancel"; };
    t->open();

    t->append();
    t->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000010"));
    EXPECT_THROW(t->post(), Abort); // before-post abort: nothing written, still inserting
    EXPECT_EQ(t->state(), DataSet::State::Insert);
    EXPECT_EQ(t->recordCount(), 4);
    // With Tag No filled in, the second post gets past beforePost.
    t->setValue(QStringLiteral("Tag No"), QStringLiteral("keep"));
    t->post();
    EXPECT_EQ(t->recordCount(), 5);
    EXPECT_EQ(t->fieldByName(QStringLiteral("Sex")).asString(), QStringLiteral("F"));
    // The new row's tag is "keep", so beforeDelete aborts and the row stays.
    EXPECT_THROW(t->deleteRecord(), Abort);
    EXPECT_EQ(t->recordCount(), 5);
    // beforePost appears once for each post attempt; afterPost appears once; afterDelete and
    // afterCancel do not appear.
    EXPECT_EQ(log,
              (QStringList{"beforeInsert", "afterInsert", "beforePost", "beforePost", "afterPost", "beforeDelete"}));

    // Post error: repair the key and retry; the second attempt succeeds.
    int calls = 0;
    // The handler changes the key in the buffer and asks for a retry. The retried post finds no
    // duplicate, so the handler runs only once.
    t->onPostError = [&](DataSet& d, const StoreError& e, DataSet::ErrorAction& action) {
        ++calls;
        ASSERT_NE(dynamic_cast<const DuplicateKeyError*>(&e), nullptr);
        d.setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000011"));
        action = DataSet::ErrorAction::Retry;
    };
    t->append();
    // Animal 1 already exists, so the first post hits a duplicate key.
    t->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000001"));
    t->setValue(QStringLiteral("Tag No"), QStringLiteral("dup"));
    t->post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t->fieldByName(QStringLiteral("Animal ID")).asString(), QStringLiteral("00010000000011"));

    // Post error answered with abort after cancelling: silent, nothing written.
    t->onPostError = [&](DataSet& d, const StoreError&, DataSet::ErrorAction& action) {
        // The handler cancels the insert before choosing Abort, so post() throws Abort and nothing
        // is written.
        d.cancel();
        action = DataSet::ErrorAction::Abort;
    };
    t->append();
    t->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000001"));
    t->setValue(QStringLiteral("Tag No"), QStringLiteral("dup"));
    EXPECT_THROW(t->post(), Abort);
    EXPECT_EQ(t->state(), DataSet::State::Browse);
    // Six rows: animals 1 to 4, 10 and 11.
    EXPECT_EQ(t->recordCount(), 6);

    // Fail passes the error on.
    t->onPostError = [](DataSet&, const StoreError&, DataSet::ErrorAction& a) { a = DataSet::ErrorAction::Fail; };
    t->append();
    t->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000001"));
    t->setValue(QStringLiteral("Tag No"), QStringLiteral("dup"));
    EXPECT_THROW(t->post(), DuplicateKeyError);
    t->cancel();
}

TEST_F(HerdFixture, EditOnEmptyInsertsAndPostWritesOnlyChangedFields)
{
    db->emptyTable(QStringLiteral("LivestockData"));
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->open();
    // edit() on an empty table starts an insert instead.
    t->edit();
    EXPECT_EQ(t->state(), DataSet::State::Insert);
    t->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000001"));
    t->setValue(QStringLiteral("Tag No"), QStringLiteral("T1"));
    t->post();

    // Another dataset changes Sex; our edit of Tag No must not overwrite it.
    auto other = table(QStringLiteral("LivestockData.DB"));
    other->open();
    // t enters edit before other posts its change, so t's buffer still holds the old Sex.
    t->edit();
    other->edit();
    other->setValue(QStringLiteral("Sex"), QStringLiteral("M"));
    other->post();
    t->setValue(QStringLiteral("Tag No"), QStringLiteral("T1b"));
    // Only Tag No changed in t's buffer, so only Tag No is written and the M posted by other
    // stays.
    t->post();
    t->refresh();
    EXPECT_EQ(t->fieldByName(QStringLiteral("Sex")).asString(), QStringLiteral("M"));
    EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("T1b"));
}

TEST_F(HerdFixture, TwoDataSetsSeeEachOthersPostsAfterRefresh)
{
    auto a = table(QStringLiteral("LivestockData.DB"));
    Table b(db->name(), QStringLiteral("livestockdata")); // same table, other spelling
    b.setSession(&session);
    a->open();
    b.open();
    a->append();
    a->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000005"));
    a->setValue(QStringLiteral("Tag No"), QStringLiteral("New 5"));
    a->post();
    // b was opened before a's post, and its locate runs before any refresh of b.
    ASSERT_TRUE(b.locate(QStringLiteral("Animal ID"), QStringLiteral("00010000000002")));
    b.edit();
    b.setValue(QStringLiteral("Tag No"), QStringLiteral("Renamed"));
    b.post();
    b.refresh();
    // After the refresh b sees a's new row, giving five.
    EXPECT_EQ(b.recordCount(), 5);
    EXPECT_EQ(b.fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("Renamed")); // position kept
    a->refresh();
    EXPECT_TRUE(a->locate(QStringLiteral("Tag No"), QStringLiteral("Renamed")));
    // Deletes b's current record, the renamed animal 2.
    b.deleteRecord();
    a->refresh();
    // After a refresh, a is back to four rows.
    EXPECT_EQ(a->recordCount(), 4);
}

TEST_F(HerdFixture, BookmarksRowsByPositionAndSignals)
{
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->setIndexName(QStringLiteral("SI_TagNo"));
    t->open();
    QSignalSpy spy(t.get(), &DataSet::changed);
    // In SI_TagNo order the rows are Blue 3, Blue 4, Red 1, red 2, counted from 0, so row 2 is
    // "Red 1".
    t->setRecNo(2);
    const Bookmark b = t->bookmark();
    t->first();
    EXPECT_EQ(t->displayTextAt(2, t->fieldByName(QStringLiteral("Tag No")).index()), QStringLiteral("Red 1"));
    EXPECT_EQ(t->recNo(), 0); // reading row 2 did not move
    EXPECT_TRUE(t->gotoBookmark(b));
    EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("Red 1"));
    // setRecNo, first and gotoBookmark are all expected to report changes.
    EXPECT_GE(spy.count(), 3);

    spy.clear();
    // While controls are disabled the walk reports nothing; enabling them sends a single Reset.
    t->disableControls();
    for (t->first(); !t->eof(); t->next()) {
    }
    EXPECT_EQ(spy.count(), 0);
    t->enableControls();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<DataSet::Change>(), DataSet::Change::Reset);

    // Whole columns in the current order, and a window far from the current record.
    const int tag = t->fieldByName(QStringLiteral("Tag No")).index();
    // The single-field form returns one vector, in the current index order.
    std::vector<QVariant> tags = t->columnValues(tag);
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_EQ(tags[0].toString(), QStringLiteral("Blue 3"));
    EXPECT_EQ(tags[3].toString(), QStringLiteral("red 2"));
    EXPECT_EQ(t->valueAt(3, tag).toString(), QStringLiteral("red 2"));

    t->deleteRecord();
    // A bookmark that matches no row makes gotoBookmark return false.
    EXPECT_FALSE(t->gotoBookmark(Bookmark{999999}));
}

TEST_F(HerdFixture, WholeColumnsKeepEveryRowsValuePastTheSharedTexts)
{
    // More distinct texts than a column shares, then texts met before coming again, beside a
    // column of two texts that repeat: each row keeps its own value.
    db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
                               "INSERT INTO \"MedicalRecords\" SELECT printf('R%05d', i), "
                               "CASE WHEN i % 3 = 0 THEN '00010000000001' ELSE '00010000000002' END, "
                               "'Drug ' || CASE WHEN i <= 6000 THEN i ELSE i - 6000 END FROM n"));
    auto med = table(QStringLiteral("MedicalRecords.DB"));
    med->open();
    const int medicine = med->fieldByName(QStringLiteral("Medicine")).index();
    const int animal = med->fieldByName(QStringLiteral("Animal ID")).index();
    const auto columns = med->columnValues({medicine, animal});
    ASSERT_EQ(columns[0].size(), size_t(med->recordCount()));
    // The 9000 new rows plus the fixture's three records.
    ASSERT_EQ(columns[0].size(), 9003u);
    for (size_t r = 0; r < columns[0].size(); ++r) {
        ASSERT_EQ(columns[0][r].toString(), med->valueAt(int(r), medicine).toString()) << r;
        ASSERT_EQ(columns[1][r].toString(), med->valueAt(int(r), animal).toString()) << r;
    }
    // In primary order R09000 sorts after M1 to M3 and after every other R row, and it holds Drug
    // 9000 - 6000 = 3000.
    EXPECT_EQ(columns[0].back().toString(), QStringLiteral("Drug 3000"));
}

TEST_F(HerdFixture, QueriesJoinAcrossFolders)
{
    QTemporaryDir commonDir;
    // A second database, in its own folder, within the same session.
    Database& common = session.addDatabase(QStringLiteral("VRK_Common"), commonDir.path());
    TableDef dbs;
    dbs.name = QStringLiteral("Databases.db");
    dbs.fields = {FieldDef(QStringLiteral("Description"), FieldType::Alpha, 50),
                  FieldDef(QStringLiteral("DatabasePrefix"), FieldType::Alpha, 4)};
    common.createTable(dbs);
    common.execute(QStringLiteral("INSERT INTO \"Databases\" VALUES ('Main Database', '0001')"));

    // After this call, db's SQL can reach the other folder's tables through the schema name
    // "common".
    db->attachFolder(QStringLiteral("common"), commonDir.path());
    // substr takes the first four characters of the ID, "0001" for every animal, which matches the
    // one Databases row.
    Query q(db->name(),
            QStringLiteral("SELECT L.\"Tag No\", D.\"Description\", L.\"Date of Birth\" FROM \"LivestockData\" L "
                           "JOIN common.\"Databases\" D ON substr(L.\"Animal ID\", 1, 4) = D.\"DatabasePrefix\" "
                           "ORDER BY L.\"Tag No\""));
    q.setSession(&session);
    q.open();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Description")).asString(), QStringLiteral("Main Database"));
    // Date of Birth keeps its declared Date type through the join.
    EXPECT_EQ(q.fieldByName(QStringLiteral("Date of Birth")).type(), FieldType::Date);
    // These query rows are read-only, so edit() throws.
    EXPECT_THROW(q.edit(), StoreError);
    q.setFilter(QStringLiteral("[Tag No] = 'Blue 4'"));
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 1);

    Query upd(db->name(), QStringLiteral("UPDATE \"LivestockData\" SET \"Sex\" = :sex WHERE \"Sex\" = 'F'"));
    upd.setSession(&session);
    // Here the parameter name is given with its colon; other tests give it without.
    upd.setParam(QStringLiteral(":sex"), QStringLiteral("B"));
    // Animals 1 and 3 are the two females.
    EXPECT_EQ(upd.execSql(), 2);

    // Same-named columns of a join are told apart.
    Query dup(db->name(), QStringLiteral("SELECT L.*, M.* FROM \"LivestockData\" L JOIN \"MedicalRecords\" M "
                                         "ON L.\"Animal ID\" = M.\"Animal ID\""));
    dup.setSession(&session);
    dup.open();
    // The second Animal ID column gets the suffix _1.
    EXPECT_NE(dup.findField(QStringLiteral("Animal ID_1")), nullptr);
    // Three medical records, each joined to its animal.
    EXPECT_EQ(dup.recordCount(), 3);
}

// An open query holds its statement's rows in the statement's order, with parameters
// bound, and types taken from the columns or, for expressions, from their first value;
// statements that cannot be copied in one go (PRAGMA) give the same result.
TEST_F(HerdFixture, QueryRowsKeepOrderParametersAndTypes)
{
    struct Case {
        const char* tag;
        QString sql;
        QVariantList positional;
        QStringList expectedFirstColumn;
    };
    const Case cases[] = {
        {"order descending with a bound limit",
         QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\" WHERE \"Sex\" = ? ORDER BY \"Tag No\" DESC"),
         {QStringLiteral("F")},
         {QStringLiteral("Red 1"), QStringLiteral("Blue 3")}},
        {"common table expression",
         QStringLiteral("WITH f AS (SELECT \"Tag No\" AS t FROM \"LivestockData\" WHERE \"Sex\" <> 'F') "
                        "SELECT t FROM f ORDER BY t"),
         {},
         {QStringLiteral("Blue 4"), QStringLiteral("red 2")}},
        {"pragma, copied row by row",
         QStringLiteral("PRAGMA table_info(\"MedicalRecords\")"),
         {},
         {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Query q(db->name(), c.sql);
        q.setSession(&session);
        q.setParams(c.positional);
        q.open();
        // Each query is checked on its first column, whatever that column is called.
        EXPECT_EQ(column(q, q.field(0).fieldName().toLatin1().constData()), c.expectedFirstColumn);
    }

    Query typed(db->name(),
                QStringLiteral("SELECT \"Tag No\", count(*) AS n, avg(\"Average Daily Gain\") AS w, NULL AS blank, "
                               "max(:tag) AS named FROM \"LivestockData\" GROUP BY \"Tag No\" "
                               "ORDER BY \"Tag No\""));
    typed.setSession(&session);
    // The named parameter sits inside max(), so its bound value comes back as a column.
    typed.setParam(QStringLiteral("tag"), QStringLiteral("x"));
    typed.open();
    ASSERT_EQ(typed.recordCount(), 4);
    EXPECT_EQ(typed.fieldByName(QStringLiteral("Tag No")).type(), FieldType::Alpha);
    // count(*) gives an integer column.
    EXPECT_EQ(typed.fieldByName(QStringLiteral("n")).type(), FieldType::LongInteger);
    EXPECT_EQ(typed.fieldByName(QStringLiteral("w")).type(), FieldType::Number); // the first row's is null
    // A column that is NULL in every row is given the Alpha type.
    EXPECT_EQ(typed.fieldByName(QStringLiteral("blank")).type(), FieldType::Alpha);
    EXPECT_EQ(typed.fieldByName(QStringLiteral("named")).asString(), QStringLiteral("x"));
    // After open the current record is the first row; in byte order "Blue 3" comes first.
    EXPECT_EQ(typed.fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("Blue 3"));
}

// A query's row order sorts its kept rows as the same ORDER BY in the statement would, also
// after a refresh; a column the statement does not give is refused at the open.
TEST_F(HerdFixture, QueryRowOrderSortsTheKeptRows)
{
    const QString select = QStringLiteral("SELECT \"Tag No\", \"Sex\" FROM \"LivestockData\"");
    Query ordered(db->name(), select + QStringLiteral(" ORDER BY \"Sex\", \"Tag No\""));
    ordered.setSession(&session);
    ordered.open();
    Query q(db->name(), select);
    q.setSession(&session);
    // Field names in the row order are expected to match regardless of case ("sex"), with a space
    // allowed after ';'.
    q.setRowOrder(QStringLiteral("sex; Tag No"));
    q.open();
    // Sex F gives Blue 3 and Red 1, M gives red 2, S gives Blue 4.
    const QStringList expected = {QStringLiteral("Blue 3"), QStringLiteral("Red 1"), QStringLiteral("red 2"),
                                  QStringLiteral("Blue 4")};
    EXPECT_EQ(column(ordered, "Tag No"), expected);
    EXPECT_EQ(column(q, "Tag No"), expected);
    // Sex "A" sorts before "F", so after the refresh Blue 4 leads.
    db->execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Sex\" = 'A' WHERE \"Tag No\" = 'Blue 4'"));
    q.refresh();
    EXPECT_EQ(column(q, "Tag No").first(), QStringLiteral("Blue 4"));

    Query unknown(db->name(), select);
    unknown.setSession(&session);
    // Date of Birth is not one of the two selected columns.
    unknown.setRowOrder(QStringLiteral("Date of Birth"));
    EXPECT_THROW(unknown.open(), StoreError);
    EXPECT_FALSE(unknown.isActive());
}

// The kept rows are ordered as the engine orders them: nulls first, integers and reals
// together by value (an integer and an equal real tie), texts byte by byte (capitals before
// small letters, a text before its longer self), blobs last; ties by the statement's order;
// the filter's rows only. Also with so many order columns that their ranks do not fit one
// number.
TEST_F(HerdFixture, QueryRowOrderMatchesTheEnginesOrderOfEveryKindOfValue)
{
    const QString values = QStringLiteral(
        "(1, NULL, 'x'), (2, 2, 'b'), (3, 1.5, 'a'), (4, 2.0, 'a'), (5, -9223372036854775808, 'a'), "
        "(6, 9.3e18, 'a'), (7, 'B', 'a'), (8, 'a', 'b'), (9, 'ab', 'a'), (10, 'a', 'a'), (11, x'00', 'a'), "
        "(12, x'', 'a'), (13, '', 'a'), (14, 2, 'b'), (15, NULL, NULL), (16, 'Ä', 'a'), (17, 9223372036854775807, 'a'), "
        "(18, 9.2233720368547758e18, 'a')");
    const QString select =
        QStringLiteral("SELECT column1 AS id, column2 AS k, column3 AS t FROM (VALUES %1)").arg(values);
    QStringList wide; // 40 columns of four values each: 80 bits of ranks
    // Each column is (id * multiplier + c) % 4, with the multiplier cycling through 1 to 7, so the
    // columns differ while each holds only values 0 to 3.
    for (int c = 0; c < 40; ++c)
        wide << QStringLiteral("(column1 * %1 + %2) % 4 AS w%2").arg(c % 7 + 1).arg(c);
    const QString wideSelect =
        QStringLiteral("SELECT column1 AS id, %1 FROM (VALUES %2)").arg(wide.join(QStringLiteral(", ")), values);
    QStringList wideOrder;
    for (int c = 0; c < 40; ++c)
        wideOrder << QStringLiteral("w%1").arg(c);
    struct Case {
        const char* tag;
        QString select;
        QString order;   // the kept rows' order
        QString orderBy; // the same in the statement
        QString filter;
    };
    // The statement's ORDER BY ends with id because ties in the kept rows keep the statement's own
    // row order, which is id order here.
    const Case cases[] = {
        {"one column of every kind", select, QStringLiteral("k"), QStringLiteral("k, id"), QString()},
        {"two columns", select, QStringLiteral("t;k"), QStringLiteral("t, k, id"), QString()},
        {"with a filter", select, QStringLiteral("k;t"), QStringLiteral("k, t, id"), QStringLiteral("[id] > 4")},
        {"ranks wider than a number", wideSelect, wideOrder.join(QLatin1Char(';')),
         wideOrder.join(QStringLiteral(", ")) + QStringLiteral(", id"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Query engine(db->name(), c.select + QStringLiteral(" ORDER BY ") + c.orderBy);
        engine.setSession(&session);
        Query kept(db->name(), c.select);
        kept.setSession(&session);
        kept.setRowOrder(c.order);
        // The filter goes on both queries, so the same rows are compared.
        for (Query* q : {&engine, &kept})
            if (!c.filter.isEmpty()) {
                q->setFilter(c.filter);
                q->setFiltered(true);
            }
        engine.open();
        kept.open();
        // At least 11 rows must remain; the filter [id] > 4 leaves 14 of 18.
        ASSERT_GT(kept.recordCount(), 10);
        EXPECT_EQ(column(kept, "id"), column(engine, "id"));
    }
}

// A posted new record takes the place among the rows that reading them all again would
// give it (the index's collation, ties by row id, the filter), and refreshRecord re-reads
// only the current row unless it has to move.
TEST_F(HerdFixture, APostedRecordSitsWhereARefreshPutsIt)
{
    struct Case {
        const char* tag;
        QString index;
        QString filter;
        QString newTag;
        QString sex;
        bool shown;
    };
    // "blue 35" sorts, ignoring case, between Blue 3 and Blue 4. "BLUE 3" ties with Blue 3 and
    // goes after it by row id. "1" comes before every letter. With no index name the new, highest
    // ID comes last. A male is hidden by the F filter.
    const Case cases[] = {
        {"no case in the tag index", QStringLiteral("SI_TagNo"), QString(), QStringLiteral("blue 35"),
         QStringLiteral("F"), true},
        {"same tag: after the older row", QStringLiteral("SI_TagNo"), QString(), QStringLiteral("BLUE 3"),
         QStringLiteral("F"), true},
        {"first of all", QStringLiteral("SI_TagNo"), QString(), QStringLiteral("1"), QStringLiteral("F"), true},
        {"no index: last", QString(), QString(), QStringLiteral("A"), QStringLiteral("F"), true},
        {"left out by the filter", QStringLiteral("SI_TagNo"), QStringLiteral("[Sex] = 'F'"), QStringLiteral("Black"),
         QStringLiteral("M"), false},
    };
    // IDs start at 00010000000011; the %1 fills in the last two digits.
    int serial = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Rows posted by earlier cases are not removed, so later cases see them as well.
        auto t = table(QStringLiteral("LivestockData.DB"));
        t->setIndexName(c.index);
        if (!c.filter.isEmpty()) {
            t->setFilter(c.filter);
            t->setFiltered(true);
        }
        t->open();
        // The record starts on the last row, so the insert has to move it to the new row.
        t->last();
        QSignalSpy spy(t.get(), &DataSet::changed);
        t->append();
        t->setValue(QStringLiteral("Animal ID"), QStringLiteral("000100000000%1").arg(++serial));
        t->setValue(QStringLiteral("Tag No"), c.newTag);
        t->setValue(QStringLiteral("Sex"), c.sex);
        t->post();
        // A new row that stays visible is reported as one inserted row; one the filter hides is
        // reported as a reset.
        EXPECT_EQ(spy.last().at(0).value<DataSet::Change>(),
                  c.shown ? DataSet::Change::RowInserted : DataSet::Change::Reset);
        const QStringList placed = column(*t, "Tag No");
        const QString current = t->fieldByName(QStringLiteral("Tag No")).asString();
        EXPECT_EQ(placed.contains(c.newTag), c.shown);
        if (c.shown) {
            EXPECT_EQ(current, c.newTag);
        }
        // A full refresh has to give the same order and the same current row as placing the new
        // row directly.
        t->refresh();
        EXPECT_EQ(column(*t, "Tag No"), placed);
        EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), current);
    }

    // A statement changes the current row: refreshRecord shows it; when the change moves
    // the row in the order, the rows are read again and it stays current.
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->setIndexName(QStringLiteral("SI_TagNo"));
    t->open();
    ASSERT_TRUE(t->locate(QStringLiteral("Tag No"), QStringLiteral("Blue 4")));
    const int row = t->recNo();
    QSignalSpy spy(t.get(), &DataSet::changed);
    db->execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Sex\" = 'B' WHERE \"Tag No\" = 'Blue 4'"));
    // Sex is not part of SI_TagNo, so the row keeps its place and only one RowData change is sent.
    t->refreshRecord();
    EXPECT_EQ(t->fieldByName(QStringLiteral("Sex")).asString(), QStringLiteral("B"));
    EXPECT_EQ(t->recNo(), row);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<DataSet::Change>(), DataSet::Change::RowData);
    // The new tag "Zebra" moves the row to the end of the tag order; refreshRecord reads the rows
    // again and keeps the row current.
    db->execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Tag No\" = 'Zebra' WHERE \"Tag No\" = 'Blue 4'"));
    t->refreshRecord();
    EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("Zebra"));
    EXPECT_EQ(column(*t, "Tag No").last(), QStringLiteral("Zebra"));

    // Another dataset's new row and a statement's change: locate does not see them before a
    // refresh, locateFresh takes them in.
    auto other = table(QStringLiteral("LivestockData.DB"));
    other->open();
    other->append();
    other->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000099"));
    other->setValue(QStringLiteral("Tag No"), QStringLiteral("Black 9"));
    other->post();
    const int rows = t->recordCount();
    // locate searches only the rows already read, so other's new row is not found.
    EXPECT_FALSE(t->locate(QStringLiteral("Animal ID"), QStringLiteral("00010000000099")));
    // locateFresh reads the new row in, which raises the count by one.
    ASSERT_TRUE(t->locateFresh(QStringLiteral("Animal ID"), {QStringLiteral("00010000000099")}));
    EXPECT_EQ(t->recordCount(), rows + 1);
    EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("Black 9"));
    const QStringList taken = column(*t, "Tag No");
    // The statement changes Sex; locateFresh shows the new value without a full refresh.
    db->execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Sex\" = 'S' WHERE \"Animal ID\" = '00010000000099'"));
    ASSERT_TRUE(t->locateFresh(QStringLiteral("Animal ID"), {QStringLiteral("00010000000099")}));
    EXPECT_EQ(t->fieldByName(QStringLiteral("Sex")).asString(), QStringLiteral("S"));
    t->refresh();
    // Sex is not part of the order, so a refresh gives the same list.
    EXPECT_EQ(column(*t, "Tag No"), taken);
    // A key that matches no row returns false.
    EXPECT_FALSE(t->locateFresh(QStringLiteral("Animal ID"), {QStringLiteral("none")}));
}

// An open table reads its row ids when first asked for. Until then the current record is the
// first row; when they are read they are the rows of that moment in the table's order, and the
// current record keeps its place among them as a refresh keeps it.
TEST_F(HerdFixture, RowsReadAtTheirFirstUseAreTheRowsOfThatMoment)
{
    const QString animals = QStringLiteral("\"LivestockData\"");
    struct Case {
        const char* what;
        QString meanwhile; // a statement run after the open, before the rows are read
        bool fieldFirst;   // the current record's tag read before the rows
        QStringList tags;  // the rows then, in order
        int recNo;
    };
    // "Amber 9" sorts before Blue 3, so the current record, Blue 3, moves to row 1. Deleting Blue
    // 3 leaves row 0 on Blue 4. Deleting every row leaves recNo -1 and eof.
    const Case cases[] = {
        {"nothing written", QString(), true, {"Blue 3", "Blue 4", "Red 1", "red 2"}, 0},
        {"a row before the current one",
         QStringLiteral("INSERT INTO %1 (\"Animal ID\", \"Tag No\") VALUES "
                        "('00010000000009', 'Amber 9')"),
         true,
         {"Amber 9", "Blue 3", "Blue 4", "Red 1", "red 2"},
         1},
        {"a row before, the record not read",
         QStringLiteral("INSERT INTO %1 (\"Animal ID\", \"Tag No\") VALUES "
                        "('00010000000009', 'Amber 9')"),
         false,
         {"Amber 9", "Blue 3", "Blue 4", "Red 1", "red 2"},
         1},
        {"the current record deleted",
         QStringLiteral("DELETE FROM %1 WHERE \"Tag No\" = 'Blue 3'"),
         true,
         {"Blue 4", "Red 1", "red 2"},
         0},
        {"every row deleted", QStringLiteral("DELETE FROM %1"), true, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rollback = [&] { db->execute(QStringLiteral("ROLLBACK")); };
        // Each case runs between BEGIN and ROLLBACK, so its statement is undone before the next
        // case.
        db->execute(QStringLiteral("BEGIN"));
        auto t = table(QStringLiteral("LivestockData.DB"));
        t->setIndexName(QStringLiteral("SI_TagNo"));
        t->open();
        // Right after open, before any row ids are read, the record is on row 0 and the table is
        // not empty, even in the cases whose statement will delete rows.
        EXPECT_EQ(t->recNo(), 0);
        EXPECT_FALSE(t->isEmpty());
        EXPECT_FALSE(t->eof());
        if (c.fieldFirst) {
            EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("Blue 3"));
        }
        if (!c.meanwhile.isEmpty())
            db->execute(c.meanwhile.arg(animals));
        // recordCount is the first call that needs the row ids, so the effect of the statement in
        // between shows here.
        ASSERT_EQ(t->recordCount(), c.tags.size());
        const int tag = t->fieldByName(QStringLiteral("Tag No")).index();
        QStringList read;
        for (int r = 0; r < t->recordCount(); ++r)
            read << t->valueAt(r, tag).toString();
        EXPECT_EQ(read, c.tags);
        EXPECT_EQ(t->recNo(), c.recNo);
        EXPECT_EQ(t->eof(), c.tags.isEmpty());
        if (!c.tags.isEmpty()) {
            EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), c.tags[c.recNo]);
        }
        EXPECT_EQ(column(*t, "Tag No"), c.tags);
        // The table is destroyed before the rollback.
        t.reset();
        rollback();
    }
}

// What a table is asked for before its rows are read gives what it gave with them read at
// the open: an order or filter changed, a detail following it, an insert and a delete.
TEST_F(HerdFixture, ATableNotYetReadAnswersAsOneReadAtTheOpen)
{
    {
        SCOPED_TRACE("order changed: the current record kept");
        auto t = table(QStringLiteral("LivestockData.DB"));
        t->setIndexName(QStringLiteral("SI_TagNo"));
        t->open();
        // This is changed before any rows are read. In SI_DamID order the dam IDs are "-1", "-1",
        // then animal 1 twice, because '-' sorts before '0'; so Blue 3 becomes row 2.
        t->setIndexName(QStringLiteral("SI_DamID"));
        EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("Blue 3"));
        EXPECT_EQ(t->recNo(), 2);
        EXPECT_EQ(column(*t, "Tag No"), (QStringList{"Red 1", "red 2", "Blue 3", "Blue 4"}));
    }
    {
        SCOPED_TRACE("filter: the first row that passes");
        auto t = table(QStringLiteral("LivestockData.DB"));
        t->setIndexName(QStringLiteral("SI_TagNo"));
        t->open();
        t->setFilter(QStringLiteral("[Sex] = 'M' or [Sex] = 'S'"));
        t->setFiltered(true);
        // In tag order Blue 4 (Sex S) is the first row that passes.
        EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("Blue 4"));
        EXPECT_EQ(column(*t, "Tag No"), (QStringList{"Blue 4", "red 2"}));
        t->setFilter(QStringLiteral("[Sex] = 'X'"));
        // No animal has Sex X: the table is empty, at eof, with recNo -1.
        EXPECT_TRUE(t->isEmpty());
        EXPECT_TRUE(t->eof());
        EXPECT_EQ(t->recNo(), -1);
    }
    {
        SCOPED_TRACE("a detail follows the first animal");
        auto a = table(QStringLiteral("LivestockData.DB"));
        auto med = table(QStringLiteral("MedicalRecords.DB"));
        a->setIndexName(QStringLiteral("SI_TagNo"));
        med->setIndexName(QStringLiteral("SI_AnimalID"));
        med->setMasterSource(a.get());
        med->setMasterFields(QStringLiteral("Animal ID"));
        a->open();
        med->open();
        // In tag order the first animal is Blue 3 (animal 3), whose only record is M3.
        EXPECT_EQ(column(*med, "Medicine"), QStringList{"Scour guard"});
        a->next();
        // Next comes Blue 4 (animal 4), which has no records.
        EXPECT_EQ(a->fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("Blue 4"));
        EXPECT_TRUE(med->isEmpty());
    }
    {
        SCOPED_TRACE("an insert right after the open, at the end and at the current record");
        auto t = table(QStringLiteral("LivestockData.DB"));
        t->setIndexName(QStringLiteral("SI_TagNo"));
        t->open();
        // append runs right after open. "Black 7" sorts first, so the new row lands at row 0.
        t->append();
        t->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000007"));
        t->setValue(QStringLiteral("Tag No"), QStringLiteral("Black 7"));
        t->post();
        EXPECT_EQ(t->recNo(), 0);
        EXPECT_EQ(column(*t, "Tag No"), (QStringList{"Black 7", "Blue 3", "Blue 4", "Red 1", "red 2"}));
        auto u = table(QStringLiteral("LivestockData.DB"));
        u->setIndexName(QStringLiteral("SI_TagNo"));
        u->open();
        // insert() at the current record: "Blue 8" sorts between Blue 4 and Red 1, at row 3.
        u->insert();
        u->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000008"));
        u->setValue(QStringLiteral("Tag No"), QStringLiteral("Blue 8"));
        u->post();
        EXPECT_EQ(u->recNo(), 3);
        EXPECT_EQ(column(*u, "Tag No"), (QStringList{"Black 7", "Blue 3", "Blue 4", "Blue 8", "Red 1", "red 2"}));
        // Only Blue 8 is removed; Black 7 stays for the next block.
        u->deleteRecord();
    }
    {
        SCOPED_TRACE("a delete right after the open: the animal added above");
        auto t = table(QStringLiteral("LivestockData.DB"));
        t->setIndexName(QStringLiteral("SI_TagNo"));
        t->open();
        // Deletes the first row, Black 7, after which the record is on Blue 3.
        t->deleteRecord();
        EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("Blue 3"));
        EXPECT_EQ(column(*t, "Tag No"), (QStringList{"Blue 3", "Blue 4", "Red 1", "red 2"}));
    }
}
