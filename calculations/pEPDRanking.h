#pragma once

// EPD ranking: the lowest and highest of each of the five EPDs among the animals of one
// breed, stored in every EPD row of that breed, and the five ranking bars of the current
// EPD row (each EPD between its breed minimum and maximum).

#include <array>
#include <functional>

namespace Platform::TableStore {
class DataSet;
}

// One ranking bar: minimum, maximum and position (hundredths of the EPD units).
struct TEPDRankingBar {
    int Min = 0;
    int Max = 100;
    int Position = 0;
    bool operator==(const TEPDRankingBar&) const = default;
};
// Birth weight, weaning weight, maternal weaning weight, yearling weight, milk
// (pbBWEPD, pbWWEPD, pbMWWEPD, pbYWEPD, pbMilkEPD).
using TEPDRankingBars = std::array<TEPDRankingBar, 5>;

// The bars of the current row of an EPD dataset; 0 to 100 at 0 where the EPD or its range
// is empty, and for all five when the dataset is not open. Values are taken x 100 to the
// nearest whole number, halves to the even neighbour.
TEPDRankingBars EPDRankingBars(const Platform::TableStore::DataSet& EPDs);

// The Livestock screen draws the bars through this (empty while the screen does not exist).
void SetEPDRankingDisplay(std::function<void(const TEPDRankingBars&)> display);

// Sets the bars from the current row of DM_Livestock->tblEPDs (nothing while
// SuspendPageRefresh). A failure reports "Error: cannot update the EPD Ranking bars.".
void ShowEPDRanking();

// Every breed of the herd: its range loaded and written into its EPD rows. Stops at the
// first breed that fails (reported); breeds done before keep their new range.
void CalculateEPDRanking();

// Puts the maternal weaning weight EPD and the ranking bars into the data module's
// calculation slots.
void BindEPDCalculations();
