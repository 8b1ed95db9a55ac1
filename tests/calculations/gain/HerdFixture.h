/*
 * Provides the herdtest::Herd gtest base and helpers that build herd tables from their shipped
 * catalog definitions. SetUp points the program folder and the saved settings at the temporary
 * folder, registers and opens the database under the name VRK_Livestock, then calls the virtual
 * createTables, which subclasses override to add tables. Tests insert rows with addAnimal and
 * addWeighing, read fields back with animalValue, and inspect the results log and message boxes
 * through logLines, errors and the recorders. TearDown closes and unregisters the database and
 * resets the global state.
 */
#pragma once

// A tiny herd database in a temporary folder: the program folder, the settings that name
// the herd, the herd tables the performance figures use, and recorders in place of the
// message boxes, the progress window and the text viewer.

#include "data/catalog/TableCatalog.h"
#include "tests/QStringPrinting.h"

#include "database/pVRKCommon.h"
#include "platform/core/AppFolder.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/core/TextFileViewer.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/Table.h"
#include "platform/tablestore/TableDef.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace herdtest {

using namespace Platform::TableStore;

// The shipped definition of a herd table.
inline TableDef shippedDef(const QString& table)
{
    // An unknown table name throws, which fails the test.
    const ShippedData::TableSpec* shipped = ShippedData::shippedCatalog().find(table);
    if (!shipped)
        throw std::runtime_error("no shipped definition of " + table.toStdString());
    return shipped->tableDef();
}

inline TableDef livestockDataDef(bool withCowProblems = true)
{
    // Drops the Cow Problems field when withCowProblems is false.
    TableDef d = shippedDef(QStringLiteral("LivestockData.DB"));
    if (!withCowProblems)
        d.fields.removeAt(d.fieldIndex(QStringLiteral("Cow Problems")));
    return d;
}
inline TableDef rateOfGainDef()
{
    return shippedDef(QStringLiteral("RateOfGain.db"));
}
inline TableDef epdsDef()
{
    return shippedDef(QStringLiteral("EPDs.db"));
}
inline TableDef epdComparisonsDef()
{
    return shippedDef(QStringLiteral("EPDComparisons.DB"));
}
inline TableDef scoreListDef(const QString& name)
{
    return shippedDef(name);
}

class Herd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here stops SetUp, and gtest then skips the test body.
        ASSERT_TRUE(dir.isValid());
        Platform::setApplicationFolderForTesting(dir.path());
        Platform::resetProgressForTesting();
        // Each test starts from default settings, which then name the herd folder and the
        // description "Test Herd"; that description appears in results log headers.
        SavedSettings = recSavedSettings();
        herdFolder = dir.filePath(QStringLiteral("Herd"));
        ASSERT_TRUE(QDir().mkpath(herdFolder));
        SavedSettings.DatabasePath = herdFolder;
        SavedSettings.DatabaseDescription = QStringLiteral("Test Herd");
        // The database is registered under VRK_Livestock, the name that openAnimal and the tables
        // use, and it is opened before createTables needs it.
        db = &Session::instance().addDatabase(QStringLiteral("VRK_Livestock"), herdFolder);
        db->open();
        createTables();
    }
    void TearDown() override
    {
        // Closing the folder before removing the database, then clearing the program folder and
        // the progress state, keeps one test's database and globals out of the next. The temporary
        // folder itself goes with dir.
        Session::instance().closeFolder(herdFolder);
        Session::instance().removeDatabase(QStringLiteral("VRK_Livestock"));
        Platform::resetProgressForTesting();
        Platform::setApplicationFolderForTesting(QString());
    }

    virtual void createTables()
    {
        // These are the default tables; subclasses override createTables to add more.
        db->createTable(livestockDataDef());
        db->createTable(rateOfGainDef());
    }

    // An animal row; values by field name.
    void addAnimal(const QString& id, const QString& tag, const QVariantMap& values = {})
    {
        // Column names are quoted with quoteIdentifier, and each gets one ?. For {"Birth Weight":
        // 80} the statement is INSERT INTO "LivestockData" ("Animal ID","Tag No","Birth Weight")
        // VALUES (?,?,?).
        QStringList cols{QStringLiteral("\"Animal ID\""), QStringLiteral("\"Tag No\"")};
        QVariantList params{id, tag};
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << quoteIdentifier(it.key());
            params << it.value();
        }
        QStringList marks;
        for (int i = 0; i < params.size(); ++i)
            marks << QStringLiteral("?");
        db->execute(QStringLiteral("INSERT INTO \"LivestockData\" (%1) VALUES (%2)")
                        .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    params);
    }

    // A weighing row; an invalid date or weight is left empty.
    void addWeighing(const QString& animalID, const QDate& date, const QVariant& weight,
                     const QVariant& description = {}, const QVariant& days = {})
    {
        // Keys run W00001, W00002 and so on from weighingCounter, so they are unique within a
        // test. An invalid date binds an empty value; weight, description and days go in as given.
        db->execute(QStringLiteral("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", "
                                   "\"Weight\", \"Weight_Description\", \"Days_From_Birth\") VALUES (?,?,?,?,?,?)"),
                    {QStringLiteral("W%1").arg(++weighingCounter, 5, 10, QLatin1Char('0')), animalID,
                     date.isValid() ? QVariant(date) : QVariant(), weight, description, days});
    }

    QVariant animalValue(const QString& id, const QString& field)
    {
        // Reads one field straight from the table by SQL. Tests treat an invalid result as an
        // empty field.
        return db->scalar(
            QStringLiteral("SELECT %1 FROM \"LivestockData\" WHERE \"Animal ID\" = ?").arg(quoteIdentifier(field)),
            {id});
    }

    QStringList logLines(const QString& fileName) const
    {
        QFile f(QDir(herdFolder).filePath(fileName));
        // A missing log file gives an empty list.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(f.readAll());
        // The log is separated by CR LF. A file ending "a\r\nb\r\n\r\n" splits to a, b, "", "",
        // and only the last empty piece is dropped, so the blank final line is kept.
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // after the last CR LF
        return lines;
    }

    // The error boxes without the "Exception Message: " part that ShowError adds inside a
    // handler.
    QStringList errors() const
    {
        QStringList out;
        for (QString text : messages.errors()) {
            // Everything from the marker on is cut, so tests compare only the message text before
            // it.
            const int at = text.indexOf(QStringLiteral("\r\n\r\nException Message: "));
            out << (at >= 0 ? text.left(at) : text);
        }
        return out;
    }

    // Owns the temporary folder, which is removed when the fixture is destroyed.
    QTemporaryDir dir;
    QString herdFolder;
    // Set in SetUp from the Session; it is not owned here.
    Database* db = nullptr;
    // Records message boxes and supplies queued answers in place of real dialogs.
    Platform::MessageRecorder messages;
    Platform::TextFileViewerRecorder viewer;
    // Counts addWeighing calls to make the keys.
    int weighingCounter = 0;
};

// Shorthand for building dates in the case tables.
inline QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

} // namespace herdtest
