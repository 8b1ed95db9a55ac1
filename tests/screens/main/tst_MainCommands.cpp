/*
 * Tests the main window's commands, mostly by triggering their menu items by object name. Message
 * boxes, file dialogs and the text viewer are recorders, and their answers must be queued before
 * the trigger because each command asks while it runs. Rule functions for backup names and folder
 * messages are checked first without a window. The fixture tests then start the window and check
 * grid-layout resets, the grid font, switching databases in the combo, and backup, restore and
 * optimize. Most cases end by checking that the herd database is open again.
 */
#include "tests/screens/main/MainWindowFixture.h"

#include "database/pHerdDatabase.h"
#include "database/pVRKCommon.h"
#include "screens/databases/fSelectDatabase.h"
#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/fLivestockData.h"
#include "screens/main/pMainCommands.h"
#include "screens/pasture/fPastureRecords.h"

#include "database/pCommon.h"
#include "platform/core/ProgramFolders.h"
#include "platform/dataaware/FontDialog.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/TreeList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// ASSERT_TRUE in a void helper ends only this helper on failure, so the calling test goes on and
// reports the failure. The file is closed when the QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Only the last extension counts, and it is compared without case: "Herd" becomes "Herd.zip",
// ".ZIP" is kept, and "Herd.zip.old" gets ".zip" appended because its last extension is ".old".
TEST(MainCommandRules, BackupTargetGetsZipOnlyWhenTheNameLacksIt)
{
    struct Case {
        const char* chosen;
        const char* name;
    };
    const Case cases[] = {
        {"/tmp/b/Herd", "Herd.zip"},
        {"/tmp/b/Herd Upper.ZIP", "Herd Upper.ZIP"},
        {"/tmp/b/Herd.zip.old", "Herd.zip.old.zip"},
        {"/tmp/b/Herd.zip", "Herd.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        const BackupTarget target = BackupTargetOf(QString::fromLatin1(c.chosen));
        EXPECT_EQ(target.name, QString::fromLatin1(c.name));
        // The folder comes back in native separators, and the path is that folder with a backslash
        // added, followed by the name.
        EXPECT_EQ(target.folder, QDir::toNativeSeparators(QStringLiteral("/tmp/b")));
        EXPECT_EQ(target.path, AddBackslash(target.folder) + target.name);
    }
}

TEST(MainCommandRules, ProgramFolderAndMissingHerdFolderMessages)
{
    QTemporaryDir dir;
    // A usable folder gives no problem text, and the file written to probe it is removed again.
    EXPECT_TRUE(ProgramFolderProblem(dir.path()).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // the probe is gone again
    const QString missing = dir.filePath(QStringLiteral("no/such"));
    // For a folder that does not exist, the problem text names it in native form.
    EXPECT_TRUE(ProgramFolderProblem(missing).contains(QDir::toNativeSeparators(missing)));

    // The missing-folder text is empty when the folder exists and also when no folder is given at
    // all. Only a named folder that is absent gives the caption line followed by its native path.
    EXPECT_TRUE(MissingHerdFolderMessage(QStringLiteral("Herd"), dir.path()).isEmpty());
    EXPECT_TRUE(MissingHerdFolderMessage(QStringLiteral("Herd"), QString()).isEmpty());
    const QString text = MissingHerdFolderMessage(QStringLiteral("Herd"), missing);
    EXPECT_TRUE(text.startsWith(QStringLiteral("The folder of the herd database \"Herd\" cannot be found:\r\n")
                                + QDir::toNativeSeparators(missing)))
        << text.toStdString();
}

class MainCommands : public MainWindowFolder {
protected:
    static QString lastLine(const QString& text) { return text.section(QStringLiteral("\r\n"), -1); }
};

// Each View item is triggered three times. With no file there is one information box. With the
// file present and a working viewer, the viewer gets the path and no box is shown. When the viewer
// reports failure, one error box is shown.
TEST_F(MainCommands, ViewMenuTableOpensExistingFilesAndExplainsMissingOnes)
{
    start();
    const QString program = AddBackslash(GetApplicationFolder());
    const QString database = GetDatabaseFolder();
    const QString rateOfGain =
        QStringLiteral("\r\nTo go to the \"Rate of Gain\" tab, first click on the \"Performance\" tab.");
    const QString dropDown =
        QStringLiteral("\r\nClick on the drop-down button (to the right of the Calculate button) and select: ");
    struct Case {
        const char* item;
        QString path;
        QString missing; // the information box when the file does not exist
        QString failure; // the error box when the viewer cannot show it
    };
    const Case cases[] = {
        {"mnuiViewLicence", program + "License.txt",
         "The Software License file: " + program + "License.txt does not exist.",
         "Error: cannot display the Software License file: " + program + "License.txt"},
        {"mnuiViewReadMeFile", program + "Readme.txt", "The ReadMe file: " + program + "Readme.txt does not exist.",
         "Error: cannot display the ReadMe file: " + program + "Readme.txt"},
        {"mnuiViewAdjustedWeightMessages", database + "AdjustedWeightMessages.txt",
         "The Adjusted Weight Messages file: " + database
             + "AdjustedWeightMessages.txt does not exist.\r\n\r\nThis file is created if the \"Calculate All\" button "
               "is pressed on the \"Rate of Gain\" tab."
             + rateOfGain,
         "Error: cannot display the Adjusted Weight Messages file: " + database + "AdjustedWeightMessages.txt"},
        {"mnuiViewADGMessages", database + "AverageDailyGainMessages.txt",
         "The Average Daily Gain Messages file: " + database
             + "AverageDailyGainMessages.txt does not exist.\r\n\r\nThis file is created if the \"Re-calculate Average "
               "Daily Gain\" menu is pressed on the \"Rate of Gain\" tab."
             + rateOfGain + dropDown + "\"Re-calculate Average Daily Gain for all Animals\" menu.",
         "Error: cannot display the Average Daily Gain Messages file: " + database + "AverageDailyGainMessages.txt"},
        {"mnuiWeaningWeightRatioMessages", database + "WeightRatiosMessages.txt",
         "The Weaning Weight Ratio Messages file: " + database
             + "WeightRatiosMessages.txt does not exist.\r\n\r\nThis file is created if the \"Re-calculate Weight "
               "Ratios for all animals\" menu is pressed on the \"Rate of Gain\" tab."
             + rateOfGain + dropDown + "\"Re-calculate Weight Ratios for all animals\" menu.",
         "Error: cannot display the Weight Ratio Messages file: " + database + "WeightRatiosMessages.txt"},
        {"mnuiMostRecentWeights", database + "MostRecentWeightsMessages.txt",
         "The Most Recent Weights Messages file: " + database
             + "MostRecentWeightsMessages.txt does not exist.\r\n\r\nThis file is created if the \"Update the Most "
               "Recent Weight for all animals\" menu is pressed in the Main Edit menu.",
         "Error: cannot display the Most Recent Weights Messages file: " + database + "MostRecentWeightsMessages.txt"},
        {"mnuiViewErrorLog", program + "ErrorLog.txt",
         "The Error Log file: " + program + "ErrorLog.txt does not exist.",
         "Error: cannot display the Error Log file: " + program + "ErrorLog.txt"},
    };
    // Ties the table to ViewFileItems, so a View item added without a case here fails the count.
    EXPECT_EQ(ViewFileItems().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Removing the file first makes the first trigger see a missing file whatever an earlier
        // run left behind.
        QFile::remove(c.path);
        m_messages.clear();
        item(c.item).trigger();
        EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information), QStringList{c.missing});

        writeFile(c.path, "text\r\n");
        m_messages.clear();
        // setResult decides what the recorder reports back to the command when it is asked to show
        // the file.
        m_viewer.setResult(true);
        item(c.item).trigger();
        EXPECT_EQ(m_viewer.opened().last(), c.path);
        EXPECT_EQ(m_messages.count(), 0);

        // The file is still there, so this trigger reaches the viewer again and only the viewer's
        // refusal produces the error box.
        m_viewer.setResult(false);
        item(c.item).trigger();
        EXPECT_EQ(m_messages.errors(), QStringList{c.failure});
    }
}

