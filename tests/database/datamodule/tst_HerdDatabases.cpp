// Creating, opening and closing herd databases through the herd data module.

#include "tests/ShownFailures.h"
#include "tests/database/datamodule/HerdFolderFixture.h"

#include "database/ScreenHooks.h"
#include "database/pAnimalRules.h"
#include "database/pCommonDB.h"
#include "database/pHerdDatabase.h"
#include "database/pLivestockScreenHooks.h"

#include "platform/core/IniFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Matches names made of DB_ followed by three two-digit groups and a six-digit group, with an
// optional _number suffix, such as DB_01_02_03_040506 or DB_01_02_03_040506_2.
const QRegularExpression kStampedFolder(QStringLiteral("^DB_\\d\\d_\\d\\d_\\d\\d_\\d{6}(_\\d+)?$"));

// Reads the value from the settings file on disk, not from SavedSettings, so the tests see what
// was actually written. A missing key reads as <absent>.
QString settingsValue(const QString& section, const QString& key)
{
    Platform::IniFile ini(GetSettingsFileName());
    return ini.readString(section, key, QStringLiteral("<absent>"));
}

// Compares canonical paths, so separators and relative parts do not matter. Qt returns an empty
// canonical path for a path that does not exist, so a missing folder never equals an existing one.
bool sameFolder(const QString& a, const QString& b)
{
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

// Replaces the select-database dialog through the hook. It counts each call and answers Cancel
// without touching either string.
class CancellingDialog : public SelectDatabaseHook {
public:
    bool SelectDatabase(QString&, QString&) override
    {
        ++asked;
        return false;
    }
    int asked = 0;
};

} // namespace

using HerdDatabases = HerdFolder;

// The test starts from an empty database list, so start-up itself must create the first herd
// database. Each row from databaseRows is split on | into description, path and prefix.
TEST_F(HerdDatabases, FirstStartCreatesMainDatabaseWithPrefix0001AndSavesTheSettings)
{
    ASSERT_TRUE(databaseRows().isEmpty()) << "the shipped Databases.db must be empty";
    startModules();

    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    const QStringList folders = databaseFolders();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_TRUE(kStampedFolder.match(folders.first()).hasMatch()) << folders.first().toStdString();

    const QStringList rows = databaseRows();
    ASSERT_EQ(rows.size(), 1);
    const QStringList row = rows.first().split('|');
    EXPECT_EQ(row[0], "Main Database");
    EXPECT_TRUE(sameFolder(row[1], path(folders.first())));
    EXPECT_EQ(row[2], "0001");

    // The chosen database is held in SavedSettings and is also written to the settings file under
    // the Information and Directories sections.
    EXPECT_EQ(SavedSettings.DatabaseDescription, "Main Database");
    EXPECT_TRUE(sameFolder(SavedSettings.DatabasePath, path(folders.first())));
    EXPECT_EQ(settingsValue("Information", "Database Description"), "Main Database");
    EXPECT_TRUE(sameFolder(settingsValue("Directories", "Database Path"), path(folders.first())));

    // The new folder holds the tables of a herd database.
    ts::Database* herd = ts::Session::instance().findDatabase(SavedSettings.DatabasePath);
    ASSERT_NE(herd, nullptr);
    EXPECT_TRUE(herd->hasTable("LivestockData.DB"));
    EXPECT_TRUE(herd->hasTable("IDTable.db"));
}

