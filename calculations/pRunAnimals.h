#pragma once

// The animals a run over the whole herd walks: one read of the animal table, with the
// figures stored before the run so that a run writes only what changed.

#include "calculations/pAdjustedWeights.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace Platform {
class FailureTally;
}
namespace Platform::TableStore {
class Database;
}

struct RunAnimal {
    qint64 rowId = 0;
    TCalcWeightsAnimal fields; // as the adjusted weights read them
    QString animalID;
    QString tagNo;
    QDate dateOfBirth;
    QDate weaningDate;
    std::optional<double> birthWeight, weaningWeight, yearlingWeight;
    QVariant units; // "Avg Daily Gain Wt Units"
    std::optional<double> storedGain, storedRecentWeight;
};

// The columns a run reads of each animal. A run that needs neither the dates nor the
// adjusted weights' fields reads no more than it uses: the herd is read whole, and every
// value read is a value made.
enum class RunAnimalColumns {
    All,
    // rowId, animalID, tagNo, fields.DamID/Sex/WeaningWeight/YearlingWeight, weaningWeight,
    // yearlingWeight and storedRecentWeight; the rest is left empty.
    Ratios,
};

// Every animal of "LivestockData.DB", in the order of `orderBy` (SQL of our own constant
// column names, never a user's text).
QList<RunAnimal> ReadRunAnimals(Platform::TableStore::Database& db, const QString& orderBy,
                                RunAnimalColumns columns = RunAnimalColumns::All);

// The orders the runs walk in.
inline const QString RunAnimalsByTagNo = QStringLiteral("\"Tag No\" COLLATE NOCASE, rowid");
inline const QString RunAnimalsByAnimalID = QStringLiteral("\"Animal ID\"");

// After one animal: on to the next, or the run ends here.
enum class TAfterAnimal { Next, Stop };

// What is fixed for a run over every animal.
struct TAllAnimalsWalk {
    const char* source;        // the run's name in the error log
    QString databaseName;      // empty: the herd database
    QString orderBy;           // one of the orders above
    QString progressCaption;   // "%1" takes the number of animals
    int progressAbove;         // the window opens for more animals than this
    QString runError;          // the error box when the run itself fails
    const char* failuresLeave; // what an animal's failure noted in the tally leaves undone
    bool waitCursor;
    RunAnimalColumns columns = RunAnimalColumns::All;
};

// One run over every animal: the walk is RunForAllAnimals's, what the run does at each
// point is its own.
class TAllAnimalsRun {
public:
    explicit TAllAnimalsRun(TAllAnimalsWalk walk) : m_walk(std::move(walk)) {}
    virtual ~TAllAnimalsRun() = default;
    TAllAnimalsRun(const TAllAnimalsRun&) = delete;
    TAllAnimalsRun& operator=(const TAllAnimalsRun&) = delete;

    const TAllAnimalsWalk& walk() const { return m_walk; }

    // Before the run's transaction.
    virtual void prepare() {}
    // In the transaction, before the animals are read.
    virtual void begin(Platform::TableStore::Database&) {}
    // The animals read, before the progress window: false ends the run here, without the
    // window or a walk (its end still follows). The list lasts until the walk is over.
    virtual bool ready(Platform::TableStore::Database&, const QList<RunAnimal>&) { return true; }
    // The animals read and the progress window open.
    virtual void start(Platform::TableStore::Database&, int /*animals*/) {}
    // One animal; a failure that lets the run go on is noted in failures.
    virtual TAfterAnimal step(RunAnimal& animal, Platform::FailureTally& failures) = 0;
    // The walk over, its transaction committed and its window closed: the run's result.
    virtual bool end() = 0;
    // The run itself failed; its error box follows.
    virtual void failed() {}

private:
    TAllAnimalsWalk m_walk;
};

// prepare; in one transaction that keeps what was written before a failure: begin, the
// animals read, ready, the progress window, start and a step for each animal (the window
// stepped after each); the window closed; end. When anything throws: the window closed, failed and
// the run's error box; false.
bool RunForAllAnimals(TAllAnimalsRun& run);
