#pragma once

// A generated herd: the tables of a herd database the program made (the shipped empty tables)
// bulk-filled in one transaction with a herd of realistic shape, the same for the same seed.
//
// Cows, bulls, steers and calves born over 15 years, dams born at least two years before their
// calves and sires at least one, 20 breeds, birth, weaning and yearling weights with their dates
// on the animals, 8 weighings per animal (birth, weaning and yearling weighings among them),
// medical, feed, breeding, EPD, custom and pasture rows (every animal still on the place has an
// open stay in its group's pasture this summer, the "Cow Herd" in "Pasture 1"). A few percent of the animals lack a
// weaning date, a birth or weaning weight, a yearling weight or have a weaning date too early,
// and some dams are not in the herd, so the calculations' "missing" paths run too.

#include <QDate>
#include <QString>

namespace Platform::TableStore {
class Database;
}

struct HerdShape {
    int animals = 50000;
    unsigned seed = 20031215;
    QString prefix = QStringLiteral("0001"); // the herd database's record-key prefix
};

struct GeneratedHerd {
    int animals = 0;
    int cows = 0, bulls = 0, steers = 0, calves = 0;
    int weighings = 0;
    int otherRows = 0; // medical, feed, breeding, EPD, custom and pasture rows
    int openStays = 0; // animals in a pasture now, each in its group's ("Cow Herd": "Pasture 1") this summer
};

constexpr int kWeighingsPerAnimal = 8;
constexpr int kFirstBirthYear = 2010;
constexpr int kBirthYears = 15;

// Fills the herd database (open, with the shipped tables, no animals yet). The weighings carry
// their days from birth and units and every animal its most recent weight, as the program keeps
// them; gains, ratios and calculated weighings are left for the runs to work out. The record-key
// counter of "IDTable.db" is left on the last key handed out. Throws on a store failure.
GeneratedHerd GenerateHerd(Platform::TableStore::Database& db, const HerdShape& shape);

// The record key of the i-th generated animal (1-based).
QString GeneratedAnimalKey(const HerdShape& shape, int i);