// closeAll releases the folder's files so that it can be deleted. On the next start the listed
// main database has no folder. A new stamped folder is made and the existing row, still with
// prefix 0001, is pointed at it instead of a second row being added.
TEST_F(HerdDatabases, MainDatabaseWhoseFolderIsGoneGetsANewFolderUnderTheSameRow)
{
    startModules();
    const QString first = SavedSettings.DatabasePath;
    stopModules();
    ts::Session::instance().closeAll();
    ASSERT_TRUE(QDir(first).removeRecursively());

    m_messages.clear();
    startModules(); // the settings name a missing folder: they load empty

    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    const QStringList rows = databaseRows();
    ASSERT_EQ(rows.size(), 1) << rows.join("\n").toStdString();
    const QStringList row = rows.first().split('|');
    EXPECT_EQ(row[0], "Main Database");
    EXPECT_EQ(row[2], "0001");
    // first has been deleted, so its canonical path is empty and cannot match the new folder.
    EXPECT_FALSE(sameFolder(row[1], first));
    EXPECT_TRUE(QFileInfo(row[1]).isDir());
    EXPECT_EQ(SavedSettings.DatabaseDescription, "Main Database");
    EXPECT_TRUE(sameFolder(SavedSettings.DatabasePath, row[1]));
    EXPECT_TRUE(sameFolder(settingsValue("Directories", "Database Path"), row[1]));
    EXPECT_EQ(databaseFolders().size(), 1);
}

TEST_F(HerdDatabases, SettingsNamingAListedDatabaseAreLeftAloneEvenWithoutItsFolder)
{
    startModules();
    stopModules();
    // A description and path in the settings and a non-empty list: nothing is chosen.
    SavedSettings.DatabaseDescription = "Elsewhere";
    SavedSettings.DatabasePath = path("NoSuchFolder");
    // A fresh herd module is made without startModules. Its constructor must neither rewrite the
    // settings nor add a row to the list.
    m_livestock = std::make_unique<TDM_Livestock>();
    EXPECT_EQ(SavedSettings.DatabaseDescription, "Elsewhere");
    EXPECT_EQ(databaseRows().size(), 1);
}

// For each refused description, the row count, the DB_ folders and the table's edit state must be
// as they were. A failed create therefore removes both its new folder and its pending row.
TEST_F(HerdDatabases, ARowThatCannotBeListedLeavesNoFolderAndNoRowBehind)
{
    startModules();
    const QStringList before = databaseFolders();
    // A description already listed (without regard to case) is refused saying so; an empty
    // one is refused by the table when the row is posted.
    struct Case {
        const char* description;
        const char* information; // nullptr: an error box
    };
    const Case cases[] = {
        {"main database", "The Database Description \"main database\" is already in the database list.\r\n"
                          "Please enter a different description."},
        {"Main Database", "The Database Description \"Main Database\" is already in the database list.\r\n"
                          "Please enter a different description."},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        EXPECT_FALSE(CreateHerdDatabase(c.description)) << c.description;
        if (c.information) {
            EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information), QStringList{c.information})
                << c.description;
            EXPECT_TRUE(m_messages.errors().isEmpty()) << c.description;
        } else {
            EXPECT_EQ(m_messages.errors().size(), 1) << c.description;
        }
        EXPECT_EQ(databaseRows().size(), 1) << c.description;
        EXPECT_EQ(databaseFolders(), before) << c.description;
        EXPECT_FALSE(DM_Livestock->tblDatabases->isEditing()) << c.description;
    }
}

// Deleting EmptyTables.zip from the Common folder makes unpacking fail. The message that is shown
// names the archive's full path.
TEST_F(HerdDatabases, TablesThatCannotBeUnpackedIntoANewDatabaseAreToldWithTheirReason)
{
    startModules();
    const QString archive = GetCommonFolder() + QDir::separator() + "EmptyTables.zip";
    ASSERT_TRUE(QFile::remove(archive));
    QFile::remove(Platform::errorLogFileName());
    m_messages.clear();
    EXPECT_FALSE(CreateHerdDatabase("North Herd"));
    expectToldOnceWithItsReason(m_messages, "Error: uncompressing file.  \r\n" + archive);
}

