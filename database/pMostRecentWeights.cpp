/*
 * Works out each animal's "Most Recent Weight" and stores it in LivestockData, either for the
 * current row of a dataset through edit and post, or for a whole dataset by UPDATEs by rowid
 * inside RunKeepingWrites. Both paths pass the latest weighing and the three vital weights through
 * ChooseMostRecentWeight, so they pick and round alike. MostRecentWeightWriter holds the prepared
 * look-up and update statements. With wholeHerd it first reads every key's latest weighing in one
 * scan (readLatestWeighings), which mirrors LatestWeighingSql's order in memory, and it falls back
 * to that statement when the columns could hold numbers.
 */
#include "database/pMostRecentWeights.h"

#include "database/pVRKCommon.h"
#include "platform/core/LogFile.h"
#include "platform/core/Rounding.h"

#include "platform/core/Clock.h"
#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/core/TextFileViewer.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

using namespace Platform::TableStore;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The key is matched exactly; the NOCASE term lets the case-insensitive "SI_AnimalID"
// index find the rows.
const QString LatestWeighingSql = QStringLiteral(
    "SELECT \"Weight\" FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1 "
    "ORDER BY \"Date_Weighed\" DESC, rowid DESC LIMIT 1");

// An invalid, null or non-numeric value gives empty; "12.5" gives 12.5.
std::optional<double> numberOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<double> latestWeight(Statement& st, const QString& animalID)
{
    // The reset before binding lets a statement reused for the previous animal be bound again; the
    // reset after releases its read.
    st.reset();
    st.bind(1, animalID);
    std::optional<double> weight;
    // Only the single latest row is read: when that row's weight is NULL the result is empty, even
    // if an older weighing has a weight.
    if (st.step())
        weight = numberOf(st.value(0));
    st.reset();
    return weight;
}

Database& databaseOf(const DataSet& ds)
{
    Database* db = ds.database();
    // Thrown as a StoreError, so the callers' catch blocks report it like any store failure.
    if (!db)
        throw StoreError(StoreError::Kind::Usage, {}, QStringLiteral("open database"),
                         QStringLiteral("the dataset \"%1\" has no database").arg(ds.name()));
    return *db;
}

// The results-log header shared with the calculations' logs (first line, database,
// time of the run, the function's name).
QStringList logHeader()
{
    // A fixed English locale keeps the day and month names in the log the same whatever the
    // system's locale.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return {QStringLiteral("Calculations performed:  Update Most Recent Weights"),
            QStringLiteral("Database:") + QString(20, QLatin1Char(' ')) + GetDatabaseDescription(),
            QStringLiteral("Calculation last run on: ")
                + english.toString(Platform::currentDateTime(), QStringLiteral("dddd, MMMM d, yyyy, 'at' h:mm AP")),
            QString(),
            QStringLiteral("Below are the results of the \"Update Most Recent Weights\" function: "),
            QString()};
}

} // namespace

std::optional<double> ChooseMostRecentWeight(const std::optional<double>& latestWeighing,
                                             const std::optional<double>& birthWeight,
                                             const std::optional<double>& weaningWeight,
                                             const std::optional<double>& yearlingWeight)
{
    // Later vital weights overwrite earlier ones, so yearling beats weaning beats birth. Example:
    // no weighing, birth 80, weaning 550.456, no yearling; the weight is 550.456, which rounds to
    // 550.46.
    double weight = 0;
    if (latestWeighing) {
        weight = *latestWeighing;
    } else {
        if (birthWeight)
            weight = *birthWeight;
        if (weaningWeight)
            weight = *weaningWeight;
        if (yearlingWeight)
            weight = *yearlingWeight;
    }
    // Written as !(weight > 0), so NaN also gives empty, as do 0 and negatives.
    if (!(weight > 0))
        return std::nullopt;
    return RoundToDecimals(weight, 2);
}

