// The Report Manager over the shipped "Main Database": Create, Add, Edit Name, Remove
// (the file stays), Edit, Preview (also by double click) and Print (to a PDF read back),
// the names that must not reach outside the reports folder or cost another report its
// file, and a report whose query tries to change a table.

#include "screens/reports/fReportManager.h"
#include "screens/reports/pReportManager.h"
#include "tests/FormFixture.h"
#include "tests/QueuedInput.h"

#include "database/pHerdDatabase.h"

#include "platform/core/FileDialogs.h"
#include "platform/core/Progress.h"
#include "platform/grid/DataGrid.h"
#include "platform/reports/ReportWizardWindow.h"
#include "platform/reports/SRW.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include <functional>

namespace ts = Platform::TableStore;
using Platform::Reports::ReportDefinition;

// Tests the Report Manager screen and its helper functions with gtest. Two plain tests check the
// name and path rules directly: IsReportFile, ReportFileForName and FileIsInFolder. The
// ReportManagerTest fixture opens the saved herd and builds a TfrmReportManager over the shared
// reports list table. Each test drives the form by clicking its buttons, while QueuedInput, the
// file dialog recorder and m_messages hand out the answers its prompts consume in order, so every
// answer must be queued before the click that asks for it. Printing is sent to a PDF through
// TSRW::setPrinterChooser, which TearDown clears again.
TEST(ReportManagerRules, ReportFilesByTheirExtension)
{
    // Pairs a path with whether it must be taken as a report file.
    struct Case {
        const char* path;
        bool report;
    };
    // Only a last extension of SRW, in any letter case, counts. A further extension, a longer
    // extension, a bare SRW name, a name made only of the extension, an empty path and a trailing
    // space all fail.
    const Case cases[] = {
        {"C:/Reports/Herd.SRW", true}, {"/r/herd.srw", true}, {"/r/Herd.Srw", true}, {"/r/Herd.SRW.txt", false},
        {"/r/x.SRWX", false},          {"/r/SRW", false},     {".SRW", false},       {"", false},
        {"/r/Herd.srw ", false},
    };
    // Streaming the path names the failing case in the output.
    for (const Case& c : cases)
        EXPECT_EQ(IsReportFile(QString::fromUtf8(c.path)), c.report) << c.path;
}

TEST(ReportManagerRules, NewReportFilesStayInTheReportsFolder)
{
    // The temporary folder only serves as a base for the paths; it is removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    const QString folder = dir.path();
    struct Case {
        const char* name;
        const char* file; // within the folder
    };
    // The expected files show the rules. Each slash, backslash, colon and question mark becomes an
    // underscore, and a name of only dots becomes a single underscore. A reserved device name gets
    // a leading underscore, and trailing dots and spaces are dropped before the extension is
    // added.
    const Case cases[] = {
        {"Herd Summary", "Herd Summary.SRW"},
        {"../../etc/passwd", ".._.._etc_passwd.SRW"},
        {"..", "_.SRW"},
        {"a/b\\c", "a_b_c.SRW"},
        {"C:\\Windows\\x", "C__Windows_x.SRW"},
        {"CON", "_CON.SRW"},
        {"Bulls: 2024?", "Bulls_ 2024_.SRW"},
        {"trailing. ", "trailing.SRW"},
    };
    for (const Case& c : cases) {
        const QString file = ReportFileForName(folder, QString::fromUtf8(c.name));
        EXPECT_EQ(file, QDir(folder).filePath(QString::fromUtf8(c.file))) << c.name;
        // Every produced path must also pass the containment check.
        EXPECT_TRUE(FileIsInFolder(file, folder)) << c.name;
    }
    // A name of only spaces gives no file at all.
    EXPECT_TRUE(ReportFileForName(folder, QStringLiteral("  ")).isEmpty());
    // Containment means directly in the folder: a parent step and a subfolder both fail.
    EXPECT_FALSE(FileIsInFolder(folder + QStringLiteral("/../x.SRW"), folder));
    EXPECT_FALSE(FileIsInFolder(folder + QStringLiteral("/sub/x.SRW"), folder));
}