// Two herds created in quick succession may get the same timestamp, yet each gets its own folder.
// Together with the main database the prefixes run 0001, 0002, 0003. The prefixes are sorted
// because the order of the rows is not asserted.
TEST_F(HerdDatabases, DatabasesCreatedInOneSecondGetTheirOwnFoldersAndTheNextPrefixes)
{
    startModules();
    ASSERT_TRUE(CreateHerdDatabase("North Herd"));
    // After a create, the current row of tblDatabases is the new database, so its path is read
    // from there.
    const QString north = DM_Livestock->tblDatabases->fieldByName("Database Path").asString();
    ASSERT_TRUE(CreateHerdDatabase("South Herd"));
    const QString south = DM_Livestock->tblDatabases->fieldByName("Database Path").asString();

    EXPECT_FALSE(sameFolder(north, south));
    EXPECT_EQ(databaseFolders().size(), 3);
    QStringList prefixes;
    for (const QString& r : databaseRows())
        prefixes << r.section('|', 2, 2);
    prefixes.sort();
    EXPECT_EQ(prefixes, QStringList({"0001", "0002", "0003"}));
}

// A row with a description but no path is refused by the before-post rule. The rule shows its
// message, then raises Abort. The row stays in edit so it can be fixed or cancelled.
TEST_F(HerdDatabases, ADatabaseRowWithoutFolderIsRefusedByItsBeforePostRule)
{
    startModules();
    m_messages.clear();
    ts::Table* t = DM_Livestock->tblDatabases;
    t->append();
    t->fieldByName("Description").setValue("No Folder");
    EXPECT_THROW(t->post(), ts::Abort);
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information),
              QStringList({"The Database path cannot be blank.\r\n"
                           "Please enter or select a proper path for the new database or cancel the new record."}));
    EXPECT_TRUE(t->isEditing());
    t->cancel();
    EXPECT_EQ(databaseRows().size(), 1);
}

// Once a herd is open, every tag-0 dataset is active except the eight lookups that are opened on
// first use, and no other dataset is active. isOpenedOnFirstUse must name exactly those eight.
TEST_F(HerdDatabases, OpeningAndClosingOpensAndClosesEveryTagZeroDataset)
{
    startModules();
    QString description = SavedSettings.DatabaseDescription;
    QString folder = SavedSettings.DatabasePath;
    ASSERT_TRUE(OpenHerdDatabase(description, folder)) << m_messages.errors().join("\n").toStdString();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();

    // These lookup queries stay closed until first used.
    const auto onFirstUse = [](const QString& name) {
        return QStringList({"qryDamLookup", "qrySireLookup", "qryBredToSireLookup", "qryLivestockDataEPDLookup1",
                            "qryLivestockDataEPDLookup2", "qryCurrentPastureSet", "qryPastureLivestockAvailableList",
                            "qryPastureLivestockSelectedList"})
            .contains(name);
    };
    for (TDataModule* module : {static_cast<TDataModule*>(DM_Livestock), static_cast<TDataModule*>(DM_VRKLists)})
        for (ts::DataSet* ds : module->dataSets()) {
            EXPECT_EQ(module->isOpenedOnFirstUse(ds), onFirstUse(ds->name())) << ds->name().toStdString();
            if (ds->tag() == 0 && !onFirstUse(ds->name()))
                EXPECT_TRUE(ds->isActive()) << ds->name().toStdString();
            else
                EXPECT_FALSE(ds->isActive()) << ds->name().toStdString();
        }
    EXPECT_TRUE(DM_Livestock->dbLivestock->isOpen());

    // A list runs when it is first used, and opening a herd again does not keep its rows.
    ASSERT_TRUE(SetDamLookupList());
    EXPECT_TRUE(DM_Livestock->qryDamLookup->isActive());
    ASSERT_TRUE(RefreshDataSet(DM_Livestock->qryLivestockDataEPDLookup1));
    ASSERT_TRUE(DM_Livestock->OpenDatabaseTables());
    EXPECT_FALSE(DM_Livestock->qryDamLookup->isActive());
    EXPECT_FALSE(DM_Livestock->qryLivestockDataEPDLookup1->isActive());
    // Preparing the Livestock screen reopens only the EPD lists in use.
    ASSERT_TRUE(RefreshDataSet(DM_Livestock->qryLivestockDataEPDLookup2));
    RefreshEPDLookups();
    EXPECT_FALSE(DM_Livestock->qryLivestockDataEPDLookup1->isActive());
    EXPECT_TRUE(DM_Livestock->qryLivestockDataEPDLookup2->isActive());

    // After closing, no dataset in either module is active and the herd connection is closed.
    ASSERT_TRUE(CloseHerdDatabase());
    for (TDataModule* module : {static_cast<TDataModule*>(DM_Livestock), static_cast<TDataModule*>(DM_VRKLists)})
        for (ts::DataSet* ds : module->dataSets())
            EXPECT_FALSE(ds->isActive()) << ds->name().toStdString();
    EXPECT_FALSE(DM_Livestock->dbLivestock->isOpen());
}

