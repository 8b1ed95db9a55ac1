// The report component's own parts: the report file read back as written and refused
// when it is not one of ours, the query built from a table and fields, the order of the
// rows, the printed text of values, the read-only run over attached folders and the
// printed pages (read back from a PDF).

#include "platform/core/AppFolder.h"
#include "platform/core/ErrorLog.h"
#include "platform/core/Progress.h"
#include "platform/reports/ReportData.h"
#include "platform/reports/ReportDefinition.h"
#include "platform/reports/ReportRender.h"
#include "platform/tablestore/TableStore.h"

#include "tests/TestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Platform::Reports;
namespace TS = Platform::TableStore;

namespace {

ReportDefinition sampleReport()
{
    ReportDefinition r;
    r.title = QStringLiteral("Herd \"list\" ünd more");
    r.sourceTable = QStringLiteral("LivestockData");
    r.sql = BuildReportSql(r.sourceTable,
                           {QStringLiteral("Tag No"), QStringLiteral("Breed"), QStringLiteral("Birth Weight")});
    r.columns = {{QStringLiteral("Tag No"), QStringLiteral("Tag"), 10, Qt::AlignLeft},
                 {QStringLiteral("Breed"), QString(), 20, Qt::AlignHCenter},
                 {QStringLiteral("Birth Weight"), QStringLiteral("Birth Wt"), 8, Qt::AlignRight}};
    r.sortFields = {QStringLiteral("Tag No")};
    r.groupField = QStringLiteral("Breed");
    r.totalFields = {QStringLiteral("Birth Weight")};
    r.landscape = true;
    return r;
}

// A report file of ours naming that many columns.
QByteArray manyColumns(int count)
{
    QByteArray text = R"({"format": "Pastorin report", "version": 1, "columns": [)";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + QByteArray(R"({"field": "F)") + QByteArray::number(i) + R"("})";
    return text + "]}";
}

// The progress window of the tests: records what it is shown and presses Cancel at the
// given look at it (0: never).
class CancellingWindow : public Platform::ProgressView {
public:
    explicit CancellingWindow(int cancelAtPoll) : m_cancelAt(cancelAtPoll) { Platform::setProgressView(this); }
    ~CancellingWindow() override { Platform::setProgressView(nullptr); }
    void showProgress(const Platform::ProgressState& state) override { shownCancellable = state.cancellable; }
    void updateProgress(const Platform::ProgressState&) override {}
    void closeProgress() override { closed = true; }
    void pollProgress() override
    {
        if (++polls == m_cancelAt) {
            cancelledAt.start();
            Platform::requestProgressCancel();
        }
    }
    int polls = 0;
    QElapsedTimer cancelledAt; // started when Cancel was pressed
    bool shownCancellable = false;
    bool closed = false;

private:
    int m_cancelAt;
};

// The resident memory of this process, now and at its peak so far, in bytes (0 where the
// system does not tell).
qint64 residentBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Lines the report query has left in the error log so far.
int reportQueryLogLines()
{
    QFile log(Platform::errorLogFileName());
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(QString::fromUtf8(log.readAll()).count(QStringLiteral("[RunReportQuery]")));
}

} // namespace

TEST(ReportFile, ReadsBackWhatItWrote)
{
    const ReportDefinition written = sampleReport();
    ReportDefinition read;
    QString reason;
    ASSERT_TRUE(ReadReportDefinition(WriteReportDefinition(written), read, reason)) << reason.toStdString();
    EXPECT_EQ(read, written);
}

TEST(ReportFile, RefusesWhatIsNotOneOfOurs)
{
    struct Case {
        const char* tag;
        QByteArray text;
        const char* reason;
    };
    const Case cases[] = {
        {"empty file", "", "not a report file"},
        {"plain text", "SELECT * FROM x", "not a report file"},
        {"other JSON", R"({"title": "x"})", "not a report file"},
        {"a list", R"([1, 2])", "not a report file"},
        {"no version", R"({"format": "Pastorin report"})", "not a report file"},
        {"newer version", R"({"format": "Pastorin report", "version": 99})", "newer version"},
        // Laying out a hundred thousand columns takes minutes.
        {"too many columns", manyColumns(100000), "more than 200 columns"},
        {"one column too many", manyColumns(ReportColumnLimit + 1), "more than 200 columns"},
    };
    for (const Case& c : cases) {
        ReportDefinition r;
        r.title = QStringLiteral("kept");
        QString reason;
        EXPECT_FALSE(ReadReportDefinition(c.text, r, reason)) << c.tag;
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << c.tag << ": " << reason.toStdString();
        EXPECT_EQ(r.title, QStringLiteral("kept")) << c.tag;
    }
    // Odd values in a file of ours are kept in bounds.
    ReportDefinition r;
    QString reason;
    ASSERT_TRUE(ReadReportDefinition(
        R"({"format": "Pastorin report", "version": 1, "columns": [{"field": "A", "width": -5}, {"width": 3}, {"field": "B", "width": 100000}]})",
        r, reason));
    ASSERT_EQ(r.columns.size(), 2u);
    EXPECT_EQ(r.columns[0].width, 1);
    EXPECT_EQ(r.columns[1].width, 200);
}

TEST(ReportFile, QueryFromTableAndFields)
{
    struct Case {
        const char* table;
        QStringList fields;
        const char* sql;
    };
    const Case cases[] = {
        {"LivestockData", {"Tag No", "Breed"}, R"(SELECT t."Tag No", t."Breed" FROM "LivestockData" t)"},
        {"common.Databases", {"Description"}, R"(SELECT t."Description" FROM "common"."Databases" t)"},
        {"LivestockData", {}, R"(SELECT t.* FROM "LivestockData" t)"},
        {"Odd\"Name", {"a\"b"}, R"(SELECT t."a""b" FROM "Odd""Name" t)"},
        {"", {"Tag No"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildReportSql(QString::fromUtf8(c.table), c.fields), QString::fromUtf8(c.sql)) << c.table;
}

TEST(ReportRows, SortedByGroupThenSortFields)
{
    ReportRows rows;
    rows.columns = {QStringLiteral("Tag"), QStringLiteral("Breed"), QStringLiteral("Weight")};
    rows.rows = {{"b2", "Hereford", 10.0}, {"a1", "angus", 9.0}, {"B1", "Angus", 100.0}, {"c", QVariant(), 2.0}};
    SortReportRows(rows, QStringLiteral("Breed"), {QStringLiteral("Weight")});
    QStringList tags;
    for (const QVariantList& r : rows.rows)
        tags << r[0].toString();
    // Empty first, groups without case, numbers as numbers (9 before 100).
    EXPECT_EQ(tags, (QStringList{"c", "a1", "B1", "b2"}));
    SortReportRows(rows, QString(), {QStringLiteral("No Such Field")});
    EXPECT_EQ(rows.rows.front()[0].toString(), QStringLiteral("c"));
}

TEST(ReportRows, ValueTexts)
{
    struct Case {
        QVariant value;
        const char* text;
    };
    const Case cases[] = {
        {QVariant(), ""},
        {QStringLiteral("2003-07-15"), "07/15/2003"},
        {QStringLiteral("2003-02-30"), "2003-02-30"},
        {QStringLiteral("A-12"), "A-12"},
        {QVariant(512.0), "512"},
        {QVariant(2.345), "2.35"},
        {QVariant(qlonglong(42)), "42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportValueText(c.value), QString::fromUtf8(c.text)) << c.text;
}

class ReportQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(herd.isValid() && common.isValid());
        TS::Database& h = TS::Session::instance().addDatabase(QStringLiteral("VRK_ReportTest"), herd.path());
        h.execute(QStringLiteral("CREATE TABLE \"LivestockData\" (\"Tag No\" ALPHA_TEXT(30), \"Breed\" ALPHA_TEXT(30), "
                                 "\"Birth Weight\" NUMBER)"));
        for (int i = 1; i <= 120; ++i)
            h.execute(QStringLiteral("INSERT INTO \"LivestockData\" VALUES (?, ?, ?)"),
                      {QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')),
                       i % 2 ? QStringLiteral("Angus") : QStringLiteral("Hereford"), 70.0 + i % 5});
        TS::Database* c = TS::Session::instance().findDatabase(common.path());
        ASSERT_NE(c, nullptr);
        c->execute(QStringLiteral("CREATE TABLE \"Databases\" (\"Description\" ALPHA_TEXT(30))"));
        c->execute(QStringLiteral("INSERT INTO \"Databases\" VALUES ('Main Database')"));
        source = {QStringLiteral("VRK_ReportTest"), {{QStringLiteral("common"), common.path()}}};
    }
    void TearDown() override
    {
        TS::Session::instance().closeAll();
        TS::Session::instance().removeDatabase(QStringLiteral("VRK_ReportTest"));
    }
    // SELECT expression is refused at once (not cancelled), with no rows and the reason given.
    void expectRefused(const QString& expression, const QString& reason)
    {
        SCOPED_TRACE(expression.left(80).toStdString());
        CancellingWindow window(0);
        ReportRows rows;
        QString error;
        bool cancelled = false;
        EXPECT_FALSE(RunReportQuery(source, QStringLiteral("SELECT ") + expression, rows, error, &cancelled));
        EXPECT_FALSE(cancelled);
        EXPECT_TRUE(rows.rows.empty());
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
    }
    QTemporaryDir herd, common;
    ReportSource source;
};

TEST_F(ReportQuery, RunsOverTheHerdAndAttachedFoldersAndNeverWrites)
{
    EXPECT_EQ(ReportTables(source), (QStringList{"LivestockData", "common.Databases"}));
    EXPECT_EQ(ReportTableFields(source, QStringLiteral("common.Databases")), QStringList{"Description"});
    ReportRows rows;
    QString error;
    {
        // The designer opened with no table chosen, and a report run that goes well: nothing
        // in the error log.
        QTemporaryDir program;
        Platform::setApplicationFolderForTesting(program.path());
        EXPECT_TRUE(ReportTableFields(source, QString()).isEmpty());
        EXPECT_TRUE(ReportTableFields(source, QStringLiteral("common.")).isEmpty());
        EXPECT_TRUE(RunReportQuery(source,
                                   QStringLiteral("SELECT t.\"Tag No\", d.\"Description\" FROM \"LivestockData\" t, "
                                                  "\"common\".\"Databases\" d WHERE t.\"Tag No\" = 'T001'"),
                                   rows, error))
            << error.toStdString();
        EXPECT_FALSE(QFile::exists(Platform::errorLogFileName()));
        Platform::setApplicationFolderForTesting(QString());
    }
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][1].toString(), QStringLiteral("Main Database"));

    const char* writes[] = {"DELETE FROM \"LivestockData\"", "DELETE FROM \"common\".\"Databases\"",
                            "SELECT 1; DROP TABLE \"LivestockData\"", "UPDATE \"LivestockData\" SET \"Breed\" = 'x'"};
    for (const char* sql : writes) {
        // Refused with the engine's text for the window, and that text in the error log.
        const int logged = reportQueryLogLines();
        EXPECT_FALSE(RunReportQuery(source, QString::fromLatin1(sql), rows, error)) << sql;
        EXPECT_TRUE(rows.rows.empty());
        EXPECT_FALSE(error.isEmpty()) << sql;
        EXPECT_EQ(reportQueryLogLines(), logged + 1) << sql;
    }
    TS::Database* h = TS::Session::instance().findDatabase(QStringLiteral("VRK_ReportTest"));
    EXPECT_EQ(h->rowCount(QStringLiteral("LivestockData")), 120);
    EXPECT_EQ(TS::Session::instance().findDatabase(common.path())->rowCount(QStringLiteral("Databases")), 1);
    EXPECT_FALSE(RunReportQuery({QStringLiteral("VRK_NoSuchDatabase"), {}}, QStringLiteral("SELECT 1"), rows, error));
}

// A query that never ends is stopped by the progress window's Cancel; one that never
// stops giving rows ends at the row limit with the reason; functions a report does not
// need are refused before anything runs.
TEST_F(ReportQuery, AnEndlessQueryIsStoppedByCancelOrByTheRowLimit)
{
    Platform::resetProgressForTesting();
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
    ReportRows rows;
    QString error;
    bool cancelled = false;
    const int logged = reportQueryLogLines();
    {
        CancellingWindow window(3);
        EXPECT_FALSE(
            RunReportQuery(source, endless + QStringLiteral("SELECT count(*) FROM c"), rows, error, &cancelled));
        EXPECT_TRUE(cancelled) << error.toStdString();
        EXPECT_EQ(reportQueryLogLines(), logged); // a cancel is no failure
        EXPECT_TRUE(window.shownCancellable);
        EXPECT_EQ(window.polls, 3);
        EXPECT_TRUE(window.closed);
        EXPECT_FALSE(Platform::progressState().open);
    }
    {
        CancellingWindow window(0);
        EXPECT_FALSE(RunReportQuery(source, endless + QStringLiteral("SELECT x FROM c"), rows, error, &cancelled));
        EXPECT_FALSE(cancelled);
        EXPECT_TRUE(error.contains(QStringLiteral("more than 1,000,000 rows"))) << error.toStdString();
        EXPECT_TRUE(rows.rows.empty());
        EXPECT_TRUE(window.closed);
    }
    {
        // Up to the limit is read whole.
        CancellingWindow window(0);
        ASSERT_TRUE(RunReportQuery(source, endless + QStringLiteral("SELECT x FROM c LIMIT %1").arg(ReportRowLimit),
                                   rows, error))
            << error.toStdString();
        EXPECT_EQ(rows.rows.size(), size_t(ReportRowLimit));
    }
    for (const char* sql : {"SELECT fts3_tokenizer('simple')", "SELECT hex(fts3_tokenizer('simple'))",
                            "SELECT \"Tag No\" FROM \"LivestockData\" WHERE last_insert_rowid() = 0"}) {
        EXPECT_FALSE(RunReportQuery(source, QString::fromLatin1(sql), rows, error)) << sql;
        EXPECT_TRUE(error.contains(QStringLiteral("cannot be used"))) << error.toStdString();
    }
}

// Queries that ran for minutes in one step of the engine, or filled the memory before Cancel
// was looked at: each ends soon after Cancel, or sooner stopped by a limit with the reason,
// and the memory stays under the limit meanwhile.
TEST_F(ReportQuery, HostileQueriesEndSoonAfterCancelAndWithinTheMemoryLimit)
{
    Platform::resetProgressForTesting();
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
    const QString longValues = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c), "
                                              "t(a, b, s) AS (SELECT printf('%.*c', 38000, 'a'), "
                                              "printf('%.*c', 19000, 'a') || 'b', printf('%.*c', 5000, 'b') || 'a') ");
    const QString oneMegabyte = QStringLiteral("printf('%.*c', 60000, 'a') || printf('%.*c', 60000, 'a')");
    enum class Outcome { Done, Cancelled, Stopped };
    struct Case {
        const char* tag;
        QString sql;
        Outcome outcome;
        const char* reason = "";
    };
    const char* tooLong = "longer than 65,536 characters";
    const char* tooWide = "printf (or format) for widths and precisions of more than 65,536 characters";
    const Case cases[] = {
        {"one search for minutes",
         QStringLiteral("SELECT instr(printf('%.*c', 200000000, 'a'), printf('%.*c', 49999, 'a') || 'b')"),
         Outcome::Stopped, tooWide},
        {"a printf building 900 MB", QStringLiteral("SELECT printf('%.*c', 900000000, 'a')"), Outcome::Stopped,
         tooWide},
        {"a replace building 900 MB",
         QStringLiteral("SELECT replace(printf('%.*c', 30000, 'a'), 'a', printf('%.*c', 30000, 'b'))"),
         Outcome::Stopped, tooLong},
        {"texts joined past the limit", QStringLiteral("SELECT ") + oneMegabyte, Outcome::Stopped, tooLong},
        {"rows past the value limit", endless + QStringLiteral("SELECT ") + oneMegabyte + QStringLiteral(" FROM c"),
         Outcome::Stopped, tooLong},
        {"rows just under the value limit", endless + QStringLiteral("SELECT printf('%.*c', 60000, 'a') FROM c"),
         Outcome::Stopped, "more than 256 MB"},
        {"a list growing for ever", endless + QStringLiteral("SELECT group_concat(x) FROM c"), Outcome::Cancelled},
        {"long searches in one row",
         longValues + QStringLiteral("SELECT ") + QStringLiteral("instr(a, b) + ").repeated(50)
             + QStringLiteral("0 FROM t"),
         Outcome::Cancelled},
        {"long replaces in one row",
         longValues + QStringLiteral("SELECT ") + QStringLiteral("length(replace(a, b, 'x')) + ").repeated(50)
             + QStringLiteral("0 FROM t"),
         Outcome::Cancelled},
        {"long trims in one row",
         longValues + QStringLiteral("SELECT ") + QStringLiteral("length(trim(a, s)) + ").repeated(10)
             + QStringLiteral("0 FROM t"),
         Outcome::Cancelled},
        {"long searches in every row", longValues + QStringLiteral("SELECT instr(a, b) FROM c, t"), Outcome::Cancelled},
        {"a sort that never gives its first row", endless + QStringLiteral("SELECT x FROM c ORDER BY x DESC"),
         Outcome::Cancelled},
    };
    // Not minutes: generous for a loaded machine. A query stopped by a limit of its own is
    // given longer: under the sanitizer, on a busy machine, building 256 MB of rows took 15 s.
    constexpr qint64 kSoonAfterCancel = 10000;
    constexpr qint64 kNotMinutes = 60000;
    // The rows' limit, and the engine's and the values' own memory beside it (not checked
    // under the sanitizer, below).
    [[maybe_unused]] constexpr qint64 kMemoryLimit = qint64(384) * 1024 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        [[maybe_unused]] const qint64 before = residentBytes("VmRSS:");
        [[maybe_unused]] const qint64 peakBefore = residentBytes("VmHWM:");
        // Cancel is pressed a fifth of a second in, on a query that would not end by itself.
        CancellingWindow window(c.outcome == Outcome::Cancelled ? 5 : 0);
        QElapsedTimer run;
        run.start();
        ReportRows rows;
        QString error;
        bool cancelled = false;
        EXPECT_EQ(RunReportQuery(source, c.sql, rows, error, &cancelled), c.outcome == Outcome::Done)
            << error.toStdString();
        if (window.cancelledAt.isValid())
            EXPECT_LT(window.cancelledAt.elapsed(), kSoonAfterCancel);
        else
            EXPECT_LT(run.elapsed(), kNotMinutes);
        EXPECT_EQ(cancelled, c.outcome == Outcome::Cancelled) << error.toStdString();
        if (c.outcome == Outcome::Done) {
            ASSERT_EQ(rows.rows.size(), 1u);
            EXPECT_TRUE(rows.rows[0][0].isNull());
        } else {
            EXPECT_TRUE(rows.rows.empty());
        }
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
        EXPECT_TRUE(window.closed);
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizer keeps freed blocks in quarantine.
        EXPECT_LE(residentBytes("VmHWM:"), std::max(peakBefore, before + kMemoryLimit));
