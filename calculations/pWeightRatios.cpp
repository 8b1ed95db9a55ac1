/*
 * Computes each animal's weaning and yearling weight ratios against the herd average for its sex,
 * and its cow/calf ratios against its dam's most recent weight, and writes them to LivestockData.
 * weightRatio and cowCalfRatio do the work through a RatioSource: TableRatioSource looks animals
 * up with SQL for a single animal, and HerdRatioSource looks them up in the list a full run has
 * already read. Averages come from herdAverages, either the totals the connection keeps or a fresh
 * count. WeightRatiosRun hooks all this into RunForAllAnimals, writes a results log and reopens
 * the screen's data set afterwards.
 */
#include "calculations/pWeightRatios.h"

#include "calculations/pHerdSql.h"
#include "calculations/pHerdWeightTotals.h"
#include "calculations/pResultsLog.h"
#include "calculations/pRunAnimals.h"

#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Rounding.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/core/TextFileViewer.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Field.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"

#include <QFile>
#include <QHash>

#include <cmath>

using namespace Platform::TableStore;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Source = QStringLiteral("pPerformance");

// Any kind other than wkYearling counts as weaning, here, in the two field-name helpers below and
// in RatioAnimal::weight.
QString labelOf(int kind)
{
    return kind == wkYearling ? QStringLiteral("Yearling Weight") : QStringLiteral("Weaning Weight");
}
QString ratioFieldOf(int kind)
{
    return kind == wkYearling ? QStringLiteral("YearlingWeightRatio") : QStringLiteral("WeaningWeightRatio");
}
QString cowCalfFieldOf(int kind)
{
    return kind == wkYearling ? QStringLiteral("CcYearlingWeightRatio") : QStringLiteral("CcWeaningWeightRatio");
}

struct RatioAnimal {
    qint64 rowId = 0;
    QString animalID;
    QString damID;
    QString tagNo;
    QString sex;
    std::optional<double> weaning;
    std::optional<double> yearling;
    std::optional<double> recentWeight;

    const std::optional<double>& weight(int kind) const { return kind == wkYearling ? yearling : weaning; }
};

// The column order here is the order readAnimal reads by position; the two must change together.
const QString AnimalColumns = QStringLiteral(
    "SELECT rowid, \"Animal ID\", \"Dam ID\", \"Tag No\", \"Sex\", \"Weaning Weight\", \"Yearling Weight\", "
    "\"Most Recent Weight\" FROM \"LivestockData\"");

RatioAnimal readAnimal(const Statement& st)
{
    RatioAnimal a;
    a.rowId = st.integer(0);
    a.animalID = st.text(1);
    a.damID = st.text(2);
    a.tagNo = st.text(3);
    a.sex = st.text(4);
    a.weaning = StoredNumber(st.value(5));
    a.yearling = StoredNumber(st.value(6));
    a.recentWeight = StoredNumber(st.value(7));
    return a;
}

// Where the ratio calculations find animals and write their ratios.
class RatioSource {
public:
    virtual ~RatioSource() = default;
    // By "Animal ID", without case.
    virtual std::optional<RatioAnimal> find(const QString& animalID) = 0;
    virtual void write(const RatioAnimal& animal, const QString& field, double ratio) = 0;
};