// Every grid reset asks first. No leaves the layout file in place and Yes deletes it. The question
// must name the grid it resets.
TEST_F(MainCommands, ResetTableDeletesEachLayoutFileAfterItsQuestion)
{
    start();
    struct Case {
        const char* item;
        QString file;
        const char* caption;
    };
    const Case cases[] = {
        {"mnuiAnimalsPasturedGrid", GetAnimalsPasturedGridFileName(), "Animals Pastured grid"},
        {"mnuiExpenseRecordsGrid", GetExpenseRecordsGridFileName(), "Expense Records grid"},
        {"mnuiFeedRecordsGrid", GetFeedRecordsGridFileName(), "Feed Records grid"},
        {"mnuiResetGridDefaults", GetLivestockGridFileName(), "Livestock List (Grid View) grid"},
        {"mnuiResetPedigreeDefaults", GetLivestockTreeFileName(), "Livestock List (Pedigree View) tree"},
        {"mnuiMeasurementsGrid", GetMeasurementsGridFileName(), "Measurements grid"},
        {"mnuiMedicalRecordsGrid", GetMedicalRecordsGridFileName(), "Medical Records grid"},
        {"mnuiPastureRecordsGrid", GetPasturesGridFileName(), "Pastures grid"},
        {"mnuiRateOfGainGrid", GetRateOfGainGridFileName(), "Rate of Gain grid"},
        {"mnuiTestRecordsGrid", GetTestRecordsGridFileName(), "Test Records grid"},
    };
    // Ties the table to GridResetItems in the same way as the View items.
    EXPECT_EQ(GridResetItems().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        writeFile(c.file, "[Layout]\r\n");
        m_messages.clear();
        // The queued No answers the question the trigger raises. Exactly one question must be
        // recorded, and its text must carry the grid's caption.
        m_messages.queueAnswer(false);
        item(c.item).trigger();
        EXPECT_TRUE(QFile::exists(c.file));
        ASSERT_EQ(m_messages.count(Platform::MessageKind::Question), 1);
        EXPECT_TRUE(m_messages.lastText().contains(QLatin1String(c.caption))) << m_messages.lastText().toStdString();
        m_messages.queueAnswer(true);
        item(c.item).trigger();
        EXPECT_FALSE(QFile::exists(c.file));
    }
}