// Each test runs against the installed program with the saved herd open. The form is rebuilt for
// each test, but the list table belongs to DM_VRKLists, so rows added earlier in a test stay
// visible to its later steps.
class ReportManagerTest : public FormTest<TfrmReportManager> {
protected:
    void SetUp() override
    {
        testApplication("test_screens_reports");
        InstalledProgram::SetUp();
        // The base setup can fail fatally; returning then skips starting modules and opening the
        // herd.
        if (HasFatalFailure())
            return;
        // Routes the form's input prompts to the queue, so create, add and Edit Name take their
        // answers from input.answers in order.
        SetInputQuery(&input);
        QString description, folder;
        startModules();
        ASSERT_NO_FATAL_FAILURE(openSavedHerd(&description, &folder));
        // The folder comes from the saved settings. The first test expects it not to exist yet, so
        // Create has to make it.
        reportsFolder = SavedSettings.ReportsPath;
        ASSERT_FALSE(reportsFolder.isEmpty());
        form = std::make_unique<TfrmReportManager>();
        form->SetParams({folder, description, reportsFolder, DM_VRKLists->tblReportsList});
    }
    void TearDown() override
    {
        // Destroys the form while the hooks are still set, then clears the printer chooser and
        // input query so the next test starts without them.
        form.reset();
        Platform::Reports::TSRW::setPrinterChooser(nullptr);
        SetInputQuery(nullptr);
        FormTest::TearDown();
    }

    ts::Table& list() { return *DM_VRKLists->tblReportsList; }
    // Walks the table from first to eof, which leaves the cursor past the last row. Tests
    // therefore call selectReport again before clicking a button that acts on the current row.
    QStringList names()
    {
        QStringList out;
        for (list().first(); !list().eof(); list().next())
            out << list().fieldByName(QStringLiteral("Report Name")).asString();
        return out;
    }
    // locate moves the cursor to the matching row and returns whether one was found.
    bool selectReport(const QString& name) { return list().locate(QStringLiteral("Report Name"), name); }
    // Creates a report through the Create button.
    void create(const QString& name)
    {
        // One queued answer serves the name prompt; tests that expect a question before it queue
        // that answer through m_messages first.
        input.answers.push_back(name);
        click("bitbtnCreate");
    }
    // A report file listing the herd's tag numbers, added under a name.
    QString writeReport(const QString& fileName, const QString& sql, const QString& title = QStringLiteral("Tags"))
    {
        // Saves the definition directly, without the form, so the file exists with no list row
        // until add is called.
        ReportDefinition r;
        r.title = title;
        r.sourceTable = QStringLiteral("LivestockData");
        r.sql = sql;
        r.columns = {Platform::Reports::DefaultReportColumn(QStringLiteral("Tag No"))};
        r.sortFields = {QStringLiteral("Tag No")};
        // mkpath comes first because the reports folder may not exist yet.
        QDir().mkpath(reportsFolder);
        const QString file = QDir(reportsFolder).filePath(fileName);
        QString reason;
        EXPECT_TRUE(Platform::Reports::SaveReportFile(file, r, reason)) << reason.toStdString();
        return file;
    }
    void add(const QString& file, const QString& name)
    {
        // The file dialog answer is queued before the name, matching the order in which Add asks.
        dialogs.queueAnswer(file);
        input.answers.push_back(name);
        click("bitbtnAdd");
    }
    Platform::Reports::ReportWizardWindow* designer() { return form->SRW_Reports()->window(); }
    // Counts rows straight from the herd database, independently of the form.
    qint64 herdRows(const char* table) { return DM_Livestock->dbLivestock->rowCount(QString::fromLatin1(table)); }

    QueuedInput input;
    Platform::FileDialogRecorder dialogs;
    QString reportsFolder;
};

