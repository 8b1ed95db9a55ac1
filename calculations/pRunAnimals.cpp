/*
 * Reads the herd once for an all-animals run and drives that run through its stages.
 * ReadRunAnimals turns each LivestockData row into a RunAnimal, choosing the columns from
 * RunAnimalColumns. RunForAllAnimals calls the run's prepare, then inside RunKeepingWrites its
 * begin, the read, ready, start and one step per animal with a progress bar, and finally end after
 * the bar is closed. Single-animal failures go to the FailureTally each step receives; anything
 * thrown ends the run through failed and the run's error box.
 */
#include "calculations/pRunAnimals.h"

#include "calculations/pHerdSql.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"

#include <QStringList>

#include <optional>

using namespace Platform::TableStore;

QList<RunAnimal> ReadRunAnimals(Database& db, const QString& orderBy, RunAnimalColumns columns)
{
    const bool all = columns == RunAnimalColumns::All;
    QStringList names{QStringLiteral("rowid"),
                      QStringLiteral("\"Animal ID\""),
                      QStringLiteral("\"Tag No\""),
                      QStringLiteral("\"Dam ID\""),
                      QStringLiteral("\"Sex\""),
                      QStringLiteral("\"Weaning Weight\""),
                      QStringLiteral("\"Yearling Weight\""),
                      QStringLiteral("\"Most Recent Weight\"")};
    // Only the All set reads the dates, birth weight, units and stored gain; the Ratios set stops
    // at the eight columns every run uses.
    if (all)
        names << QStringLiteral("\"Date of Birth\"") << QStringLiteral("\"Birth Weight\"")
              << QStringLiteral("\"Birth Weight Units\"") << QStringLiteral("\"Weaning Date\"")
              << QStringLiteral("\"Avg Daily Gain Wt Units\"") << QStringLiteral("\"Average Daily Gain\"");
    Statement st(db, QStringLiteral("SELECT ") + names.join(QStringLiteral(", "))
                         + QStringLiteral(" FROM \"LivestockData\" ORDER BY ") + orderBy);
    // Found by name once; each row then reads by position. A column not read is -1.
    const auto column = [&st](const char* name) { return st.columnIndex(QLatin1String(name)); };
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
    // An index of -1 gives an empty QVariant, so a field whose column was not selected stays null
    // instead of reading a wrong position.
    const auto value = [&st](int i) { return i < 0 ? QVariant() : st.value(i); };

    QList<RunAnimal> animals;
    while (st.step()) {
        RunAnimal a;
        a.rowId = st.integer(rowId);
        // Animal ID and Tag No go into fields only for All; both column sets still fill animalID
        // and tagNo below.
        a.fields = {all ? value(animalID) : QVariant(),
                    all ? value(tagNo) : QVariant(),
                    value(damID),
                    value(sex),
                    value(dateOfBirth),
                    value(birthWeight),
                    value(birthWeightUnits),
                    value(weaningDate),
                    value(weaningWeight),
                    value(yearlingWeight)};
        a.animalID = st.text(animalID);
        a.tagNo = st.text(tagNo);
        if (all) {
            a.dateOfBirth = StoredDate(a.fields.DateOfBirth);
            a.weaningDate = StoredDate(a.fields.WeaningDate);
            a.birthWeight = StoredNumber(a.fields.BirthWeight);
            a.units = value(units);
            a.storedGain = StoredNumber(value(gain));
        }
        a.weaningWeight = StoredNumber(a.fields.WeaningWeight);
        a.yearlingWeight = StoredNumber(a.fields.YearlingWeight);
        a.storedRecentWeight = StoredNumber(value(recentWeight));
        animals.append(std::move(a));
    }
    return animals;
}

bool RunForAllAnimals(TAllAnimalsRun& run)
{
    const TAllAnimalsWalk& walk = run.walk();
    // Optional so that a walk can run without a cursor; once emplaced it lasts until the function
    // returns, through end and through the error box.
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
                QList<RunAnimal> animals = ReadRunAnimals(db, walk.orderBy, walk.columns);
                if (!run.ready(db, animals))
                    return;
                const int n = int(animals.size());
                // The window opens only when the herd is larger than progressAbove: with 3, a herd
                // of 3 runs without it and a herd of 4 shows it.
                if (n > walk.progressAbove)
                    ShowProgressBar(walk.progressCaption.arg(n), n);
                run.start(db, n);
                for (RunAnimal& a : animals) {
                    // A Stop ends the walk without stepping the window for that animal; the lambda
                    // still returns normally and end is still called.
                    if (run.step(a, failures) == TAfterAnimal::Stop)
                        break;
                    StepProgressBar();
                }
            });
        }
        // Called whether or not the window was opened; end runs only after it.
        CloseProgressBar();
        return run.end();
    } catch (...) {
        // The run's own clean-up through failed comes before the error box that reportFailure
        // shows.
        CloseProgressBar();
        run.failed();
        Platform::reportFailure(walk.source, walk.runError);
        return false;
    }
}