std::optional<double> ReadLatestWeighingWeight(Database& db, const QString& animalID)
{
    // The statement is prepared for this one call; runs over many animals use
    // MostRecentWeightWriter instead.
    Statement st(db, LatestWeighingSql);
    return latestWeight(st, animalID);
}

namespace {

// Whether the engine keeps every value of the column as text, NULL or bytes (its affinity
// is TEXT): a number written to it is stored as its text.
bool keepsText(const Statement& st, int column)
{
    // Follows the engine's affinity rules, with INT checked first: "VARCHAR(20)" and "TEXT" keep
    // text, while "INTEGER", "CHARINT", "BLOB" or an empty type do not, and any of those refuses
    // the one-pass read.
    const QString type = st.declaredType(column).toUpper();
    return !type.contains(QLatin1String("INT"))
           && (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
               || type.contains(QLatin1String("TEXT")));
}

// One key's best weighing so far: rowId breaks ties between equal dates, kind and date give the
// order, and weight is kept raw until it is looked up.
struct LatestWeighing {
    qint64 rowId = 0;
    int kind = 0; // of the date: 0 NULL, 1 text, 2 bytes
    std::string date;
    QVariant weight;
};

// The latest weighing of every key, as LatestWeighingSql finds it for the key: the key
// matched exactly as text (a text key bound to it finds only text of the same bytes), the
// dates in the engine's order of stored values (NULL, then text, then bytes; text and bytes
// by their bytes), of one date the last row. False, with nothing read, when the weighings'
// key or date could hold values that compare otherwise (numbers).
bool readLatestWeighings(Database& db, std::unordered_map<std::string, LatestWeighing>& latest)
{
    Statement read(db, QStringLiteral("SELECT rowid, \"Animal ID\", \"Date_Weighed\", \"Weight\" FROM \"RateOfGain\""));
    // Columns 1 and 2 are "Animal ID" and "Date_Weighed"; the check runs before any step, so a
    // refusal leaves the map empty.
    if (!keepsText(read, 1) || !keepsText(read, 2))
        return false;
    auto kindOf = [](Statement::ColumnType type) {
        return type == Statement::ColumnType::Null ? 0 : type == Statement::ColumnType::Text ? 1 : 2;
    };
    std::string key;
    while (read.step()) {
        // Keys stored as NULL, numbers or bytes are skipped, since an exact comparison with a
        // bound text key does not match them.
        if (read.columnType(1) != Statement::ColumnType::Text)
            continue;
        const qint64 rowId = read.integer(0);
        const int kind = kindOf(read.columnType(2));
        // A NULL date keeps empty bytes; two NULL dates compare equal through kind 0, and the
        // rowid decides.
        const std::string_view date = kind == 0 ? std::string_view() : read.bytes(2);
        key.assign(read.bytes(1));
        // A new key gets a default entry, which the code below fills without comparing.
        auto [it, added] = latest.try_emplace(key);
        LatestWeighing& l = it->second;
        if (!added) {
            // std::string_view compares as unsigned bytes, then by length: the engine's
            // binary order.
            const int order = kind != l.kind ? kind - l.kind : kind == 0 ? 0 : date.compare(l.date);
            // Rows arrive in any order; on equal dates the higher rowid wins, as "rowid DESC" does
            // in the SQL.
            if (order < 0 || (order == 0 && rowId < l.rowId))
                continue;
        }
        l.rowId = rowId;
        l.kind = kind;
        l.date.assign(date);
        l.weight = read.value(3);
    }
    return true;
}

} // namespace

struct MostRecentWeightWriter::LatestByKey {
    std::unordered_map<std::string, LatestWeighing> latest;
};

