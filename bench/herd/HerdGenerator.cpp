/*
 * Fills a herd store in one transaction from a single mt19937 seeded by the shape. The same shape
 * therefore gives the same rows, as long as the order of random draws stays the same; adding or
 * moving a draw changes everything after it. Pastures and their season records come first. Animals
 * are then made year by year, and each draws its dam and sire from animals of earlier years
 * through the femalesByYear and bullsByYear index pools. For each animal the code writes its
 * weighings, then its LivestockData row, then its side rows. Every record key comes from one Keys
 * counter, and the last counter is stored in IDTable before the commit.
 */
#include "bench/herd/HerdGenerator.h"

#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace ts = Platform::TableStore;

namespace {

// Breeds and Gestation are parallel arrays: a.breed picks both the name and the gestation days,
// which also back-date the dam's breeding row.
const char* const Breeds[20] = {"Angus",       "Red Angus",       "Hereford",       "Polled Hereford", "Shorthorn",
                                "Charolais",   "Simmental",       "Limousin",       "Gelbvieh",        "Salers",
                                "Maine-Anjou", "Chianina",        "Braunvieh",      "Brahman",         "Brangus",
                                "Beefmaster",  "Santa Gertrudis", "Texas Longhorn", "Highland",        "Galloway"};
const int Gestation[20] = {281, 281, 285, 285, 283, 287, 287, 289, 287, 287,
                           287, 289, 290, 292, 283, 286, 285, 285, 285, 282};
const char* const Colours[8] = {"Black", "Red", "Black Baldy", "Red Baldy", "Brindle", "Grey", "Roan", "White"};
const char* const TagColours[6] = {"Yellow", "White", "Orange", "Red", "Blue", "Green"};
const char* const Medicines[6] = {"7-Way Clostridial", "IBR-BVD-PI3-BRSV", "Ivermectin Pour-On",
                                  "Oxytetracycline",   "Scour Guard",      "Pinkeye Vaccine"};
const char* const Reasons[6] = {"Branding", "Weaning", "Parasite control", "Foot rot", "Pre-calving", "Pinkeye"};
const char* const Feeds[5] = {"Grass Hay", "Alfalfa Hay", "Corn Silage", "Creep Feed", "Range Cubes"};
const char* const Seasons[2] = {"Summer", "Winter"};
// Pasture indices 0..19 are named "Pasture 1".."Pasture 20".
constexpr int kPastures = 20;

// The pasture (0-based) each management group grazes this summer.
int GroupPasture(const QString& group)
{
    // The position in this list is the pasture index, so "Cow Herd" maps to 0 ("Pasture 1") and
    // "Feeders" to 4. A group not in the list also gives 0.
    static const char* const groups[] = {"Cow Herd", "Replacement Heifers", "Calves", "Bulls", "Feeders"};
    for (int i = 0; i < 5; ++i)
        if (group == QLatin1String(groups[i]))
            return i;
    return 0;
}

// Holds only what later calves need from an earlier animal: the key and tag to name it as a
// parent, the birth date for the dam age check, and the breed to inherit. year is the offset from
// kFirstBirthYear.
struct Animal {
    QString id, tag, sex;
    QDate birth;
    int breed = 0;
    int year = 0;
};

// Hands out sequential keys made of the prefix and an 11-digit zero-padded counter. For example,
// with prefix "0001" and counter 50001 the key is "000100000050001". last() is the counter most
// recently handed out.
class Keys {
public:
    Keys(const QString& prefix, qint64 first) : m_prefix(prefix), m_next(first) {}
    QString next() { return m_prefix + QStringLiteral("%1").arg(m_next++, 11, 10, QLatin1Char('0')); }
    qint64 last() const { return m_next - 1; }

private:
    QString m_prefix;
    qint64 m_next;
};

// An invalid QVariant is how these inserts leave a column empty.
QVariant orNull(bool has, const QVariant& v)
{
    return has ? v : QVariant();
}

double round1(double v)
{
    // Rounds to one decimal place, e.g. 4.26 becomes 42.6, then 43, then 4.3.
    return std::round(v * 10.0) / 10.0;
}

} // namespace