TEST_F(ReportManagerTest, CreateMakesTheFolderTheFileAndTheRow)
{
    // The folder must be missing here, which shows that Create makes it.
    ASSERT_FALSE(QFileInfo::exists(reportsFolder));
    create(QStringLiteral("Herd Summary"));
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    const QString file = QDir(reportsFolder).filePath(QStringLiteral("Herd Summary.SRW"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    ASSERT_TRUE(selectReport(QStringLiteral("Herd Summary")));
    EXPECT_TRUE(SameReportFile(list().fieldByName(QStringLiteral("Report Path")).asString(), file));
    // The lookup field shows native separators, so they are converted before it is compared with
    // the file.
    EXPECT_EQ(QDir::fromNativeSeparators(child<QLineEdit>("wwDBComboDlg1")->text()), file);
    ReportDefinition r;
    QString reason;
    ASSERT_TRUE(Platform::Reports::LoadReportFile(file, r, reason));
    EXPECT_EQ(r.title, QStringLiteral("Herd Summary"));
    ASSERT_NE(designer(), nullptr);
    EXPECT_TRUE(designer()->isVisible());
    // Each recorded title joins the caption and the prompt with a bar.
    EXPECT_EQ(input.titles.value(0), QStringLiteral("Report Name|What do you want to call the report?"));

    // Blank: asked whether to enter one; No stops; Yes and blank again says so.
    m_messages.queueAnswer(false);
    create(QString());
    m_messages.queueAnswer(true);
    input.answers.push_back(QStringLiteral(" "));
    create(QString());
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("The report file name cannot be blank."));
    // Neither blank attempt added a row.
    EXPECT_EQ(names(), QStringList{"Herd Summary"});
}

TEST_F(ReportManagerTest, CreateNeverCostsAnotherReportItsFile)
{
    // Tags.SRW is the file Create would pick for the name Tags, which sets up the clash below.
    const QString tags =
        writeReport(QStringLiteral("Tags.SRW"), QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\""));
    // Keeps the file's bytes so a later comparison can show that no step rewrote it.
    const QByteArray original = [&] {
        QFile f(tags);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    add(tags, QStringLiteral("Tag list"));
    ASSERT_EQ(names(), QStringList{"Tag list"});

    // A name in the list is refused before any file is touched.
    create(QStringLiteral("TAG LIST"));
    EXPECT_EQ(m_messages.lastText(), ReportNameUsedMessage());
    // A new name whose file another row uses: refused, no question of overwriting.
    const int questions = m_messages.count(Platform::MessageKind::Question);
    create(QStringLiteral("Tags"));
    EXPECT_EQ(m_messages.lastText(), ReportFileInUseMessage(tags, QStringLiteral("Tag list")));
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), questions);
    // A name that only reads like a path stays in the reports folder.
    create(QStringLiteral("../Tags"));
    // The name is turned into .._Tags.SRW inside the folder, while the row keeps the name as
    // typed.
    EXPECT_TRUE(QFileInfo::exists(QDir(reportsFolder).filePath(QStringLiteral(".._Tags.SRW"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(reportsFolder).filePath(QStringLiteral("../Tags.SRW"))));
    QFile f(tags);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);
    // The expected order is the table's own order, not the order of creation.
    EXPECT_EQ(names(), (QStringList{"../Tags", "Tag list"}));

    // An existing file no row uses: asked (No as the default); No keeps file and list.
    const QString loose = writeReport(QStringLiteral("Loose.SRW"), QStringLiteral("SELECT 1"), QStringLiteral("Loose"));
    m_messages.queueAnswer(false);
    create(QStringLiteral("Loose"));
    EXPECT_EQ(m_messages.recorded().last().text, OverwriteReportQuestion(QStringLiteral("Loose")));
    EXPECT_TRUE(m_messages.recorded().last().defaultNo);
    // After No the list still has its two rows.
    EXPECT_EQ(names().size(), 2);
    ReportDefinition r;
    QString reason;
    ASSERT_TRUE(Platform::Reports::LoadReportFile(loose, r, reason));
    EXPECT_EQ(r.title, QStringLiteral("Loose"));
    // Yes replaces it with the new empty report.
    m_messages.queueAnswer(true);
    create(QStringLiteral("Loose"));
    ASSERT_TRUE(Platform::Reports::LoadReportFile(loose, r, reason));
    // Yes replaced the file with a new report whose query is empty.
    EXPECT_TRUE(r.sql.isEmpty());
    EXPECT_EQ(names().size(), 3);
}

