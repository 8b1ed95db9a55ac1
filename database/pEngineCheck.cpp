/*
 * Proves at start-up that the linked table engine can really be used, and builds the message shown
 * when it cannot. CheckTableEngine opens a throw-away database in its own Session and records the
 * engine version and the first failure in one report. That database lives inside a QTemporaryDir,
 * which removes the folder when the function returns. TableEngineMissingMessage turns that failure
 * text into the closing message that names the program folder.
 */
#include "database/pEngineCheck.h"

#include "platform/core/ProgramFolders.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/TableStore.h"

#include <QDir>
#include <QTemporaryDir>

namespace ts = Platform::TableStore;

TableEngineReport CheckTableEngine(const QString& scratchParent)
{
    TableEngineReport report;
    // Qt replaces the trailing XXXXXX with random characters, so two checks running at once get
    // separate folders. An empty parent falls back to the system temporary folder.
    QTemporaryDir scratch(scratchParent.isEmpty() ? QDir::tempPath() + QStringLiteral("/PastorinEngineCheck-XXXXXX")
                                                  : scratchParent + QStringLiteral("/EngineCheck-XXXXXX"));
    if (!scratch.isValid()) {
        report.failure = QStringLiteral("cannot create a scratch folder: ") + scratch.errorString();
        return report;
    }
    // A session of its own, so the check leaves nothing registered in the program's one.
    ts::Session session;
    try {
        ts::Database& db = session.addDatabase(QStringLiteral("EngineCheck"), scratch.path());
        db.open();
        report.version = db.scalar(QStringLiteral("SELECT sqlite_version()")).toString();
        db.execute(QStringLiteral("CREATE TABLE \"Check\" (\"ID\" INTEGER PRIMARY KEY, \"Text\" TEXT)"));
        db.execute(QStringLiteral("INSERT INTO \"Check\" (\"ID\", \"Text\") VALUES (?, ?)"),
                   {1, QStringLiteral("Pastorin")});
        const QString back = db.scalar(QStringLiteral("SELECT \"Text\" FROM \"Check\" WHERE \"ID\" = 1")).toString();
        // A row that does not read back is reported before the integrity check runs, so failure
        // holds only the first problem found. Any integrity text other than "ok" becomes part of
        // the failure.
        if (back != QLatin1String("Pastorin"))
            report.failure = QStringLiteral("a row written to the scratch database did not read back");
        else if (const QString check = db.integrityCheck(); check != QLatin1String("ok"))
            report.failure = QStringLiteral("the integrity check failed: ") + check;
        db.checkpointAndClose();
    } catch (const std::exception& e) {
        Platform::loggedQuietly("CheckTableEngine", "the main window tells it as why the program cannot start");
        report.failure = QString::fromUtf8(e.what());
    }
    // This runs after the try block, so the session is closed on success and on failure alike,
    // before the QTemporaryDir removes the scratch folder at return.
    session.closeAll();
    // An empty version with no other failure still fails the check, so ok is true only when a
    // version was read and every step passed.
    if (report.version.isEmpty() && report.failure.isEmpty())
        report.failure = QStringLiteral("the engine reports no version");
    report.ok = report.failure.isEmpty();
    return report;
}

QString TableEngineMissingMessage(const QString& programFolder, const QString& failure)
{
    QString text = QStringLiteral("The table engine of the program cannot be used");
    // Without a failure text the first sentence ends right after "cannot be used".
    if (!failure.isEmpty())
        text += QStringLiteral(": ") + failure;
    text += QStringLiteral(".\r\n\r\nPlease install the program files again in ") + AddBackslash(programFolder);
    return text;
}
