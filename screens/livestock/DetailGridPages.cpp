#include "DetailGridPages.h"

#include "pVRKCommon.h"

const QList<DetailGridPageInfo>& DetailGridPages()
{
    static const QList<DetailGridPageInfo> pages = {
        {"tbshtMedicalRecords", "dxDBGridMedRec", "tblMedicalRecords", "Medical Record ID",
         GetMedicalRecordsGridFileName, "VRKMedicalRecordsGrid", "dxcplMedRec",
         "Pastorin Medical Records for:  ", true, false, false, "Medicine",
         {"sbMedRecGridFullExpand", "sbMedRecGridFullCollapse", "sbMedRecGridResizeColumns", nullptr,
          "sbMedRecPreviewGrid", "rxsbMedRecGotoFirst", "rxsbMedRecGotoPrev", "rxsbMedRecGotoNext",
          "rxsbMedRecGotoLast", "medical record"},
         {{"Date Administered"}, {"Medicine"}, {"Amount"}, {"Amount Units"}, {"Unit_Cost"}, {"Total_Cost"},
          {"Reason"}}, "sbFilterMedicalRecords"},
        // The Feed grid's collapse button carries the name of an expand button; its role binds it.
        {"tbshtFeedRecords", "dxDBGridFeedRec", "tblFeedRecords", "Feed ID", GetFeedRecordsGridFileName,
         "VRKFeedRecordsGrid", "dxcplFeedRec", "Pastorin Feed Records for:  ", true, false, true, "Type of Feed",
         {"sbFeedRecGridFullExpand", "ssbFeedRecGridFullExpand", "sbFeedRecGridResizeColumns", nullptr,
          "sbFeedRecPreviewGrid", "rxsbFeedRecGotoFirst", "rxsbFeedRecGotoPrior", "rxsbFeedRecGotoNext",
          "rxsbFeedRecGotoLast", "feed record"},
         {{"Type of Feed"}, {"Start Date"}, {"End Date"}, {"Number of Days Fed"}, {"Amount Per Day"},
          {"Amount Units"}, {"Unit Price"}, {"Cost Per Day"}, {"Total Cost For Days Fed"}}, "sbFilterFeedRecords"},
        {"tbshtExpenses", "dxDBGridExpenses", "tblExpenses", "Expense ID", GetExpenseRecordsGridFileName,
         "VRKExpenseRecordsGrid", "dxcplExpenses", "Pastorin Expense Records for:  ", true, false, false, nullptr,
         {"sbExpenseRecGridFullExpand", "sbExpenseRecGridFullCollapse", "sbExpenseRecGridResizeColumns", nullptr,
          "sbExpenseRecPreviewGrid", "rxsbExpenseRecGotoFirst", "rxsbExpenseRecGotoPrior",
          "rxsbExpenseRecGotoNext", "rxsbExpenseRecGotoLast", "expense record"},
         {{"Date"}, {"Description of Expense"}, {"Amount"}}, "sbFilterExpenses"},
        {"pnlRateOfGainGrid", "dxDBGridRateOfGain", "tblRateOfGain", "Rate Of Gain ID", GetRateOfGainGridFileName,
         "VRKRateOfGainGrid", "dxcplRateOfGain", "Pastorin Rate of Gain Records for:  ", true, false, false, nullptr,
         {"sbRateOfGainGridFullExpand", "sbRateOfGainGridFullCollapse", "sbRateOfGainGridResizeColumns", nullptr,
          "sbRateOfGainPreviewGrid", "rxsbRateOfGainGotoFirst", "rxsbRateOfGainGotoPrior",
          "rxsbRateOfGainGotoNext", "rxsbRateOfGainGotoLast", "weight record"},
         {{"Date_Weighed"}, {"Weight_Description"}, {"Weight"}, {"Weight_Units"},
          {"Days_From_Birth", "Days From 1st Weigh-in"}},
         "sbFilterRateOfGain", "Filter the rate of gain records"},
        {"pnlCompareADGGrid", "dxDBGridCompareADG", "tblLivestockDataCompareADG", "Animal ID",
         GetCompareADGGridFileName, nullptr, "dxcplCompareADG", "Average Daily Gain Comparison", false, true, false,
         "Tag No",
         {"sbCompADGGridFullExpand", "sbCompADGGridFullCollapse", "sbCompADGGridResizeColumns",
          "sbCompADGColumnsCustomizing", "sbPreviewADG", "rxsbCompADGGotoFirst", "rxsbCompADGGotoPrior",
          "rxsbCompADGGotoNext", "rxsbCompADGGotoLast", "animal", "Preview/Print the Compare ADGs chart"},
         {{"Tag No"}, {"Tag Colour", nullptr, true}, {"Name", nullptr, true}, {"Breed", nullptr, true},
          {"Group", nullptr, true}, {"Sex", nullptr, true}, {"Colour", nullptr, true},
          {"Birth Weight", nullptr, true}, {"Birth Weight Units", nullptr, true},
          {"Avg Daily Gain Wt Units", nullptr, true}, {"Most Recent Weight", nullptr, true},
          {"Current Pasture", nullptr, true}, {"Date of Birth", nullptr, true},
          {"Average Daily Gain", nullptr, false, "ADGGraph"}},
         "sbFilterADG", "Filter the livestock records to compare ADGs"},
        {"tbshtMeasurements", "dxDBGridMeasurements", "tblMeasurements", "Measurement ID",
         GetMeasurementsGridFileName, nullptr, "dxcplMeasurements", "Pastorin Measurement Records for:  ", true,
         false, false, nullptr,
         {"sbMeasureGridFullExpand", "sbMeasureGridFullCollapse", "sbMeasureGridResizeColumns", nullptr,
          "sbMeasurePreviewGrid", "rxsbMeasureGotoFirst", "rxsbMeasureGotoPrior", "rxsbMeasureGotoNext",
          "rxsbMeasureGotoLast", "measurement record"},
         {{"Date Measured"}, {"Frame Score"}, {"Pelvis"}, {"Pelvis Units"}, {"Hip Height"}, {"Hip Height Units"},
          {"Scrotal"}, {"Scrotal Units"}}, "sbFilterMeasurements"},
        {"tbshtTests", "dxDBGridTestRec", "tblTestRecords", "Test Record ID", GetTestRecordsGridFileName, nullptr,
         "dxcplTestRec", "Pastorin Test Records for:  ", true, false, false, nullptr,
         {"sbTestRecGridFullExpand", "sbTestRecGridFullCollapse", "sbTestRecGridResizeColumns", nullptr,
          "sbTestRecPreviewGrid", "rxsbTestRecGotoFirst", "rxsbTestRecGotoPrior", "rxsbTestRecGotoNext",
          "rxsbTestRecGotoLast", "test record"},
         {{"Date Tested"}, {"Test Description"}, {"Test Result"}, {"Reason"}}, "sbFilterTestRecords"},
        // Its Filter button filters the breeding records, like every page's its own table.
        {"tbshtBreeding", "dxDBGridBreeding", "tblBreedingData", "BreedingDataID", GetBreedingDataGridFileName,
         nullptr, "dxcplBreeding", "Pastorin Breeding Records for:  ", true, false, false, nullptr,
         {"sbBreadingGridFullExpand", "sbBreedingGridFullCollapse", "sbBreedingGridResizeColumns", nullptr,
          "sbBreedingPreviewGrid", "rxsbBreedingGotoFirst", "rxsbBreedingGotoPrior", "rxsbBreedingGotoNext",
          "rxsbBreedingGotoLast", "breeding record"},
         {{"BreedingDate", "Breeding Date"}, {"LastDateExposed", "Last Date Exposed"},
          {"BreedingMethod", "Breeding Method"}, {"BredToSireTagNo", "Bred To"}, {"DueDate", "Due Date"},
          {"Calved"}}, "sbFilterBreeding"},
    };
    return pages;
}

const DetailGridPageInfo* DetailGridPageOfGrid(const QString& gridName)
{
    for (const DetailGridPageInfo& info : DetailGridPages())
        if (gridName == QLatin1String(info.grid))
            return &info;
    return nullptr;
}

QString DetailPreviewTitle(const DetailGridPageInfo& info, const QString& tagNo)
{
    const QString title = QString::fromLatin1(info.printTitle);
    return info.titleWithTagNo ? title + tagNo : title;
}