TEST_F(ReportManagerTest, AddRenameAndRemoveKeepingTheFile)
{
    const QString file =
        writeReport(QStringLiteral("Herd Summary.SRW"), QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\""));
    // The row has no name yet: it is named after the file, shown for editing.
    dialogs.queueAnswer(file);
    input.answers.push_back(std::nullopt); // Cancel: nothing added
    click("bitbtnAdd");
    EXPECT_EQ(input.shownValues.value(0), QStringLiteral("Herd Summary.SRW"));
    EXPECT_TRUE(names().isEmpty());
    // The recorder keeps the folder and filters of the last dialog request.
    EXPECT_EQ(dialogs.lastRequest().folder, reportsFolder);
    EXPECT_EQ(dialogs.lastRequest().filters, QStringList{"Reports (*.SRW)"});

    add(file, QStringLiteral("Herd Summary.SRW"));
    EXPECT_EQ(names(), QStringList{"Herd Summary.SRW"});
    // The same file again makes a new row; its taken name asks for another.
    dialogs.queueAnswer(file);
    input.answers.push_back(QStringLiteral("Herd Summary.SRW"));
    input.answers.push_back(QStringLiteral("Second copy"));
    click("bitbtnAdd");
    EXPECT_EQ(names(), (QStringList{"Herd Summary.SRW", "Second copy"}));

    // Edit Name: blank is refused, a new name is kept.
    ASSERT_TRUE(selectReport(QStringLiteral("Second copy")));
    // An empty answer is refused with a message; the second click supplies a real name.
    input.answers.push_back(QString());
    click("bitbtnEditName");
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("The report name cannot be blank."));
    input.answers.push_back(QStringLiteral("Cows by breed"));
    click("bitbtnEditName");
    // Edit Name uses a different prompt from Create.
    EXPECT_EQ(input.titles.last(), QStringLiteral("Report Name|Please enter a brief description of the report:"));
    // The renamed row now sorts ahead of the other one.
    EXPECT_EQ(names(), (QStringList{"Cows by breed", "Herd Summary.SRW"}));

    // Remove asks; No keeps the row, Yes removes it and the file stays.
    ASSERT_TRUE(selectReport(QStringLiteral("Cows by breed")));
    m_messages.queueAnswer(false);
    click("bitbtnRemove");
    EXPECT_EQ(m_messages.lastText(),
              QStringLiteral("Are you sure you want to remove the current report from the Report Manager?"));
    EXPECT_EQ(names().size(), 2);
    // names() moved the cursor, so the row is selected again before the second Remove.
    ASSERT_TRUE(selectReport(QStringLiteral("Cows by breed")));
    m_messages.queueAnswer(true);
    click("bitbtnRemove");
    EXPECT_EQ(names(), QStringList{"Herd Summary.SRW"});
    // Removing drops only the row; the report file stays on disk.
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(ReportManagerTest, PreviewOpensTheDesignerOnItsPreview)
{
    const QString file =
        writeReport(QStringLiteral("Tags.srw"), QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\""));
    add(file, QStringLiteral("Tags"));
    ASSERT_TRUE(selectReport(QStringLiteral("Tags")));
    // A double click on the grid acts like Preview.
    emit child<Platform::DataGrid>("wwDBGrid1")->doubleClicked();
    ASSERT_NE(designer(), nullptr);
    EXPECT_TRUE(designer()->isVisible());
    EXPECT_TRUE(designer()->previewShown());
    EXPECT_TRUE(designer()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(designer()->report().title, QStringLiteral("Tags"));
    // At least one page must have been rendered.
    EXPECT_GE(designer()->previewPages(), 1);
    // Closes without the question about unsaved changes, so no queued answer is needed.
    designer()->closeWithoutAsking();

    // Edit opens it on the Design page.
    click("bitbtnEditReport");
    EXPECT_TRUE(designer()->isVisible());
    EXPECT_FALSE(designer()->previewShown());
    designer()->closeWithoutAsking();

    // A path that is not a report file: nothing opens and nothing is said.
    const QString other = QDir(reportsFolder).filePath(QStringLiteral("notes.txt"));
    QFile(other).open(QIODevice::WriteOnly);
    list().edit();
    list().fieldByName(QStringLiteral("Report Path")).setValue(other);
    list().post();
    // Neither Preview nor Print may add a message for such a path.
    const int said = m_messages.count();
    click("bitbtnPreview");
    click("bitbtnPrint");
    EXPECT_EQ(m_messages.count(), said);
    EXPECT_FALSE(designer()->isVisible());
    // No path at all is said.
    list().edit();
    // A null path is reported as blank.
    list().fieldByName(QStringLiteral("Report Path")).setValue(QVariant());
    list().post();
    click("bitbtnPreview");
    EXPECT_EQ(m_messages.lastText(), ReportPathBlankMessage());

    // A report file that is not one of ours is said so.
    const QString broken = QDir(reportsFolder).filePath(QStringLiteral("Broken.SRW"));
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("garbage");
    b.close();
    add(broken, QStringLiteral("Broken"));
    ASSERT_TRUE(selectReport(QStringLiteral("Broken")));
    click("bitbtnPreview");
    EXPECT_TRUE(m_messages.lastText().startsWith(QStringLiteral("The report file cannot be opened:")))
        << m_messages.lastText().toStdString();
}