namespace {

// What a new grid shows of its layout: the shown columns with their widths, the sort,
// the groups, the filter row and the grid's filter.
QString layoutOf(const Platform::DataGrid* grid)
{
    // A missing grid gives a marker text instead of a layout, so the comparison still has a value.
    if (!grid)
        return QStringLiteral("no grid");
    QStringList parts;
    // Parts come in a fixed order: the shown columns as name:width, then the sort columns with
    // their order as a number, then the group columns, then the two filter flags. Two texts are
    // equal only when all of these match.
    for (const Platform::GridColumn* c : grid->model()->shownColumns())
        parts << QStringLiteral("%1:%2").arg(c->name()).arg(c->width());
    for (const Platform::GridColumn* c : grid->model()->sortColumns())
        parts << QStringLiteral("sort %1 %2").arg(c->name()).arg(int(c->sortOrder()));
    for (const Platform::GridColumn* c : grid->groupColumns())
        parts << QStringLiteral("group %1").arg(c->name());
    parts << QStringLiteral("filter row %1, filtered %2").arg(grid->showFilterRow()).arg(grid->filterActive());
    return parts.join(QStringLiteral(" | "));
}

// A tree list has no groups or filter row, so only its columns and sort take part.
QString layoutOf(const Platform::TreeList* tree)
{
    if (!tree)
        return QStringLiteral("no tree");
    QStringList parts;
    for (const Platform::GridColumn* c : tree->model()->shownColumns())
        parts << QStringLiteral("%1:%2").arg(c->name()).arg(c->width());
    for (const Platform::GridColumn* c : tree->model()->sortColumns())
        parts << QStringLiteral("sort %1 %2").arg(c->name()).arg(int(c->sortOrder()));
    return parts.join(QStringLiteral(" | "));
}

// The user's changes to a layout: another sort, a wider first column, a group, the
// filter row switched and typed into.
void changeLayout(Platform::DataGrid* grid)
{
    // At least three shown columns are needed. The second is sorted descending, the first is
    // widened by 40, the third is grouped, the filter row is switched, and "x" is typed into it
    // for the first column. Each step changes a different part of layoutOf.
    const auto shown = grid->model()->shownColumns();
    ASSERT_GE(shown.size(), 3u) << grid->objectName().toStdString();
    grid->sortBy(shown[1], Platform::SortOrder::Descending);
    shown[0]->setWidth(shown[0]->width() + 40);
    grid->groupBy(shown[2]);
    grid->setShowFilterRow(!grid->showFilterRow());
    grid->setFilterRowText(shown[0], QStringLiteral("x"));
}

void changeLayout(Platform::TreeList* tree)
{
    const auto shown = tree->model()->shownColumns();
    // A tree needs two shown columns: the second is sorted descending and the first is widened by
    // 40.
    ASSERT_GE(shown.size(), 2u);
    tree->sortBy(shown[1], Platform::SortOrder::Descending);
    shown[0]->setWidth(shown[0]->width() + 40);
}

} // namespace