// GetDatabasePath fills folder from the listed description. Opening then moves SavedSettings, the
// herd connection's folder and the settings file to that database.
TEST_F(HerdDatabases, OpeningSwitchesTheSettingsToTheChosenDatabase)
{
    startModules();
    ASSERT_TRUE(CreateHerdDatabase("Second Herd"));
    QString description = "Second Herd";
    QString folder;
    GetDatabasePath(description, folder);
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(OpenHerdDatabase(description, folder));
    EXPECT_EQ(SavedSettings.DatabaseDescription, "Second Herd");
    EXPECT_TRUE(sameFolder(DM_Livestock->dbLivestock->folder(), folder));
    EXPECT_EQ(settingsValue("Information", "Database Description"), "Second Herd");
}

// A path that does not exist gives one warning that names the description and the path, with \r\n
// line breaks. The herd already open and the saved settings stay unchanged.
TEST_F(HerdDatabases, OpeningAMissingFolderWarnsAndKeepsTheOpenDatabase)
{
    startModules();
    QString description = SavedSettings.DatabaseDescription;
    QString folder = SavedSettings.DatabasePath;
    ASSERT_TRUE(OpenHerdDatabase(description, folder));
    m_messages.clear();

    QString goneDescription = "Gone";
    QString gonePath = path("DB_gone");
    EXPECT_FALSE(OpenHerdDatabase(goneDescription, gonePath));
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Warning),
              QStringList({"The following database does not exist:\r\n\r\nDescription: Gone\r\nDatabase Path: "
                           + gonePath + "\r\n\r\nPlease select a different database to open."}));
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
    EXPECT_EQ(SavedSettings.DatabaseDescription, description);
}

// An empty description makes OpenHerdDatabase ask the dialog. The dialog is asked once, and its
// Cancel returns false with no message recorded. The hook is cleared so it does not point at the
// local dialog once that object is destroyed.
TEST_F(HerdDatabases, OpeningWithoutDescriptionAsksTheDialogAndCancelChangesNothing)
{
    startModules();
    CancellingDialog dialog;
    SetSelectDatabaseDialog(&dialog);
    QString description;
    QString folder = SavedSettings.DatabasePath;
    EXPECT_FALSE(OpenHerdDatabase(description, folder));
    SetSelectDatabaseDialog(nullptr);
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_TRUE(description.isEmpty());
    EXPECT_TRUE(m_messages.recorded().isEmpty());
}

// Options.db is dropped from the Common store before start-up. closeAll releases the connection,
// so start-up reopens the store without that table.
TEST_F(HerdDatabases, AMissingOptionsTableIsRefusedWithTheGroupMessage)
{
    {
        ts::Database* common = ts::Session::instance().findDatabase(path("Common"));
        ASSERT_NE(common, nullptr);
        common->dropTable("Options.db");
        ts::Session::instance().closeAll();
    }
    startModules();
    m_messages.clear();
    QString description = SavedSettings.DatabaseDescription;
    QString folder = SavedSettings.DatabasePath;
    EXPECT_FALSE(OpenHerdDatabase(description, folder));
    ASSERT_EQ(m_messages.errors().size(), 1);
    // The engine's own words follow on a line of their own (the error log's form).
    EXPECT_TRUE(m_messages.errors().first().startsWith(
        "Error: cannot open the \"tblOptions\" table in the data module: \"DM_Livestock\".\r\n\r\n"
        "Please close down the application and try again."))
        << m_messages.errors().first().toStdString();
    // OpenDatabaseTables keeps failing while the options table is missing.
    EXPECT_FALSE(DM_Livestock->OpenDatabaseTables());
}