// A second Preview, made while the Report Manager is the active window and the first
// preview stays open behind it, brings the preview to the front on the second report.
TEST_F(ReportManagerTest, ASecondPreviewComesToTheFront)
{
    // The two reports have different titles, so the window in front can be told apart by its
    // title.
    add(writeReport(QStringLiteral("Tags.SRW"), QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\""),
                    QStringLiteral("Tags")),
        QStringLiteral("Tags"));
    add(writeReport(QStringLiteral("Bulls.SRW"), QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\""),
                    QStringLiteral("Bulls")),
        QStringLiteral("Bulls"));
    form->show();
    for (const char* name : {"Tags", "Bulls"}) {
        SCOPED_TRACE(name);
        // The manager is made active before each Preview, so on the second pass the first preview
        // sits behind it.
        QApplication::setActiveWindow(form.get());
        ASSERT_EQ(QApplication::activeWindow(), form.get());
        ASSERT_TRUE(selectReport(QString::fromLatin1(name)));
        click("bitbtnPreview");
        // Lets pending activation events run before the active window is checked.
        QApplication::processEvents();
        ASSERT_NE(designer(), nullptr);
        EXPECT_TRUE(designer()->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), designer());
        EXPECT_EQ(designer()->report().title, QString::fromLatin1(name));
    }
}

TEST_F(ReportManagerTest, PrintListsEveryTagOfTheHerdOnLetterPortrait)
{
    // The printed text is read back through pdftotext, so the test is skipped without it.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ts::Database& herd = *DM_Livestock->dbLivestock;
    // Replaces the herd with 90 known tags. All are padded to three digits, so no tag is a
    // substring of another and each contains check is exact.
    herd.execute(QStringLiteral("DELETE FROM \"LivestockData\""));
    QStringList tags;
    for (int i = 1; i <= 90; ++i) {
        tags << QStringLiteral("TAG-%1").arg(i, 3, 10, QLatin1Char('0'));
        // Each Animal ID is 9999 followed by i padded to 11 digits; for example i = 7 gives
        // 999900000000007.
        herd.execute(QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\") VALUES (?, ?)"),
                     {QStringLiteral("9999%1").arg(i, 11, 10, QLatin1Char('0')), tags.last()});
    }
    const QString file =
        writeReport(QStringLiteral("Tags.SRW"), QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\""));
    add(file, QStringLiteral("Tags"));
    const QString pdf = QDir(reportsFolder).filePath(QStringLiteral("printed.pdf"));
    QPageLayout layout;
    // Sends the print job to the PDF, records the page layout it was given, and returns true so
    // printing goes on.
    Platform::Reports::TSRW::setPrinterChooser([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        layout = printer.pageLayout();
        return true;
    });
    // Unsaved changes in the designer are asked about first; No leaves the file alone.
    click("bitbtnEditReport");
    designer()->findChild<QLineEdit*>(QStringLiteral("edtTitle"))->setText(QStringLiteral("Changed"));
    designer()->setModified(true);
    // No answers the unsaved-changes question, so the file keeps its old title.
    m_messages.queueAnswer(false);
    ASSERT_TRUE(selectReport(QStringLiteral("Tags")));
    click("bitbtnPrint");
    EXPECT_TRUE(m_messages.texts(Platform::MessageKind::Question).last().contains(QStringLiteral("not saved")));
    ReportDefinition r;
    QString reason;
    ASSERT_TRUE(Platform::Reports::LoadReportFile(file, r, reason));
    EXPECT_EQ(r.title, QStringLiteral("Tags"));
    EXPECT_FALSE(designer()->isVisible()); // closed after printing

    // The layout was captured when the chooser ran, so it reflects what the print job used.
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    QProcess p;
    // -layout keeps the columns in place and - writes the text to standard output; the wait is
    // capped at 30 seconds.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& tag : tags)
        EXPECT_TRUE(text.contains(tag)) << tag.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tag No")));
}

