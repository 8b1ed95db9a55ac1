#pragma once

// The "Most Recent Weight" of each animal: the weight of its latest weighing or, when it
// has none, its latest vital-statistics weight; for one animal after every animal or
// weighing post, and for the whole herd with the log "MostRecentWeightsMessages.txt".

#include "platform/core/Failure.h"
#include "platform/tablestore/Statement.h"

#include <QString>

#include <memory>
#include <optional>

namespace Platform::TableStore {
class DataSet;
class Database;
} // namespace Platform::TableStore

// The latest weighing's weight when there is a weighing with a weight at the latest date
// (weighings ordered by date, undated ones first); otherwise the yearling, else the weaning,
// else the birth weight. Rounded to 2 decimals; empty unless above 0.
std::optional<double> ChooseMostRecentWeight(const std::optional<double>& latestWeighing,
                                             const std::optional<double>& birthWeight,
                                             const std::optional<double>& weaningWeight,
                                             const std::optional<double>& yearlingWeight);

// The weight of the animal's latest weighing row ("RateOfGain.DB" by the "Animal ID" index,
// ordered by Date_Weighed); empty when it has no row or that row has no weight.
std::optional<double> ReadLatestWeighingWeight(Platform::TableStore::Database& db, const QString& animalID);

// One animal of a run over the herd: its row, key and tag number, and the weights stored.
struct MostRecentWeightRow {
    qint64 rowId = 0;
    QString animalID;
    QString tagNo;
    std::optional<double> birth, weaning, yearling, stored;
};

// For runs over the herd, with its statements prepared once: works out an animal's most
// recent weight and writes it by rowid where it differs from the stored one. write() throws
// when the weighings cannot be read or the row cannot be written. wholeHerd: a run over
// every animal, for which the weighings are read in one pass before the first write instead
// of looked up animal by animal (the same latest weighing for each).
class MostRecentWeightWriter {
public:
    explicit MostRecentWeightWriter(Platform::TableStore::Database& db, bool wholeHerd = false);
    ~MostRecentWeightWriter();
    void write(const MostRecentWeightRow& animal);

private:
    std::optional<double> latestWeighing(const QString& animalID);

    Platform::TableStore::Statement m_latest;
    Platform::TableStore::Statement m_update;
    // The latest weighing of each key, when the one pass was made.
    struct LatestByKey;
    std::unique_ptr<LatestByKey> m_latestByKey;
};

// Recomputes "Most Recent Weight" of the current row of Animals (a dataset on
// "LivestockData.DB") and posts the row. Failed, with the row and its stored weight left as
// they were, when the weighings cannot be read or the row cannot be posted; nothing is
// logged or shown (the callers report "Error: cannot update the most recent weight for the
// current animal." with the failure handed back).
[[nodiscard]] Platform::Outcome UpdateMostRecentWeight(Platform::TableStore::DataSet& Animals);

// Every animal of Animals (the data module passes tblLivestockDataTemp) in "Tag No" order, in
// one transaction; writes "MostRecentWeightsMessages.txt" into the herd database's folder and
// offers to show it. An animal that fails is logged by its tag number and the run goes on.
// Animals is reopened at the start and refreshed at the end; the caller refreshes the screens'
// datasets and grids. True when every animal was updated.
bool UpdateAllMostRecentWeights(Platform::TableStore::DataSet& Animals);