// Descriptions holding quotes and an apostrophe are matched as plain values. The list shows both
// herds and the quoted herd finds its folder. A description shaped like SQL finds nothing and
// clears the output string that was preset to x.
TEST_F(HerdDatabases, DatabaseListAndPathLookUpTakeDescriptionsAsValues)
{
    startModules();
    ASSERT_TRUE(CreateHerdDatabase("O'Brien \"Home\" Herd"));
    QStringList items;
    FillDatabaseList(items);
    EXPECT_EQ(items.size(), 2);
    EXPECT_TRUE(items.contains("O'Brien \"Home\" Herd"));

    QString found;
    GetDatabasePath("O'Brien \"Home\" Herd", found);
    EXPECT_TRUE(QFileInfo(found).isDir());
    QString none = "x";
    GetDatabasePath("\" OR 1=1 --", none);
    EXPECT_TRUE(none.isEmpty());
}

// Two males are inserted directly, one flagged Y and one N in Show In Lists. Each sire query is
// reopened so it sees them, returns only the Y animal, and keeps its Animal ID column hidden.
TEST_F(HerdDatabases, DesignTimeSireListsTestTheShowInListsFlagAsYes)
{
    startModules();
    QString description = SavedSettings.DatabaseDescription;
    QString folder = SavedSettings.DatabasePath;
    ASSERT_TRUE(OpenHerdDatabase(description, folder));
    ts::Database* herd = ts::Session::instance().findDatabase(folder);
    ASSERT_NE(herd, nullptr);
    herd->execute(
        "INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Show In Lists\") VALUES (?, ?, ?, ?)",
        {"000100000000091", "B7", "M", "Y"});
    herd->execute(
        "INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Show In Lists\") VALUES (?, ?, ?, ?)",
        {"000100000000092", "B8", "M", "N"});
    for (ts::Query* q : {DM_Livestock->qrySireLookup, DM_Livestock->qryBredToSireLookup}) {
        q->close();
        q->open();
        EXPECT_EQ(q->recordCount(), 1) << q->name().toStdString();
        EXPECT_EQ(q->fieldByName("Tag No").asString(), "B7");
        EXPECT_FALSE(q->fieldByName("Animal ID").isVisible());
    }
}

TEST(PictureFileNames, TagNumbersBecomeSafeFileNameParts)
{
    const struct {
        const char* tag;
        const char* expected;
    } cases[] = {
        {"123", "123"},
        {"A 12-b", "A 12-b"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"..", "_"},
        {"tag. ", "tag"},
        {"", "_"},
        {"con", "_con"},
        {"LPT1.txt", "_LPT1.txt"},
        {"CONTROL", "CONTROL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileNamePart(c.tag), c.expected) << c.tag;
}

// Each QFile temporary creates an empty file and closes it at the end of its statement. The first
// free name is 123.jpg and then 123_1.jpg. Removing 123.jpg frees the plain name again. A tag
// containing ../ still lands inside Pictures.
TEST_F(HerdDatabases, PictureFilesTakeTheFirstFreeNameInThePicturesFolder)
{
    QString name;
    NewPictureFileName("123", name);
    const QString pictures = path("Pictures");
    EXPECT_TRUE(QFileInfo(pictures).isDir());
    EXPECT_TRUE(sameFolder(QFileInfo(name).path(), pictures));
    EXPECT_EQ(QFileInfo(name).fileName(), "123.jpg");
    QFile(name).open(QIODevice::WriteOnly);
    NewPictureFileName("123", name);
    EXPECT_EQ(QFileInfo(name).fileName(), "123_1.jpg");
    QFile(name).open(QIODevice::WriteOnly);
    QFile::remove(pictures + "/123.jpg");
    NewPictureFileName("123", name);
    EXPECT_EQ(QFileInfo(name).fileName(), "123.jpg");
    NewPictureFileName("../x", name);
    EXPECT_TRUE(sameFolder(QFileInfo(name).path(), pictures));
}
