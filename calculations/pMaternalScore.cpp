/*
 * Works out a cow's maternal score into her row and reads the values and pick-list ranges that the
 * Maternal Scoring bars show. CalculateMaternalScore writes the sum of the four calving fields
 * while the row is being edited. ReadMaternalScores and ReadScoreRanges feed the header's bar
 * templates, and ReadScoreRanges runs GetScoreRange once per pick list over one shared query.
 * Failures come back as false or as 0 ranges, except in ReadMaternalScores, which lets them reach
 * its caller.
 */
#include "calculations/pMaternalScore.h"

#include "calculations/pHerdSql.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Query.h"
#include "platform/tablestore/StoreError.h"

using namespace Platform::TableStore;

namespace {

// Reads the named field of the current row as an int; the score sum and the bar values all come
// from it.
int scoreOf(const DataSet& animals, const char* field)
{
    return animals.fieldByName(QString::fromLatin1(field)).asInt();
}

// In the order of TScoreRanges and of the bars LoadScoreRanges fills: ease, period, birth
// condition, cow problems.
const char* const ScoreLists[4] = {"CalvingEaseList.DB", "CalvingPeriodList.DB", "CalfBirthConditionList.DB",
                                   "CowProblemsList.DB"};

} // namespace

bool CalculateMaternalScore(DataSet* Animals)
{
    // A missing or closed dataset is nothing to do, and returns true so the caller's post goes on.
    if (!Animals || !Animals->isActive())
        return true;
    try {
        // This check sits inside the try because reading the field can fail too.
        if (Animals->fieldByName(QStringLiteral("Animal ID")).isNull() || !Animals->isEditing())
            return true;
        // For example, period 2, birth condition 1, ease 3 and cow problems 0 store a score of 6.
        const int score = scoreOf(*Animals, "Calving Period") + scoreOf(*Animals, "Calf Birth Condition")
                          + scoreOf(*Animals, "Calving Ease") + scoreOf(*Animals, "Cow Problems");
        Animals->fieldByName(QStringLiteral("Maternal Score")).setValue(score);
        return true;
    } catch (...) {
        Platform::reportFailure("CalculateMaternalScore",
                                QStringLiteral("Error: cannot calculate the maternal score."));
        return false;
    }
}

bool GetScoreRange(Query& Query, const QString& TableName, int& MinScore, int& MaxScore, const QString& databaseName)
{
    MinScore = 0;
    MaxScore = 0;
    try {
        Query.close();
        // An empty name means the herd database.
        Query.setDatabaseName(databaseName.isEmpty() ? HerdDatabaseName : databaseName);
        Query.setSql(QStringLiteral("SELECT Min(\"Score\") AS MinScore, Max(\"Score\") AS MaxScore FROM ")
                     + TableSql(TableName));
        Query.open();
        MinScore = Query.fieldByName(QStringLiteral("MinScore")).asInt();
        MaxScore = Query.fieldByName(QStringLiteral("MaxScore")).asInt();
        Query.close();
        return true;
    } catch (...) {
        Platform::loggedQuietly("GetScoreRange", "the caller tells it in its own words");
        // Reset again because a failure after the first read would leave MinScore set while
        // MaxScore is not.
        MinScore = 0;
        MaxScore = 0;
        Platform::quietly("pMaternalScore", "tidying after a failure the caller reports", [&] { Query.close(); });
        return false;
    }
}

TMaternalScores ReadMaternalScores(const DataSet& Animals)
{
    TMaternalScores s;
    s.CalvingEase = scoreOf(Animals, "Calving Ease");
    s.CalvingPeriod = scoreOf(Animals, "Calving Period");
    s.CalfBirthCondition = scoreOf(Animals, "Calf Birth Condition");
    s.CowProblems = scoreOf(Animals, "Cow Problems");
    s.MaternalScore = scoreOf(Animals, "Maternal Score");
    return s;
}

TScoreRanges ReadScoreRanges(const QString& databaseName)
{
    TScoreRanges r;
    Platform::TableStore::Query query;
    // One query serves all four lists, because GetScoreRange closes it before setting new SQL;
    // results are ignored since a failed list already leaves 0 and 0.
    for (int i = 0; i < 4; ++i)
        GetScoreRange(query, QString::fromLatin1(ScoreLists[i]), r.Min[i], r.Max[i], databaseName);
    return r;
}
