#pragma once

// The herd calculations of the unit pPerformance.

#include "pAverageDailyGain.h"
#include "pEPDComparison.h"
#include "pMaternalScore.h"
#include "pResultsLog.h"
#include "pWeightRatios.h"
#include "pPerformanceHooks.h"
