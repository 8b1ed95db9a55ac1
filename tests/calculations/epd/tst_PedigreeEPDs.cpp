/*
 * Checks pedigree EPD estimation at two levels: CombinePedigreeEPD on bare numbers, and
 * CalculatePedigreeEPDs run over a herd built with the DetailHerd fixture. In the herd tests,
 * parents' EPD rows are written first, then the calf's row is read back with SQL. The herd cases
 * cover the mean of sire and dam, the fall-back through the dam's sire line when the dam has no
 * EPDs, the overwrite question, a missing parent, and the maternal weaning value that is filled
 * when an EPD row is posted.
 */
#include "tests/database/detailrules/DetailHerd.h"

#include "calculations/pPedigreeEPDs.h"

#include <cmath>

namespace {
// A short name for the missing marker keeps the case table readable. A missing expected result
// passes only if the function returns this same value.
constexpr long double M = MissingEPD;
}

TEST(CombinePedigreeEPD, Weights)
{
    struct Case {
        long double sire, dam, mgs, mggs, result;
    };
    // When a dam value is present, the grandsires play no part (the 9, 9 are ignored). With the
    // dam missing, the expected values fit sire/2 + mgs/4 (+ mggs/8): 2/2 + 4/4 = 2, and 2/2 + 4/4
    // + 8/8 = 3. A missing maternal grandsire makes the result missing even when the great
    // grandsire has a value.
    const Case cases[] = {
        {M, 1, 2, 3, M},          // no sire
        {1.2L, 2.4L, 9, 9, 1.8L}, // sire and dam
        {2, M, 4, M, 2},          // sire and maternal grandsire
        {2, M, 4, 8, 3},          // through the great grandsire
        {2, M, M, 8, M},          // the great grandsire alone is not used
    };
    // The long double results are cast to double and compared within 1e-12, which absorbs the
    // binary error of values such as 1.8.
    for (const Case& c : cases)
        EXPECT_NEAR(static_cast<double>(CombinePedigreeEPD(c.sire, c.dam, c.mgs, c.mggs)),
                    static_cast<double>(c.result), 1e-12);
}

class PedigreeEPDs : public DetailHerd {
protected:
    // This is the fixture's EPD table cursor; tests edit, refresh and position it directly.
    ts::Table& epds() { return *DM_Livestock->tblEPDs; }
    // An animal with an EPD row holding the four traits (nullopt = empty).
    QString animalWithEPDs(const QString& tag, std::map<QString, QVariant> animal,
                           std::optional<std::array<double, 4>> traits)
    {
        const QString id = addAnimal(tag, animal);
        if (traits) {
            // The names are in the same order as the trait array: birth, weaning, milk, yearling.
            // A NaN entry is left out of the row, so that field stays empty.
            const char* names[] = {"Birth_Weight_EPD", "Weaning_Weight_EPD", "Milk_EPD", "Yearling_Weight_EPD"};
            std::map<QString, QVariant> fields;
            for (int i = 0; i < 4; ++i)
                if (!std::isnan((*traits)[i]))
                    fields[names[i]] = (*traits)[i];
            // Adding the row is enough for the maternal weaning field to be filled, as
            // MaternalWeaningRuleOnPost shows.
            addRow(epds(), "EPD ID", fields);
        }
        return id;
    }
    // Reads the stored value straight from the EPDs table by SQL, so it sees only what has been
    // posted. An empty field comes back null, which the tests check with isNull.
    QVariant storedEPD(const QString& id, const QString& field)
    {
        return herd().scalar(QStringLiteral("SELECT \"%1\" FROM \"EPDs\" WHERE \"Animal ID\" = ?").arg(field), {id});
    }
};

