#pragma once

// The Livestock screen's runs over every animal of the open herd database, without the
// screen: the adjusted weights with their results log, and the copy of the vital-stats
// weights into weighing rows. Each posts the data module's animal table first (when it is
// open) and re-reads its weighing tables at the end; the screen then refreshes its grids.
// Both run in one transaction: a failure keeps what was written before it.

// "Calculate Adjusted Wts. for all animals": every animal in "Tag No" order; writes
// "AdjustedWeightMessages.txt" into the herd database's folder (an animal block for each
// animal with a message or missing data; an error block, and the run stops, when an animal's
// calculation fails outright; the success line when every animal succeeded) and, when not
// every animal succeeded, asks whether to open it. True when every animal succeeded; false
// also after an error of the run itself, which is reported in an error box.
bool CalculateAdjustedWeightsForAllAnimals(bool CalcYearling, bool UseDamFactors);

// "Copy Weights From Vital Stats for all animals": every animal in "Animal ID" order, under
// the progress window whatever the number of animals. An animal whose copy fails is written
// to the error log without a box and the run goes on. Ends with the information box "Done
// copying Weights from Vital Stats for all animals."; when an animal failed (its rows or its
// gain and most recent weight), a question offers the error log. True when every animal was copied;
// false also after an error of the run itself, which is reported in an error box.
bool CopyWeightsForAllAnimals();
