/*
 * Drives the main window's menu commands and its database combo, starting the window through
 * start() and firing menu items by their object names. The message recorder in m_messages answers
 * questions from a queue or a default and keeps every text. The save and open dialogs are replaced
 * by lambdas that return a fixed path, so no dialog is shown. The tests cover the view-file items,
 * the layout reset, the grid font, switching databases, and backup, restore and optimize, each
 * ending with the current database open again.
 */
#include "ShellFixture.h"

#include "pHerdDatabase.h"
#include "pVRKCommon.h"

#include "dataaware/FontDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>


class MainCommands : public ShellFolder {
protected:
    // The path the save dialog gives back, as typed.
    void saveDialogAnswers(const QString& file)
    {
        // The path is captured by value, so the lambda stays valid after this call returns.
        m_window->SaveDialogExecute = [file](const QString&) { return file; };
    }
    void openDialogAnswers(const QString& file)
    {
        m_window->OpenDialogExecute = [file](const QString&) { return file; };
    }
    // Gives the text after the last CRLF. For the backup message "...file: \r\n" followed by the
    // target, it gives the target path.
    static QString lastLine(const QString& text) { return text.section(QStringLiteral("\r\n"), -1); }
};

TEST_F(MainCommands, ViewMenuOpensExistingFilesAndExplainsMissingOnes)
{
    start();
    // With no Readme.txt, the item only reports the missing file and nothing is opened.
    item("mnuiViewReadMeFile").trigger();
    const QString readme = AddBackslash(GetApplicationFolder()) + QStringLiteral("Readme.txt");
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("The ReadMe file: ") + readme + QStringLiteral(" does not exist."));
    EXPECT_TRUE(m_viewer.opened().isEmpty());

    item("mnuiViewAdjustedWeightMessages").trigger();
    EXPECT_EQ(m_messages.lastText(),
              QStringLiteral("The Adjusted Weight Messages file: ") + GetDatabaseFolder()
                  + QStringLiteral("AdjustedWeightMessages.txt does not exist.\r\n\r\nThis file is created if the "
                                   "\"Calculate All\" button is pressed on the \"Rate of Gain\" tab.\r\nTo go to the "
                                   "\"Rate of Gain\" tab, first click on the \"Performance\" tab."));

    // An empty file is enough, since only whether the file exists decides between the message and
    // the viewer.
    QFile file(readme);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The messages are cleared so the zero count below belongs to this trigger alone.
    m_messages.clear();
    item("mnuiViewReadMeFile").trigger();
    EXPECT_EQ(m_viewer.opened(), QStringList{readme});
    EXPECT_EQ(m_messages.count(), 0);

    // The viewer now reports failure, which the item turns into an error message naming the file.
    m_viewer.setResult(false);
    item("mnuiViewReadMeFile").trigger();
    EXPECT_EQ(m_messages.errors(), QStringList{QStringLiteral("Error: cannot display the ReadMe file: ") + readme});
}

TEST_F(MainCommands, ResetItemDeletesTheLayoutFileAfterItsQuestion)
{
    start();
    const QString layout = GetTestRecordsGridFileName();
    QFile file(layout);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // No keeps the file and Yes deletes it, with one question asked on each trigger.
    m_messages.queueAnswer(false);
    item("mnuiTestRecordsGrid").trigger();
    EXPECT_TRUE(QFile::exists(layout));
    m_messages.queueAnswer(true);
    item("mnuiTestRecordsGrid").trigger();
    EXPECT_FALSE(QFile::exists(layout));
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 2);
}

TEST_F(MainCommands, GridFontIsStoredOnOkAndOnApply)
{
    TfrmVRKMain& w = start();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    font.setBold(true);
    // The hook sets a font and colour and returns true, as OK would.
    w.FontDialogExecute = [font](Platform::FontDialog& dialog) {
        dialog.setCurrentFont(font);
        dialog.setColor(Qt::red);
        return true;
    };
    item("mnuiSetGridFont").trigger();
    EXPECT_EQ(GetGridFont().Size, 12);
    // Style is a flag set, so bold is tested by its bit.
    EXPECT_TRUE(GetGridFont().Style & fsBold);

    font.setPointSize(14);
    // Apply on the same dialog object stores the new size with no second OK.
    w.FontDialog->setCurrentFont(font);
    w.FontDialog->applyButton()->click();
    EXPECT_EQ(GetGridFont().Size, 14);
}

