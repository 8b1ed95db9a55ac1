#pragma once

// The herd calculations of the unit pPerformance.

#include "pAdjustedWeights.h"
#include "pAverageDailyGain.h"
#include "pCarcass.h"
#include "pEPDComparison.h"
#include "pEPDRanking.h"
#include "pMaternalScore.h"
#include "pPedigreeEPDs.h"
#include "pResultsLog.h"
#include "pWeightRatios.h"
#include "pPerformanceHooks.h"