// Every reset item puts the open screen's grid back to the layout a new grid has, at
// once; what the screens store when the program ends is then that layout, so the reset
// outlives a restart.
TEST_F(MainCommands, ResetPutsTheOpenGridBackAndOutlivesARestart)
{
    // Gives null when the livestock screen or the named detail page is absent, so layoutOf then
    // shows its marker.
    auto detail = [](const char* name) -> Platform::DataGrid* {
        TDetailGridPage* page = frmLivestockData ? frmLivestockData->detailPage(QLatin1String(name)) : nullptr;
        return page ? page->grid() : nullptr;
    };
    struct Case {
        const char* item;
        // Each case fetches its grid on every call instead of keeping a pointer. The same table
        // then serves the window that is built again after the restart.
        std::function<Platform::DataGrid*()> grid;
    };
    const Case cases[] = {
        {"mnuiAnimalsPasturedGrid", [] { return frmPastureRecords->dxDBGridAnimalsInCurrentPasture(); }},
        {"mnuiExpenseRecordsGrid", [=] { return detail("dxDBGridExpenses"); }},
        {"mnuiFeedRecordsGrid", [=] { return detail("dxDBGridFeedRec"); }},
        {"mnuiResetGridDefaults", [] { return frmLivestockData->dxDBVRKGrid(); }},
        {"mnuiMeasurementsGrid", [=] { return detail("dxDBGridMeasurements"); }},
        {"mnuiMedicalRecordsGrid", [=] { return detail("dxDBGridMedRec"); }},
        {"mnuiPastureRecordsGrid", [] { return frmPastureRecords->dxDBPasturesGrid(); }},
        {"mnuiRateOfGainGrid", [=] { return detail("dxDBGridRateOfGain"); }},
        {"mnuiTestRecordsGrid", [=] { return detail("dxDBGridTestRec"); }},
    };
    auto tree = [] { return frmLivestockData->dxDBPedigreeTreeList(); };
    // Triggering both screen items creates the pasture and livestock screens that the grids belong
    // to. The ASSERTs inside are fatal only to this lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    auto showScreens = [this] {
        item("spPasture").trigger();
        item("spLivestock").trigger();
        ASSERT_NE(frmPastureRecords, nullptr);
        ASSERT_NE(frmLivestockData, nullptr);
    };

    start();
    ASSERT_NO_FATAL_FAILURE(showScreens());
    // One fresh layout is stored per case, in case order, and later looked up by the same index.
    std::vector<QString> fresh;
    for (const Case& c : cases) {
        fresh.push_back(layoutOf(c.grid()));
        changeLayout(c.grid());
        // Makes sure the change shows in layoutOf, or the later equality with the fresh layout
        // would prove nothing.
        EXPECT_NE(layoutOf(c.grid()), fresh.back()) << c.item;
    }
    const QString freshTree = layoutOf(tree());
    changeLayout(tree());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].item);
        // Yes answers the question each reset asks before it acts, as the previous test shows.
        m_messages.queueAnswer(true);
        item(cases[i].item).trigger();
        EXPECT_EQ(layoutOf(cases[i].grid()), fresh[i]);
    }
    m_messages.queueAnswer(true);
    item("mnuiResetPedigreeDefaults").trigger();
    EXPECT_EQ(layoutOf(tree()), freshTree);

    // Stopping closes the window and runs ShutDown before freeing it, which is where the screens
    // store their layouts. The new window must then load the fresh layouts.
    stop();
    start();
    ASSERT_NO_FATAL_FAILURE(showScreens());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(layoutOf(cases[i].grid()), fresh[i]) << cases[i].item;
    EXPECT_EQ(layoutOf(tree()), freshTree);
}

