#include "pAdjustedWeights.h"

#include "pHerdSql.h"

#include "database/pCommon.h"
#include "database/pCommonDB.h"
#include "database/pMostRecentWeights.h"
#include "database/pRecordKeys.h"
#include "database/pVRKCommon.h"
#include "database/dLivestock.h"
#include "pAverageDailyGain.h"

#include "core/Messages.h"
#include "dates/RxDates.h"
#include "tablestore/DataSet.h"
#include "tablestore/Database.h"
#include "tablestore/Field.h"
#include "tablestore/Statement.h"

#include <algorithm>
#include <cmath>
#include <exception>

using namespace Platform::TableStore;

void ClearCalcWeights(recCalcWeights& rec)
{
    const bool useDamFactors = rec.UseDamFactors;
    rec = recCalcWeights();
    rec.UseDamFactors = useDamFactors;
}

int DamAgeInDays(const QDate& DamDateOfBirth, const QDate& DateOfBirth)
{
    if (!DamDateOfBirth.isValid() || !DateOfBirth.isValid())
        return 0;
    const QDate earlier = std::min(DamDateOfBirth, DateOfBirth);
    const QDate later = std::max(DamDateOfBirth, DateOfBirth);
    const int years = Platform::DateDiff(earlier, later).years;
    // A birthday on 29 February falls on 28 February in other years (QDate::addYears).
    return years * 365 + int(earlier.addYears(years).daysTo(later));
}

std::optional<double> DamAdjustmentFactor(const QList<TDamFactorRow>& rows, const QString& Sex, int DamAge)
{
    if (DamAge <= 0)
        return std::nullopt;
    QList<TDamFactorRow> ordered;
    for (const TDamFactorRow& row : rows)
        if (row.ageOfDam)
            ordered.append(row);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TDamFactorRow& a, const TDamFactorRow& b) { return *a.ageOfDam < *b.ageOfDam; });
    const bool female = TextsEqual(Sex, QStringLiteral("F"));
    for (const TDamFactorRow& row : ordered) {
        const std::optional<double>& value = female ? row.femaleCalf : row.maleCalf;
        if (!value)
            continue;
        const double rowDays = std::nearbyint(*row.ageOfDam * 365.0); // halves to even
        if (rowDays >= DamAge)
            return RoundToDecimals(*value, 2);
    }
    return std::nullopt;
}

QList<TDamFactorRow> ReadDamAdjustmentFactors(const QString& databaseName)
{
    Database& db = DatabaseNamed(databaseName.isEmpty() ? HerdDatabaseName : databaseName);
    Statement st(db, QStringLiteral("SELECT \"Age_of_Dam\", \"Adjustment_Male_Calf\", \"Adjustment_Female_Calf\" FROM ") +
                         TableSql(QStringLiteral("WeightAdjustmentFactorsList.db")) +
                         QStringLiteral(" ORDER BY \"Age_of_Dam\""));
    QList<TDamFactorRow> rows;
    while (st.step())
        rows.append({StoredNumber(st.value(0)), StoredNumber(st.value(1)), StoredNumber(st.value(2))});
    return rows;
}

double GetDamAdjustmentFactor(const QString& Sex, const QDate& DamDateOfBirth, const QDate& DateOfBirth,
                              const QString& databaseName)
{
    try {
        const std::optional<double> factor = DamAdjustmentFactor(ReadDamAdjustmentFactors(databaseName), Sex,
                                                                 DamAgeInDays(DamDateOfBirth, DateOfBirth));
        return factor ? *factor : -1.0;
    } catch (const std::exception&) {
        return -1.0;
    }
}

quint8 ComputeAdjustedWeaningWeight(recCalcWeights& rec, const std::optional<double>& Factor)
{
    rec.Message.clear();
    if (!rec.DateOfBirth.isValid() || !rec.WeaningDate.isValid() || rec.WeaningDate < rec.DateOfBirth.addDays(184)) {
        rec.Message = QStringLiteral("The Weaning Date must be 185 to 205 days greater than the Birth Date.");
        return cwDataMissing;
    }
    if (rec.BirthWeight > rec.WeaningWeight) {
        rec.Message = QStringLiteral("The Weaning Weight must be greater than the Birth Weight.");
        return cwDataMissing;
    }
    const int days = Platform::DaysBetween(rec.DateOfBirth, rec.WeaningDate) - 1;
    const double gain = (rec.WeaningWeight - rec.BirthWeight) / days;
    if (gain < 0.009) {
        AddLine(rec.Message, QStringLiteral("The Average Daily Gain cannot be calculated correctly."));
        return cwDataMissing;
    }
    double adjusted = gain * 205 + rec.BirthWeight;
    if (rec.UseDamFactors) {
        // Only a missing factor is refused: 0 is the factor of mature dams.
        if (!Factor) {
            AddLine(rec.Message, QStringLiteral("Cannot get the adjustment factor for the current animal."));
            return cwDataMissing;
        }
        adjusted += *Factor;
    }
    rec.AdjustedWeight = RoundToDecimals(adjusted, 1);
    return cwDone;
}