#endif
    }
}

// A printf (or format) asking to pad or repeat past the value limit ran for seconds in one
// step of the engine, past Cancel, and gave an empty value: it is refused at once with the
// reason, whether the sizes are arguments or written in the format, in one conversion or
// many; what stays within the limit is the engine's printf.
// LIKE and GLOB match in one step of the engine that Cancel never reaches, for a time that
// grows with the text's length times the pattern's: a long pattern is refused at once.
TEST_F(ReportQuery, ALongLikeOrGlobPatternIsRefusedWithItsReason)
{
    Platform::resetProgressForTesting();
    const QString text = QStringLiteral("printf('%.*c', 60000, 'a')");
    const QString refused[] = {
        text + " LIKE '%' || printf('%.*c', 30000, 'a') || 'b'",
        text + " GLOB '*' || printf('%.*c', 30000, 'a') || 'b'",
        "like('%' || printf('%.*c', 30000, 'a') || 'b', " + text + ")",
    };
    for (const QString& e : refused)
        expectRefused(e, QStringLiteral("pattern too complex"));
    // A pattern of ordinary length still matches.
    CancellingWindow window(0);
    ReportRows rows;
    QString error;
    ASSERT_TRUE(RunReportQuery(
        source, QStringLiteral("SELECT 'Black Angus' LIKE '%angus', 'Hereford' GLOB 'H*' || printf('%.*c', 900, '*')"),
        rows, error))
        << error.toStdString();
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0].toInt(), 1);
    EXPECT_EQ(rows.rows[0][1].toInt(), 1);
}

