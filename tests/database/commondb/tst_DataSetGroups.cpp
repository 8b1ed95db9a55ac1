// The tag groups of a data module and the one-dataset helpers.
#include "tests/database/commondb/StoreFixture.h"

#include "database/DataModule.h"
#include "database/pCommonDB.h"

#include <QPointer>
#include <QStringList>

using ts::DataSet;
using ts::Query;
using ts::Table;

namespace {

// A small module like the herd module: tag-0 tables and a query, a tag-2 table.
class TestModule : public TDataModule {
public:
    // Datasets register in this order, and the second argument (0 or 2) is the tag that the group
    // helpers select on. tblSelected uses the local folder; the others use herd.
    TestModule(const QString& herd, const QString& local) : TDataModule(QStringLiteral("DM_Test"))
    {
        tblAnimals = addDataSet<Table>(QStringLiteral("tblAnimals"), 0);
        tblAnimals->setDatabaseName(herd);
        tblAnimals->setTableName(QStringLiteral("Animals.DB"));
        qryAnimals = addDataSet<Query>(QStringLiteral("qryAnimals"), 0);
        qryAnimals->setDatabaseName(herd);
        qryAnimals->setSql(QStringLiteral("SELECT * FROM \"Animals\""));
        tblWeights = addDataSet<Table>(QStringLiteral("tblWeights"), 0);
        tblWeights->setDatabaseName(herd);
        tblWeights->setTableName(QStringLiteral("Weights.db"));
        tblSelected = addDataSet<Table>(QStringLiteral("tblSelected"), 2);
        tblSelected->setDatabaseName(local);
        tblSelected->setTableName(QStringLiteral("Selected.DB"));
    }
    // Lets a test register a dataset it built outside the constructor.
    void add(DataSet* ds) { registerDataSet(ds); }

    // These point at datasets the module owns. ModuleClosesAndFreesItsDataSets shows they are
    // deleted with the module.
    Table* tblAnimals;
    Query* qryAnimals;
    Table* tblWeights;
    Table* tblSelected;
};

class EmptyModule : public TDataModule {
public:
    EmptyModule() : TDataModule(QStringLiteral("DM_Empty")) {}
};

class DataSetGroups : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        herd = folder(QStringLiteral("herd"));
        local = folder(QStringLiteral("local"));
        // Tag No is required. Later tests leave it empty to make a post fail.
        createTable(herd, QStringLiteral("Animals.DB"),
                    {alphaField(QStringLiteral("Animal ID"), 15), alphaField(QStringLiteral("Tag No"), 20, true)},
                    {QStringLiteral("Animal ID")});
        createTable(
            herd, QStringLiteral("Weights.db"),
            {alphaField(QStringLiteral("Weight ID"), 15), typedField(QStringLiteral("Weight"), ts::FieldType::Number)},
            {QStringLiteral("Weight ID")});
        createTable(local, QStringLiteral("Selected.DB"), {alphaField(QStringLiteral("Animal ID"), 15)});
        // For i = 2 this inserts ("000100000000002", "T2"). Animals ends with three rows, while
        // Weights and Selected stay empty.
        for (int i = 1; i <= 3; ++i)
            insertRow(herd, QStringLiteral("Animals.DB"), {QStringLiteral("Animal ID"), QStringLiteral("Tag No")},
                      {QStringLiteral("00010000000000%1").arg(i), QStringLiteral("T%1").arg(i)});
        module = std::make_unique<TestModule>(herd, local);
    }
    void TearDown() override
    {
        // The module goes first, so its datasets close while the session still holds their
        // databases.
        module.reset();
        StoreFixture::TearDown();
    }

    QString herd, local;
    std::unique_ptr<TestModule> module;
};

