/*
 * Times the Quick Entry wizard's steps on the open herd and pairs its two applies with raw SQLite
 * runs that write the same rows. MeasureQuickEntry loads the Available list, picks animals spread
 * over it and adds them to the Selected list. It then posts one medical row and one purchase row
 * and applies each, timing every step with one restarted QElapsedTimer. The same animals, sorted,
 * drive the two raw runs on the herd copy's store file. Any failing step throws, its message lands
 * in error, and the times not yet reached stay 0.
 */
#include "bench/report/QuickEntryBench.h"
#include "bench/herd/RawBaseline.h"

#include "database/dLivestock.h"
#include "database/pAnimalLists.h"
#include "database/pQuickEntry.h"

#include "platform/tablestore/Database.h"
#include "platform/tablestore/Query.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/Table.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <functional>
#include <stdexcept>

namespace ts = Platform::TableStore;

namespace {

double since(const QElapsedTimer& t)
{
    // Nanoseconds to milliseconds, keeping the fraction: 2,500,000 ns gives 2.5 ms.
    return t.nsecsElapsed() / 1e6;
}

// What the program writes, straight through SQLite: one prepared statement run for every
// animal in one transaction, then `tail`. bind gives the statement's values of one animal.
double rawPerAnimal(const QString& storeFile, const QStringList& animals, const char* sql,
                    const std::function<void(sqlite3_stmt*, const QString&)>& bind, const char* tail = nullptr)
{
    RawHerd herd(QDir::toNativeSeparators(storeFile).toUtf8().constData());
    sqlite3* db = herd.handle();
    QElapsedTimer t;
    // The clock starts before BEGIN, so the prepare, the optional tail and the COMMIT all count in
    // the figure.
    t.start();
    RawExec(herd, "BEGIN");
    sqlite3_stmt* st = nullptr;
    RawCheck(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr));
    for (const QString& id : animals) {
        sqlite3_reset(st);
        bind(st, id);
        RawCheck(db, sqlite3_step(st));
    }
    sqlite3_finalize(st);
    if (tail)
        RawExec(herd, tail);
    RawExec(herd, "COMMIT");
    return since(t);
}