TEST_F(ReportQuery, APrintfAskingPastTheValueLimitIsRefusedWithItsReason)
{
    Platform::resetProgressForTesting();
    const QString manyUnderTheLimit = QStringLiteral("%.60000c").repeated(8000);
    const QString refused[] = {
        "printf('%.*c', 200000000, 'a')",
        "printf('%.*c', -200000000, 'a')",
        "printf('%.*c', 200000000, char(233))",
        "printf('%.999999999c', 'a')",
        "printf('%.*f', 100000000, 1.5)",
        "printf('%.99999999f', 1.5)",
        "printf('%*d', 200000000, 1)",
        "printf('%-*d', -200000000, 1)",
        "printf('%999999999d', 1)",
        "printf('%!.*g', 100000000, 1.5)",
        "printf('%!.99999999g', 1.5)",
        "printf('%.*s', 200000000, 'abc')",
        "printf('%.*q', 200000000, 'abc')",
        "printf('%.*w', 200000000, 'abc')",
        "printf('%*.*lld', 40000, 40000, 1)",
        "printf('%s %.*c', 'x', 65537, 'a')",
        "printf('%%%n%.*c', 65537, 'a')",
        "format('%.*c', 200000000, 'a')",
        "format('%.99999999f', 1.5)",
        "printf('" + manyUnderTheLimit + "', 'a')",
        "printf(replace(printf('%.*c', 8000, 'x'), 'x', '%.60000c'), 'a')",
    };
    for (const QString& e : refused)
        expectRefused(e, QStringLiteral("the query asks printf (or format) for widths and precisions of more than "
                                        "65,536 characters in one call"));
    // Up to the limit, and sizes the engine reads as small or never reaches, as the engine gives them.
    const QString kept[] = {
        "printf('%.*c', 65535, 'a')",
        "printf('%.*s%.*s', 32768, 'ab', 32768, 'cd')",
        "printf('%5.2f|%-4d|%,d|%q|%w|%!.20g', 3.14159, 7, 1234567, 'it''s', 'a\"b', 0.1)",
        "format('%4294967297d', 7)",
        "printf('%.*c', 4294967301, 'a')",
        "printf('%y%.*c', 200000000, 'a')",
        "printf('%.*c', 'many', 'a')",
        "printf('%d and %s|%.*s', 5)",
    };
    TS::Database* db = TS::Session::instance().findDatabase(herd.path());
    ASSERT_NE(db, nullptr);
    for (const QString& e : kept) {
        SCOPED_TRACE(e.toStdString());
        const QString sql = QStringLiteral("SELECT %1, typeof(%1)").arg(e);
        TS::Statement engine(*db, sql);
        ASSERT_TRUE(engine.step());
        CancellingWindow window(0);
        ReportRows rows;
        QString error;
        ASSERT_TRUE(RunReportQuery(source, sql, rows, error)) << error.toStdString();
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(rows.rows[0][0].toString(), engine.text(0));
        EXPECT_EQ(rows.rows[0][1].toString(), engine.text(1));
    }
}