TEST_F(MainCommands, GridFontIsStoredOnOkAndOnApplyWithTheFamilyChosen)
{
    start();
    // The font dialog is a child of the main window, found by its object name and kept for the
    // later Apply and Cancel steps.
    auto& dialog = widget<Platform::FontDialog>("FontDialog");
    // The dialog as the user leaves it: a family the system may lack, 12 points, bold, red.
    QTimer::singleShot(0, [&dialog] {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(12);
        font.setBold(true);
        dialog.setCurrentFont(font);
        dialog.setColor(Qt::red);
        dialog.accept();
    });
    item("mnuiSetGridFont").trigger();
    // The stored name is the family as chosen, even where the system would show another one.
    EXPECT_EQ(GetGridFont().Name, QStringLiteral("Arial"));
    EXPECT_EQ(GetGridFont().Size, 12);
    EXPECT_TRUE(GetGridFont().Style & fsBold);

    // Size rows start at minSize, so row 14 - minSize is the 14-point entry; with a minSize of 6
    // that is row 8. Apply stores the size without Ok and keeps the family.
    dialog.sizeList()->setCurrentRow(14 - dialog.minSize());
    dialog.applyButton()->click();
    EXPECT_EQ(GetGridFont().Size, 14);
    EXPECT_EQ(GetGridFont().Name, QStringLiteral("Arial"));

    // Cancel stores nothing.
    QTimer::singleShot(0, [&dialog] {
        dialog.sizeList()->setCurrentRow(0);
        dialog.reject();
    });
    item("mnuiSetGridFont").trigger();
    EXPECT_EQ(GetGridFont().Size, 14);
}

// Covers every way the combo picks a database: typed text confirmed with Enter, a completer entry,
// a list entry and the same entry again. It also covers text that matches no database and a listed
// database whose folder is gone.
TEST_F(MainCommands, ComboSwitchesDatabasesAndRestoresTextWhenASwitchFails)
{
    TfrmVRKMain& w = start();
    // With the existing main database these make three entries once RefreshDatabaseCombo fills the
    // combo again.
    ASSERT_TRUE(CreateHerdDatabase(QStringLiteral("Second Herd")));
    ASSERT_TRUE(CreateHerdDatabase(QStringLiteral("Third Herd")));
    w.RefreshDatabaseCombo();
    auto& combo = widget<QComboBox>("dbcDatabaseName");
    EXPECT_EQ(combo.count(), 3);

    // Typed in another case and confirmed with Enter.
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("second herd"));
    QTest::keyClick(&combo, Qt::Key_Return);
    // The match ignores case: "second herd" switches to "Second Herd", and the combo then shows
    // the stored spelling. The livestock table is open on the new database.
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Second Herd"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Second Herd"));
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());

    // Typing drops the matching descriptions down; taking one switches.
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("thi"));
    // Typing the prefix must show the completer popup. Emitting its activated signal acts as
    // picking the entry with the mouse.
    ASSERT_TRUE(combo.completer()->popup()->isVisible());
    emit combo.completer()->activated(QStringLiteral("Third Herd"));
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Third Herd"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Third Herd"));

    // Chosen from the list.
    combo.showPopup();
    combo.setCurrentIndex(combo.findText(QStringLiteral("Main Database")));
    emit combo.activated(combo.currentIndex());
    combo.hidePopup();
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));

    // The same again: nothing happens.
    const int before = m_messages.count();
    emit combo.activated(combo.currentIndex());
    EXPECT_EQ(m_messages.count(), before);

    // Unknown text: the Open Database dialog asks; cancelled, nothing changes.
    bool asked = false;
    // The callback runs inside the Open Database dialog's modal loop. It records whether the
    // dialog is showing and then cancels it.
    QTimer::singleShot(0, [&] {
        asked = frmSelectDatabase && frmSelectDatabase->isVisible();
        if (frmSelectDatabase)
            frmSelectDatabase->reject();
    });
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("Nowhere"));
    QTest::keyClick(&combo, Qt::Key_Return);
    EXPECT_TRUE(asked);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Main Database"));
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));

    // A listed database whose folder is gone is refused and the combo goes back.
    QString secondPath;
    // GetDatabasePath fills secondPath through its second argument. Removing that folder leaves an
    // entry in the list with nothing behind it.
    GetDatabasePath(QStringLiteral("Second Herd"), secondPath);
    ASSERT_TRUE(QDir(secondPath).removeRecursively());
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("Second Herd"));
    QTest::keyClick(&combo, Qt::Key_Return);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Main Database"));
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));
}