TEST_F(PedigreeEPDs, SireAndDamGiveTheMeanRoundedToTwoDecimals)
{
    const QString sire = animalWithEPDs("S", {{"Sex", "B"}}, std::array<double, 4>{1.2, 40.125, 2.01, 70});
    const QString dam = animalWithEPDs("D", {{"Sex", "F"}}, std::array<double, 4>{2.4, 30, 0, 61});
    const QString calf = addAnimal("C", {{"Sire ID", sire}, {"Dam ID", dam}});
    CalculatePedigreeEPDs();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    // (1.2 + 2.4) / 2 = 1.8.
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Birth_Weight_EPD").toDouble(), 1.8);
    // (40.125 + 30) / 2 = 35.0625 -> 35.06
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Weaning_Weight_EPD").toDouble(), 35.06);
    // (2.01 + 0) / 2 = 1.005: a half goes away from zero -> 1.01
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Milk_EPD").toDouble(), 1.01);
    // (70 + 61) / 2 = 65.5.
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Yearling_Weight_EPD").toDouble(), 65.5);
    // 35.06 / 2 + 1.01 = 18.54
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Maternal_Weaning_Wt_EPD").toDouble(), 18.54);
    // The calf had no EPD row, so no overwrite question is asked.
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 0);
}

TEST_F(PedigreeEPDs, ThroughTheGrandsiresWhenTheDamHasNone)
{
    // NaN marks a trait that animalWithEPDs leaves empty.
    const double n = std::nan("");
    const QString greatGrandsire = animalWithEPDs("GG", {{"Sex", "B"}}, std::array<double, 4>{8, 8, n, 8});
    const QString grandsire =
        animalWithEPDs("G", {{"Sex", "B"}, {"Sire ID", greatGrandsire}}, std::array<double, 4>{4, n, 4, 4});
    const QString sire = animalWithEPDs("S", {{"Sex", "B"}}, std::array<double, 4>{2, 2, 2, n});
    // The dam gets no EPD row at all, which sends the calculation to her sire and his sire.
    const QString dam = animalWithEPDs("D", {{"Sex", "F"}, {"Sire ID", grandsire}}, std::nullopt);
    const QString calf = addAnimal("C", {{"Sire ID", sire}, {"Dam ID", dam}});
    CalculatePedigreeEPDs();
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Birth_Weight_EPD").toDouble(), 3); // 2/2 + 4/4 + 8/8
    EXPECT_TRUE(storedEPD(calf, "Weaning_Weight_EPD").isNull());         // no grandsire value
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Milk_EPD").toDouble(), 2);         // 2/2 + 4/4
    EXPECT_TRUE(storedEPD(calf, "Yearling_Weight_EPD").isNull());        // no sire value
}

TEST_F(PedigreeEPDs, OverwriteIsAskedAndNoLeavesEverything)
{
    const QString sire = animalWithEPDs("S", {{"Sex", "B"}}, std::array<double, 4>{1, 1, 1, 1});
    const QString dam = animalWithEPDs("D", {{"Sex", "F"}}, std::array<double, 4>{3, 3, 3, 3});
    const QString calf = animalWithEPDs("C", {}, std::array<double, 4>{9, 9, 9, 9});
    // The parents are linked only after the calf's EPD row exists, so the run finds a row to
    // overwrite.
    animals().locate("Animal ID", calf);
    animals().edit();
    animals().fieldByName("Sire ID").setValue(sire);
    animals().fieldByName("Dam ID").setValue(dam);
    animals().post();
    epds().first();
    // A no answer must leave the existing value 9 in place.
    m_messages.queueAnswer(false);
    CalculatePedigreeEPDs();
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question),
              QStringList{"The existing EPDs will be overwritten.\r\nAre you sure?"});
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Birth_Weight_EPD").toDouble(), 9);
    m_messages.queueAnswer(true);
    CalculatePedigreeEPDs();
    // After a yes answer: (1 + 3) / 2 = 2.
    EXPECT_DOUBLE_EQ(storedEPD(calf, "Birth_Weight_EPD").toDouble(), 2);
    // The existing row is replaced, not joined by a second one.
    EXPECT_EQ(herd().scalar("SELECT COUNT(*) FROM \"EPDs\" WHERE \"Animal ID\" = ?", {calf}).toInt(), 1);
}