TEST_F(ReportManagerTest, AReportThatTriesToChangeATableChangesNothing)
{
    // Row counts taken before, to be compared once every query has been tried.
    const qint64 animals = herdRows("LivestockData");
    const qint64 breeds = herdRows("BreedList");
    const QString pdf = QDir(reportsFolder).filePath(QStringLiteral("none.pdf"));
    Platform::Reports::TSRW::setPrinterChooser([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    // The queries try to delete, to chain a second statement, to drop a table, to rewrite the
    // reports list and to attach another database.
    const char* hostile[] = {
        "DELETE FROM \"LivestockData\"",   "SELECT 1; DELETE FROM \"LivestockData\"",
        "DROP TABLE \"BreedList\"",        "UPDATE \"common\".\"ReportsList\" SET \"Report Path\" = '/etc/passwd'",
        "ATTACH DATABASE 'x.sqlite' AS x",
    };
    int n = 0;
    for (const char* sql : hostile) {
        const QString name = QStringLiteral("Hostile %1").arg(++n);
        // Each query gets its own file and row, named by its number.
        add(writeReport(name + QStringLiteral(".SRW"), QString::fromLatin1(sql)), name);
        ASSERT_TRUE(selectReport(name));
        click("bitbtnPreview");
        // The preview says why it is empty, as Print does.
        QLabel* problem = nullptr;
        // Finds the designer among the top-level windows by its object name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("SRW_Reports"))
                problem = w->findChild<QLabel*>(QStringLiteral("lblPreviewProblem"));
        ASSERT_NE(problem, nullptr);
        EXPECT_FALSE(problem->isHidden()) << sql;
        EXPECT_TRUE(
            problem->text().startsWith(QStringLiteral("The report cannot be previewed: its query cannot be run.\r\n")))
            << problem->text().toStdString();
        // Print is tried as well; its error is checked after the loop.
        click("bitbtnPrint");
    }
    // Neither herd table lost or gained rows, and no row path was rewritten.
    EXPECT_EQ(herdRows("LivestockData"), animals);
    EXPECT_EQ(herdRows("BreedList"), breeds);
    for (list().first(); !list().eof(); list().next())
        EXPECT_NE(list().fieldByName(QStringLiteral("Report Path")).asString(), QStringLiteral("/etc/passwd"));
    // No query reached the printer, so the PDF was never written.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(m_messages.errors().last().contains(QStringLiteral("cannot be printed")))
        << m_messages.errors().last().toStdString();
}

// While a report's query runs the window is painted: nothing of the report before shows
// meanwhile, neither its pages nor why it could not run, nor the designer's message line
// about an earlier query.
TEST_F(ReportManagerTest, ARunStartsWithNothingOfTheRunBefore)
{
    // A report whose query fails first leaves a reason on the preview and an error on the message
    // line for the next run to clear.
    add(writeReport(QStringLiteral("Broken.SRW"), QStringLiteral("SELECT nothing FROM nowhere")),
        QStringLiteral("Broken"));
    add(writeReport(QStringLiteral("Tags.SRW"), QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\"")),
        QStringLiteral("Tags"));
    ASSERT_TRUE(selectReport(QStringLiteral("Broken")));
    click("bitbtnPreview");
    auto* problem = designer()->findChild<QLabel*>(QStringLiteral("lblPreviewProblem"));
    auto* message = designer()->findChild<QLabel*>(QStringLiteral("lblQueryResult"));
    auto* pages = designer()->findChild<QWidget*>(QStringLiteral("pvReport"));
    ASSERT_TRUE(problem && message && pages);
    ASSERT_FALSE(problem->isHidden());
    // Testing the query once fills the message line.
    designer()->findChild<QPushButton*>(QStringLiteral("btnTestQuery"))->click();
    ASSERT_TRUE(message->text().startsWith(QStringLiteral("The query cannot be run"))) << message->text().toStdString();

    // What the window shows each time a query starts.
    struct Seen : Platform::ProgressView {
        std::function<QString()> look;
        QStringList looks;
        void showProgress(const Platform::ProgressState&) override { looks << look(); }
        void updateProgress(const Platform::ProgressState&) override {}
        void closeProgress() override {}
    } seen;
    // Visibility prints as 0 or 1, so a blank start reads as the fixed text expected below.
    seen.look = [&] {
        return QStringLiteral("reason '%1' shown %2, message '%3', pages shown %4")
            .arg(problem->text())
            .arg(problem->isVisible())
            .arg(message->text())
            .arg(pages->isVisible());
    };
    // setProgressView returns the previous view, which is put back after the runs.
    Platform::ProgressView* before = Platform::setProgressView(&seen);
    ASSERT_TRUE(selectReport(QStringLiteral("Tags")));
    // Runs the sound report, then a failing and a sound test query; each start must show nothing
    // of the run before.
    click("bitbtnPreview");
    EXPECT_TRUE(problem->isHidden());
    designer()->showDesign();
    designer()->findChild<QPlainTextEdit*>(QStringLiteral("edtSql"))->setPlainText(QStringLiteral("SELECT nothing"));
    designer()->findChild<QPushButton*>(QStringLiteral("btnTestQuery"))->click();
    designer()
        ->findChild<QPlainTextEdit*>(QStringLiteral("edtSql"))
        ->setPlainText(QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\""));
    designer()->findChild<QPushButton*>(QStringLiteral("btnTestQuery"))->click();
    // Restored before the assertions, because a failed ASSERT returns early.
    Platform::setProgressView(before);
    ASSERT_FALSE(seen.looks.isEmpty());
    for (const QString& look : seen.looks)
        EXPECT_EQ(look, QStringLiteral("reason '' shown 0, message '', pages shown 0")) << look.toStdString();
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("The query is sound"))) << message->text().toStdString();
}

TEST_F(ReportManagerTest, ShowReportManagerRunsModallyAndRefusesWithoutAList)
{
    // ShowReportManager makes its own form, kept in frmReportManager, so the fixture's form is
    // dropped first.
    form.reset();
    bool shown = false;
    // The zero-delay timer fires inside the modal loop; it records whether the form is visible and
    // modal, then closes it.
    QTimer::singleShot(0, [&] {
        shown = !frmReportManager.isNull() && frmReportManager->isVisible() && frmReportManager->isModal();
        if (frmReportManager)
            frmReportManager->findChild<QPushButton*>(QStringLiteral("bitbtnClose"))->click();
    });
    EXPECT_TRUE(ShowReportManager({QString(), QString(), reportsFolder, DM_VRKLists->tblReportsList}));
    EXPECT_TRUE(shown);
    // Without a list table the call returns false and shows an error.
    EXPECT_FALSE(ShowReportManager({QString(), QString(), reportsFolder, nullptr}));
    EXPECT_TRUE(m_messages.lastText().startsWith(QStringLiteral("Error: cannot initialize the Report Manager.")));
}