// Each case queues the save dialog's answer and the overwrite answer, then triggers Backup. It
// checks the dialog's start folder and suffix, the overwrite question when a file exists, the file
// that holds the backup, and the last box. The herd database must be open again after every case.
TEST_F(MainCommands, BackupCasesFromTheDialogToTheReopenedDatabase)
{
    start();
    const QString success =
        QStringLiteral("The current database was successfully backed up to the following file: \r\n");
    struct Case {
        const char* tag;
        const char* chosen;   // what the save dialog gives back; empty: cancelled
        const char* existing; // a file already there, or nullptr
        bool overwrite;       // the answer to the overwrite question
        const char* written;  // the file that holds a backup afterwards, or nullptr
        const char* lastBox;  // "success" or the last message's text
    };
    const Case cases[] = {
        {"bare name gets .zip", "Herd", nullptr, false, "Herd.zip", "success"},
        {"upper-case extension kept", "Herd Upper.ZIP", nullptr, false, "Herd Upper.ZIP", "success"},
        {"other extension gets .zip", "Herd.zip.old", nullptr, false, "Herd.zip.old.zip", "success"},
        {"existing file kept on No", "Kept.zip", "Kept.zip", false, nullptr, "Backup was cancelled as requested."},
        {"existing file replaced on Yes", "Replaced.zip", "Replaced.zip", true, "Replaced.zip", "success"},
        {"cancelled in the dialog", "", nullptr, false, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        m_messages.clear();
        // The existing file holds "keep me", which is 7 bytes. Size 7 afterwards means it was
        // kept, and a written backup must be larger than 7 bytes.
        const QString existing =
            c.existing ? QDir::toNativeSeparators(path(QString::fromLatin1(c.existing))) : QString();
        if (c.existing)
            writeFile(existing, "keep me");
        // An empty chosen string queues an empty answer from the save dialog, which is the
        // cancelled case. Its expected last text is empty.
        m_dialogs.queueAnswer(*c.chosen ? path(QString::fromLatin1(c.chosen)) : QString());
        m_messages.queueAnswer(c.overwrite);
        item("mnuiBackupDatabase").trigger();

        // Every case asks the dialog to start in the backup folder with a zip suffix, the
        // cancelled one too.
        EXPECT_EQ(m_dialogs.lastRequest().folder, GetBackupFolder());
        EXPECT_EQ(m_dialogs.lastRequest().defaultSuffix, QStringLiteral("zip"));
        if (c.existing) {
            ASSERT_EQ(m_messages.count(Platform::MessageKind::Question), 1);
            EXPECT_EQ(m_messages.recorded().first().text,
                      QStringLiteral("The file: ") + existing
                          + QStringLiteral(" already exits.\r\n\r\nDo you want to overwrite this file?"));
            // The overwrite question defaults to No, so a hurried Enter keeps the existing file.
            EXPECT_TRUE(m_messages.recorded().first().defaultNo);
            EXPECT_EQ(QFileInfo(existing).size() == 7, !c.overwrite);
        } else {
            EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 0);
        }
        if (c.written) {
            const QString target = QDir::toNativeSeparators(path(QString::fromLatin1(c.written)));
            EXPECT_GT(QFileInfo(target).size(), 7);
            EXPECT_EQ(m_messages.lastText(), success + target);
        } else {
            EXPECT_EQ(m_messages.lastText(), QString::fromLatin1(c.lastBox));
        }
        EXPECT_TRUE(HerdDatabaseOpen());
        EXPECT_EQ(widget<QComboBox>("dbcDatabaseName").currentText(), QStringLiteral("Main Database"));
    }
    // Replacing writes under the chosen name itself, not under a numbered copy beside it.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Replaced_2.zip"))));
}

