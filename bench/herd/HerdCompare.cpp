/*
 * Compares two copies of a herd store: it opens the first read-only and attaches the second as
 * "other", then runs three counting queries over both and fills a HerdDifference. Animals are
 * matched by "Animal ID", while weighing and birth-average rows are compared as whole rows with
 * EXCEPT in both directions. A failed prepare or attach returns at once with the SQLite message in
 * error and whatever counts were already gathered.
 */
#include "bench/herd/HerdCompare.h"

#include <sqlite3.h>

#include <cstdlib>

namespace {

// The JOIN keeps only animals present in both copies, so an animal in one copy only is not
// counted. "IS NOT" treats NULL against a value as a difference and NULL against NULL as equal.
// Ordering by ID makes the sample the lowest differing IDs.
const char* const AnimalsSql =
    "SELECT a.\"Animal ID\" FROM \"LivestockData\" a JOIN other.\"LivestockData\" b ON a.\"Animal ID\" = b.\"Animal ID\" "
    "WHERE a.\"Average Daily Gain\" IS NOT b.\"Average Daily Gain\" OR a.\"Most Recent Weight\" IS NOT b.\"Most Recent Weight\" "
    "OR a.\"WeaningWeightRatio\" IS NOT b.\"WeaningWeightRatio\" OR a.\"YearlingWeightRatio\" IS NOT b.\"YearlingWeightRatio\" "
    "OR a.\"CcWeaningWeightRatio\" IS NOT b.\"CcWeaningWeightRatio\" "
    "OR a.\"CcYearlingWeightRatio\" IS NOT b.\"CcYearlingWeightRatio\" ORDER BY a.\"Animal ID\"";

// "Rate Of Gain ID" is left out, so two weighings with different keys but the same content count
// as the same row.
const char* const WeighingColumns = "\"Animal ID\", \"Date_Weighed\", \"Weight\", \"Weight_Description\", "
                                    "\"Weight_Units\", \"Days_From_Birth\", \"Calculated\"";

} // namespace

HerdDifference CompareHerdFigures(const QString& storeFile, const QString& otherStoreFile)
{
    HerdDifference diff;
    sqlite3* db = nullptr;
    // SQLite can hand back a handle even when the open fails, so the handle is closed before
    // returning; closing a null handle does nothing.
    if (sqlite3_open_v2(storeFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        diff.error = QStringLiteral("cannot open ") + storeFile;
        sqlite3_close(db);
        return diff;
    }
    // The message is read before closing, because closing the handle frees it.
    const auto fail = [&] {
        diff.error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return diff;
    };
    sqlite3_stmt* st = nullptr;
    // The other file's path is bound as a parameter, so quotes in the path cannot break the
    // statement.
    if (sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS other", -1, &st, nullptr) != SQLITE_OK)
        return fail();
    const QByteArray other = otherStoreFile.toUtf8();
    sqlite3_bind_text(st, 1, other.constData(), int(other.size()), SQLITE_TRANSIENT);
    const int attached = sqlite3_step(st);
    sqlite3_finalize(st);
    if (attached != SQLITE_DONE)
        return fail();

    if (sqlite3_prepare_v2(db, AnimalsSql, -1, &st, nullptr) != SQLITE_OK)
        return fail();
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Every differing animal is counted, but only the first five IDs are kept in the sample.
        if (++diff.animals <= 5)
            diff.sample << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);

    // The first column counts rows found in only one copy, in either direction. EXCEPT merges
    // duplicates, so the second column adds the gap in row counts. For example, if main holds a
    // row twice and other holds it once, both EXCEPTs give 0 and the count gap gives 1.
    const QByteArray weighings =
        QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT %1 FROM main.\"RateOfGain\" EXCEPT SELECT %1 FROM "
                       "other.\"RateOfGain\")) + (SELECT COUNT(*) FROM (SELECT %1 FROM other.\"RateOfGain\" EXCEPT "
                       "SELECT %1 FROM main.\"RateOfGain\")), (SELECT COUNT(*) FROM main.\"RateOfGain\") - "
                       "(SELECT COUNT(*) FROM other.\"RateOfGain\")")
            .arg(QString::fromLatin1(WeighingColumns))
            .toUtf8();
    if (sqlite3_prepare_v2(db, weighings.constData(), -1, &st, nullptr) != SQLITE_OK)
        return fail();
    if (sqlite3_step(st) == SQLITE_ROW)
        diff.weighings = sqlite3_column_int(st, 0) + std::abs(sqlite3_column_int(st, 1));
    sqlite3_finalize(st);

    // SELECT * compares every column, keys included, so birth-average rows must match exactly.
    if (sqlite3_prepare_v2(db,
                           "SELECT (SELECT COUNT(*) FROM (SELECT * FROM main.\"BirthAverages\" EXCEPT SELECT * FROM "
                           "other.\"BirthAverages\")) + (SELECT COUNT(*) FROM (SELECT * FROM other.\"BirthAverages\" "
                           "EXCEPT SELECT * FROM main.\"BirthAverages\"))",
                           -1, &st, nullptr)
        != SQLITE_OK)
        return fail();
    if (sqlite3_step(st) == SQLITE_ROW)
        diff.birthAverages = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return diff;
}