TEST_F(MainCommands, ComboSwitchesDatabasesAndRestoresTextWhenASwitchFails)
{
    TfrmVRKMain& w = start();
    ASSERT_TRUE(CreateHerdDatabase(QStringLiteral("Second Herd")));
    ASSERT_TRUE(CreateHerdDatabase(QStringLiteral("Third Herd")));
    w.FillDatabaseCombo();
    w.SetComboText(SavedSettings.DatabaseDescription);
    // The combo holds three entries: the main database and the two just made.
    EXPECT_EQ(w.dbcDatabaseName->count(), 3);

    // Typed in another case and confirmed with Enter.
    w.dbcDatabaseName->lineEdit()->selectAll();
    // Lower-case text still matches "Second Herd", and the combo then shows the listed spelling.
    QTest::keyClicks(w.dbcDatabaseName->lineEdit(), QStringLiteral("second herd"));
    QTest::keyClick(w.dbcDatabaseName, Qt::Key_Return);
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Second Herd"));
    EXPECT_EQ(w.dbcDatabaseName->currentText(), QStringLiteral("Second Herd"));
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());

    // Typing drops the matching descriptions down; taking one switches.
    w.dbcDatabaseName->lineEdit()->selectAll();
    QTest::keyClicks(w.dbcDatabaseName->lineEdit(), QStringLiteral("thi"));
    ASSERT_TRUE(w.dbcDatabaseName->completer()->popup()->isVisible());
    // Emitting activated acts as if the user took the popup's entry.
    emit w.dbcDatabaseName->completer()->activated(QStringLiteral("Third Herd"));
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Third Herd"));
    EXPECT_EQ(w.dbcDatabaseName->currentText(), QStringLiteral("Third Herd"));

    // Chosen from the list.
    w.dbcDatabaseNameDropDown();
    w.dbcDatabaseName->setCurrentIndex(w.dbcDatabaseName->findText(QStringLiteral("Main Database")));
    emit w.dbcDatabaseName->activated(w.dbcDatabaseName->currentIndex());
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));

    // The same again: nothing happens.
    const int before = m_messages.count();
    emit w.dbcDatabaseName->activated(w.dbcDatabaseName->currentIndex());
    EXPECT_EQ(m_messages.count(), before);

    // Unknown text: the Open Database dialog is not in the program, so the switch fails.
    w.dbcDatabaseName->lineEdit()->selectAll();
    // Text matching no listed description fails to switch, and the combo falls back to the current
    // description.
    QTest::keyClicks(w.dbcDatabaseName->lineEdit(), QStringLiteral("Nowhere"));
    QTest::keyClick(w.dbcDatabaseName, Qt::Key_Return);
    EXPECT_EQ(w.dbcDatabaseName->currentText(), QStringLiteral("Main Database"));
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));

    // A listed database whose folder is gone is refused and the combo goes back.
    QString secondPath;
    GetDatabasePath(QStringLiteral("Second Herd"), secondPath);
    // The folder is removed while the description stays listed, so the switch to it is refused.
    ASSERT_TRUE(QDir(secondPath).removeRecursively());
    w.dbcDatabaseName->lineEdit()->selectAll();
    QTest::keyClicks(w.dbcDatabaseName->lineEdit(), QStringLiteral("Second Herd"));
    QTest::keyClick(w.dbcDatabaseName, Qt::Key_Return);
    EXPECT_EQ(w.dbcDatabaseName->currentText(), QStringLiteral("Main Database"));
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));
}


TEST_F(MainCommands, BackupAppendsZipOnlyWhenTheNameLacksIt)
{
    start();
    struct Case {
        const char* typed;
        const char* written;
    };
    // "Herd" gains ".zip", "Herd Upper.ZIP" is kept because the check ignores case, and
    // "Herd.zip.old" gains ".zip" because it does not end in it.
    for (const Case& c : {Case{"Herd", "Herd.zip"}, Case{"Herd Upper.ZIP", "Herd Upper.ZIP"},
                          Case{"Herd.zip.old", "Herd.zip.old.zip"}}) {
        SCOPED_TRACE(c.typed);
        // Clearing on each pass leaves only this backup's message in the Information list.
        m_messages.clear();
        saveDialogAnswers(path(QString::fromLatin1(c.typed)));
        item("mnuiBackupDatabase").trigger();
        const QString target = QDir::toNativeSeparators(path(QString::fromLatin1(c.written)));
        EXPECT_TRUE(QFile::exists(target)) << m_messages.lastText().toStdString();
        EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information),
                  QStringList{QStringLiteral("The current database was successfully backed up to the following "
                                             "file: \r\n")
                              + target});
        // After a backup, the current database is open again under the same description.
        EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
        EXPECT_EQ(m_window->dbcDatabaseName->currentText(), QStringLiteral("Main Database"));
    }
}