TEST_F(DataSetGroups, ModuleWithoutDataSets)
{
    EmptyModule empty;
    // With no datasets, opening, closing and refreshing all report false, but posting reports
    // true. None of them shows a message.
    EXPECT_FALSE(OpenCloseTables(&empty, 0, true));
    EXPECT_FALSE(OpenCloseTables(&empty, 0, false));
    EXPECT_FALSE(RefreshTables(&empty, 0));
    EXPECT_TRUE(PostTables(&empty, 0));
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(DataSetGroups, OpenAndCloseWorkOnTheTagOnlyInDeclarationOrder)
{
    QStringList opened, closed;
    // Hooks go on each dataset the module lists. Only the three tag-0 names show up, so the tag-2
    // table is neither opened nor closed.
    for (DataSet* ds : module->dataSets()) {
        ds->afterOpen = [&opened](DataSet& d) { opened << d.name(); };
        ds->afterClose = [&closed](DataSet& d) { closed << d.name(); };
    }
    ASSERT_TRUE(OpenCloseTables(module.get(), 0, true));
    EXPECT_EQ(opened, (QStringList{"tblAnimals", "qryAnimals", "tblWeights"}));
    EXPECT_FALSE(module->tblSelected->isActive());

    // Opening an open group closes and reopens each dataset; the position starts afresh.
    module->tblAnimals->last();
    opened.clear();
    closed.clear();
    ASSERT_TRUE(OpenCloseTables(module.get(), 0, true));
    EXPECT_EQ(opened, (QStringList{"tblAnimals", "qryAnimals", "tblWeights"}));
    EXPECT_EQ(closed, (QStringList{"tblAnimals", "qryAnimals", "tblWeights"}));
    // recNo is 0 after the reopen, even though last() had moved the cursor.
    EXPECT_EQ(module->tblAnimals->recNo(), 0);

    closed.clear();
    ASSERT_TRUE(OpenCloseTables(module.get(), 0, false));
    // Closing runs in the reverse of declaration order.
    EXPECT_EQ(closed, (QStringList{"tblWeights", "qryAnimals", "tblAnimals"}));
    EXPECT_EQ(m_messages.count(), 0);
    // The wait cursor must be off again once the helper returns, on this path as on the failure
    // path below.
    EXPECT_FALSE(Platform::isWaitCursorShown());
}

TEST_F(DataSetGroups, OpenFailureNamesDataSetAndModule)
{
    // The table's file does not exist, so the open fails. Its dataset name and the module's name
    // both appear in the single message.
    auto* missing = new Table(herd, QStringLiteral("NoSuchTable.DB"));
    missing->setName(QStringLiteral("tblMissing"));
    module->add(missing);
    EXPECT_FALSE(OpenCloseTables(module.get(), 0, true));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(
        "Error: cannot open the \"tblMissing\" table in the data module: \"DM_Test\".\r\n\r\n"
        "Please close down the application and try again."))
        << m_messages.lastText().toStdString();
    EXPECT_FALSE(Platform::isWaitCursorShown());
    // The module is destroyed before the test deletes the table it created.
    module.reset();
    delete missing;
}

TEST_F(DataSetGroups, PostTablesPostsEditedTablesOfTheTag)
{
    ASSERT_TRUE(OpenCloseTables(module.get(), 0, true));
    // Tag 2 is opened as well, so tblSelected can sit in Insert and show that PostTables for tag 0
    // leaves it there.
    ASSERT_TRUE(OpenCloseTables(module.get(), 2, true));
    module->tblAnimals->first();
    module->tblAnimals->edit();
    module->tblAnimals->setValue(QStringLiteral("Tag No"), QStringLiteral("Changed"));
    module->tblSelected->append();
    module->tblSelected->setValue(QStringLiteral("Animal ID"), QStringLiteral("000100000000001"));

    ASSERT_TRUE(PostTables(module.get(), 0));
    EXPECT_EQ(module->tblAnimals->state(), DataSet::State::Browse);
    // The edit reached the table on disk, not just the dataset.
    EXPECT_EQ(scalar(herd, "SELECT \"Tag No\" FROM \"Animals\" WHERE \"Animal ID\" = '000100000000001'").toString(),
              "Changed");
    EXPECT_EQ(module->tblSelected->state(), DataSet::State::Insert) << "another tag is left alone";
}

TEST_F(DataSetGroups, PostTablesReportsTheFirstFailure)
{
    ASSERT_TRUE(OpenCloseTables(module.get(), 0, true));
    module->tblAnimals->append();
    module->tblAnimals->setValue(QStringLiteral("Animal ID"), QStringLiteral("000100000000009")); // Tag No required
    // The appended row lacks the required Tag No, so the post fails. The one message names the
    // dataset that failed.
    EXPECT_FALSE(PostTables(module.get(), 0));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(
        "Error: cannot save the changes to the \"tblAnimals\" table in the data module: \"DM_Test\"."))
        << m_messages.lastText().toStdString();
}

TEST_F(DataSetGroups, RefreshTablesReopensOpenTablesOnly)
{
    ASSERT_TRUE(OpenCloseTables(module.get(), 0, true));
    // tblWeights is closed by hand; the refresh must not reopen it.
    module->tblWeights->close();
    insertRow(herd, QStringLiteral("Animals.DB"), {QStringLiteral("Animal ID"), QStringLiteral("Tag No")},
              {QStringLiteral("000100000000004"), QStringLiteral("T4")});
    ASSERT_TRUE(RefreshTables(module.get(), 0));
    // 4 = the three SetUp rows plus the one inserted after opening, so the refresh read the table
    // again.
    EXPECT_EQ(module->tblAnimals->recordCount(), 4);
    EXPECT_FALSE(module->tblWeights->isActive());

    // With the table dropped, refreshing tblAnimals fails and is reported once.
    db(herd).dropTable(QStringLiteral("Animals.DB"));
    EXPECT_FALSE(RefreshTables(module.get(), 0));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(
        "Error: cannot refresh the \"tblAnimals\" table in the data module: \"DM_Test\"."))
        << m_messages.lastText().toStdString();
}

