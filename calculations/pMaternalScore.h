#pragma once

// A cow's maternal score: the sum of the four calving scores of her row, and the five bars
// of the Livestock screen's Maternal Scoring page with their ranges from the pick lists.
// The bars are any gauge with minimum()/maximum()/value() and their setters (QProgressBar
// on the screen, TScoreGauge in tests), so this unit needs no widget.

#include "platform/core/ErrorReport.h"
#include "platform/core/GaugeAndFocus.h"

#include <QString>

namespace Platform::TableStore {
class DataSet;
class Query;
} // namespace Platform::TableStore

// Sets "Maternal Score" := "Calving Period" + "Calf Birth Condition" + "Calving Ease" +
// "Cow Problems" (empty fields count 0) of the animal being edited or inserted in Animals
// (tblLivestockData). Does nothing (true) when Animals is null, has no "Animal ID" or is not
// being edited. On a failure reports "Error: cannot calculate the maternal score." and returns
// false: the caller then aborts the post silently and leaves the record in edit mode, so that
// nothing the user typed is lost.
bool CalculateMaternalScore(Platform::TableStore::DataSet* Animals);

// The range of a pick list's Score ("CalvingEaseList.DB" ...) on the herd database: both 0
// when the list is empty, and false (both 0) when it cannot be read.
bool GetScoreRange(Platform::TableStore::Query& Query, const QString& TableName, int& MinScore, int& MaxScore,
                   const QString& databaseName = {});

// The five values the bars show, in their order: calving ease, calving period, calf birth
// condition, cow problems, maternal score (empty fields 0). Throws when Animals has no such fields.
struct TMaternalScores {
    int CalvingEase = 0;
    int CalvingPeriod = 0;
    int CalfBirthCondition = 0;
    int CowProblems = 0;
    int MaternalScore = 0;
};
TMaternalScores ReadMaternalScores(const Platform::TableStore::DataSet& Animals);

// The ranges of the four pick lists, read with GetScoreRange (a failed list gives 0 and 0).
struct TScoreRanges {
    int Min[4] = {0, 0, 0, 0};
    int Max[4] = {0, 0, 0, 0};
};
TScoreRanges ReadScoreRanges(const QString& databaseName = {});

// A gauge without a window: what the screen's bars hold.
class TScoreGauge {
public:
    TScoreGauge(int minimum = 0, int maximum = 100) : m_min(minimum), m_max(maximum), m_value(minimum) {}
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int value() const { return m_value; }
    void setMinimum(int v) { m_min = v; }
    void setMaximum(int v) { m_max = v; }
    void setValue(int v) { m_value = v; }

private:
    int m_min, m_max, m_value;
};

// The five bars of the Maternal Scoring page.
template <typename Gauge>
struct TMaternalScoreBars {
    Gauge* pbCalvingEase = nullptr;
    Gauge* pbCalvingPeriod = nullptr;
    Gauge* pbCalfBirthCondition = nullptr;
    Gauge* pbCowProblems = nullptr;
    Gauge* pbMaternalScore = nullptr;
};

// Each bar's position := its field of the current row of Animals (tblLivestockData), shown at
// the nearer end when outside the bar's range. Reports "Error: cannot update the maternal score
// graphs." on a failure.
template <typename Gauge>
void ShowMaternalScore(const Platform::TableStore::DataSet& Animals, const TMaternalScoreBars<Gauge>& Bars)
{
    try {
        const TMaternalScores s = ReadMaternalScores(Animals);
        SetProgressPosition(*Bars.pbCalvingEase, s.CalvingEase);
        SetProgressPosition(*Bars.pbCalvingPeriod, s.CalvingPeriod);
        SetProgressPosition(*Bars.pbCalfBirthCondition, s.CalfBirthCondition);
        SetProgressPosition(*Bars.pbCowProblems, s.CowProblems);
        SetProgressPosition(*Bars.pbMaternalScore, s.MaternalScore);
    } catch (...) {
        ShowError(QStringLiteral("Error: cannot update the maternal score graphs."), QStringLiteral("pPerformance"),
                  true);
    }
}

// The four bars get their lists' ranges (minimum first, then maximum); the maternal bar gets
// the smallest of 0 and the lists' minima up to the sum of the lists' maxima. Reports "Error:
// cannot update min and max values for the maternal score graphs." on a failure.
template <typename Gauge>
void LoadScoreRanges(const TMaternalScoreBars<Gauge>& Bars, const QString& databaseName = {})
{
    try {
        const TScoreRanges r = ReadScoreRanges(databaseName);
        Gauge* bars[4] = {Bars.pbCalvingEase, Bars.pbCalvingPeriod, Bars.pbCalfBirthCondition, Bars.pbCowProblems};
        int low = 0;
        int high = 0;
        for (int i = 0; i < 4; ++i) {
            SetProgressMin(*bars[i], r.Min[i]);
            SetProgressMax(*bars[i], r.Max[i]);
            low = std::min(low, r.Min[i]);
            high += r.Max[i];
        }
        SetProgressMin(*Bars.pbMaternalScore, low);
        SetProgressMax(*Bars.pbMaternalScore, high);
    } catch (...) {
        ShowError(QStringLiteral("Error: cannot update min and max values for the maternal score graphs."),
                  QStringLiteral("pPerformance"), true);
    }
}