quint8 ComputeAdjustedYearlingWeight(recCalcWeights& rec, double& Weight)
{
    rec.Message.clear();
    const QDate day365 = rec.DateOfBirth.addDays(365);
    const int days = Platform::DaysBetween(rec.WeaningDate, day365) - 1;
    if (!rec.DateOfBirth.isValid() || days < 2) {
        rec.Message = QStringLiteral("Invalide Date of Birth or Weaning Date.");
        return cwDataMissing;
    }
    Weight = RoundToDecimals((rec.YearlingWeight - rec.WeaningWeight) / days * 160 + rec.AdjustedWeight, 1);
    return cwDone;
}

quint8 StoreCalculatedWeight(Database& db, recCalcWeights& rec, const QDate& DateWeighed, double Weight,
                             int DaysFromBirth, bool SetUnits, const std::function<QString()>& NewKey)
{
    QString find = QStringLiteral("SELECT \"Rate Of Gain ID\" FROM \"RateOfGain\" WHERE \"Animal ID\" = ? "
                                  "AND \"Calculated\" = 'Y' AND ");
    QVariantList params{rec.AnimalID};
    if (rec.WeightDescription.isEmpty()) {
        find += QStringLiteral("\"Weight_Description\" IS NULL AND \"Days_From_Birth\" = ?");
        params << DaysFromBirth;
    } else {
        find += QStringLiteral("UPPER(\"Weight_Description\") = UPPER(?)");
        params << rec.WeightDescription;
    }
    Statement st(db, find + QStringLiteral(" LIMIT 1"));
    st.bindAll(params);
    if (st.step()) {
        const QString key = st.text(0);
        QString sql = QStringLiteral("UPDATE \"RateOfGain\" SET \"Date_Weighed\" = ?, \"Weight\" = ?, "
                                     "\"Days_From_Birth\" = ?, \"Calculated\" = 'Y'");
        QVariantList values{DateWeighed, Weight, DaysFromBirth};
        if (SetUnits) {
            sql += QStringLiteral(", \"Weight_Units\" = ?");
            values << rec.BirthWeightUnits;
        }
        values << key;
        db.execute(sql + QStringLiteral(" WHERE \"Rate Of Gain ID\" = ?"), values);
        return cwDone;
    }
    const QString key = NewKey ? NewKey() : QString();
    if (key.isEmpty()) {
        rec.Message = QStringLiteral("Error: cannot insert the \"") + rec.WeightDescription + QStringLiteral("\" record.");
        return cwFailed;
    }
    db.execute(QStringLiteral("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", "
                              "\"Weight_Description\", \"Weight\", \"Weight_Units\", \"Days_From_Birth\", "
                              "\"Calculated\") VALUES (?,?,?,?,?,?,?,'Y')"),
               {key, rec.AnimalID, DateWeighed, rec.WeightDescription, Weight, rec.BirthWeightUnits, DaysFromBirth});
    return cwDone;
}

QString GetCalculatedWeightDescription(bool Yearling, const QString& databaseName)
{
    const QString usage = Yearling ? QStringLiteral("Calculate Adjusted Yearling Weight")
                                   : QStringLiteral("Calculate Adjusted Weaning Weight");
    try {
        const QVariant v = LookupFieldValue(databaseName.isEmpty() ? HerdDatabaseName : databaseName,
                                            QStringLiteral("RateOfGainDescList.db"), QStringLiteral("Usage_Type"),
                                            QStringLiteral("Rate of Gain Desc"),
                                            SqlCondition(QStringLiteral("UPPER(tbl.\"Usage_Type\") = ?"), {usage.toUpper()}));
        return v.isValid() ? v.toString() : QString();
    } catch (const std::exception&) {
        return QString();
    }
}