// A backup that cannot be written keeps its two lines and says why on a line between
// them; the database is open again afterwards.
TEST_F(MainCommands, BackupThatCannotBeWrittenSaysWhy)
{
    start();
    // A folder where the archive is built: nothing can be written under that name.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Blocked.zip.part"))));
    m_dialogs.queueAnswer(path(QStringLiteral("Blocked.zip")));
    item("mnuiBackupDatabase").trigger();
    // A single error box must come up, made of lines separated by CRLF.
    ASSERT_EQ(m_messages.errors().size(), 1) << m_messages.errors().join(" | ").toStdString();
    const QStringList lines = m_messages.errors().first().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << m_messages.errors().first().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Cannot backup the current database due to errors."));
    // The middle line is the one that gives the reason and must name the target.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Blocked.zip"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Please re-start your computer and try again."));
    // No archive is left under the chosen name.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Blocked.zip"))));
    EXPECT_TRUE(HerdDatabaseOpen());
}

// A backup is made first, so that an archive exists to restore.
TEST_F(MainCommands, RestoreTakesABackupBack)
{
    start();
    const QString archive = QDir::toNativeSeparators(path(QStringLiteral("Herd.zip")));
    m_dialogs.queueAnswer(archive);
    item("mnuiBackupDatabase").trigger();
    ASSERT_TRUE(QFile::exists(archive));

    // No at the question: no dialog, nothing else.
    m_messages.clear();
    // Answering No to the opening question ends the restore before any file dialog. The message
    // count checks that no other box follows.
    m_messages.queueAnswer(false);
    const int dialogs = m_dialogs.count();
    item("mnuiRestoreDatabase").trigger();
    EXPECT_EQ(m_dialogs.count(), dialogs);
    ASSERT_EQ(m_messages.count(), 1);
    // A hurried Enter keeps the database.
    EXPECT_TRUE(m_messages.recorded().first().defaultNo);

    m_messages.clear();
    // A default of Yes answers every question the restore asks, however many there are, without
    // queuing each one.
    m_messages.setDefaultAnswer(true);
    m_dialogs.queueAnswer(archive);
    item("mnuiRestoreDatabase").trigger();
    // The restore's file dialog starts in the backup folder, as the backup's does.
    EXPECT_EQ(m_dialogs.lastRequest().folder, GetBackupFolder());
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("Database was successfully restored."))
        << m_messages.errors().join(" | ").toStdString();
    EXPECT_EQ(widget<QComboBox>("dbcDatabaseName").currentText(), QStringLiteral("Main Database"));
    EXPECT_TRUE(HerdDatabaseOpen());
}

// The file has a .zip name but plain text inside. The restore must show exactly one error box,
// ending with the sentence that no database was changed, and leave the herd database open.
TEST_F(MainCommands, RestoreOfAFileThatIsNoArchiveShowsOnlyItsOwnBox)
{
    start();
    const QString broken = path(QStringLiteral("Broken.zip"));
    writeFile(broken, "not a zip archive");
    m_messages.setDefaultAnswer(true);
    m_dialogs.queueAnswer(broken);
    item("mnuiRestoreDatabase").trigger();
    ASSERT_EQ(m_messages.errors().size(), 1) << m_messages.errors().join(" | ").toStdString();
    EXPECT_TRUE(m_messages.errors().first().endsWith(QStringLiteral("No database was changed.")))
        << m_messages.errors().first().toStdString();
    EXPECT_TRUE(HerdDatabaseOpen());
}

TEST_F(MainCommands, OptimizeRunsOnTheDatabaseAndTheCommonFolderAndReopens)
{
    start();
    // With No, the question is the only message and nothing is optimized.
    m_messages.queueAnswer(false);
    item("mnuiOptimizeDatabase").trigger();
    EXPECT_EQ(m_messages.count(), 1);

    m_messages.clear();
    m_messages.queueAnswer(true);
    item("mnuiOptimizeDatabase").trigger();
    // With Yes, that same question is the only one asked, and the success box comes last.
    EXPECT_EQ(
        m_messages.texts(Platform::MessageKind::Question),
        QStringList{QStringLiteral("Optimizing the current database could take several minutes.\r\nDo you want to "
                                   "do it now?")});
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("Successfully optimized the current database."))
        << m_messages.errors().join(" | ").toStdString();
    // Both the herd database and the common database are open again afterwards, and the current
    // database description is unchanged.
    EXPECT_TRUE(HerdDatabaseOpen());
    EXPECT_TRUE(DM_Livestock->dbCommon->isOpen());
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));
}
