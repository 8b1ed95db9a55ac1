/*
 * Checks how ShowError reports an error. The error is written to the log file before any box
 * appears, with a stamp, the text and the bracketed title, and with the pending exception's
 * message when called inside a handler. The progress bar and wait cursor are taken down for the
 * box, and every report beeps once. LogAtBox, a MessageRecorder, takes its snapshot of that state
 * at the moment the box is shown. The tests use the fixture's temporary program folder for the
 * log.
 */
#include "platform/core/Cursor.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Exception.h"
#include "tests/platform/core/ProgramFolderFixture.h"

#include <QRegularExpression>

namespace {

// Abbreviated month and dot, day without a leading zero, four-digit year, then a twelve-hour time
// with a leading zero and AM or PM.
const char* const stampPattern = "[A-Z][a-z]{2}\\. \\d{1,2}, \\d{4}, at (0[1-9]|1[0-2]):[0-5]\\d (AM|PM)";

// Looks at the log at the moment the box is shown.
class LogAtBox : public Platform::MessageRecorder {
public:
    explicit LogAtBox(QString file) : m_file(std::move(file)) {}
    // Captures the log contents, the progress state and the wait cursor before passing the box on,
    // so the tests see them as they were when the box appeared.
    void showError(const QString& text, const QString& title) override
    {
        QFile f(m_file);
        logAtBox = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        progressOpenAtBox = Platform::progressState().open;
        waitCursorAtBox = Platform::isWaitCursorShown();
        MessageRecorder::showError(text, title);
    }
    QByteArray logAtBox;
    // Both flags start true, so a box that is never shown fails the EXPECT_FALSE checks instead of
    // passing.
    bool progressOpenAtBox = true;
    bool waitCursorAtBox = true;

private:
    QString m_file;
};

} // namespace

using ErrorLog = ProgramFolder;

TEST_F(ErrorLog, TimeStampPattern)
{
    // Covers an afternoon hour (14:05 becomes 02:05 PM), midnight as 12 AM and noon as 12 PM. May
    // keeps its dot although its name is not shortened.
    EXPECT_EQ(ErrorLogTimeStamp(QDateTime(QDate(2003, 7, 4), QTime(14, 5))),
              QStringLiteral("Jul. 4, 2003, at 02:05 PM"));
    EXPECT_EQ(ErrorLogTimeStamp(QDateTime(QDate(2003, 12, 25), QTime(0, 30))),
              QStringLiteral("Dec. 25, 2003, at 12:30 AM"));
    EXPECT_EQ(ErrorLogTimeStamp(QDateTime(QDate(2004, 5, 1), QTime(12, 0))),
              QStringLiteral("May. 1, 2004, at 12:00 PM"));
}

TEST_F(ErrorLog, OneLineOutsideAHandlerWrittenBeforeTheBox)
{
    LogAtBox box(GetErrorLogFileName());
    ShowProgressBar(QStringLiteral("working"), 10);
    Platform::WaitCursor wait;
    // Passing true asks for a box. The checks below show the log was complete before the box, and
    // that the box closed the progress bar and hid the wait cursor.
    ShowError(QStringLiteral("Error: cannot open the database."), QStringLiteral("pCommon."), true);

    const QByteArray log = read(GetErrorLogFileName());
    // Two spaces separate the stamp, the text and the bracketed title, and the line ends in CR LF.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1  Error: cannot open the database\\.  \\[pCommon\\.\\]\r\n$")
                                       .arg(QLatin1String(stampPattern)))
                    .match(QString::fromUtf8(log))
                    .hasMatch())
        << log.constData();
    EXPECT_EQ(box.logAtBox, log);
    EXPECT_FALSE(box.progressOpenAtBox);
    EXPECT_FALSE(box.waitCursorAtBox);
    EXPECT_EQ(box.errors(), QStringList{QStringLiteral("Error: cannot open the database.")});
    EXPECT_EQ(box.beeps(), 1);
}

TEST_F(ErrorLog, InsideAHandlerTheExceptionMessageFollows)
{
    try {
        throw Platform::Error(QStringLiteral("Table is busy."));
    } catch (...) {
        // Called inside the catch, the exception's message goes to the log on an indented line of
        // its own. The box text gets the same message after a blank line.
        ShowError(QStringLiteral("Error: cannot post.\r\nPlease contact Tolvane Development for support."),
                  QStringLiteral("dLivestock"), true);
    }
    const QString log = QString::fromUtf8(read(GetErrorLogFileName()));
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^%1  Error: cannot post\\.\r\nPlease contact Tolvane Development for "
                                   "support\\.  \\[dLivestock\\]\r\n     Exception Message: Table is busy\\.\r\n$")
                        .arg(QLatin1String(stampPattern)))
                    .match(log)
                    .hasMatch())
        << qPrintable(log);
    EXPECT_EQ(messages.errors(), QStringList{QStringLiteral(
                                     "Error: cannot post.\r\nPlease contact Tolvane Development for support.\r\n\r\n"
                                     "Exception Message: Table is busy.")});

    // A later report outside any handler is one line again, appended.
    ShowError(QStringLiteral("second"), QStringLiteral("x"), false);
    EXPECT_TRUE(read(GetErrorLogFileName()).endsWith("  second  [x]\r\n"));
    // Four line ends: one inside the first message, one after its title, one after the exception
    // line, and one after the second report.
    EXPECT_EQ(read(GetErrorLogFileName()).count("\r\n"), 4);
}

TEST_F(ErrorLog, WithoutABoxOnlyBeepsAndLogs)
{
    ShowProgressBar(QStringLiteral("working"), 10);
    Platform::WaitCursor wait;
    // Passing false shows no box, yet the report still beeps and is logged, and the progress bar
    // and wait cursor stay as they were.
    ShowError(QStringLiteral("quiet"), QStringLiteral("pCommon."), false);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(messages.beeps(), 1);
    EXPECT_TRUE(Platform::progressState().open);
    EXPECT_TRUE(Platform::isWaitCursorShown());
    EXPECT_TRUE(read(GetErrorLogFileName()).endsWith("  quiet  [pCommon.]\r\n"));
}

TEST_F(ErrorLog, AnUnwritableLogIsReportedAfterTheReportsOwnBox)
{
    QDir(dir.path()).mkdir(QStringLiteral("ErrorLog.txt")); // a folder where the file should be
    // With the log unwritable, the report's own box comes first and a second box tells of the
    // failed log.
    ShowError(QStringLiteral("the report"), QStringLiteral("pCommon."), true);
    EXPECT_EQ(messages.errors(),
              (QStringList{QStringLiteral("the report"), QStringLiteral("Error: cannot log the latest error.")}));
    messages.clear();
    // Even with no box asked for, the failed log is still reported in a box.
    ShowError(QStringLiteral("quiet report"), QStringLiteral("pCommon."), false);
    EXPECT_EQ(messages.errors(), QStringList{QStringLiteral("Error: cannot log the latest error.")});
}
