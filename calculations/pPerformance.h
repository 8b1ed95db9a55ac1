#pragma once

// The herd calculations of the unit pPerformance.

#include "calculations/pAdjustedWeights.h"
#include "calculations/pAverageDailyGain.h"
#include "calculations/pCarcass.h"
#include "calculations/pEPDComparison.h"
#include "calculations/pEPDRanking.h"
#include "calculations/pMaternalScore.h"
#include "calculations/pPedigreeEPDs.h"
#include "calculations/pPerformanceHooks.h"
#include "calculations/pResultsLog.h"
#include "calculations/pWeightRatios.h"