quint8 LoadCalcWeightsData(DataSet& Animals, recCalcWeights& rec, bool Yearling, QString& Missing)
{
    try {
        const auto text = [&](const char* field) { return Animals.fieldByName(QString::fromLatin1(field)).asString(); };
        const auto empty = [&](const char* field) { return Animals.fieldByName(QString::fromLatin1(field)).isNull() ||
                                                           text(field).trimmed().isEmpty(); };
        if (Animals.isEmpty() || empty("Animal ID")) {
            rec.Message = QStringLiteral("There are no animal records in the database.\r\n"
                                         "Please insert the appropriate animal record then try again.");
            return cwDataMissing;
        }
        if (!empty("Tag No"))
            rec.TagNo = text("Tag No");
        bool incomplete = false;
        const auto require = [&](const char* field, const QString& name) {
            if (empty(field)) {
                AddLine(Missing, name);
                incomplete = true;
            }
        };
        require("Dam ID", QStringLiteral("Dam"));
        require("Sex", QStringLiteral("Sex"));
        for (const char* field : {"Date of Birth", "Birth Weight", "Birth Weight Units", "Weaning Date", "Weaning Weight"})
            require(field, QString::fromLatin1(field));
        if (Yearling)
            require("Yearling Weight", QStringLiteral("Yearling Weight"));
        if (!incomplete && rec.UseDamFactors) {
            Statement st(DatabaseOf(Animals), QStringLiteral("SELECT \"Date of Birth\" FROM \"LivestockData\" "
                                                             "WHERE \"Animal ID\" = ? LIMIT 1"));
            st.bind(1, text("Dam ID"));
            if (!st.step()) {
                // The factor step refuses the calf later; the load itself goes on.
                AddLine(Missing, QStringLiteral("ID number for the Dam"));
                rec.DamDateOfBirth = QDate();
            } else if (!StoredDate(st.value(0)).isValid()) {
                AddLine(Missing, QStringLiteral("Date of Birth of the Dam"));
                incomplete = true;
            } else {
                rec.DamDateOfBirth = StoredDate(st.value(0));
            }
        }
        if (incomplete)
            return cwDataMissing;
        rec.Message.clear();
        rec.AnimalID = text("Animal ID");
        rec.DamID = text("Dam ID");
        rec.Sex = text("Sex");
        rec.BirthWeightUnits = text("Birth Weight Units");
        if (rec.WeightDescription.isEmpty())
            rec.WeightDescription = GetCalculatedWeightDescription(Yearling, DatabaseOf(Animals).name());
        rec.DateOfBirth = Animals.fieldByName(QStringLiteral("Date of Birth")).asDate();
        rec.BirthWeight = Animals.fieldByName(QStringLiteral("Birth Weight")).asFloat();
        rec.WeaningDate = Animals.fieldByName(QStringLiteral("Weaning Date")).asDate();
        rec.WeaningWeight = Animals.fieldByName(QStringLiteral("Weaning Weight")).asFloat();
        if (Yearling)
            rec.YearlingWeight = Animals.fieldByName(QStringLiteral("Yearling Weight")).asFloat();
        return cwDone;
    } catch (const std::exception&) {
        return cwFailed;
    }
}

QString NewHerdRecordKey()
{
    try {
        if (!DM_Livestock)
            return QString();
        const QString prefix = GetDatabasePrefix(GetCommonFolder(), GetDatabaseDescription());
        const QString counter = NextID(DM_Livestock->tblIDTable, QStringLiteral("ID"));
        if (prefix.isEmpty() || counter.isEmpty() || counter == QLatin1String("0"))
            return QString();
        return prefix + counter;
    } catch (const std::exception&) {
        return QString();
    }
}

namespace {

Database& herdDatabase(const QString& databaseName)
{
    return DatabaseNamed(databaseName.isEmpty() ? HerdDatabaseName : databaseName);
}

const std::function<QString()>& keysOr(const std::function<QString()>& NewKey)
{
    static const std::function<QString()> herdKeys = [] { return NewHerdRecordKey(); };
    return NewKey ? NewKey : herdKeys;
}

} // namespace

quint8 CalculateAdjustedWeaningWeight(recCalcWeights& rec, const QString& databaseName,
                                      const std::function<QString()>& NewKey)
{
    try {
        std::optional<double> factor;
        if (rec.UseDamFactors) {
            const double f = GetDamAdjustmentFactor(rec.Sex, rec.DamDateOfBirth, rec.DateOfBirth, databaseName);
            if (f != -1.0)
                factor = f;
        }
        const quint8 code = ComputeAdjustedWeaningWeight(rec, factor);
        if (code != cwDone)
            return code;
        return StoreCalculatedWeight(herdDatabase(databaseName), rec, rec.DateOfBirth.addDays(205), rec.AdjustedWeight,
                                     205, false, keysOr(NewKey));
    } catch (const std::exception&) {
        return cwFailed;
    }
}

quint8 CalculateAdjustedYearlingWeight(recCalcWeights& rec, const QString& databaseName,
                                       const std::function<QString()>& NewKey)
{
    try {
        double weight = 0;
        const quint8 code = ComputeAdjustedYearlingWeight(rec, weight);
        if (code != cwDone)
            return code;
        return StoreCalculatedWeight(herdDatabase(databaseName), rec, rec.DateOfBirth.addDays(365), weight, 365, true,
                                     keysOr(NewKey));
    } catch (const std::exception& e) {
        rec.Message = QStringLiteral("Error: cannot calculate the \"") + rec.WeightDescription +
                      QStringLiteral("\"\r\n\r\n") + QString::fromUtf8(e.what());
        return cwFailed;
    }
}