TEST_F(DataSetGroups, PostDataSetIsSilent)
{
    Table& t = *module->tblAnimals;
    // A closed or browsing dataset has nothing to post, so the result is true.
    EXPECT_TRUE(PostDataSet(&t)) << "closed: nothing to do";
    t.open();
    EXPECT_TRUE(PostDataSet(&t)) << "browsing: nothing to do";
    t.append();
    t.setValue(QStringLiteral("Animal ID"), QStringLiteral("000100000000001")); // key in use
    t.setValue(QStringLiteral("Tag No"), QStringLiteral("Dup"));
    // The duplicate key makes the post fail. The dataset stays in Insert and nothing is shown;
    // reporting is left to the caller. A null pointer also gives false.
    EXPECT_FALSE(PostDataSet(&t));
    EXPECT_EQ(t.state(), DataSet::State::Insert);
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_FALSE(PostDataSet(nullptr));
}

TEST_F(DataSetGroups, ReopenDataSetReturnsToTheRememberedRecord)
{
    Table& t = *module->tblAnimals;
    t.open();
    ASSERT_TRUE(t.locate(QStringLiteral("Animal ID"), QStringLiteral("000100000000002")));
    // ReopenDataSet remembers the Animal ID of the current record and locates it again after
    // reopening, here 000100000000002.
    ASSERT_TRUE(ReopenDataSet(&t, QStringLiteral("Animal ID")));
    EXPECT_EQ(t.fieldByName(QStringLiteral("Animal ID")).asString(), "000100000000002");

    // The remembered record was deleted meanwhile: the first record, still True.
    db(herd).execute("DELETE FROM \"Animals\" WHERE \"Animal ID\" = '000100000000002'");
    // With 000100000000002 gone, the locate fails and the dataset stays on its first record,
    // 000100000000001, yet the call still succeeds.
    ASSERT_TRUE(ReopenDataSet(&t, QStringLiteral("Animal ID")));
    EXPECT_EQ(t.fieldByName(QStringLiteral("Animal ID")).asString(), "000100000000001");

    // A key field the dataset lacks is only a failure to remember.
    EXPECT_TRUE(ReopenDataSet(&t, QStringLiteral("No Such Field")));
    EXPECT_TRUE(t.isActive());

    // Once the table is gone, both reopen and refresh fail, and still nothing is shown.
    db(herd).dropTable(QStringLiteral("Animals.DB"));
    EXPECT_FALSE(ReopenDataSet(&t, QStringLiteral("Animal ID")));
    EXPECT_FALSE(RefreshDataSet(&t));
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(DataSetGroups, DeleteCurrentRecord)
{
    Table& t = *module->tblWeights;
    t.open();
    EXPECT_TRUE(DeleteCurrentRecord(&t)) << "an empty dataset has nothing to delete";
    Table& a = *module->tblAnimals;
    a.open();
    ASSERT_TRUE(a.locate(QStringLiteral("Animal ID"), QStringLiteral("000100000000003")));
    // Deleting 000100000000003 leaves 2 of the 3 rows in the table itself, not only in the
    // dataset.
    EXPECT_TRUE(DeleteCurrentRecord(&a));
    EXPECT_EQ(scalar(herd, "SELECT COUNT(*) FROM \"Animals\"").toInt(), 2);
    EXPECT_FALSE(a.locate(QStringLiteral("Animal ID"), QStringLiteral("000100000000003")));
}

TEST_F(DataSetGroups, ModuleClosesAndFreesItsDataSets)
{
    QPointer<Table> animals = module->tblAnimals;
    ASSERT_TRUE(OpenCloseTables(module.get(), 0, true));
    // findDataSet ignores case: "TBLWEIGHTS" finds tblWeights. Tag 2 holds just tblSelected.
    EXPECT_EQ(module->findDataSet(QStringLiteral("TBLWEIGHTS")), module->tblWeights);
    EXPECT_EQ(module->dataSetsWithTag(2).size(), 1u);
    // A pending edit is dropped without calling the module's handlers: the derived
    // module is gone by the time the base closes its datasets.
    int handlerCalls = 0;
    for (DataSet* ds : module->dataSets()) {
        ds->beforeClose = [&handlerCalls](DataSet&) { ++handlerCalls; };
        ds->afterCancel = [&handlerCalls](DataSet&) { ++handlerCalls; };
    }
    // The edit is never posted. After the module is destroyed, no row holds "Unsaved" and neither
    // handler has run.
    module->tblAnimals->edit();
    module->tblAnimals->setValue(QStringLiteral("Tag No"), QStringLiteral("Unsaved"));
    module.reset();
    // QPointer turns null only when the QObject is deleted, so this proves the module freed the
    // dataset.
    EXPECT_TRUE(animals.isNull());
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(scalar(herd, "SELECT COUNT(*) FROM \"Animals\" WHERE \"Tag No\" = 'Unsaved'").toInt(), 0);
}

} // namespace