// One animal at a time: look-ups through the key index.
class TableRatioSource : public RatioSource {
public:
    // The exact look-up is prepared once and reused for every find made through this source.
    explicit TableRatioSource(Database& db)
        : m_db(db), m_exact(db, AnimalColumns + QStringLiteral(" WHERE \"Animal ID\" = ? LIMIT 1"))
    {}
    std::optional<RatioAnimal> find(const QString& animalID) override
    {
        if (auto a = findWith(m_exact, animalID))
            return a;
        // The engine's NOCASE folds the letters A-Z alone: a key without them has no other
        // spelling, so the exact look-up has answered (a dam bought in, not in the herd, is
        // not searched for through every animal). Any other spelling of a key with letters
        // sorts between its all-capital and its all-small spelling, so the key index bounds
        // the search.
        QString lowest = animalID, highest = animalID;
        bool letters = false;
        // lowest gets every small letter raised and highest every capital lowered. For "Ab7" that
        // gives "AB7" and "ab7", and every NOCASE spelling of "Ab7" lies between them.
        for (qsizetype i = 0; i < animalID.size(); ++i) {
            const char16_t c = animalID.at(i).unicode();
            if (c >= u'a' && c <= u'z') {
                lowest[i] = QChar(c - u'a' + u'A');
                letters = true;
            } else if (c >= u'A' && c <= u'Z') {
                highest[i] = QChar(c - u'A' + u'a');
                letters = true;
            }
        }
        if (!letters)
            return std::nullopt;
        // ?1 is the key, bound by findWith; ?2 and ?3 bound the range so the index narrows the
        // search before the NOCASE comparison.
        Statement noCase(m_db, AnimalColumns
                                   + QStringLiteral(" WHERE \"Animal ID\" BETWEEN ?2 AND ?3 "
                                                    "AND \"Animal ID\" = ?1 COLLATE NOCASE LIMIT 1"));
        noCase.bind(2, lowest);
        noCase.bind(3, highest);
        return findWith(noCase, animalID);
    }
    void write(const RatioAnimal& animal, const QString& field, double ratio) override
    {
        // Prepared anew for each write; the column name goes through Quoted, and the value and
        // rowid are bound.
        Statement st(m_db, QStringLiteral("UPDATE \"LivestockData\" SET ") + Quoted(field)
                               + QStringLiteral(" = ? WHERE rowid = ?"));
        st.bind(1, ratio);
        st.bind(2, animal.rowId);
        st.execute();
    }

private:
    static std::optional<RatioAnimal> findWith(Statement& st, const QString& animalID)
    {
        // Reset before binding so a statement left after an earlier step can be used again, and
        // reset after reading so it does not stay open between calls.
        st.reset();
        st.bind(1, animalID);
        std::optional<RatioAnimal> a;
        if (st.step())
            a = readAnimal(st);
        st.reset();
        return a;
    }
    Database& m_db;
    Statement m_exact;
};

// Copies what the ratio code reads from a row read with the Ratios columns; dam and sex come out
// of fields as text.
RatioAnimal ratioAnimalOf(const RunAnimal& a)
{
    RatioAnimal r;
    r.rowId = a.rowId;
    r.animalID = a.animalID;
    r.damID = a.fields.DamID.toString();
    r.tagNo = a.tagNo;
    r.sex = a.fields.Sex.toString();
    r.weaning = a.weaningWeight;
    r.yearling = a.yearlingWeight;
    r.recentWeight = a.storedRecentWeight;
    return r;
}

// The whole herd read once (the animals of a run over the herd); look-ups in memory by key.
class HerdRatioSource : public RatioSource {
public:
    // Only a reference to the list is kept, so the list must outlive this source; the run resets
    // the source in end and in failed.
    HerdRatioSource(Database& db, const QList<RunAnimal>& animals) : m_animals(animals)
    {
        m_byKey.reserve(animals.size());
        // Keys are upper-cased so look-ups ignore case; when two animals share a key after that,
        // the later one stays in the index.
        for (int i = 0; i < animals.size(); ++i)
            m_byKey.insert(animals[i].animalID.toUpper(), i);
        // Slots 0 and 1 hold the ratio updates and slots 2 and 3 the cow/calf updates, each
        // prepared once for the whole walk.
        for (int kind = 0; kind < 2; ++kind) {
            m_update[kind].emplace(db, QStringLiteral("UPDATE \"LivestockData\" SET ") + Quoted(ratioFieldOf(kind))
                                           + QStringLiteral(" = ? WHERE rowid = ?"));
            m_update[kind + 2].emplace(db, QStringLiteral("UPDATE \"LivestockData\" SET ")
                                               + Quoted(cowCalfFieldOf(kind)) + QStringLiteral(" = ? WHERE rowid = ?"));
        }
    }
    std::optional<RatioAnimal> find(const QString& animalID) override
    {
        const auto it = m_byKey.constFind(animalID.toUpper());
        if (it == m_byKey.constEnd())
            return std::nullopt;
        return ratioAnimalOf(m_animals[*it]);
    }
    void write(const RatioAnimal& animal, const QString& field, double ratio) override
    {
        // The column name is matched back to the slot whose update statement the constructor
        // prepared for it.
        int slot = -1;
        for (int kind = 0; kind < 2; ++kind) {
            if (field == ratioFieldOf(kind))
                slot = kind;
            else if (field == cowCalfFieldOf(kind))
                slot = kind + 2;
        }
        Statement& st = *m_update[slot];
        st.reset();
        st.bind(1, ratio);
        st.bind(2, animal.rowId);
        st.execute();
    }

private:
    const QList<RunAnimal>& m_animals;
    QHash<QString, int> m_byKey;
    std::optional<Statement> m_update[4];
};

