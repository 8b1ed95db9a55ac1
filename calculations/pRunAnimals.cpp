#include "calculations/pRunAnimals.h"

#include "calculations/pHerdSql.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"

#include <optional>

using namespace Platform::TableStore;

QList<RunAnimal> ReadRunAnimals(Database& db, const QString& orderBy)
{
    Statement st(db, QStringLiteral("SELECT rowid, \"Animal ID\", \"Tag No\", \"Dam ID\", \"Sex\", \"Date of Birth\", "
                                    "\"Birth Weight\", \"Birth Weight Units\", \"Weaning Date\", \"Weaning Weight\", "
                                    "\"Yearling Weight\", \"Avg Daily Gain Wt Units\", \"Average Daily Gain\", "
                                    "\"Most Recent Weight\" FROM \"LivestockData\" ORDER BY ")
                         + orderBy);
    // Found by name once; each row then reads by position.
    const auto column = [&st](const char* name) {
        const int i = st.columnIndex(QLatin1String(name));
        Q_ASSERT(i >= 0);
        return i;
    };
    const int rowId = column("rowid");
    const int animalID = column("Animal ID");
    const int tagNo = column("Tag No");
    const int damID = column("Dam ID");
    const int sex = column("Sex");
    const int dateOfBirth = column("Date of Birth");
    const int birthWeight = column("Birth Weight");
    const int birthWeightUnits = column("Birth Weight Units");
    const int weaningDate = column("Weaning Date");
    const int weaningWeight = column("Weaning Weight");
    const int yearlingWeight = column("Yearling Weight");
    const int units = column("Avg Daily Gain Wt Units");
    const int gain = column("Average Daily Gain");
    const int recentWeight = column("Most Recent Weight");

    QList<RunAnimal> animals;
    while (st.step()) {
        RunAnimal a;
        a.rowId = st.integer(rowId);
        a.fields = {st.value(animalID),
                    st.value(tagNo),
                    st.value(damID),
                    st.value(sex),
                    st.value(dateOfBirth),
                    st.value(birthWeight),
                    st.value(birthWeightUnits),
                    st.value(weaningDate),
                    st.value(weaningWeight),
                    st.value(yearlingWeight)};
        a.animalID = st.text(animalID);
        a.tagNo = st.text(tagNo);
        a.dateOfBirth = StoredDate(a.fields.DateOfBirth);
        a.weaningDate = StoredDate(a.fields.WeaningDate);
        a.birthWeight = StoredNumber(a.fields.BirthWeight);
        a.weaningWeight = StoredNumber(a.fields.WeaningWeight);
        a.yearlingWeight = StoredNumber(a.fields.YearlingWeight);
        a.units = st.value(units);
        a.storedGain = StoredNumber(st.value(gain));
        a.storedRecentWeight = StoredNumber(st.value(recentWeight));
        animals.append(a);
    }
    return animals;
}

bool RunForAllAnimals(TAllAnimalsRun& run)
{
    const TAllAnimalsWalk& walk = run.walk();
    std::optional<Platform::WaitCursor> wait;
    if (walk.waitCursor)
        wait.emplace();
    try {
        run.prepare();
        Database& db = DatabaseNamed(walk.databaseName.isEmpty() ? HerdDatabaseName : walk.databaseName);
        {
            // Ends before the run's end, which may offer the error log it writes to.
            Platform::FailureTally failures(walk.source, walk.failuresLeave);
            RunKeepingWrites(db, [&] {
                run.begin(db);
                QList<RunAnimal> animals = ReadRunAnimals(db, walk.orderBy);
                if (!run.ready(db, animals))
                    return;
                const int n = int(animals.size());
                if (n > walk.progressAbove)
                    ShowProgressBar(walk.progressCaption.arg(n), n);
                run.start(db, n);
                for (RunAnimal& a : animals) {
                    if (run.step(a, failures) == TAfterAnimal::Stop)
                        break;
                    StepProgressBar();
                }
            });
        }
        CloseProgressBar();
        return run.end();
    } catch (...) {
        CloseProgressBar();
        run.failed();
        Platform::reportFailure(walk.source, walk.runError);
        return false;
    }
}
