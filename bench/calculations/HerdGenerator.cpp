/*
 * Builds a herd for the calculation benchmarks through the table store. It registers the folder as
 * "VRK_Livestock", creates LivestockData and RateOfGain from the shipped catalog definitions, and
 * fills them in one transaction. The values follow fixed patterns on the animal number, with noise
 * from a fixed-seed generator on the weighing weights, so every generation gives the same herd.
 * ClearHerdFigures later works on that registered database and sets the computed columns to NULL
 * before each timed run.
 */
#include "HerdGenerator.h"

#include "data/catalog/TableCatalog.h"

#include "tablestore/Database.h"
#include "tablestore/Session.h"
#include "tablestore/Statement.h"

#include <QDate>

#include <random>

using namespace Platform::TableStore;

namespace {

// Builds the 15-character key "0001" plus n padded to 11 digits, so key(7) is "000100000000007".
QString key(int i)
{
    return QStringLiteral("0001%1").arg(i, 11, 10, QLatin1Char('0'));
}

// Picked by i % 4.
const char* const Sexes[4] = {"F", "M", "S", "B"};

} // namespace

GeneratedHerd GenerateHerd(const QString& folder, int animals, int weighingsPerAnimal)
{
    Database& db = Session::instance().addDatabase(QStringLiteral("VRK_Livestock"), folder);
    db.open();
    const ShippedData::Catalog& catalog = ShippedData::shippedCatalog();
    // The columns come from the shipped table definitions, so they match what the program's runs
    // expect.
    db.createTable(catalog.find(QStringLiteral("LivestockData.DB"))->tableDef());
    db.createTable(catalog.find(QStringLiteral("RateOfGain.db"))->tableDef());

    // The fixed seed makes the weighing noise, a whole number from -15 to 15, the same on every
    // run.
    std::mt19937 random(20031215);
    std::uniform_int_distribution<int> noise(-15, 15);
    Transaction transaction(db);
    Statement animal(db, QStringLiteral(
        "INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Dam ID\", \"Sex\", \"Date of Birth\", "
        "\"Birth Weight\", \"Weaning Weight\", \"Yearling Weight\", \"Avg Daily Gain Wt Units\") "
        "VALUES (?,?,?,?,?,?,?,?,?)"));
    Statement weighing(db, QStringLiteral(
        "INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", \"Weight\", "
        "\"Weight_Description\") VALUES (?,?,?,?,?)"));
    int weighingKey = 0;
    for (int i = 1; i <= animals; ++i) {
        const QDate birth = QDate(2001, 1, 1).addDays(i % 700);
        // For example animals 10, 20 and 30 get 0.0.
        const double birthWeight = i % 10 == 0 ? 0.0 : 60.0 + i % 30; // every tenth without one
        // Half the herd has a dam among the first females.
        const QString dam = i > 100 && i % 2 == 0 ? key(((i / 2) % 100) * 4 + 4) : QStringLiteral("-1");
        animal.reset();
        // The tag is T plus (i·7919) % 1000003 padded to 7 digits, so i = 1 gives "T0007919".
        // Every fifth animal has a NULL yearling weight, and every animal uses "lbs".
        animal.bindAll({key(i), QStringLiteral("T%1").arg((i * 7919) % 1000003, 7, 10, QLatin1Char('0')), dam,
                        QString::fromLatin1(Sexes[i % 4]), birth, birthWeight, 450.0 + (i * 13) % 200,
                        i % 5 == 0 ? QVariant() : QVariant(800.0 + (i * 17) % 300), QStringLiteral("lbs")});
        animal.execute();
        for (int w = 0; w < weighingsPerAnimal; ++w) {
            weighing.reset();
            // Weighing keys run on across animals. Weighing w is taken 30·(w+1) days after birth
            // at 70 + 55·(w+1) ± 15, so the second weighing falls between 165 and 195.
            weighing.bindAll({QStringLiteral("0001%1").arg(++weighingKey, 11, 10, QLatin1Char('0')), key(i),
                              birth.addDays(30 * (w + 1)), 70.0 + 55.0 * (w + 1) + noise(random),
                              QStringLiteral("Weighing %1").arg(w + 1)});
            weighing.execute();
        }
    }
    transaction.commit();
    return GeneratedHerd{folder, animals, weighingsPerAnimal};
}

// Runs in its own transaction. The Gains case clears the RateOfGain days and units along with the
// LivestockData gain and most recent weight. RecentWeights clears only the most recent weight. Any
// other value clears the four ratio columns.
void ClearHerdFigures(Database& db, HerdFigures figures)
{
    Transaction transaction(db);
    if (figures == HerdFigures::Gains) {
        db.execute(QStringLiteral("UPDATE \"RateOfGain\" SET \"Days_From_Birth\" = NULL, \"Weight_Units\" = NULL"));
        db.execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Average Daily Gain\" = NULL, "
                                  "\"Most Recent Weight\" = NULL"));
    } else if (figures == HerdFigures::RecentWeights) {
        db.execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Most Recent Weight\" = NULL"));
    } else {
        db.execute(QStringLiteral("UPDATE \"LivestockData\" SET \"WeaningWeightRatio\" = NULL, "
                                  "\"YearlingWeightRatio\" = NULL, \"CcWeaningWeightRatio\" = NULL, "
                                  "\"CcYearlingWeightRatio\" = NULL"));
    }
    transaction.commit();
}