bool weightRatio(RatioSource& source, const QString& animalID, int kind, QString& msg, double male, double female)
{
    // Preset so that an early false carries this message; a found animal clears it.
    msg = QStringLiteral("Cannot locate the given animal.");
    try {
        const std::optional<RatioAnimal> animal = source.find(animalID);
        if (!animal)
            return false;
        msg.clear();
        const std::optional<double>& weight = animal->weight(kind);
        // A missing weight is reported in msg, but the write still stores the 0 that
        // HerdWeightRatio gives for it, and true is returned.
        if (!weight)
            msg = QStringLiteral("The ") + labelOf(kind) + QStringLiteral(" is missing.");
        source.write(*animal, ratioFieldOf(kind), HerdWeightRatio(weight, animal->sex, male, female));
        return true;
    } catch (...) {
        // An exception from find or write is logged quietly and becomes false with a message
        // naming the field.
        Platform::loggedQuietly("weightRatio", "told in the animal's message");
        msg = QStringLiteral("Cannot set the ") + labelOf(kind) + QStringLiteral(" Ratio field for the given animal");
        return false;
    }
}

bool cowCalfRatio(RatioSource& source, const QString& animalID, const QString& damID, int kind, QString& msg)
{
    msg.clear();
    const QString failure = QStringLiteral("Cannot set the Cow/Calf ") + labelOf(kind)
                            + QStringLiteral(" Ratio field for the given animal");
    try {
        // Having no dam is not a failure: the call returns true with a message and writes nothing.
        if (damID.isEmpty() || damID == QLatin1String("-1")) {
            msg = QStringLiteral("There is no Dam selected for the given animal.");
            return true;
        }
        // Each look-up first sets the message a false would carry: a dam missing from the herd
        // here, the animal itself further down.
        msg = QStringLiteral("Cannot locate the mother.");
        const std::optional<RatioAnimal> dam = source.find(damID);
        if (!dam)
            return false;
        // A dam with no recent weight, or a calf with no weight of this kind, returns true with a
        // message and leaves the stored ratio unchanged.
        if (!dam->recentWeight) {
            msg = QStringLiteral("There is no \"Most Recent Weight\" for the mother.");
            return true;
        }
        msg = QStringLiteral("Cannot locate the given animal.");
        const std::optional<RatioAnimal> animal = source.find(animalID);
        if (!animal)
            return false;
        msg.clear();
        const std::optional<double>& weight = animal->weight(kind);
        if (!weight) {
            msg = QStringLiteral("The ") + labelOf(kind) + QStringLiteral(" is missing.");
            return true;
        }
        // A dam weighing 0 gives no ratio; the division must never store infinity.
        const double damWeight = *dam->recentWeight;
        // !(x > 0) also catches NaN, which a plain x <= 0 test would let through.
        if (!(damWeight > 0)) {
            msg = failure;
            return false;
        }
        // Example: a calf of 480 and a dam of 1200 give 40.0; a calf of 500 gives 41.666...,
        // rounded to 41.7.
        const double ratio = RoundToDecimals(*weight / damWeight * 100.0, 1);
        // A finite but tiny dam weight can still overflow the division; such a result is refused
        // the same way.
        if (!std::isfinite(ratio)) {
            msg = failure;
            return false;
        }
        source.write(*animal, cowCalfFieldOf(kind), ratio);
        return true;
    } catch (...) {
        Platform::loggedQuietly("cowCalfRatio", "told in the animal's message");
        msg = failure;
        return false;
    }
}

Database& herd(const QString& databaseName)
{
    // An empty name means the herd database, the same rule RunForAllAnimals uses for databaseName.
    return DatabaseNamed(databaseName.isEmpty() ? HerdDatabaseName : databaseName);
}

} // namespace

double HerdWeightRatio(const std::optional<double>& weight, const QString& sex, double MaleAverage,
                       double FemaleAverage)
{
    // A missing weight gives 0, and so does any sex other than M, S, B or F, or an average of 0.1
    // or less.
    if (!weight)
        return 0;
    double ratio = 0;
    const bool male = sex == QLatin1String("M") || sex == QLatin1String("S") || sex == QLatin1String("B");
    // Example: a male weaning at 550 in a herd whose male average is 500 gives 550 / 500 * 100 =
    // 110.0.
    if (male && MaleAverage > 0.1)
        ratio = RoundToDecimals(*weight / MaleAverage * 100.0, 1);
    if (sex == QLatin1String("F") && FemaleAverage > 0.1)
        ratio = RoundToDecimals(*weight / FemaleAverage * 100.0, 1);
    return ratio;
}

