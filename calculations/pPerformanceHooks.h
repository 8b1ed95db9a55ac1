#pragma once

// Puts the herd calculations into the slots the data module's record rules call
// (Calculations() of database/ScreenHooks.h): the maternal score before an animal is
// posted, its weight ratios and most recent weight after, the average daily gain after a
// weighing is posted or deleted. Called once at start-up, before the herd database opens.
void BindPerformanceCalculations();
