#pragma once

// The EPD comparison panel of the Livestock screen's EPDs page: two animals' five EPDs and
// four accuracies side by side with the difference of each EPD. The panel's texts are kept
// here by the labels' component names; the screen copies them onto its labels.

#include <QHash>
#include <QString>
#include <QStringList>

namespace Platform::TableStore {
class DataSet;
class Query;
} // namespace Platform::TableStore

struct TEPDComparisonPanel {
    // Label component name -> text ("lblBWEPDComp1" -> "1.23").
    QHash<QString, QString> Labels;

    QString text(const QString& label) const { return Labels.value(label); }

    // The labels of a column in the order of the EPD fields below.
    static QStringList EPDLabels(int column);      // 1, 2: values; 0: differences
    static QStringList AccuracyLabels(int column); // 1, 2
    // "Birth_Weight_EPD", "Weaning_Weight_EPD", "Milk_EPD", "Maternal_Weaning_Wt_EPD", "Yearling_Weight_EPD".
    static QStringList EPDFields();
    // "Birth_Weight_ACC", "Weaning_Weight_ACC", "Milk_ACC", "Yearling_Weight_ACC".
    static QStringList AccuracyFields();
};

// An EPD as the panel shows it: "##0.0#" (at least one decimal, at most two, rounded half away
// from zero on the decimal value).
QString FormatEPD(double value);

// Reopens Query (qryEPDComparisons) on the EPD rows of the animal. False on a failure, no message.
bool OpenEPDComparisonQuery(Platform::TableStore::Query& Query, const QString& AnimalID);

// Fill the first or second column from the animal chosen in the current row of Comparisons
// (tblEPDComparisons, "Animal_ID1" / "Animal_ID2"), read through Query. No animal chosen, or
// no EPD row, leaves the column empty. A failure is reported in an error box; the texts written
// before it stay.
void UpdateEPDComparisonFirst(Platform::TableStore::DataSet& Comparisons, Platform::TableStore::Query& Query,
                              TEPDComparisonPanel& Panel);
void UpdateEPDComparisonSecond(Platform::TableStore::DataSet& Comparisons, Platform::TableStore::Query& Query,
                               TEPDComparisonPanel& Panel);

// The differences (first - second) from the two columns' texts; empty where either text is
// empty or reads -100 (the missing value).
void ShowEPDComparison(TEPDComparisonPanel& Panel);
