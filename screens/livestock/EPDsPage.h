#pragma once
// The "EPDs for Current Animal" page of the Livestock screen: the animal's five EPDs and
// four accuracies as edits bound to its EPD record (the first edit of an animal without
// one inserts it), the breed's lowest and highest EPDs, and five ranking bars placing
// each EPD between them. Calculate EPDs fills the record from the pedigree, Calculate
// Ranking works out every breed's range, Save posts.
//
//     page->setup();                    // once, by the frame, with the herd's tables open

#include "calculations/pEPDRanking.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TEPDsPage;
}
namespace Platform {
class DataSource;
}
class QProgressBar;

// What a ranking bar is set to: the range and position of TEPDRankingBar, made safe for a
// progress bar (a stale position outside the range is kept at its end; a range of one
// value is drawn full).
struct TRankingGauge {
    int Minimum = 0;
    int Maximum = 100;
    int Value = 0;
    bool operator==(const TRankingGauge&) const = default;
};
TRankingGauge RankingGauge(const TEPDRankingBar& bar);

class TEPDsPage : public QWidget {
    Q_OBJECT
public:
    explicit TEPDsPage(QWidget* parent = nullptr);
    ~TEPDsPage() override;

    // Binds every control to the data module's EPD table.
    void setup();
    Platform::DataSource* dataSource() const { return m_source; }
    // pbBWEPD, pbWWEPD, pbMWWEPD, pbYWEPD, pbMilkEPD: the order of TEPDRankingBars.
    void ShowRankingBars(const TEPDRankingBars& bars);

private:
    // ---- the page's events
    void sbCalculateEPDsClick();
    void sbCalcEPDRankingClick();
    void bitbtnSaveEPDsClick();

    std::unique_ptr<Ui::TEPDsPage> ui;
    Platform::DataSource* m_source = nullptr;
};
