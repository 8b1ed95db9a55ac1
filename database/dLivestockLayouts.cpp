/*
 * Holds the fixed table of grid drop-down layouts, finds a layout by name, and turns a layout's
 * list name into the live dataset of the module that holds it. Callers look up a layout with
 * FindGridLookupLayout, then pass it to GridLookupLayoutList.
 */
#include "database/dLivestockLayouts.h"

#include "database/dLivestock.h"
#include "database/dVRKLists.h"

const QList<GridLookupLayout>& GridLookupLayouts()
{
    // The table is built once on first call and lives for the whole program, so pointers from
    // FindGridLookupLayout stay valid. Only columns whose title differs from the field's label
    // carry a third value.
    static const QList<GridLookupLayout> layouts = {
        {"dxDBGrLayoutMedRec",
         "DM_VRKLists",
         "tblMedicineList",
         "Medicine",
         {{"Medicine", 30}, {"Unit_Cost", 10, "Unit Cost"}, {"Units", 8}}},
        {"dxDBGrLayoutFeedRec",
         "DM_VRKLists",
         "tblTypeOfFeedList",
         "Type of Feed",
         {{"Type of Feed", 30}, {"Default Unit Price", 12}, {"Default Units", 10}}},
        {"dxDBGrLayoutExpenseRec",
         "DM_VRKLists",
         "tblExpensesList",
         "Description of Expense",
         {{"Description of Expense", 30}, {"CostPerAnimal", 12, "Cost Per Animal"}}},
        {"dxDBGrLayoutBreedingMethod",
         "DM_VRKLists",
         "tblBreedingMethodList",
         "BreedingMethod",
         {{"BreedingMethod", 24, "Breeding Method"}}},
        {"dxDBGrLayoutBredToSire",
         "DM_Livestock",
         "qryBredToSireLookup",
         "Tag No",
         {{"Tag No", 12}, {"Name", 20}, {"Colour", 12}, {"Date of Birth", 12}}},
        {"dxDBGrLayoutRateOfGain",
         "DM_VRKLists",
         "tblRateOfGainDescList",
         "Rate of Gain Desc",
         {{"Rate of Gain Desc", 28, "Weight Description"}, {"Usage_Type", 20, "Usage"}}},
        {"dxDBGrLayoutFrameScore", "DM_VRKLists", "tblFrameScoreList", "Frame Score", {{"Frame Score", 20}}},
        {"dxDBGrLayoutTestDesc",
         "DM_VRKLists",
         "tblTestDescriptionsList",
         "Test Description",
         {{"Test Description", 30}}},
        {"dxDBGrLayoutTestResults", "DM_VRKLists", "tblTestResultsList", "Test Result", {{"Test Result", 30}}},
    };
    return layouts;
}

const GridLookupLayout* FindGridLookupLayout(const QString& name)
{
    // Linear, case-sensitive scan over the nine layouts. An unknown name gives nullptr.
    for (const GridLookupLayout& l : GridLookupLayouts())
        if (name == QLatin1String(l.name))
            return &l;
    return nullptr;
}

Platform::TableStore::DataSet* GridLookupLayoutList(const GridLookupLayout& layout)
{
    const QString list = QString::fromLatin1(layout.list);
    // The herd module holds both queries and tables (qryBredToSireLookup is a query), so a query
    // of that name is tried first and a table second.
    if (QLatin1String(layout.listModule) == QLatin1String("DM_Livestock")) {
        if (!DM_Livestock)
            return nullptr;
        if (auto* q = DM_Livestock->query(list))
            return q;
        return DM_Livestock->table(list);
    }
    // Every other layout names DM_VRKLists, whose lists are fetched as tables. The global is null
    // before that module is built and after it is destroyed.
    return DM_VRKLists ? DM_VRKLists->table(list) : nullptr;
}