TEST_F(PedigreeEPDs, ASireWithoutEPDsWritesNoTraitAndOnlyTheMaternalWeaningIsWorkedOut)
{
    // The sire has no EPD row at all.
    const QString sire = addAnimal("S", {{"Sex", "B"}});
    const QString dam = animalWithEPDs("D", {{"Sex", "F"}}, std::array<double, 4>{3, 3, 3, 3});
    const QString calf = animalWithEPDs("C", {}, std::array<double, 4>{1, 20, 5, 7});
    // The field is emptied first so the run is seen to fill it again, while the four traits keep
    // their values.
    herd().execute("UPDATE \"EPDs\" SET \"Maternal_Weaning_Wt_EPD\" = NULL WHERE \"Animal ID\" = ?", {calf});
    animals().locate("Animal ID", calf);
    animals().edit();
    animals().fieldByName("Sire ID").setValue(sire);
    animals().fieldByName("Dam ID").setValue(dam);
    animals().post();
    // Refreshing lets the EPD table see the SQL update before the run.
    epds().refresh();
    m_messages.queueAnswer(true);
    CalculatePedigreeEPDs();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    const std::pair<const char*, double> kept[] = {
        {"Birth_Weight_EPD", 1},    {"Weaning_Weight_EPD", 20},      {"Milk_EPD", 5},
        {"Yearling_Weight_EPD", 7}, {"Maternal_Weaning_Wt_EPD", 15}, // 20 / 2 + 5
    };
    for (const auto& [field, value] : kept)
        EXPECT_DOUBLE_EQ(storedEPD(calf, field).toDouble(), value) << field;
}

TEST_F(PedigreeEPDs, AMissingParentIsToldNotSilentlySkipped)
{
    const QString sire = animalWithEPDs("S", {{"Sex", "B"}}, std::array<double, 4>{1, 1, 1, 1});
    addAnimal("C", {{"Sire ID", sire}}); // the animal rules store "-1" for the missing dam
    CalculatePedigreeEPDs();
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information),
              QStringList{"To calculate the Pedigree EPDs, you must enter the Dam as a separate record then select the "
                          "Dam for this animal."});
    // The current animal row is the calf just added; no EPD row may be written for it.
    EXPECT_EQ(count("EPDs", "\"Animal ID\" = ?", {animals().fieldByName("Animal ID").asString()}), 0);
}

TEST_F(PedigreeEPDs, MaternalWeaningRuleOnPost)
{
    const QString id = animalWithEPDs("A", {}, std::array<double, 4>{1, 20, 5, 1});
    // 20 / 2 + 5 = 15, filled when the row was posted.
    EXPECT_DOUBLE_EQ(storedEPD(id, "Maternal_Weaning_Wt_EPD").toDouble(), 15);
    epds().edit();
    epds().fieldByName("Milk_EPD").clear();
    epds().post();
    // Without a milk value, the maternal weaning value is emptied.
    EXPECT_TRUE(storedEPD(id, "Maternal_Weaning_Wt_EPD").isNull());
}

TEST_F(PedigreeEPDs, LoadEPDsOfAnAnimalWithoutARowIsMissingNotAFailure)
{
    // "-1" is the value the animal rules store for a missing parent. Loading for it succeeds and
    // leaves the traits at MissingEPD and the accuracy text empty.
    TEPDs e;
    e.AnimalID = "-1";
    ASSERT_TRUE(e.LoadEPDs());
    EXPECT_EQ(e.BWEPD, MissingEPD);
    EXPECT_EQ(e.MilkEPD, MissingEPD);
    EXPECT_TRUE(e.BWACC.isEmpty());
}
