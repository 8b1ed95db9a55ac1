// The Database List Editor and the Open Database dialog over a fresh install's
// "Databases.db": creating (blank descriptions refused), renaming, removing (the herd
// folder with its files; missing, half-removable and foreign folders), opening, the hint
// for typed keys, and the dialog's OK and Cancel.

#include "screens/databases/fDatabaseListEditor.h"
#include "screens/databases/fSelectDatabase.h"
#include "screens/databases/pDatabaseList.h"
#include "tests/FormFixture.h"

#include "database/pHerdDatabase.h"
#include "database/pUpdateVRK.h"

#include "platform/dataaware/DBLookupCombo.h"
#include "platform/grid/DataGrid.h"
#include "platform/tablestore/Table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace ts = Platform::TableStore;
using Platform::MessageKind;

namespace {

// Chooses the row of the description in the Open Database dialog's drop-down.
void chooseInDialog(const QString& description)
{
    // Steps the lookup combo through the rows from the top. chooseRow moves the Databases table,
    // which is checked after each step, and the loop stops on the first matching description. With
    // no match the last row stays chosen, and with no rows nothing is chosen.
    auto* combo = frmSelectDatabase->findChild<Platform::DBLookupCombo*>("dblcDatabasePath");
    ts::Table& l = *DM_Livestock->tblDatabases;
    for (int row = 0; row < l.recordCount(); ++row) {
        combo->chooseRow(row);
        if (l.fieldByName("Description").asString() == description)
            return;
    }
}

bool writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    // True only when the file opened and every byte was written. The default content "x" keeps the
    // file non-empty.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Each test runs over a fresh install with its main herd open and no messages recorded. The editor
// is made on demand by editor(), so the page it opens on can vary per test.
class DatabaseList : public FormTest<TfrmDatabaseListEditor> {
protected:
    void SetUp() override
    {
        testApplication("test_screens_databases");
        InstalledProgram::SetUp();
        if (HasFatalFailure())
            return;
        startModules();
        // Only the main herd's folder is kept; its description is read from SavedSettings where
        // needed.
        ASSERT_NO_FATAL_FAILURE(openSavedHerd(nullptr, &mainFolder));
        m_messages.clear();
    }
    void TearDown() override
    {
        // The form goes first, then the Open Database dialog hook, then the base teardown.
        form.reset();
        UninstallSelectDatabaseDialog();
        FormTest::TearDown();
    }

    TfrmDatabaseListEditor& editor(bool newDatabase = false, bool closeAfterSave = false)
    {
        // Replaces any earlier form. newDatabase opens on page 1, the edit page. closeAfterSave
        // makes a good Save end the dialog as Accepted, as the tests below check.
        form = std::make_unique<TfrmDatabaseListEditor>();
        form->Prepare(newDatabase, closeAfterSave);
        return *form;
    }
    // setText sets the text without key events.
    void type(const char* edit, const QString& text) { child<QLineEdit>(edit)->setText(text); }