MostRecentWeightWriter::MostRecentWeightWriter(Database& db, bool wholeHerd)
    : m_latest(db, LatestWeighingSql),
      m_update(db, QStringLiteral("UPDATE \"LivestockData\" SET \"Most Recent Weight\" = ? WHERE rowid = ?"))
{
    // A pass that fails leaves each animal to its own look-up, which tells its failure.
    if (wholeHerd)
        Platform::quietly("MostRecentWeightWriter", "each animal's weighings are looked up on their own", [&] {
            // The map is built in a separate object and moved in only when the read succeeds, so a
            // throw partway through never leaves a half-filled map to be consulted.
            auto byKey = std::make_unique<LatestByKey>();
            if (readLatestWeighings(db, byKey->latest))
                m_latestByKey = std::move(byKey);
        });
}

MostRecentWeightWriter::~MostRecentWeightWriter() = default;

std::optional<double> MostRecentWeightWriter::latestWeighing(const QString& animalID)
{
    // Without the one-pass map, each animal runs the prepared statement.
    if (!m_latestByKey)
        return latestWeight(m_latest, animalID);
    // An empty key is bound as NULL, which matches no weighing.
    if (animalID.isEmpty())
        return std::nullopt;
    // The key is the UTF-8 form of the ID, matched byte for byte against the keys read in the
    // pass.
    const QByteArray key = animalID.toUtf8();
    const auto it = m_latestByKey->latest.find(std::string(key.constData(), size_t(key.size())));
    // A key whose latest weighing has no numeric weight gives empty, like the statement path.
    return it == m_latestByKey->latest.end() ? std::nullopt : numberOf(it->second.weight);
}

void MostRecentWeightWriter::write(const MostRecentWeightRow& a)
{
    const std::optional<double> weight =
        ChooseMostRecentWeight(latestWeighing(a.animalID), a.birth, a.weaning, a.yearling);
    // Nothing is written when the result equals the stored value, both empty included. Example:
    // stored 550.46, computed 550.46, no UPDATE.
    if (weight == a.stored)
        return;
    m_update.reset();
    // An empty result binds NULL, which clears the stored weight.
    m_update.bind(1, weight ? QVariant(*weight) : QVariant());
    m_update.bind(2, a.rowId);
    m_update.execute();
}

Platform::Outcome UpdateMostRecentWeight(DataSet& Animals)
{
    Platform::WaitCursor wait;
    bool beganEdit = false;
    try {
        const QString animalID = Animals.fieldByName(QStringLiteral("Animal ID")).asString();
        // Worked out before the row is touched: a failure leaves the stored weight alone.
        const std::optional<double> weight =
            ChooseMostRecentWeight(ReadLatestWeighingWeight(databaseOf(Animals), animalID),
                                   numberOf(Animals.fieldByName(QStringLiteral("Birth Weight")).value()),
                                   numberOf(Animals.fieldByName(QStringLiteral("Weaning Weight")).value()),
                                   numberOf(Animals.fieldByName(QStringLiteral("Yearling Weight")).value()));

        // Records whether this call started the edit, so the catch cancels only its own edit and
        // never a caller's pending one.
        beganEdit = !Animals.isEditing();
        Animals.edit();
        Field& field = Animals.fieldByName(QStringLiteral("Most Recent Weight"));
        if (weight)
            field.setValue(*weight);
        else
            field.clear();
        Animals.post();
        return {};
    } catch (...) {
        // The failure is captured before the cleanup runs, since the cancel could throw over it.
        const Platform::Outcome failed = Platform::Outcome::caught();
        Platform::quietly("pMostRecentWeights", "tidying after a failure the caller reports", [&] {
            if (beganEdit && Animals.isEditing())
                Animals.cancel();
        });
        return failed;
    }
}