namespace {

// The four herd averages: weaning male, weaning female, yearling male, yearling female.
// kept: from the totals the connection keeps up to date (one animal's save), else counted
// over the herd (the herd run, which reads every animal anyway).
bool herdAverages(Database& db, double avg[4], bool kept = false)
{
    HerdWeightTotals totals;
    try {
        // When the kept totals fail with a store error, the herd is counted instead; a failure
        // while counting is not retried and goes to the caller.
        totals = kept ? KeptHerdWeights(db) : CountHerdWeights(db);
    } catch (const StoreError&) {
        if (!kept)
            throw;
        totals = CountHerdWeights(db);
    }
    // avg is filled in the order named above: callers read 0 and 1 for weaning and 2 and 3 for
    // yearling.
    totals.averages(avg);
    return true;
}

bool herdAverages(const QString& databaseName, double avg[4], bool kept = false)
{
    try {
        // Every failure, counting included, ends here as false after a quiet log entry.
        return herdAverages(herd(databaseName), avg, kept);
    } catch (...) {
        Platform::loggedQuietly("herdAverages", "the herd averages are taken as not known");
        return false;
    }
}

} // namespace

bool GetHerdAverageWeights(int Kind, double& MaleAverage, double& FemaleAverage, const QString& databaseName)
{
    double avg[4] = {0, 0, 0, 0};
    // Counts over the herd instead of using the kept totals.
    if (!herdAverages(databaseName, avg))
        return false;
    // Yearling reads the second pair of averages and any other kind the first.
    const int first = Kind == wkYearling ? 2 : 0;
    MaleAverage = avg[first];
    FemaleAverage = avg[first + 1];
    return true;
}

bool CalculateWeightRatio(const QString& AnimalID, int Kind, QString& Msg, double MaleAverage, double FemaleAverage,
                          const QString& databaseName)
{
    try {
        // Built inside the try, so a database or statement failure while preparing the source also
        // ends in the not-located message.
        TableRatioSource source(herd(databaseName));
        return weightRatio(source, AnimalID, Kind, Msg, MaleAverage, FemaleAverage);
    } catch (...) {
        Platform::loggedQuietly("CalculateWeightRatio", "told in the animal's message");
        Msg = QStringLiteral("Cannot locate the given animal.");
        return false;
    }
}

bool CalculateCowCalfRatio(const QString& AnimalID, const QString& DamID, int Kind, QString& Msg,
                           const QString& databaseName)
{
    try {
        TableRatioSource source(herd(databaseName));
        return cowCalfRatio(source, AnimalID, DamID, Kind, Msg);
    } catch (...) {
        Platform::loggedQuietly("CalculateCowCalfRatio", "told in the animal's message");
        Msg = QStringLiteral("Cannot set the Cow/Calf ") + labelOf(Kind)
              + QStringLiteral(" Ratio field for the given animal");
        return false;
    }
}

bool CalculateAnimalWeightRatios(const QString& AnimalID, const QString& DamID, const QString& databaseName)
{
    try {
        Database& db = herd(databaseName);
        double avg[4] = {0, 0, 0, 0};
        // Uses the kept totals, so a single save need not count the whole herd.
        if (!herdAverages(db.name(), avg, true)) {
            ShowError(QStringLiteral("Cannot calculate the weaning weight averages."), Source, true);
            return false;
        }
        TableRatioSource source(db);
        QString msg;
        // When all four averages are zero, only the herd ratios are skipped; the cow/calf ratios
        // need no averages and run anyway. Messages and single results are dropped, so true means
        // only that the averages were read and nothing threw.
        if (!(avg[0] == 0 && avg[1] == 0 && avg[2] == 0 && avg[3] == 0)) {
            weightRatio(source, AnimalID, wkWeaning, msg, avg[0], avg[1]);
            weightRatio(source, AnimalID, wkYearling, msg, avg[2], avg[3]);
        }
        cowCalfRatio(source, AnimalID, DamID, wkWeaning, msg);
        cowCalfRatio(source, AnimalID, DamID, wkYearling, msg);
        return true;
    } catch (...) {
        Platform::loggedQuietly("CalculateAnimalWeightRatios", "the animal's weight ratios stay as they were");
        return false;
    }
}