    ts::Table& list() { return *DM_Livestock->tblDatabases; }
    // The rows of "Databases.db" as stored: description -> folder.
    QMap<QString, QString> stored()
    {
        // A separate table on Databases.db reads what is stored, whatever row the editor's table
        // is on.
        QMap<QString, QString> rows;
        ts::Table t(QStringLiteral("VRK_Common"), QStringLiteral("Databases.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            rows.insert(t.fieldByName("Description").asString(), t.fieldByName("Database Path").asString());
        return rows;
    }
    // A row written straight into the list, made the current row of the editor's table.
    void addRow(const QString& description, const QString& path)
    {
        // The row goes through a separate table, so the editor's table is refreshed before it can
        // find the row.
        ts::Table t(QStringLiteral("VRK_Common"), QStringLiteral("Databases.db"));
        t.open();
        t.append();
        t.fieldByName("Description").setValue(description);
        t.fieldByName("Database Path").setValue(path);
        // Every row added here gets the same prefix.
        t.fieldByName("DatabasePrefix").setValue(QStringLiteral("0099"));
        t.post();
        list().refresh();
        // Leaves the editor's table on the new row, so a following Remove or Open acts on it.
        ASSERT_TRUE(list().locate(QStringLiteral("Description"), description));
    }
    void selectRow(const QString& description)
    {
        // The table is refreshed first, so rows written elsewhere, such as by CreateHerdDatabase,
        // can be located.
        list().refresh();
        ASSERT_TRUE(list().locate(QStringLiteral("Description"), description));
    }
    // A second herd database made as the program makes one.
    QString createHerd(const QString& description)
    {
        // The path is read from the list right after creation, so this relies on
        // CreateHerdDatabase leaving the list on the new row.
        EXPECT_TRUE(CreateHerdDatabase(description));
        return list().fieldByName("Database Path").asString();
    }
    // The herd counts as open while its livestock data table is active.
    bool herdTablesOpen() { return DM_Livestock->tblLivestockData->isActive(); }

    QString mainFolder;
};

TEST_F(DatabaseList, CreateMakesTheFolderAndTheRow)
{
    editor();
    m_messages.queueAnswer(true);
    // Create asks first. Yes moves to page 1 with an empty path for the new folder.
    click("bitbtnCreate");
    EXPECT_EQ(m_messages.texts(MessageKind::Question),
              QStringList{QStringLiteral("A new database will be created.\rAre you sure?")});
    ASSERT_EQ(form->currentPage(), 1);
    EXPECT_TRUE(child<QLineEdit>("eDatabasePath")->text().isEmpty());
    type("eDatabaseDescription", QStringLiteral("Second Herd"));
    click("bitbtnSave");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(form->currentPage(), 0);
    const QString folder = stored().value(QStringLiteral("Second Herd"));
    ASSERT_FALSE(folder.isEmpty());
    // The new folder holds a table-store file.
    EXPECT_TRUE(QFileInfo(folder + "/" + ts::StoreFileName).isFile()) << folder.toStdString();
    // A result of 0 is neither Accepted nor Rejected: the dialog is still running.
    EXPECT_EQ(form->result(), 0); // Save did not end the dialog

    // Create answered No changes nothing.
    m_messages.queueAnswer(false);
    // Answering No to Create stays on the list page.
    click("bitbtnCreate");
    EXPECT_EQ(form->currentPage(), 0);
}

TEST_F(DatabaseList, NewDatabaseThatClosesAfterSaving)
{
    editor(true, true);
    // A new-database editor opens straight on page 1, and its Save accepts the dialog.
    EXPECT_EQ(form->currentPage(), 1);
    type("eDatabaseDescription", QStringLiteral("Wizard Herd"));
    click("bitbtnSave");
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(stored().contains(QStringLiteral("Wizard Herd")));
}

TEST_F(DatabaseList, BlankAndTakenDescriptionsAreRefused)
{
    // The second herd gives the edit cases a row that is not the main database.
    const QString second = createHerd(QStringLiteral("Second Herd"));
    struct Case {
        const char* tag;
        bool edit; // else a new database
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"new, empty", false, "", "The Database Description cannot be blank."},
        {"new, blanks", false, "   ", "The Database Description cannot be blank."},
        {"edited, empty", true, "", "The Database Description cannot be blank."},
        {"edited, another's in other case", true, "MAIN database",
         "The Database Description \"MAIN database\" is already in the database list.\r\n"
         "Please enter a different description."},
        {"new, listed", false, "main database", // the data module says so, as for an edited one
         "The Database Description \"main database\" is already in the database list.\r\n"
         "Please enter a different description."},
    };
    // Taken once. Every refused Save, followed by Cancel, must leave Databases.db exactly like
    // this.
    const QMap<QString, QString> before = stored();
    // Each case gets a fresh editor and cleared messages. An edit case opens Second Herd with
    // Edit, and a new case answers Yes to Create. After the refused Save the editor stays on page
    // 1, and Cancel brings it back to page 0.
    for (const Case& c : cases) {
        editor();
        m_messages.clear();
        if (c.edit) {
            selectRow(QStringLiteral("Second Herd"));
            click("bitbtnEdit");
        } else {
            m_messages.queueAnswer(true);
            click("bitbtnCreate");
        }
        type("eDatabaseDescription", QString::fromLatin1(c.typed));
        click("bitbtnSave");
        EXPECT_EQ(form->currentPage(), 1) << c.tag;
        if (*c.message)
            EXPECT_EQ(m_messages.texts(MessageKind::Information), QStringList{QString::fromLatin1(c.message)}) << c.tag;
        else
            EXPECT_EQ(m_messages.errors().size(), 1) << c.tag;
        click("bitbtnCancel");
        EXPECT_EQ(form->currentPage(), 0) << c.tag;
        EXPECT_EQ(stored(), before) << c.tag;
    }
    // Refusals and cancels leave the second herd's folder in place.
    EXPECT_TRUE(QFileInfo(second).isDir());
}

TEST_F(DatabaseList, RenamingTheOpenDatabaseMovesTheSettingsAlong)
{
    editor();
    // SavedSettings names the open herd. Editing its row shows the herd's folder in a read-only
    // path field.
    selectRow(SavedSettings.DatabaseDescription);
    click("bitbtnEdit");
    EXPECT_EQ(child<QLineEdit>("eDatabasePath")->text(), mainFolder);
    EXPECT_TRUE(child<QLineEdit>("eDatabasePath")->isReadOnly());
    type("eDatabaseDescription", QStringLiteral("Home Herd"));
    click("bitbtnSave");
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_EQ(stored().value(QStringLiteral("Home Herd")), mainFolder);
    // The rename reaches the settings in memory and those stored, as reloading them shows.
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Home Herd"));
    LoadSettings();
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Home Herd"));
}

TEST_F(DatabaseList, RemoveAsksThenDeletesTheHerdFolderAndItsRow)
{
    const QString second = createHerd(QStringLiteral("Second Herd"));
    // An extra file in the folder, so the removal must delete more than the store file.
    ASSERT_TRUE(writeFile(second + "/AdjustedWeightMessages.txt"));
    editor();

    // No: nothing is closed or deleted.
    selectRow(QStringLiteral("Second Herd"));
    // No to the warning leaves the folder, the row and the open herd alone, and Close stays
    // enabled.
    m_messages.queueAnswer(false);
    click("bitbtnRemove");
    EXPECT_EQ(m_messages.texts(MessageKind::Question).value(0),
              QStringLiteral("WARNING: If you remove the highlighted database, \r"
                             "you will permanently DELETE ALL the data in that database.\r\rAre you sure?"));
    EXPECT_TRUE(QFileInfo(second).isDir());
    EXPECT_TRUE(stored().contains(QStringLiteral("Second Herd")));
    EXPECT_TRUE(herdTablesOpen());
    EXPECT_TRUE(child<QPushButton>("bitbtnClose")->isEnabled());

    // Yes: the folder and the row go; the herd tables are closed, the list stays.
    m_messages.clear();
    // With Yes the folder and its row go, and the herd tables close. The Databases list stays
    // active, Close is disabled and the main folder is untouched.
    m_messages.queueAnswer(true);
    click("bitbtnRemove");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(stored().contains(QStringLiteral("Second Herd")));
    EXPECT_FALSE(herdTablesOpen());
    EXPECT_TRUE(list().isActive());
    EXPECT_FALSE(child<QPushButton>("bitbtnClose")->isEnabled());
    EXPECT_TRUE(QFileInfo(mainFolder).isDir());
}

TEST_F(DatabaseList, RemovingTheOpenDatabaseLeavesNoHerdOpen)
{
    editor();
    selectRow(SavedSettings.DatabaseDescription);
    m_messages.queueAnswer(true);
    click("bitbtnRemove");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(mainFolder));
    EXPECT_FALSE(herdTablesOpen());
    // Databases.db is left empty, as the main database was its only row.
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(DatabaseList, RemoveOfFoldersThatAreNotWholeHerds)
{
    struct Case {
        const char* tag;
        const char* folder; // under the program folder; "" = the program folder itself
        bool make;          // the folder exists
        bool store;         // it holds a store file
        const char* otherFile;
        bool subFolder;
        bool answer;
        const char* error; // the error box, "%1" = the folder as the row names it
        bool rowStays;
        bool folderStays;
        bool questionAsked; // the removal warning
    };
    // A missing folder gives its error without the removal warning, yet the answer still decides
    // the row: Yes drops it, No keeps it. An empty folder is warned about and removed without
    // error. A herd with a sub-folder loses its files but keeps Pictures, the folder and the row,
    // and reports an error. A user's folder, the program folder and Common are refused before any
    // warning, leaving everything.
    const Case cases[] = {
        {"missing folder, Yes", "Gone", false, false, "", false, true,
         "Error: the database directory: \"%1/\" does not exist.", false, false, false},
        {"missing folder, No", "Gone", false, false, "", false, false,
         "Error: the database directory: \"%1/\" does not exist.", true, false, false},
        {"empty folder", "Empty", true, false, "", false, true, "", false, false, true},
        {"herd with a sub-folder", "WithSub", true, true, "DatabaseInfo.dat", true, true,
         "Error: cannot remove the directory: %1/", true, true, true},
        {"a user's folder", "Letters", true, false, "letter.txt", false, true,
         "Error: the folder \"%1\" is not a database folder of this program, so it was not removed.\r\n"
         "Please correct the Database Path of the highlighted database or remove the folder by hand.",
         true, true, false},
        {"the program folder", "", true, true, "", false, true,
         "Error: the folder \"%1\" is not a database folder of this program, so it was not removed.\r\n"
         "Please correct the Database Path of the highlighted database or remove the folder by hand.",
         true, true, false},
        {"the Common folder", "Common", true, true, "", false, true,
         "Error: the folder \"%1\" is not a database folder of this program, so it was not removed.\r\n"
         "Please correct the Database Path of the highlighted database or remove the folder by hand.",
         true, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // An empty folder field means the temporary program folder itself. Paths are made native
        // because the error texts show them that way.
        const QString folder = *c.folder ? QDir::toNativeSeparators(path(QString::fromLatin1(c.folder)))
                                         : QDir::toNativeSeparators(m_tmp.path());
        if (c.make) {
            ASSERT_TRUE(QDir().mkpath(folder)) << c.tag;
            // The store file is written only when absent, since the program folder and Common may
            // already hold one.
            if (c.store && !QFileInfo::exists(folder + "/" + ts::StoreFileName)) {
                ASSERT_TRUE(writeFile(folder + "/" + ts::StoreFileName)) << c.tag;
            }
            if (*c.otherFile) {
                ASSERT_TRUE(writeFile(folder + "/" + c.otherFile)) << c.tag;
            }
            if (c.subFolder) {
                ASSERT_TRUE(QDir().mkpath(folder + "/Pictures")) << c.tag;
            }
        }
        // Each case gets its own description, Case 1 to Case 7, so its row can be told apart in
        // stored().
        const QString description = QStringLiteral("Case %1").arg(++n);
        editor();
        addRow(description, folder);
        m_messages.clear();
        // The default answer covers every question asked during the click. It is set back to No at
        // once so later cases start from No.
        m_messages.setDefaultAnswer(c.answer);
        click("bitbtnRemove");
        m_messages.setDefaultAnswer(false);
        // Each expected error has its "%1" replaced by the folder in native form. An empty error
        // means the case expects no error at all.
        const QStringList errors =
            *c.error ? QStringList{QString::fromLatin1(c.error).arg(QDir::toNativeSeparators(folder))} : QStringList{};
        EXPECT_EQ(m_messages.errors(), errors) << c.tag;
        EXPECT_EQ(stored().contains(description), c.rowStays) << c.tag;
        EXPECT_EQ(QFileInfo(folder).isDir(), c.folderStays) << c.tag;
        EXPECT_EQ(m_messages.texts(MessageKind::Question).filter(QStringLiteral("WARNING")).size(),
                  c.questionAsked ? 1 : 0)
            << c.tag;
        if (c.subFolder) {
            // The files went, the sub-folder and the row stay.
            EXPECT_FALSE(QFileInfo::exists(folder + "/" + ts::StoreFileName)) << c.tag;
            EXPECT_TRUE(QFileInfo(folder + "/Pictures").isDir()) << c.tag;
        }
    }
    // Nothing of the program's was touched.
    EXPECT_TRUE(QFileInfo(GetCommonFolder() + "/" + ts::StoreFileName).isFile());
    EXPECT_TRUE(QFileInfo(path("TblDef")).isDir());
    EXPECT_TRUE(QFileInfo(path("Letters/letter.txt")).isFile());
}

TEST_F(DatabaseList, RemovableFolderRules)
{
    ASSERT_TRUE(QDir().mkpath(path("Herd")));
    ASSERT_TRUE(writeFile(path("Herd/") + ts::StoreFileName));
    ASSERT_TRUE(QDir().mkpath(path("Backup/Old")));
    ASSERT_TRUE(writeFile(path("Backup/Old/") + ts::StoreFileName));
    ASSERT_TRUE(QDir().mkpath(path("Empty")));
    ASSERT_TRUE(QDir().mkpath(path("Docs")));
    ASSERT_TRUE(writeFile(path("Docs/a.txt")));
    struct Case {
        const char* tag;
        QString folder;
        bool removable;
    };
    // A folder holding a store file, or an empty one, is removable, with or without a trailing
    // separator. Not removable are: other files, a missing or blank path, the program folder
    // however written, Common, anything inside Backup, the root and home.
    const Case cases[] = {
        {"a herd", path("Herd"), true},
        {"a herd, trailing separator", path("Herd") + "/", true},
        {"the main database", mainFolder, true},
        {"an empty folder", path("Empty"), true},
        {"someone's files", path("Docs"), false},
        {"missing", path("Nowhere"), false},
        {"blank", QStringLiteral("  "), false},
        {"the program folder", m_tmp.path(), false},
        {"the program folder by a detour", path("Herd/.."), false},
        {"Common", path("Common"), false},
        {"inside Backup", path("Backup/Old"), false},
        {"the file system root", QDir::rootPath(), false},
        {"home", QDir::homePath(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRemovableHerdFolder(c.folder), c.removable) << c.tag;
}

TEST_F(DatabaseList, OpenSelectedDatabase)
{
    const QString second = createHerd(QStringLiteral("Second Herd"));
    // Lost Herd's row points to a folder that is never made.
    addRow(QStringLiteral("Lost Herd"), path("Lost"));
    editor();

    // A missing folder: the warning, the dialog stays.
    selectRow(QStringLiteral("Lost Herd"));
    // A missing folder only warns. The dialog keeps running and the open herd stays the main one.
    click("bitbtnOpenDatabase");
    EXPECT_EQ(m_messages.texts(MessageKind::Warning),
              QStringList{QStringLiteral("The following database does not exist:\r\r"
                                         "Description: Lost Herd\rDatabase Path: %1\r\r"
                                         "Please select a different database to open.")
                              .arg(path("Lost"))});
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(SavedSettings.DatabasePath, mainFolder);

    // An opening that fails: the dialog stays, says so, and still lists the databases.
    SetUpgradeDatabase([](const QString&, const QString&, bool) { return false; });
    selectRow(QStringLiteral("Second Herd"));
    m_messages.clear();
    click("bitbtnOpenDatabase");
    SetUpgradeDatabase(nullptr);
    EXPECT_TRUE(m_messages.errors().contains(
        QStringLiteral("Error: cannot open the database: Second Herd\r\nPlease select a different database to open.")))
        << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(form->result(), 0);
    // After the failure the list is still active and still on Second Herd, so the next click
    // retries that row.
    EXPECT_TRUE(list().isActive());
    EXPECT_EQ(list().fieldByName("Description").asString(), QStringLiteral("Second Herd"));

    m_messages.clear();
    // With the program's own upgrade the same row opens: the dialog is accepted, the settings name
    // Second Herd and its folder, and the herd tables are open.
    click("bitbtnOpenDatabase");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Second Herd"));
    EXPECT_EQ(SavedSettings.DatabasePath, second);
    EXPECT_TRUE(herdTablesOpen());
}

TEST_F(DatabaseList, TypedKeysInTheListShowTheHintArrowsMove)
{
    createHerd(QStringLiteral("Second Herd"));
    editor();
    form->show();
    QTreeView* view = child<Platform::DataGrid>("dbgDatabaseList")->view();
    // From the first row, Down moves to recNo 1 without a message.
    list().first();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_EQ(list().recNo(), 1);
    // A letter key only shows the hint, and the row does not move.
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(m_messages.texts(MessageKind::Information),
              QStringList{QStringLiteral("To edit this list, press the Edit button.")});
    EXPECT_EQ(list().recNo(), 1);
}

TEST_F(DatabaseList, OpenDatabaseDialogGivesTheChosenRow)
{
    const QString second = createHerd(QStringLiteral("Second Herd"));
    struct Case {
        const char* tag;
        const char* button;
        bool result;
    };
    // Each case runs SelectDatabase once: the first presses OK, the second presses Cancel.
    const Case cases[] = {{"OK", "bitbtnOK", true}, {"Cancel", "bitbtnCancel", false}};
    for (const Case& c : cases) {
        QString description, folder;
        QString shownAtStart;
        // The timer fires inside SelectDatabase's modal loop. It records the text shown at the
        // start, chooses Second Herd and presses the case's button. A fatal assertion in the
        // lambda returns only from the lambda.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(frmSelectDatabase);
            auto* combo = frmSelectDatabase->findChild<Platform::DBLookupCombo*>("dblcDatabasePath");
            shownAtStart = combo->lineEdit()->text();
            chooseInDialog(QStringLiteral("Second Herd"));
            frmSelectDatabase->findChild<QPushButton*>(c.button)->click();
        });
        const bool ok = SelectDatabase(description, folder);
        EXPECT_EQ(ok, c.result) << c.tag;
        EXPECT_EQ(shownAtStart, SavedSettings.DatabaseDescription) << c.tag;
        // OK and Cancel both hand back the chosen row's description and folder. Only the return
        // value tells them apart.
        EXPECT_EQ(description, QStringLiteral("Second Herd")) << c.tag;
        EXPECT_EQ(folder, second) << c.tag;
        EXPECT_FALSE(frmSelectDatabase->isVisible()) << c.tag;
    }
}

// A dialog border: no maximize or minimize button asked for, and a size the window manager
// cannot change (openbox offers maximize on every resizable window, whatever the flags say).
static void expectDialogBorder(Qt::WindowFlags flags, QSize minimum, QSize maximum, QSize shown, QSize design)
{
    // No maximize, minimize or context-help button is asked for in the window flags.
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    // Equal minimum and maximum sizes fix the window's size, so the window manager cannot offer to
    // resize it.
    EXPECT_EQ(minimum, maximum);
    EXPECT_EQ(shown, minimum);
    // The shown size is at least the design size in both directions.
    EXPECT_GE(shown.width(), design.width());
    EXPECT_GE(shown.height(), design.height());
}

TEST_F(DatabaseList, TheEditorHasADialogBorder)
{
    for (const bool newDatabase : {false, true}) {
        // newDatabase false opens the list page and true the edit page, and the trace names which
        // one failed.
        SCOPED_TRACE(newDatabase ? "edit page" : "list page");
        editor(newDatabase);
        form->show();
        // The editor's design size is 517 by 250, checked on both pages.
        expectDialogBorder(form->windowFlags(), form->minimumSize(), form->maximumSize(), form->size(), {517, 250});
        form->close();
    }
}

TEST_F(DatabaseList, OpenDatabaseDialogHasADialogBorder)
{
    QSize minimum, maximum, shown;
    Qt::WindowFlags flags;
    // The dialog's flags and sizes are read while it is shown inside the modal loop, then Cancel
    // ends it. The checks run after SelectDatabase returns.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(frmSelectDatabase);
        flags = frmSelectDatabase->windowFlags();
        minimum = frmSelectDatabase->minimumSize();
        maximum = frmSelectDatabase->maximumSize();
        shown = frmSelectDatabase->size();
        frmSelectDatabase->findChild<QPushButton*>("bitbtnCancel")->click();
    });
    QString description, folder;
    SelectDatabase(description, folder);
    expectDialogBorder(flags, minimum, maximum, shown, {263, 118});
}

TEST_F(DatabaseList, OpeningWithoutADescriptionAsksTheDialog)
{
    createHerd(QStringLiteral("Second Herd"));
    // With the dialog installed, OpenHerdDatabase is given no description and asks the dialog. The
    // timer chooses Second Herd and presses OK.
    InstallSelectDatabaseDialog();
    QTimer::singleShot(0, [] {
        chooseInDialog(QStringLiteral("Second Herd"));
        frmSelectDatabase->findChild<QPushButton*>("bitbtnOK")->click();
    });
    QString description, folder;
    ASSERT_TRUE(OpenHerdDatabase(description, folder)) << m_messages.errors().join("\n").toStdString();
    // The chosen herd becomes the saved database description.
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Second Herd"));
}
