/*
 * Times the Pasture screen and the pasture wizard's Relocate on the program's herd, each against a
 * raw-SQLite baseline on an untouched copy, and counts where the two herds then disagree.
 * MeasurePastureScreen works in a fixed order: it shows the screen until the pastures grid paints
 * and switches to the animals-in-pastures page. It runs the Relocate through the wizard, replays
 * it with rawRelocate on the copy and compares the pasture rows. It then times
 * UpdateAllCurrentPastures against rawUpdateAllCurrentPastures and compares the texts. The
 * comparisons are meaningful only because both herds start equal and each raw step follows its
 * program step. Any failure throws std::runtime_error, which ends up in times.error, and the
 * screen is freed in every case once it exists.
 */
#include "bench/report/PastureBench.h"
#include "bench/herd/BenchSupport.h"
#include "bench/herd/PaintWatch.h"
#include "bench/herd/RawBaseline.h"

#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pAnimalLists.h"
#include "database/pCurrentPasture.h"
#include "database/pVRKCommon.h"
#include "screens/pasture/fPastureRecords.h"
#include "screens/pasturewizard/fEditAnimalsPastured.h"

#include "platform/core/Messages.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/grid/DataGrid.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Query.h"
#include "platform/tablestore/Table.h"

#include <QByteArray>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace ts = Platform::TableStore;