QString GeneratedAnimalKey(const HerdShape& shape, int i)
{
    // Uses the same format as Keys. Animals use counters 1..N, which is why Keys starts at N+1.
    return shape.prefix + QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0'));
}

GeneratedHerd GenerateHerd(ts::Database& db, const HerdShape& shape)
{
    std::mt19937 random(shape.seed);
    // Both bounds of the int range are included.
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; };

    // The herd grows: later birth years have more calves than earlier ones.
    std::vector<int> perYear(kBirthYears);
    double totalWeight = 0;
    // Year y weighs 1 + 0.08y, so over 15 years the weights sum to 23.4. For 50000 animals, year 0
    // gets int(2136.75) = 2136 and year 14 gets int(4529.9) = 4529.
    for (int y = 0; y < kBirthYears; ++y)
        totalWeight += 1.0 + 0.08 * y;
    int assigned = 0;
    for (int y = 0; y < kBirthYears; ++y) {
        perYear[y] = int(shape.animals * (1.0 + 0.08 * y) / totalWeight);
        assigned += perYear[y];
    }
    // Truncation loses less than one animal per year, and the last year absorbs the shortfall so
    // the years add up to shape.animals.
    perYear[kBirthYears - 1] += shape.animals - assigned;

    GeneratedHerd result;
    result.animals = shape.animals;
    Keys keys(shape.prefix, qint64(shape.animals) + 1); // animals take the counters 1..N

    ts::Transaction transaction(db);
    ts::Statement animalSql(
        db,
        QStringLiteral(
            "INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Dam ID\", \"Sire ID\", \"Dam Tag No\", "
            "\"Sire Tag No\", \"Tag Colour\", \"Tattoo No\", \"Registration No\", \"Breed\", \"Group\", "
            "\"Gestation Period\", \"Date of Birth\", \"MonthOfBirth\", \"YearOfBirth\", \"Dead\", \"Date of Death\", "
            "\"Sex\", \"Colour\", \"Birth Weight\", \"Birth Weight Units\", \"Weaning Weight\", \"Weaning Weight Units\", "
            "\"Yearling Weight\", \"Weaning Date\", \"Twin\", \"Replacement\", \"Purchased\", \"Date Purchased\", "
            "\"Sold\", \"Date Sold\", \"Selling Weight\", \"Selling Weight Units\", \"Selling Price Per Weight\", "
            "\"Selling Price\", \"Show In Reports\", \"Show In Lists\", \"Avg Daily Gain Wt Units\", "
            "\"Most Recent Weight\", \"Butchered\", \"Current Pasture\", \"Culled\", \"Orphan\") "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    ts::Statement weighingSql(
        db,
        QStringLiteral(
            "INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Date_Weighed\", \"Weight\", \"Weight_Description\", "
            "\"Weight_Units\", \"Days_From_Birth\", \"Animal ID\", \"Calculated\") VALUES (?,?,?,?,?,?,?,'N')"));
    ts::Statement medicalSql(
        db,
        QStringLiteral(
            "INSERT INTO \"MedicalRecords\" (\"Medical Record ID\", \"Date Administered\", \"Medicine\", \"Amount\", "
            "\"Amount Units\", \"Unit_Cost\", \"Total_Cost\", \"Reason\", \"Animal ID\") VALUES (?,?,?,?,?,?,?,?,?)"));
    ts::Statement feedSql(
        db, QStringLiteral(
                "INSERT INTO \"FeedRecords\" (\"Feed ID\", \"Type of Feed\", \"Start Date\", \"End Date\", "
                "\"Number of Days Fed\", \"Amount Per Day\", \"Amount Units\", \"Unit Price\", \"Cost Per Day\", "
                "\"Total Cost For Days Fed\", \"Animal ID\") VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    ts::Statement breedingSql(
        db,
        QStringLiteral(
            "INSERT INTO \"BreedingData\" (\"BreedingDataID\", \"Animal ID\", \"BreedingMethod\", \"BreedingDate\", "
            "\"DueDate\", \"LastDateExposed\", \"BredToSireTagNo\", \"BredToSireID\", \"Calved\") "
            "VALUES (?,?,?,?,?,?,?,?,'Y')"));
    ts::Statement epdSql(
        db, QStringLiteral(
                "INSERT INTO \"EPDs\" (\"EPD ID\", \"Animal ID\", \"Birth_Weight_EPD\", \"Birth_Weight_ACC\", "
                "\"Weaning_Weight_EPD\", \"Weaning_Weight_ACC\", \"Milk_EPD\", \"Milk_ACC\", \"Yearling_Weight_EPD\", "
                "\"Yearling_Weight_ACC\") VALUES (?,?,?,?,?,?,?,?,?,?)"));
    ts::Statement customSql(
        db, QStringLiteral("INSERT INTO \"Custom\" (\"Custom ID\", \"Animal ID\", \"Tag No\") VALUES (?,?,?)"));
    ts::Statement pasturedSql(
        db, QStringLiteral(
                "INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", \"Date Moved In\", \"Date Moved Out\", "
                "\"Number of Days Pastured\", \"Pasture Records ID\", \"Animal ID\") VALUES (?,?,?,?,?,?)"));
    const auto run = [](ts::Statement& st, const QVariantList& values) {
        // Each row resets the prepared statement before binding, so one statement serves every
        // row.
        st.reset();
        st.bindAll(values);
        st.execute();
    };

    // The pastures, and one pasture record per pasture, season and year.
    ts::Statement pastureList(db,
                              QStringLiteral("INSERT INTO \"PastureList\" (\"Pasture ID\", \"Pasture\") VALUES (?,?)"));
    ts::Statement pastureRecord(
        db,
        QStringLiteral(
            "INSERT INTO \"PastureRecords\" (\"Pasture Records ID\", \"Pasture\", \"Pasture Season\", \"Date Moved In\", "
            "\"Date Moved Out\", \"Number of Days Pastured\", \"Cost Per Day\") VALUES (?,?,?,?,?,?,?)"));
    // Two extra years cover pasture moves up to two years after the last births (y + m with m ≤ 2)
    // and the current summer. Index pastureYears - 1 is the year of today.
    const int pastureYears = kBirthYears + 2;
    // Indexed (p * pastureYears + y) * 2 + s. For example, pasture 3, year 5, winter gives
    // (3*17+5)*2+1 = 113.
    std::vector<QString> pastureRecordKey(size_t(kPastures) * 2 * pastureYears);
    for (int p = 0; p < kPastures; ++p) {
        run(pastureList, {keys.next(), QStringLiteral("Pasture %1").arg(p + 1)});
        for (int y = 0; y < pastureYears; ++y)
            for (int s = 0; s < 2; ++s) {
                // Summer runs 1 May to 31 October; winter runs 1 November to 30 April of the next
                // year. Days pastured count both ends, and cost per day rises 0.05 per pasture.
                const QDate in = s == 0 ? QDate(kFirstBirthYear + y, 5, 1) : QDate(kFirstBirthYear + y, 11, 1);
                const QDate out = s == 0 ? QDate(kFirstBirthYear + y, 10, 31) : QDate(kFirstBirthYear + y + 1, 4, 30);
                QString& key = pastureRecordKey[size_t((p * pastureYears + y) * 2 + s)];
                key = keys.next();
                run(pastureRecord, {key, QStringLiteral("Pasture %1").arg(p + 1), QString::fromLatin1(Seasons[s]), in,
                                    out, double(in.daysTo(out) + 1), 0.5 + 0.05 * p});
                ++result.otherRows;
            }
    }

    std::vector<Animal> herd;
    herd.reserve(size_t(shape.animals));
    std::vector<std::vector<int>> femalesByYear(kBirthYears), bullsByYear(kBirthYears);
    // Ages, last weighings and the open stays are all measured against 30 June of the year after
    // the last birth year.
    const QDate today(kFirstBirthYear + kBirthYears + 1, 6, 30);
    int index = 0;
    for (int y = 0; y < kBirthYears; ++y) {
        const int year = kFirstBirthYear + y;
        // Animals of the last birth year are calves whatever their sex.
        const bool calfYear = y == kBirthYears - 1;
        for (int n = 0; n < perYear[y]; ++n) {
            ++index;
            Animal a;
            a.id = GeneratedAnimalKey(shape, index);
            a.year = y;
            // The tag is a two-digit year plus the animal's 1-based place within that year, e.g.
            // the 42nd animal of 2013 is "13-00042".
            a.tag =
                QStringLiteral("%1-%2").arg(year % 100, 2, 10, QLatin1Char('0')).arg(n + 1, 5, 10, QLatin1Char('0'));
            a.birth = QDate(year, 2, 20).addDays(uniform(0, 80));
            const bool female = chance(0.5);

            // A dam of the herd born 2 to 12 years earlier; founders and bought animals have none,
            // and a few name a dam that is not in the herd.
            QString damID = QStringLiteral("-1"), damTag;
            int damIndex = -1;
            // A dam is drawn from 2 to 12 years back, clamped at year 0; year 2 can only draw year
            // 0. If a year has no females, or its pick was born less than two years before the
            // calf, one more try is made a year earlier. If both tries fail, the dam stays "-1".
            if (y >= 2 && chance(0.9)) {
                int damYear = std::max(0, y - uniform(2, std::min(12, y)));
                for (int tries = 0; tries < 2 && damIndex < 0; ++tries, damYear = std::max(0, damYear - 1)) {
                    const std::vector<int>& pool = femalesByYear[size_t(damYear)];
                    if (pool.empty())
                        continue;
                    const int candidate = pool[size_t(uniform(0, int(pool.size()) - 1))];
                    if (herd[size_t(candidate)].birth.addYears(2) <= a.birth)
                        damIndex = candidate;
                }
                if (damIndex >= 0) {
                    damID = herd[size_t(damIndex)].id;
                    damTag = herd[size_t(damIndex)].tag;
                }
            } else if (y >= 2 && chance(0.3)) {
                // This dam key has a 9 where the generated counters have their leading zeros, so
                // it matches no animal in the herd.
                damID = shape.prefix + QStringLiteral("9%1").arg(index, 10, 10, QLatin1Char('0'));
            }
            QString sireID = QStringLiteral("-1"), sireTag;
            if (y >= 1) {
                // The sire comes from 1 to 6 years back, clamped at year 0. If that year has no
                // bulls, the sire stays "-1".
                const int sireYear = std::max(0, y - uniform(1, std::min(6, y)));
                const std::vector<int>& pool = bullsByYear[size_t(sireYear)];
                if (!pool.empty()) {
                    const Animal& sire = herd[size_t(pool[size_t(uniform(0, int(pool.size()) - 1))])];
                    sireID = sire.id;
                    sireTag = sire.tag;
                }
            }
            // With a known dam the calf keeps her breed 85% of the time; otherwise it gets any of
            // the 20 breeds.
            a.breed = damIndex >= 0 && chance(0.85) ? herd[size_t(damIndex)].breed : uniform(0, 19);

            // A female of the calf year counts as a calf, not a cow. Males of earlier years are 8%
            // bulls ("B") and the rest steers ("S"). "M" occurs only in the calf year.
            if (female) {
                a.sex = QStringLiteral("F");
                calfYear ? ++result.calves : ++result.cows;
            } else if (calfYear) {
                a.sex = QStringLiteral("M");
                ++result.calves;
            } else if (chance(0.08)) {
                a.sex = QStringLiteral("B");
                ++result.bulls;
            } else {
                a.sex = QStringLiteral("S");
                ++result.steers;
            }

            // Vital statistics, with a few gaps and one kind of wrong date.
            const bool male = !female;
            // Each weight is computed even when its column is left empty, because weightAt and the
            // weighings still use it.
            const bool hasBirthWeight = !chance(0.02);
            const double birthWeight = std::round(real(male ? 70 : 62, male ? 100 : 90));
            const bool hasWeaningDate = !chance(0.03);
            // 1% of weanings fall 150–180 days after birth, earlier than the normal 185–230, which
            // gives the wrong-date case.
            const QDate weaningDate = a.birth.addDays(chance(0.01) ? uniform(150, 180) : uniform(185, 230));
            const double preGain = real(1.8, 2.7);
            const bool hasWeaningWeight = !chance(0.02);
            // For example, a birth weight of 80, a gain of 2.0 and 200 days to weaning give 480.
            const double weaningWeight = std::round(birthWeight + preGain * a.birth.daysTo(weaningDate));
            const bool hasYearlingWeight = !chance(0.08);
            const double postGain = real(1.4, 3.0) * (male ? 1.1 : 1.0);
            // From weaning to day 365 the animal grows at the post-weaning gain, 10% faster for
            // males.
            const double yearlingWeight =
                std::round(weaningWeight + postGain * weaningDate.daysTo(a.birth.addDays(365)));
            // The growth curve is piecewise: the pre-weaning gain up to weaning, the post-weaning
            // gain from the weaning weight up to day 365, then 60% of that gain from the yearling
            // weight.
            const auto weightAt = [&](int days) {
                const int weaned = int(a.birth.daysTo(weaningDate));
                if (days <= weaned)
                    return birthWeight + preGain * days;
                if (days <= 365)
                    return weaningWeight + postGain * (days - weaned);
                return yearlingWeight + postGain * 0.6 * (days - 365);
            };

            // Eight weighings; the birth, weaning and yearling ones carry the vital statistics,
            // the yearling one mostly weighed a few days off day 365.
            struct W {
                QDate date;
                double weight;
                const char* description;
            };
            std::vector<W> weighings;
            // 70% of animals with a birth weight get a birth weighing. The others get a routine
            // weighing at 20–40 days, though its weight is always taken at day 30.
            if (hasBirthWeight && chance(0.7))
                weighings.push_back({a.birth, birthWeight, "Birth Weight"});
            else
                weighings.push_back(
                    {a.birth.addDays(uniform(20, 40)), std::round(weightAt(30) + uniform(-5, 5)), "Routine Weighing"});
            // A weight of 0 marks one that the loop below fills in from the growth curve.
            weighings.push_back({a.birth.addDays(uniform(60, 120)), 0, "Routine Weighing"});
            // The weaning weighing needs both the date and the weight. Without them, a routine
            // weighing at day 200 takes its place, so there are always eight weighings.
            if (hasWeaningDate && hasWeaningWeight)
                weighings.push_back({weaningDate, weaningWeight, "Weaning Weight"});
            else
                weighings.push_back({a.birth.addDays(200), 0, "Routine Weighing"});
            weighings.push_back({a.birth.addDays(uniform(280, 330)), 0, "Routine Weighing"});
            const QDate yearlingDate = a.birth.addDays(chance(0.3) ? 365 : uniform(355, 375));
            weighings.push_back({yearlingDate, hasYearlingWeight ? yearlingWeight : 0,
                                 hasYearlingWeight ? "Yearling Weight" : "Routine Weighing"});
            // The last three weighings fall at quarters of the span from day 400 to the animal's
            // age today, capped at three years, each ±10 days. For example, 1095 days gives 573,
            // 747 and 921.
            const int lastDays = int(std::min<qint64>(a.birth.daysTo(today), 365 * 3));
            for (int w = 0; w < 3; ++w)
                weighings.push_back({a.birth.addDays(400 + (lastDays - 400) * (w + 1) / 4 + uniform(-10, 10)), 0,
                                     w == 2 && a.sex == QLatin1String("S") ? "Sale Weight"
                                     : w == 0 && female                    ? "Pre-Breeding Weight"
                                                                           : "Routine Weighing"});
            // Feeds "Most Recent Weight". On equal dates the later weighing in the list wins.
            double latest = 0;
            QDate latestDate;
            for (W& w : weighings) {
                if (w.weight == 0)
                    w.weight = std::round(weightAt(int(a.birth.daysTo(w.date))) + uniform(-12, 12));
                // Weighings are written before the animal row because its most recent weight is
                // only known after them.
                run(weighingSql, {keys.next(), w.date, w.weight, QString::fromLatin1(w.description),
                                  QStringLiteral("lbs"), int(a.birth.daysTo(w.date)), a.id});
                if (!latestDate.isValid() || w.date >= latestDate) {
                    latestDate = w.date;
                    latest = w.weight;
                }
                ++result.weighings;
            }

            // Age is whole 365-day years up to today.
            const int age = int(a.birth.daysTo(today) / 365);
            const bool dead = chance(0.02);
            // Steers aged two or more are sold, and females aged 11 or more are sold 60% of the
            // time. Only animals without a dam key ("-1") from the second year on can be
            // purchased, so animals with a dam outside the herd are not.
            const bool sold = (a.sex == QLatin1String("S") && age >= 2) || (female && age >= 11 && chance(0.6));
            const bool culled = female && age >= 8 && chance(0.1);
            const bool purchased = damID == QLatin1String("-1") && y > 0 && chance(0.5);
            // For example, a female aged 3 outside the calf year goes to "Cow Herd".
            const QString group = calfYear                      ? QStringLiteral("Calves")
                                  : a.sex == QLatin1String("B") ? QStringLiteral("Bulls")
                                  : a.sex == QLatin1String("S") ? QStringLiteral("Feeders")
                                  : age <= 2                    ? QStringLiteral("Replacement Heifers")
                                                                : QStringLiteral("Cow Herd");
            // This random pasture serves both the history moves and the old "Current Pasture" text
            // of animals no longer on the place.
            const int pasture = uniform(0, kPastures - 1);
            // An animal still on the place is in its group's pasture this summer (an open
            // stay), and its "Current Pasture" says so; the others keep an old text.
            const bool onThePlace = !dead && !sold;
            const int groupPasture = GroupPasture(group);
            const auto currentPasture = [&](int season) {
                return onThePlace ? QStringLiteral("Pasture %1  -  Summer").arg(groupPasture + 1)
                                  : QStringLiteral("Pasture %1  -  %2")
                                        .arg(pasture + 1)
                                        .arg(QString::fromLatin1(Seasons[season]));
            };
            // The sale date drives the selling weight and the price at 1.45 per lb.
            const QDate soldOn = a.birth.addDays(uniform(540, 720));
            // The values bind to the 43 columns above in order, so adding or removing a column
            // means changing both lists.
            run(animalSql, {a.id,
                            a.tag,
                            damID,
                            sireID,
                            orNull(!damTag.isEmpty(), damTag),
                            orNull(!sireTag.isEmpty(), sireTag),
                            QString::fromLatin1(TagColours[uniform(0, 5)]),
                            orNull(chance(0.5), QStringLiteral("T%1").arg(index)),
                            orNull(chance(0.4), QStringLiteral("R%1").arg(1000000 + index)),
                            QString::fromLatin1(Breeds[a.breed]),
                            group,
                            Gestation[a.breed],
                            a.birth,
                            a.birth.month(),
                            a.birth.year(),
                            dead ? "Y" : "N",
                            orNull(dead, a.birth.addDays(uniform(1, 900))),
                            a.sex,
                            QString::fromLatin1(Colours[uniform(0, 7)]),
                            orNull(hasBirthWeight, birthWeight),
                            QStringLiteral("lbs"),
                            orNull(hasWeaningWeight, weaningWeight),
                            QStringLiteral("lbs"),
                            orNull(hasYearlingWeight, yearlingWeight),
                            orNull(hasWeaningDate, weaningDate),
                            chance(0.02) ? "Y" : "N",
                            female && age <= 2 && chance(0.3) ? "Y" : "N",
                            purchased ? "Y" : "N",
                            orNull(purchased, a.birth.addDays(uniform(200, 400))),
                            sold ? "Y" : "N",
                            orNull(sold, soldOn),
                            orNull(sold, std::round(weightAt(int(a.birth.daysTo(soldOn))))),
                            orNull(sold, QStringLiteral("lbs")),
                            orNull(sold, 1.45),
                            orNull(sold, std::round(weightAt(int(a.birth.daysTo(soldOn))) * 1.45)),
                            "Y",
                            "Y",
                            QStringLiteral("lbs"),
                            latest,
                            sold && chance(0.1) ? "Y" : "N",
                            currentPasture(uniform(0, 1)),
                            culled ? "Y" : "N",
                            chance(0.01) ? "Y" : "N"});

            // Every animal gets one custom row carrying its tag.
            run(customSql, {keys.next(), a.id, a.tag});
            ++result.otherRows;
            // Treatments at branding and weaning, now and then a sick animal.
            const int treatments = uniform(0, 3);
            for (int t = 0; t < treatments; ++t) {
                // Medicines and Reasons share the index m, so each medicine always comes with the
                // same reason.
                const int m = uniform(0, 5);
                const double amount = real(2, 10);
                // The amount is stored rounded to 0.1, but the total uses the unrounded amount at
                // 0.85 per cc, rounded to cents. For example, 4.26 is stored as 4.3 with a total
                // of 3.62.
                run(medicalSql, {keys.next(), a.birth.addDays(uniform(30, 400)), QString::fromLatin1(Medicines[m]),
                                 round1(amount), QStringLiteral("cc"), 0.85, std::round(amount * 85) / 100.0,
                                 QString::fromLatin1(Reasons[m]), a.id});
                ++result.otherRows;
            }
            if (chance(0.35)) {
                // Feeding starts 0–20 days after weaning at 0.06 per lb.
                const QDate start = weaningDate.addDays(uniform(0, 20));
                const int days = uniform(30, 120);
                const double perDay = round1(real(10, 30));
                run(feedSql,
                    {keys.next(), QString::fromLatin1(Feeds[uniform(0, 4)]), start, start.addDays(days), double(days),
                     perDay, QStringLiteral("lbs"), 0.06, perDay * 0.06, perDay * 0.06 * days, a.id});
                ++result.otherRows;
            }
            // The dam's breeding row that this calf calved.
            if (damIndex >= 0) {
                // The breeding row belongs to the dam. It is dated one gestation of her breed
                // before the calf's birth, is due on that birth, and was last exposed 21 days
                // after breeding.
                const QDate bred = a.birth.addDays(-Gestation[herd[size_t(damIndex)].breed]);
                run(breedingSql, {keys.next(), damID, chance(0.7) ? "Natural Service" : "Artificial Insemination", bred,
                                  a.birth, bred.addDays(21), orNull(!sireTag.isEmpty(), sireTag), sireID});
                ++result.otherRows;
            }
            if (chance(0.4)) {
                // Accuracies are strings from "0.10" to "0.95".
                const auto acc = [&] { return QStringLiteral("0.%1").arg(uniform(10, 95)); };
                run(epdSql, {keys.next(), a.id, round1(real(-2, 5)), acc(), round1(real(20, 70)), acc(),
                             round1(real(10, 35)), acc(), round1(real(40, 120)), acc()});
                ++result.otherRows;
            }
            // A few moves between pastures during the animal's first years.
            const int moves = uniform(1, 3);
            for (int m = 0; m < moves; ++m) {
                const int season = uniform(0, 1);
                // Each move lands in the year y + m, clamped to the last pasture year, and refers
                // to the record for the animal's random pasture, that season and that year.
                const int py = std::min(pastureYears - 1, y + m);
                const QDate in = season == 0 ? QDate(kFirstBirthYear + py, 5, 1) : QDate(kFirstBirthYear + py, 11, 1);
                const QDate out = in.addDays(uniform(60, 180));
                run(pasturedSql, {keys.next(), in, out, double(in.daysTo(out) + 1),
                                  pastureRecordKey[size_t((pasture * pastureYears + py) * 2 + season)], a.id});
                ++result.otherRows;
            }
            if (onThePlace) {
                // The open stay has no move-out date and no day count, and refers to the summer
                // record of the group's pasture in the current year. For example, "Cow Herd" gives
                // index (0*17+16)*2 = 32.
                run(pasturedSql,
                    {keys.next(), QDate(kFirstBirthYear + pastureYears - 1, 5, 1), QVariant(), QVariant(),
                     pastureRecordKey[size_t((groupPasture * pastureYears + pastureYears - 1) * 2)], a.id});
                ++result.otherRows;
                ++result.openStays;
            }

            // The animal enters the herd only after its own rows, so it can never be its own dam.
            // Steers and "M" calves go into neither pool, so only "B" bulls become sires.
            herd.push_back(a);
            if (female)
                femalesByYear[size_t(y)].push_back(int(herd.size()) - 1);
            else if (a.sex == QLatin1String("B"))
                bullsByYear[size_t(y)].push_back(int(herd.size()) - 1);
        }
    }

    // IDTable is left with a single row holding the last counter, padded to 11 digits without the
    // prefix.
    db.execute(QStringLiteral("DELETE FROM \"IDTable\""));
    db.execute(QStringLiteral("INSERT INTO \"IDTable\" (\"ID\") VALUES (?)"),
               {QStringLiteral("%1").arg(keys.last(), 11, 10, QLatin1Char('0'))});
    // All the inserts above and the IDTable update are committed together here.
    transaction.commit();
    return result;
}
