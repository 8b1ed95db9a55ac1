#pragma once

// The birth averages: for every cow of the herd database her offspring, how many male
// and female calves she had, their tag numbers and which of them are dead, orphaned or
// culled, one row per cow in "BirthAverages.DB". The Views screen asks for a rebuild for
// a birth year and a group and shows the rows through qryBirthAverages.
//
//     DM_Views->UpdateBirthAverages("2003", "[All Groups]");   // Refresh of the Views screen
//     const int calves = DM_Views->GetTotalOffspring();
//
// One instance, DM_Views, made by the start-up data step after the other two modules.

#include "database/dLivestockModule.h"

#include <QDate>
#include <QList>
#include <QString>

inline const QString AllYearsText = QStringLiteral("[All Years]");
inline const QString AllGroupsText = QStringLiteral("[All Groups]");

// The Views screen while it exists: its grid is refreshed after every rebuild.
class ViewsScreenHooks {
public:
    virtual ~ViewsScreenHooks() = default;
    virtual void RefreshBirthAveragesGrid() = 0;
};
void SetViewsScreen(ViewsScreenHooks* screen);
ViewsScreenHooks* ViewsScreen();

// One calf of a cow as the rebuild reads it.
struct BirthOffspring {
    QString tagNo;
    QString sex;
    QDate dateOfBirth;
    QString dead;
    QString orphan;
    QString culled;
};

// One cow's row of "BirthAverages.DB" (her own fields left to the caller).
struct DamBirthAverage {
    QString offspringTagNos;
    int maleCount = 0;
    int femaleCount = 0;
    QString deadOffspringTagNos;
    QString orphanOffspringTagNos;
    QString culledOffspringTagNos;
    bool operator==(const DamBirthAverage&) const = default;
};

// A cow's figures from her calves, in their order. Year 0 counts every calf with a tag
// number and a sex; another year only those born in it. Sex codes are read without case:
// "M", "B" and "S" (steers) count as male, "F" as female; other codes are listed but
// counted in neither. A list longer than listSize characters keeps the tag numbers that
// fit and ends with ", ..." so that a cut list shows as cut.
DamBirthAverage CalculateDamBirthAverage(const QList<BirthOffspring>& offspring, int year, int listSize = 255);

// The ", "-joined list of the tags, cut as above when it does not fit.
QString JoinTagList(const QStringList& tags, int listSize);

class TDM_Views : public TDeclaredDataModule {
    Q_OBJECT
public:
    // Builds the components and makes itself DM_Views.
    explicit TDM_Views(QObject* parent = nullptr);
    // Posts the pending edits of its tables (failures ignored), then clears DM_Views.
    ~TDM_Views() override;

    // Rebuilds "BirthAverages.DB" for a birth year ("2003") or "[All Years]" and a group
    // or "[All Groups]" (an empty group: all groups). The cows are the females born more
    // than 365 days ago or without a birth date (all years), or those whose YearOfBirth is
    // before the year or empty, in the group. The whole rebuild is one transaction: on a
    // failure the rows of the last rebuild stay. The progress window is shown for every
    // rebuild. False on a failure or a year that is no number (no message: the Views
    // screen reports).
    bool UpdateBirthAverages(const QString& year, const QString& group);
    // Writes the row of the cow on which cows stands (a query with "Animal ID", "Tag No"
    // and "Group"), her calves read from the herd; year 0 for all years.
    bool UpdateDamBirthAverage(DataSet& cows, int year);
    // The sum of MaleCount and FemaleCount over the table; 0 when it is empty, -1 on a
    // failure.
    int GetTotalOffspring();

    Table* tblBirthAverages = nullptr;
    Query* qryBirthAverages = nullptr;
    Table* tblLivestockDataComments = nullptr;
    Table* tblLivestockDataLookup = nullptr;
    Query* qryLivestockDataTemp = nullptr;
    Table* tblLivestockDataChildrenTemp = nullptr;
    Query* qryTotalOffspring = nullptr;
    Query* qryTemp = nullptr;

    TDataSource* dsBirthAverages = nullptr;
    TDataSource* dslLivestockDataComments = nullptr;
    TDataSource* dsLivestockDataTemp = nullptr;

private:
    void DM_ViewsDestroy();
};

extern TDM_Views* DM_Views;

const QList<DataSetDecl>& viewsDataSetDecls();
const QList<DataSourceDecl>& viewsDataSourceDecls();