void bindText(sqlite3_stmt* st, int i, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this function returns, before the statement steps.
    sqlite3_bind_text(st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

double rawMedicalRecords(const QString& storeFile, const QStringList& animals)
{
    // Each record's key is "0001" followed by the next counter value, so the first is
    // "000190000000001". The tail writes the counter's start plus 5,000 into IDTable.
    long long counter = 90000000000LL;
    // Total_Cost 12.5 is Amount 5 times Unit_Cost 2.5. The medicine, amount, units and date match
    // the row the timed apply posts.
    return rawPerAnimal(
        storeFile, animals,
        "INSERT INTO \"MedicalRecords\" (\"Medical Record ID\", \"Animal ID\", \"Medicine\", \"Amount\", "
        "\"Amount Units\", \"Date Administered\", \"Unit_Cost\", \"Total_Cost\") "
        "VALUES (?, ?, 'Ivomec', 5, 'ml', '2004-05-01', 2.5, 12.5)",
        [&](sqlite3_stmt* st, const QString& id) {
            bindText(st, 1, QStringLiteral("0001") + QString::number(++counter));
            bindText(st, 2, id);
        },
        "UPDATE \"IDTable\" SET \"ID\" = '90000005000'");
}

double rawPurchaseData(const QString& storeFile, const QStringList& animals)
{
    return rawPerAnimal(storeFile, animals,
                        "UPDATE \"LivestockData\" SET \"Purchased\" = 'Y', \"Date Purchased\" = '2004-06-01', "
                        "\"Purchased From\" = 'Jones', \"Purchase Price\" = 750, "
                        "\"Date Last Modified\" = '2026-01-01T00:00:00' WHERE \"Animal ID\" = ?",
                        [](sqlite3_stmt* st, const QString& id) { bindText(st, 1, id); });
}

} // namespace

QuickEntryTimes MeasureQuickEntry(const QString& herdCopyFolder, int selectCount)
{
    QuickEntryTimes times;
    try {
        // If the local tables do not open, the function stops here and nothing is timed.
        if (!DM_Livestock->SetTempTablesActive(true))
            throw std::runtime_error("the local tables do not open");
        ts::Query* available = DM_Livestock->qryAvailableAnimals;
        QElapsedTimer t;
        t.start();
        if (!LoadAvailableAnimals(available, true, false, false))
            throw std::runtime_error("the Available list did not load");
        times.loadAvailableMs = since(t);
        times.availableRows = available->recordCount();

        // The animals the user highlights: spread over the whole list.
        QVariantList highlighted;
        QStringList animals;
        const int field = available->fieldByName(QStringLiteral("Animal ID")).index();
        // Every step-th row is taken so the picks spread over the list. With 200,000 rows and
        // 5,000 wanted, step is 40 and the rows taken are 0, 40, …, 199,960. With fewer rows than
        // wanted, step is 1 and every row is taken.
        const int step = qMax(1, available->recordCount() / qMax(1, selectCount));
        for (int r = 0; r < available->recordCount() && highlighted.size() < selectCount; r += step) {
            highlighted << available->valueAt(r, field);
            animals << available->valueAt(r, field).toString();
        }
        t.restart();
        if (!AddSelectedAnimals(highlighted, DM_Livestock->tblSelectedAnimals))
            throw std::runtime_error("adding to the Selected list failed");
        times.addSelectedMs = since(t);
        times.selected = DM_Livestock->tblSelectedAnimals->recordCount();
        animals.sort();

        ts::Table* medical = DM_Livestock->tblTempMedicalRecords;
        // The medical row is appended and posted before the timer restarts, so filling it in is
        // not counted in medicalMs.
        medical->append();
        medical->fieldByName(QStringLiteral("Medicine")).setValue(QStringLiteral("Ivomec"));
        medical->fieldByName(QStringLiteral("Amount")).setValue(5.0);
        medical->fieldByName(QStringLiteral("Amount Units")).setValue(QStringLiteral("ml"));
        medical->fieldByName(QStringLiteral("Date Administered")).setValue(QDate(2004, 5, 1));
        medical->fieldByName(QStringLiteral("Unit_Cost")).setValue(2.5);
        medical->post();
        t.restart();
        if (!ApplyQuickEntries(QuickEntryKind::Medical))
            throw std::runtime_error("applying the medical record failed");
        times.medicalMs = since(t);

        ts::Table* purchase = DM_Livestock->tblTempPurchasingSellingData;
        purchase->edit();
        purchase->fieldByName(QStringLiteral("Date Purchased")).setValue(QDate(2004, 6, 1));
        purchase->fieldByName(QStringLiteral("Purchased From")).setValue(QStringLiteral("Jones"));
        purchase->fieldByName(QStringLiteral("Purchase Price")).setValue(750.0);
        purchase->post();
        t.restart();
        if (!ApplyQuickEntries(QuickEntryKind::PurchasingSelling))
            throw std::runtime_error("applying the purchase data failed");
        times.purchaseMs = since(t);

        // The raw runs write into the copy's store file, not the open herd, so they do not meet
        // the rows the timed applies wrote.
        const QString store = QDir(herdCopyFolder).filePath(QString::fromLatin1(ts::StoreFileName));
        times.medicalRawMs = rawMedicalRecords(store, animals);
        times.purchaseRawMs = rawPurchaseData(store, animals);
        DM_Livestock->SetTempTablesActive(false);
    } catch (const std::exception& e) {
        // Whichever step threw, the figures gathered before it are still returned along with its
        // message.
        times.error = QString::fromUtf8(e.what());
    }
    return times;
}