bool UpdateAllMostRecentWeights(DataSet& Animals)
{
    Platform::WaitCursor wait;
    const QString logFile = GetDatabaseFolder() + QStringLiteral("MostRecentWeightsMessages.txt");
    QStringList lines = logHeader();
    bool allOK = true;
    try {
        Database& db = databaseOf(Animals);
        // Closed and reopened so that the values and the row count read below come from a freshly
        // opened dataset.
        Animals.close();
        Animals.open();

        // The animals of the dataset (its filter included), walked in "Tag No" order. The six
        // columns are read in one pass rather than row by row with every column of the table.
        QList<MostRecentWeightRow> animals;
        {
            const std::vector<int> columns = {Animals.fieldByName(QStringLiteral("Animal ID")).index(),
                                              Animals.fieldByName(QStringLiteral("Tag No")).index(),
                                              Animals.fieldByName(QStringLiteral("Birth Weight")).index(),
                                              Animals.fieldByName(QStringLiteral("Weaning Weight")).index(),
                                              Animals.fieldByName(QStringLiteral("Yearling Weight")).index(),
                                              Animals.fieldByName(QStringLiteral("Most Recent Weight")).index()};
            const std::vector<std::vector<QVariant>> values = Animals.columnValues(columns);
            const int count = Animals.recordCount();
            animals.reserve(count);
            for (int row = 0; row < count; ++row) {
                MostRecentWeightRow a;
                // The bookmark's rowid is the key the writer's UPDATE uses.
                a.rowId = Animals.bookmarkAt(row).rowId;
                a.animalID = values[0][size_t(row)].toString();
                a.tagNo = values[1][size_t(row)].toString();
                a.birth = numberOf(values[2][size_t(row)]);
                a.weaning = numberOf(values[3][size_t(row)]);
                a.yearling = numberOf(values[4][size_t(row)]);
                a.stored = numberOf(values[5][size_t(row)]);
                animals.append(a);
            }
        }
        // Case-insensitive, so "a10" comes before "A2"; the stable sort keeps equal tags in the
        // dataset's order.
        std::stable_sort(animals.begin(), animals.end(),
                         [](const MostRecentWeightRow& a, const MostRecentWeightRow& b) {
                             return a.tagNo.compare(b.tagNo, Qt::CaseInsensitive) < 0;
                         });

        const int n = int(animals.size());
        // The progress bar appears only for more than 3 animals.
        if (n > 3)
            ShowProgressBar(QStringLiteral("Updating the Most Recent Weights for all %1 animals...").arg(n), n);

        {
            RunKeepingWrites(db, [&] {
                // Created inside the write scope with wholeHerd left false, so every animal is
                // looked up through the prepared statement.
                MostRecentWeightWriter writer(db);
                Platform::FailureTally failures("UpdateAllMostRecentWeights", "named in the results log");
                for (const MostRecentWeightRow& a : animals) {
                    try {
                        writer.write(a);
                    } catch (...) {
                        failures.note();
                        allOK = false;
                        lines.append(QStringLiteral("Cannot update the most recent weight for: ") + a.tagNo);
                    }
                    StepProgressBar();
                }
            });
        }
        // Closed before the question dialogs appear; the close at the end covers a throw that
        // skips this one.
        CloseProgressBar();

        bool view = false;
        if (allOK) {
            const QString done =
                QStringLiteral("Successfully updated the most recent weight for all animals in the current database.");
            lines.append(done);
            SaveTextLines(logFile, lines);
            view = Platform::messages().askYesNo(done + CRLF + CRLF
                                                 + QStringLiteral("Do you want to view the results log?"));
        } else {
            SaveTextLines(logFile, lines);
            view =
                Platform::messages().askYesNo(QStringLiteral("Warning: the update was not successfull for all animals.")
                                              + CRLF + CRLF + QStringLiteral("Do you want to view the results log?"));
        }
        if (view)
            Platform::openTextFile(logFile);
    } catch (...) {
        // Reached when opening, reading or writing fails outside a single animal; no results log
        // is offered then.
        allOK = false;
        Platform::reportFailure("UpdateAllMostRecentWeights",
                                QStringLiteral("Error: cannot update the most recent weights for all animals."));
    }
    try {
        // Runs in its own try after success or failure alike; a failed refresh also makes the
        // result false.
        Animals.refresh();
    } catch (...) {
        Platform::loggedQuietly("UpdateAllMostRecentWeights", "the animals list shows its rows on its next refresh");
        allOK = false;
    }
    CloseProgressBar();
    return allOK;
}