TEST_F(MainCommands, BackupOverAnExistingFileAsksFirst)
{
    start();
    const QString target = QDir::toNativeSeparators(path(QStringLiteral("Herd.zip")));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    saveDialogAnswers(target);

    m_messages.queueAnswer(false);
    item("mnuiBackupDatabase").trigger();
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question),
              QStringList{QStringLiteral("The file: ") + target
                          + QStringLiteral(" already exits.\r\n\r\nDo you want to overwrite this file?")});
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("Backup was cancelled as requested."));
    // Seven bytes is the length of "keep me", so No left the file untouched.
    EXPECT_EQ(QFileInfo(target).size(), 7);

    m_messages.clear();
    m_messages.queueAnswer(true);
    item("mnuiBackupDatabase").trigger();
    // Yes overwrites the file in place, and no numbered name such as Herd_2.zip is made instead.
    EXPECT_GT(QFileInfo(target).size(), 7);
    EXPECT_EQ(lastLine(m_messages.lastText()), target);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Herd_2.zip"))));
}

TEST_F(MainCommands, BackupCancelledInTheDialogDoesNothing)
{
    start();
    // An empty path makes the backup do nothing, not even show a message, and the database stays
    // open.
    saveDialogAnswers(QString());
    item("mnuiBackupDatabase").trigger();
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
}

TEST_F(MainCommands, RestoreTakesABackupBack)
{
    start();
    const QString archive = QDir::toNativeSeparators(path(QStringLiteral("Herd.zip")));
    saveDialogAnswers(archive);
    // The backup made here is the archive the restore takes back.
    item("mnuiBackupDatabase").trigger();
    ASSERT_TRUE(QFile::exists(archive));

    // No at the question: nothing is asked further.
    m_messages.clear();
    m_messages.queueAnswer(false);
    bool dialogRan = false;
    m_window->OpenDialogExecute = [&](const QString&) {
        dialogRan = true;
        return archive;
    };
    item("mnuiRestoreDatabase").trigger();
    // No at the question stops the restore before the open dialog, leaving just the question as
    // the one message.
    EXPECT_FALSE(dialogRan);
    EXPECT_EQ(m_messages.count(), 1);

    m_messages.clear();
    // Every question from here on is answered Yes.
    m_messages.setDefaultAnswer(true);
    item("mnuiRestoreDatabase").trigger();
    EXPECT_TRUE(dialogRan);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("Database was successfully restored."))
        << m_messages.errors().join(" | ").toStdString();
    EXPECT_EQ(m_window->dbcDatabaseName->currentText(), QStringLiteral("Main Database"));
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
}

TEST_F(MainCommands, RestoreOfABrokenArchiveSaysSo)
{
    start();
    const QString broken = path(QStringLiteral("Broken.zip"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file that only has a .zip name makes the restore fail, yet the current database stays
    // open.
    file.write("not a zip archive");
    file.close();
    m_messages.setDefaultAnswer(true);
    openDialogAnswers(broken);
    item("mnuiRestoreDatabase").trigger();
    EXPECT_EQ(m_messages.errors().last(),
              QStringLiteral("Cannot restore the selected database due to errors.\r\nPlease re-start your computer and "
                             "try again."));
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
}

TEST_F(MainCommands, OptimizeRunsOnTheDatabaseAndTheCommonFolderAndReopens)
{
    start();
    m_messages.queueAnswer(false);
    // No at the question does nothing more, so the question is the only message.
    item("mnuiOptimizeDatabase").trigger();
    EXPECT_EQ(m_messages.count(), 1);

    m_messages.clear();
    m_messages.queueAnswer(true);
    item("mnuiOptimizeDatabase").trigger();
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question),
              QStringList{QStringLiteral("Optimizing the current database could take several minutes.\r\nDo you want to "
                                         "do it now?")});
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("Successfully optimized the current database."))
        << m_messages.errors().join(" | ").toStdString();
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
    // Both the herd table and the common database are open again after optimizing.
    EXPECT_TRUE(DM_Livestock->dbCommon->isOpen());
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));
}