namespace {

const QString Source = QStringLiteral("pPerformance.CalculateAdjustedWeights");

void reportIncompleteStep(const recCalcWeights& rec, bool ShowMessages, QString& Message)
{
    if (rec.Message.isEmpty()) {
        Message = QStringLiteral("Cannot calculate the ") + rec.WeightDescription +
                  QStringLiteral(" because of invalid or missing data.");
        if (ShowMessages)
            Platform::messages().showInformation(Message + QStringLiteral("\r\nPlease make sure all the applicable "
                                                                          "information for this animal has been "
                                                                          "entered correctly and try again."));
    } else {
        Message = rec.Message;
        if (ShowMessages)
            Platform::messages().showInformation(rec.Message);
    }
}

void reportIncompleteLoad(const recCalcWeights& rec, bool ShowMessages, QString& Message, const QString& Missing)
{
    if (Missing.isEmpty()) {
        reportIncompleteStep(rec, ShowMessages, Message);
        return;
    }
    if (ShowMessages)
        Platform::messages().showInformation(QStringLiteral("The following data is missing for the current animal: "
                                                            "\r\n\r\n") +
                                             Missing + QStringLiteral("\r\n\r\nPlease enter the correct data and try again."));
}

// Code 0 of a step: logged (and shown) so that a failure never passes unseen.
quint8 failed(const QString& text, bool ShowMessages, QString& Message)
{
    Message = text.isEmpty() ? QStringLiteral("Error: cannot calculate the adjusted weights.") : text;
    ShowError(Message, Source, ShowMessages);
    return cwFailed;
}

// The gain and most recent weight after a weighing row was written; false when the most
// recent weight could not be brought up to date (reported).
bool updateFigures(DataSet& Animals, bool ShowMessages, QString& Message)
{
    QString gainMessage;
    CalculateAverageDailyGain(Animals, ShowMessages, gainMessage);
    Message = gainMessage;
    if (!UpdateMostRecentWeight(Animals)) {
        Message = QStringLiteral("Error: cannot update the most recent weight for the current animal.");
        ShowError(Message, Source, ShowMessages);
        return false;
    }
    return true;
}

} // namespace

quint8 CalculateAdjustedWeights(DataSet& Animals, bool CalcYearling, bool UseDamFactors, bool ShowMessages,
                                QString& Message, QString& Missing, const std::function<QString()>& NewKey)
{
    Message.clear();
    Missing.clear();
    recCalcWeights rec;
    rec.UseDamFactors = UseDamFactors;
    try {
        const QString databaseName = DatabaseOf(Animals).name();
        quint8 code = LoadCalcWeightsData(Animals, rec, false, Missing);
        Message = rec.Message;
        if (code == cwFailed)
            return failed(QString(), ShowMessages, Message);
        if (code == cwDataMissing) {
            reportIncompleteLoad(rec, ShowMessages, Message, Missing);
            return cwDataMissing;
        }
        code = CalculateAdjustedWeaningWeight(rec, databaseName, NewKey);
        Message = rec.Message;
        if (code == cwFailed)
            return failed(rec.Message, ShowMessages, Message);
        if (code == cwDataMissing) {
            reportIncompleteStep(rec, ShowMessages, Message);
            return cwDataMissing;
        }
        if (DM_Livestock)
            RefreshDataSet(DM_Livestock->tblRateOfGain);
        rec.WeightDescription.clear();

        if (CalcYearling) {
            code = LoadCalcWeightsData(Animals, rec, true, Missing);
            if (code == cwDone && rec.AdjustedWeight > 0.009 && rec.YearlingWeight > 0.009)
                code = CalculateAdjustedYearlingWeight(rec, databaseName, NewKey);
            if (code != cwDone) {
                // The weaning row is stored: the figures follow it even when the yearling step stops.
                QString ignored;
                updateFigures(Animals, false, ignored);
                if (code == cwFailed)
                    return failed(rec.Message, ShowMessages, Message);
                Message = rec.Message;
                if (!Missing.isEmpty() && rec.Message.isEmpty())
                    reportIncompleteLoad(rec, ShowMessages, Message, Missing);
                else
                    reportIncompleteStep(rec, ShowMessages, Message);
                return cwDataMissing;
            }
        }
        if (!updateFigures(Animals, ShowMessages, Message))
            return cwFailed;
        if (ShowMessages)
            Platform::messages().showInformation(QStringLiteral("Successfully calculated the adjusted weights."));
        return cwDone;
    } catch (const std::exception&) {
        Message = QStringLiteral("Error: cannot calculate the adjusted weights.");
        ShowError(Message + QStringLiteral("\r\nPlease contact Tolvane Development for support."), Source, ShowMessages);
        return cwFailed;
    }
}