void PrepareWeightRatios(const QString& databaseName)
{
    Platform::quietly("pWeightRatios", "a failure here is left for the first save to meet",
                      [&] { KeptHerdWeights(herd(databaseName)); });
}

namespace {

const QString RunError = QStringLiteral(
    "Error: cannot calculate the Weight Ratios for all animals.\r\n"
    "Please exit the program then re-open the program, run Optimize Current Database (under the utilities menu), "
    "and try the calculation again.");

// The four ratios of every animal against the herd's averages and its dam, with their log.
class WeightRatiosRun final : public TAllAnimalsRun {
public:
    WeightRatiosRun(DataSet* LivestockData, const QString& databaseName)
        : TAllAnimalsRun({"CalculateWeightRatios", databaseName, RunAnimalsByTagNo,
                          QStringLiteral("Calculating Weight Ratios for all %1 animals..."), 3, RunError,
                          "the animal's weight ratios are not all written", true, RunAnimalColumns::Ratios}),
          m_livestockData(LivestockData), m_log(TResultsLogKind::WeightRatios, GetDatabaseFolder())
    {}

private:
    // How far the run came before its walk: an empty herd or averages that cannot be read
    // leave the log of the last run as it was.
    enum class Before { Walk, EmptyHerd, NoAverages, NothingToCalculate };

    bool ready(Database& db, const QList<RunAnimal>& animals) override
    {
        // An empty herd ends the run before the log is touched, and end then returns true.
        if (animals.isEmpty()) {
            m_before = Before::EmptyHerd;
            return false;
        }
        // This read counts the herd instead of using the kept totals.
        if (!herdAverages(db.name(), m_avg)) {
            m_before = Before::NoAverages;
            return false;
        }
        // The screen's current animal is remembered so that end can go back to it after reopening
        // the data set.
        if (m_livestockData && m_livestockData->isActive())
            m_rememberedID = m_livestockData->fieldByName(QStringLiteral("Animal ID")).asString();
        // Written before the zero check so that the nothing-to-calculate note lands in a fresh
        // log.
        writeLogHeader();
        if (m_avg[0] == 0 && m_avg[1] == 0 && m_avg[2] == 0 && m_avg[3] == 0) {
            m_before = Before::NothingToCalculate;
            return false;
        }
        // The in-memory source lives only for the walk; its update statements are prepared on db.
        m_source.emplace(db, animals);
        return true;
    }

    void writeLogHeader()
    {
        // The old file is deleted once a new header is started, so a run that throws after this
        // point leaves no log from the previous run.
        QFile::remove(m_log.fileName());
        m_log.WriteHeader(QStringLiteral("Calculations performed:  Weight Ratios"),
                          QStringLiteral("Calculate All Weight Ratios"), GetDatabaseDescription());
        const QString average = QStringLiteral("###,##0.0");
        m_log.Add(QStringLiteral("Formulas:"));
        m_log.Add(QStringLiteral("Weight Ratio Calculation:"));
        m_log.Add(QStringLiteral("     Weaning weight ratio = (weaning weight of calf / average weaning weight for the "
                                 "entire herd of the same sex) X 100"));
        m_log.Add(QString());
        m_log.Add(QStringLiteral("Cow/Calf Weight Ratio Calculation:"));
        m_log.Add(QStringLiteral("     Cow/Calf Weaning weight ratio = (weaning weight of calf / most recent weight of "
                                 "cow) X 100"));
        m_log.Add(QString());
        m_log.Add(QStringLiteral("Average Weaning Weight for Males:      ") + formatNumber(m_avg[0], average));
        m_log.Add(QStringLiteral("Average Weaning Weight for Females:  ") + formatNumber(m_avg[1], average));
        m_log.Add(QString());
        m_log.Add(QStringLiteral("Average Yearling Weight for Males:       ") + formatNumber(m_avg[2], average));
        m_log.Add(QStringLiteral("Average Yearling Weight for Females:   ") + formatNumber(m_avg[3], average));
    }