namespace {

const QString kFrom = QStringLiteral("Pasture 1");
const QString kTo = QStringLiteral("Pasture 2"); // without a season: a record made by the Relocate
// The same date goes to the wizard's calendar and to rawRelocate, so the stays of both herds carry
// equal dates and days.
const QDate kRelocatedOn(2026, 7, 15);

double since(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// The cows' pasture this summer: the latest "Pasture 1" summer record.
QString sourceRecord(ts::Database& herd)
{
    // The caller treats an empty result as "no such record" and stops with an error.
    return herd
        .scalar(QStringLiteral("SELECT \"Pasture Records ID\" FROM \"PastureRecords\" WHERE \"Pasture\" = ? AND "
                               "\"Pasture Season\" = 'Summer' ORDER BY \"Date Moved In\" DESC LIMIT 1"),
                {kFrom})
        .toString();
}

// What the Relocate writes, straight through SQLite in one transaction: the destination
// record found or made, a stay per animal opened there, its open stay in the source record
// closed with its days, both records' dates and the days of the source record's stays.
double rawRelocate(const QString& storeFile, const QString& source, const QStringList& animals)
{
    RawHerd herd(QDir::toNativeSeparators(storeFile).toUtf8().constData());
    sqlite3* db = herd.handle();
    QElapsedTimer t;
    t.start();
    RawExec(herd, "BEGIN");
    // Each key is "0001" plus the counter after increment, so the first is "000195000000001".
    // These keys never match the program's, which is why the comparison goes by content.
    long long counter = 95000000000LL;
    const auto nextKey = [&counter] { return "0001" + std::to_string(++counter); };
    std::string destination;
    {
        // The destination is the lowest-keyed "Pasture 2" record whose season is NULL or empty.
        RawStatement find(db, "SELECT \"Pasture Records ID\" FROM \"PastureRecords\" WHERE \"Pasture\" = ? AND "
                              "COALESCE(\"Pasture Season\", '') = '' ORDER BY \"Pasture Records ID\" LIMIT 1");
        find.text(1, kTo.toStdString());
        if (find.step())
            destination = find.column(0);
    }
    // If none exists, a record is made with only its key and pasture; its dates and days are
    // filled in by the update below.
    if (destination.empty()) {
        destination = nextKey();
        RawStatement make(db, "INSERT INTO \"PastureRecords\" (\"Pasture Records ID\", \"Pasture\") VALUES (?, ?)");
        make.text(1, destination);
        make.text(2, kTo.toStdString());
        make.step();
    }
    RawStatement open(
        db, "INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", \"Pasture Records ID\", \"Animal ID\", "
            "\"Date Moved In\") VALUES (?, ?, ?, ?)");
    // ?1 is used twice, once as the moved-out date and once in the days. Only the animal's
    // still-open stay in the source record is closed; the animal ID is matched case-insensitively.
    RawStatement close(db, "UPDATE \"AnimalsPastured\" SET \"Date Moved Out\" = ?1, \"Number of Days Pastured\" = "
                           "julianday(?1) - julianday(\"Date Moved In\") WHERE \"Pasture Records ID\" = ?2 AND "
                           "\"Animal ID\" = ?3 COLLATE NOCASE AND \"Date Moved Out\" IS NULL");
    const std::string date = kRelocatedOn.toString(Qt::ISODate).toStdString();
    const std::string from = source.toStdString();
    for (const QString& id : animals) {
        const std::string animal = id.toStdString();
        // Both statements are reset before being bound again, so one prepared statement of each
        // serves every animal.
        open.reset();
        open.text(1, nextKey());
        open.text(2, destination);
        open.text(3, animal);
        open.text(4, date);
        open.step();
        close.reset();
        close.text(1, date);
        close.text(2, from);
        close.text(3, animal);
        close.step();
    }
    // Both records' first-in and last-out dates and days, and the days of the source
    // record's stays, from one reading of each record's stays.
    const char* const days = "CASE WHEN \"Date Moved In\" IS NULL OR \"Date Moved Out\" IS NULL THEN NULL "
                             "ELSE julianday(\"Date Moved Out\") - julianday(\"Date Moved In\") END";
    // For one record this reads the earliest moved-in date and the latest moved-out date (MAX
    // skips NULLs), plus a JSON array of the rowids whose stored days differ from the computed
    // ones. IS NOT makes a NULL against a number count as differing. For example, a stay from
    // 2026-06-01 to 2026-07-15 stored with NULL days computes 44 and is listed.
    RawStatement read(db, (QByteArray("SELECT MIN(\"Date Moved In\"), MAX(\"Date Moved Out\"), "
                                      "json_group_array(rowid) FILTER (WHERE \"Number of Days Pastured\" IS NOT ")
                           + days + ") FROM \"AnimalsPastured\" WHERE \"Pasture Records ID\" = ? COLLATE NOCASE")
                              .constData());
    // The record's days come from the same two bound dates, so a NULL date leaves the days NULL
    // too.
    RawStatement dates(db, "UPDATE \"PastureRecords\" SET \"Date Moved In\" = ?2, \"Date Moved Out\" = ?3, "
                           "\"Number of Days Pastured\" = julianday(?3) - julianday(?2) "
                           "WHERE \"Pasture Records ID\" = ?1");
    RawStatement stayDays(db, (QByteArray("UPDATE \"AnimalsPastured\" SET \"Number of Days Pastured\" = ") + days
                               + " WHERE rowid IN (SELECT value FROM json_each(?))")
                                  .constData());
    // The source record comes first and then the destination, each read once.
    for (const std::string& record : {from, destination}) {
        read.reset();
        read.text(1, record);
        read.step();
        dates.reset();
        dates.text(1, record);
        // The values are bound straight from the read's columns, keeping their SQLite types. This
        // happens before the next reset of read invalidates them.
        sqlite3_bind_value(*dates, 2, sqlite3_column_value(*read, 0));
        sqlite3_bind_value(*dates, 3, sqlite3_column_value(*read, 1));
        dates.step();
        // Only the source's stays get their days rewritten. The destination's stays opened above
        // are still open, so their computed days would be NULL.
        if (record == from) {
            stayDays.reset();
            stayDays.text(1, read.column(2));
            stayDays.step();
        }
    }
    RawExec(herd, "UPDATE \"IDTable\" SET \"ID\" = '95000009999'");
    RawExec(herd, "COMMIT");
    return since(t);
}

// Every animal's "Current Pasture" from its open stays, row by row in one transaction.
double rawUpdateAllCurrentPastures(const QString& storeFile)
{
    RawHerd herd(QDir::toNativeSeparators(storeFile).toUtf8().constData());
    sqlite3* db = herd.handle();
    QElapsedTimer t;
    t.start();
    RawExec(herd, "BEGIN");
    // Every animal is cleared first, so an animal with no open stay ends with NULL.
    RawExec(herd, "UPDATE \"LivestockData\" SET \"Current Pasture\" = NULL");
    // Only open stays of animals present in LivestockData are read. If an animal had two open
    // stays, the one sorted last would be the one written.
    RawStatement stays(
        db, "SELECT ap.\"Animal ID\", pr.\"Pasture\", pr.\"Pasture Season\" "
            "FROM \"LivestockData\" ld, \"AnimalsPastured\" ap, \"PastureRecords\" pr "
            "WHERE (ld.\"Animal ID\" = ap.\"Animal ID\") AND (ap.\"Pasture Records ID\" = pr.\"Pasture Records ID\") "
            "AND (ap.\"Date Moved Out\" IS NULL) ORDER BY pr.\"Pasture Records ID\", ap.\"Animal ID\"");
    RawStatement write(db, "UPDATE \"LivestockData\" SET \"Current Pasture\" = ? WHERE \"Animal ID\" = ?");
    while (stays.step()) {
        const std::string pasture = stays.column(1), season = stays.column(2);
        // The text is the pasture, or "pasture  -  season" with two spaces either side, e.g.
        // "Pasture 1  -  Summer".
        const std::string text = season.empty() ? pasture : pasture + "  -  " + season;
        write.reset();
        // An empty text is written as NULL, the same as a cleared animal.
        text.empty() ? write.null(1) : write.text(1, text);
        write.text(2, stays.column(0));
        write.step();
    }
    RawExec(herd, "COMMIT");
    return since(t);
}

// The animals whose "Current Pasture" differs between the raw copy and the program's herd.
int differingTexts(const QString& rawStore, const QString& programStore)
{
    // The raw copy is "main" and the program's store is attached as "program".
    RawHerd herd(QDir::toNativeSeparators(rawStore).toUtf8().constData());
    RawStatement attach(herd.handle(), "ATTACH DATABASE ? AS program");
    attach.text(1, QDir::toNativeSeparators(programStore).toStdString());
    attach.step();
    RawStatement differ(
        herd.handle(), "SELECT COUNT(*) FROM \"LivestockData\" r JOIN program.\"LivestockData\" p "
                       "ON p.\"Animal ID\" = r.\"Animal ID\" WHERE r.\"Current Pasture\" IS NOT p.\"Current Pasture\"");
    differ.step();
    return std::stoi(differ.column(0));
}

// The pasture records and stays that differ between the raw copy and the program's herd,
// compared by what they hold (pasture, season, animal, dates, days) rather than by their
// keys, which each side takes from its own counter.
int differingPastureRows(const QString& rawStore, const QString& programStore)
{
    RawHerd herd(QDir::toNativeSeparators(rawStore).toUtf8().constData());
    RawStatement attach(herd.handle(), "ATTACH DATABASE ? AS program");
    attach.text(1, QDir::toNativeSeparators(programStore).toStdString());
    attach.step();
    const std::string records = "SELECT \"Pasture\", COALESCE(\"Pasture Season\", ''), \"Date Moved In\", "
                                "\"Date Moved Out\", \"Number of Days Pastured\" FROM %s\"PastureRecords\"";
    const std::string stays = "SELECT pr.\"Pasture\", COALESCE(pr.\"Pasture Season\", ''), ap.\"Animal ID\", "
                              "ap.\"Date Moved In\", ap.\"Date Moved Out\", ap.\"Number of Days Pastured\" "
                              "FROM %s\"AnimalsPastured\" ap JOIN %s\"PastureRecords\" pr "
                              "ON pr.\"Pasture Records ID\" = ap.\"Pasture Records ID\"";
    // Every "%s" is replaced by the schema prefix, so one text serves both herds.
    const auto in = [](std::string sql, const char* schema) {
        for (size_t at; (at = sql.find("%s")) != std::string::npos;)
            sql.replace(at, 2, schema);
        return sql;
    };
    int differing = 0;
    // EXCEPT is taken in both directions and summed, so a row found only in the program's herd
    // counts once, and so does a row found only in the raw copy. Because EXCEPT removes
    // duplicates, identical repeated rows count once.
    for (const std::string& rows : {records, stays})
        for (const auto& [one, other] : {std::pair{"main.", "program."}, std::pair{"program.", "main."}}) {
            RawStatement count(herd.handle(),
                               ("SELECT COUNT(*) FROM (" + in(rows, one) + " EXCEPT " + in(rows, other) + ")").c_str());
            count.step();
            differing += std::stoi(count.column(0));
        }
    return differing;
}

// The list row of the combo holding the text, chosen as the user would.
void choose(Platform::DBLookupCombo* combo, const QString& text)
{
    // The row index is found by walking the lookup table from its first record. This relies on the
    // list rows following the lookup table's order.
    combo->showDropDown();
    ts::DataSet* list = combo->lookupTable();
    int row = 0;
    bool found = false;
    for (list->first(); !list->eof(); list->next(), ++row)
        if (list->fieldByName(combo->lookupField()).asString() == text) {
            found = true;
            break;
        }
    // Both a text missing from the list and a row that chooseRow refuses stop the measurement.
    if (!found || !combo->chooseRow(row))
        throw std::runtime_error("the destination pasture is not in the list");
    combo->closeDropDown(false);
}

// Throws with the control's name, so a renamed control is reported rather than dereferenced as
// null.
template <typename T>
T* child(QObject* parent, const char* name)
{
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        throw std::runtime_error(std::string("no control ") + name);
    return w;
}

} // namespace

// The filter is installed before page 1 is chosen, so the grouped grid's first paint after the
// switch is caught.
double ShowAnimalsInPastures(TfrmPastureRecords* form, bool& painted)
{
    PaintWatch view;
    QWidget* grouped = form->dxDBGridAnimalsInPastures()->view()->viewport();
    grouped->installEventFilter(&view);
    QElapsedTimer t;
    t.start();
    form->pgctlPastureRecords()->setCurrentIndex(1);
    painted = WaitForPaint(view, t);
    const double ms = since(t);
    grouped->removeEventFilter(&view);
    return ms;
}

PastureTimes MeasurePastureScreen(const QString& herdCopyFolder, int relocateCount)
{
    PastureTimes times;
    Platform::MessageRecorder messages;
    BenchMainWindow main;
    QMdiArea* area = main.area();
    try {
        ts::Database& herd = *DM_Livestock->dbLivestock;
        // Both store paths use the same file name: the program's in its database folder, the
        // copy's in the given folder.
        const QString programStore = QDir(SavedSettings.DatabasePath).filePath(QString::fromLatin1(ts::StoreFileName));
        const QString copyStore = QDir(herdCopyFolder).filePath(QString::fromLatin1(ts::StoreFileName));

        PaintWatch first;
        QElapsedTimer t;
        t.start();
        times.shown = ShowPastureScreen(area);
        if (!times.shown || !frmPastureRecords)
            throw std::runtime_error("the Pasture screen was not shown");
        TfrmPastureRecords* form = frmPastureRecords;
        QWidget* pastures = form->dxDBPasturesGrid()->view()->viewport();
        pastures->installEventFilter(&first);
        WaitForPaint(first, t);
        times.firstPaintMs = since(t);
        pastures->removeEventFilter(&first);
        if (!first.painted)
            throw std::runtime_error("the pastures grid did not paint");

        times.viewMs = ShowAnimalsInPastures(form, times.viewPainted);
        times.viewRows = DM_Livestock->qryAnimalsInPastures->recordCount();
        // Back on page 0 before the wizard runs.
        form->pgctlPastureRecords()->setCurrentIndex(0);
        QCoreApplication::processEvents();

        // The Relocate: the wizard on this summer's "Pasture 1", the first cows of it selected.
        const QString source = sourceRecord(herd);
        // Locating the source record also positions the pasture records table on it before the
        // wizard is made.
        if (source.isEmpty() || !DM_Livestock->tblPastureRecords->locate(QStringLiteral("Pasture Records ID"), source))
            throw std::runtime_error("no pasture record of this summer's \"Pasture 1\"");
        QStringList animals;
        {
            // Picks up to relocateCount animals with an open stay in the source record, by ID. The
            // same list goes to rawRelocate, so both herds move the same animals.
            ts::Query q(herd.name(),
                        QStringLiteral("SELECT \"Animal ID\" FROM \"AnimalsPastured\" WHERE \"Pasture Records ID\" = ? "
                                       "AND \"Date Moved Out\" IS NULL ORDER BY \"Animal ID\" LIMIT ?"));
            q.setParams({source, relocateCount});
            q.open();
            for (q.first(); !q.eof(); q.next())
                animals << q.field(0).asString();
        }
        QVariantList chosen;
        for (const QString& id : animals)
            chosen << id;
        // The local tables hold the Selected list the wizard works from. They are closed again
        // below only when no error came in between.
        if (!DM_Livestock->SetTempTablesActive(true))
            throw std::runtime_error("the local tables do not open");
        {
            auto wizard = std::make_unique<TfrmEditAnimalsPastured>(&main);
            wizard->Prepare();
            child<QRadioButton>(wizard.get(), "rbEditOptionRelocate")->click();
            choose(child<Platform::DBLookupCombo>(wizard.get(), "dblcPasture"), kTo);
            child<QCalendarWidget>(wizard.get(), "dbmcDateMoved")->setSelectedDate(kRelocatedOn);
            child<QPushButton>(wizard.get(), "bitbtnNext")->click();
            // Page 1 is expected after Next; otherwise the last recorded message is given as the
            // reason.
            if (wizard->currentPage() != 1)
                throw std::runtime_error("the wizard stayed on its first page: " + messages.lastText().toStdString());
            if (!AddSelectedAnimals(chosen, DM_Livestock->tblSelectedAnimals))
                throw std::runtime_error("adding to the Selected list failed");
            // This counts what actually landed in the Selected list, which can differ from the
            // number of IDs queried.
            times.relocated = DM_Livestock->tblSelectedAnimals->recordCount();
            messages.clear();
            // Queued before Finish so that the question Finish asks is answered yes without a
            // dialog.
            messages.queueAnswer(true);
            t.restart();
            child<QPushButton>(wizard.get(), "bitbtnFinish")->click();
            times.relocateMs = since(t);
            // Success is judged by the exact text of the last message.
            if (messages.lastText()
                != QLatin1String("Successfully completed relocating the selected animals to the new pasture."))
                throw std::runtime_error("the Relocate said: " + messages.lastText().toStdString());
        }
        DM_Livestock->SetTempTablesActive(false);
        // Replays the Relocate on the copy only after the program's Relocate is done, then
        // compares rows by content.
        times.relocateRawMs = rawRelocate(copyStore, source, animals);
        times.pastureRowsDiffering = differingPastureRows(copyStore, programStore);

        // Counted on the program's herd after the Relocate, so the moved cows count once, by their
        // new stays.
        times.openStays =
            herd.scalar(QStringLiteral("SELECT COUNT(*) FROM \"AnimalsPastured\" WHERE \"Date Moved Out\" IS NULL"))
                .toInt();
        t.restart();
        const bool updated = form->UpdateAllCurrentPastures();
        times.updateAllMs = since(t);
        // Any recorded error message also counts as failure, even when the call returns true.
        if (!updated || !messages.errors().isEmpty())
            throw std::runtime_error("UpdateAllCurrentPastures failed: " + messages.errors().join("; ").toStdString());
        times.updateAllRawMs = rawUpdateAllCurrentPastures(copyStore);
        times.textsDiffering = differingTexts(copyStore, programStore);
    } catch (const std::exception& e) {
        times.error = QString::fromUtf8(e.what());
    }
    // Runs after any error as well. It is skipped only when the screen was never made.
    if (frmPastureRecords) {
        for (Platform::DataGrid* grid :
             {frmPastureRecords->dxDBPasturesGrid(), frmPastureRecords->dxDBGridAnimalsInCurrentPasture(),
              frmPastureRecords->dxDBGridAnimalsInPastures()}) {
            // Cleared before freeing so that closing the screen stores no grid layout.
            grid->setLayoutFileName(QString()); // nothing written into the settings
            grid->setStoreToIniFile(false);
        }
        FreePastureScreen();
    }
    return times;
}
