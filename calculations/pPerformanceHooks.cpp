#include "calculations/pPerformanceHooks.h"

#include "calculations/pPastureHeadCounts.h"
#include "calculations/pPerformance.h"

#include "database/ScreenHooks.h"

#include "platform/tablestore/StoreError.h"

void BindPerformanceCalculations()
{
    CalculationHooks& hooks = Calculations();
    // A failed maternal score has been reported; the post stops and the record stays in
    // edit with everything the user typed.
    hooks.CalculateMaternalScore = [](Platform::TableStore::DataSet& animals) {
        if (!CalculateMaternalScore(&animals))
            Platform::TableStore::abortSilently();
    };
    hooks.CalculateAnimalWeightRatios = [](const QString& animalID, const QString& damID) {
        return CalculateAnimalWeightRatios(animalID, damID);
    };
    hooks.PrepareHerdCalculations = [] { PrepareWeightRatios(); };
    hooks.CalculateAverageDailyGain = [](Platform::TableStore::DataSet& animals, bool showMessages) {
        QString message;
        return CalculateAverageDailyGain(animals, showMessages, message);
    };
    BindCarcassCalculations();
    BindEPDCalculations();
    BindPastureCalculations();
}