// A failed query is logged with its start and its length, however long its text.
TEST_F(ReportQuery, AFailedLongQueryLogsItsStartAndItsLength)
{
    const QString filler = QString(1000000, QLatin1Char('x'));
    struct Case {
        const char* tag;
        QString sql;
    };
    const Case cases[] = {
        {"a missing table, a long comment", QStringLiteral("SELECT 1 FROM \"Nowhere\" /* ") + filler + "*/"},
        {"an unended text", QStringLiteral("SELECT '") + filler},
        {"a long unknown name", QStringLiteral("SELECT ") + filler + QStringLiteral(" FROM \"LivestockData\"")},
        {"a refused function", QStringLiteral("SELECT load_extension('") + filler + QStringLiteral("')")},
    };
    QTemporaryDir program;
    Platform::setApplicationFolderForTesting(program.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QFile::remove(Platform::errorLogFileName());
        ReportRows rows;
        QString error;
        EXPECT_FALSE(RunReportQuery(source, c.sql, rows, error));
        QFile log(Platform::errorLogFileName());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("[RunReportQuery]")));
        EXPECT_LT(text.size(), 20000);
        EXPECT_LT(error.size(), 20000);
        EXPECT_TRUE(text.contains(QStringLiteral("(%1 characters in all)").arg(c.sql.size())))
            << text.left(300).toStdString();
    }
    Platform::setApplicationFolderForTesting(QString());
}

TEST_F(ReportQuery, PrintsEveryRowOnLetterPagesWithGroupTotals)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    testApplication("reports_tests");
    ReportDefinition report = sampleReport();
    report.landscape = false;
    ReportRows rows;
    QString error;
    ASSERT_TRUE(RunReportQuery(source, report.sql, rows, error)) << error.toStdString();
    SortReportRows(rows, report.groupField, report.sortFields);

    const QString pdf = QDir(herd.path()).filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    PrepareReportPrinter(printer, report);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const int pages = RenderReport(printer, report, rows, QDate(2026, 12, 13));
    EXPECT_GE(pages, 2);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);

    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (int i = 1; i <= 120; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')))) << i;
    EXPECT_TRUE(text.contains(QStringLiteral("12/13/2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("Breed: Angus")));
    EXPECT_TRUE(text.contains(QStringLiteral("Breed: Hereford")));
    // 60 Angus with weights 70 + i % 5 over odd i: 12 of each of 71, 73, 70, 72, 74 => 4320.
    EXPECT_TRUE(text.contains(QStringLiteral("4320")));
    EXPECT_TRUE(text.contains(QStringLiteral("Report Total")));
    EXPECT_TRUE(text.contains(QStringLiteral("8640")));
}