    // Each calculation that has something to say is logged under the animal's tag number.
    TAfterAnimal step(RunAnimal& a, Platform::FailureTally&) override
    {
        static const QString titles[4] = {QStringLiteral("Weaning Weight Ratio Calculation:"),
                                          QStringLiteral("Yearling Weight Ratio Calculation:"),
                                          QStringLiteral("Cow/Calf Weaning Weight Ratio Calculation:"),
                                          QStringLiteral("Cow/Calf Yearling Weight Ratio Calculation:")};
        const QString damID = a.fields.DamID.toString();
        bool headerWritten = false;
        // The four calculations run in a fixed order: weaning ratio, yearling ratio, then the two
        // cow/calf ratios. A failure in one does not stop the others.
        for (int calc = 0; calc < 4; ++calc) {
            QString msg;
            bool ok = false;
            switch (calc) {
            case 0:
                ok = weightRatio(*m_source, a.animalID, wkWeaning, msg, m_avg[0], m_avg[1]);
                break;
            case 1:
                ok = weightRatio(*m_source, a.animalID, wkYearling, msg, m_avg[2], m_avg[3]);
                break;
            case 2:
                ok = cowCalfRatio(*m_source, a.animalID, damID, wkWeaning, msg);
                break;
            default:
                ok = cowCalfRatio(*m_source, a.animalID, damID, wkYearling, msg);
                break;
            }
            // A false anywhere marks the run as not wholly successful; a message alone, such as a
            // missing weight, does not.
            if (!ok)
                m_allOK = false;
            if (!msg.isEmpty()) {
                // An animal gets its 82-hyphen block only when one of its calculations has a
                // message, so an animal with nothing to say leaves no trace in the log.
                if (!headerWritten) {
                    m_log.Add(QString(82, QLatin1Char('-')));
                    m_log.Add(QStringLiteral("Tag No: ") + a.tagNo);
                    headerWritten = true;
                }
                m_log.Add(QString());
                m_log.Add(titles[calc]);
                m_log.Add(QStringLiteral("     ") + msg);
            }
        }
        // The walk never stops early; per-animal failures go into the log and m_allOK, not into
        // the tally.
        return TAfterAnimal::Next;
    }

    bool end() override
    {
        // Released first, while the run's animal list it refers to is still alive.
        m_source.reset();
        switch (m_before) {
        case Before::EmptyHerd:
            return true;
        case Before::NoAverages:
            ShowError(QStringLiteral("Cannot calculate the weaning weight averages."), Source, true);
            return false;
        // Returns true without reopening the data set, since no animal was stepped.
        case Before::NothingToCalculate: {
            const QString nothing =
                QStringLiteral("The weaning and yearling weight averages are zero.  Nothing to calculate.");
            m_log.Add(nothing);
            m_log.Save();
            Platform::messages().showInformation(nothing);
            return true;
        }
        case Before::Walk:
            break;
        }
        m_log.Add(QString());

        bool view = false;
        // Both branches save before asking, so the viewer opens the finished file; only success
        // adds a closing line.
        if (m_allOK) {
            const QString done =
                QStringLiteral("Successfully calculated the weight ratios for all animals in the current database.");
            m_log.Add(done);
            m_log.Save();
            view = Platform::messages().askYesNo(done + CRLF + CRLF
                                                 + QStringLiteral("Do you want to view the results log?"));
        } else {
            m_log.Save();
            view = Platform::messages().askYesNo(
                QStringLiteral("Warning: the calculations were not successfull for all animals.") + CRLF + CRLF
                + QStringLiteral("Do you want to view the results log?"));
        }
        if (view)
            Platform::openTextFile(m_log.fileName());

        // Closed and reopened to show the ratios just written. It is moved back to the remembered
        // animal, found case-insensitively, only when the reopened set does not already sit on it.
        if (m_livestockData && m_livestockData->isActive()) {
            m_livestockData->close();
            m_livestockData->open();
            if (!m_rememberedID.isEmpty()
                && m_livestockData->fieldByName(QStringLiteral("Animal ID")).asString() != m_rememberedID)
                m_livestockData->locate(QStringLiteral("Animal ID"), m_rememberedID, LocateOption::CaseInsensitive);
        }
        return m_allOK;
    }

    // Drops the source, with its statements and its list reference, when the walk throws.
    void failed() override { m_source.reset(); }

    DataSet* const m_livestockData;
    TResultsLog m_log;
    Before m_before = Before::Walk;
    double m_avg[4] = {0, 0, 0, 0};
    QString m_rememberedID;
    std::optional<HerdRatioSource> m_source;
    bool m_allOK = true;
};

} // namespace

bool CalculateWeightRatios(DataSet* LivestockData, const QString& databaseName)
{
    // The result is RunForAllAnimals's: false when the run threw, otherwise the value end returns.
    WeightRatiosRun run(LivestockData, databaseName);
    return RunForAllAnimals(run);
}
