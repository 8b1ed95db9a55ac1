// The modules' components in their declared order.

#include "tests/database/datamodule/HerdFolderFixture.h"

using Components = HerdFolder;

// The herd module's first component and its last dataset mark the ends of the declared order. The
// master sources tie the medical records to the animal data and the pastured animals to the
// pasture records. The data source for animal data shows that table's rows.
TEST_F(Components, ModulesHoldTheirDatasetsInDeclarationOrder)
{
    startModules();
    EXPECT_EQ(DM_Livestock->component(0), DM_Livestock->tblOptions);
    EXPECT_EQ(DM_Livestock->dataSets().back(), DM_Livestock->qryCurrentPastureSet);
    EXPECT_EQ(DM_Livestock->tblMedicalRecords->masterSource(), DM_Livestock->tblLivestockData);
    EXPECT_EQ(DM_Livestock->tblAnimalsPastured->masterSource(), DM_Livestock->tblPastureRecords);
    EXPECT_EQ(DM_Livestock->qryAvailableAnimals->tag(), 10);
    EXPECT_EQ(DM_Livestock->datLivestockData->dataSet(), DM_Livestock->tblLivestockData);

    // In the list module every dataset must carry tag 0. The dataset's name is streamed into the
    // failure message so a failing dataset can be identified.
    EXPECT_EQ(DM_VRKLists->component(0), DM_VRKLists->tblCalvingEaseList);
    EXPECT_EQ(DM_VRKLists->tblPasturesLookupList->indexFieldNames(), QString());
    EXPECT_EQ(DM_VRKLists->tblTattooList->indexName(), "SI_Tattoo");
    for (ts::DataSet* ds : DM_VRKLists->dataSets())
        EXPECT_EQ(ds->tag(), 0) << ds->name().toStdString();
}

// Unit_Cost displays with a leading dollar sign but edits without it, so typed values need no
// symbol. The Animal ID column of the dam lookup is kept out of view.
TEST_F(Components, PersistentFieldsCarryTheirLabelsAndFormats)
{
    startModules();
    ts::Field& unitCost = DM_Livestock->tblMedicalRecords->declareField("Unit_Cost");
    EXPECT_EQ(unitCost.displayLabel(), "Unit Cost");
    EXPECT_EQ(unitCost.displayFormat(), "$###0.00##");
    EXPECT_EQ(unitCost.editFormat(), "###0.00##");
    EXPECT_EQ(DM_Livestock->tblExpenses->declareField("Amount").displayLabel(), "Amount ($)");
    EXPECT_FALSE(DM_Livestock->qryDamLookup->declareField("Animal ID").isVisible());
}
