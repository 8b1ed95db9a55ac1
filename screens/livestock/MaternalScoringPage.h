#pragma once
// The Maternal Scoring page of the Livestock screen: four score combos over the score
// lists (each stores the chosen row's Score in the animal's field of the same name), the
// stored scores and the total maternal score as read-only texts and as gauges whose
// ranges follow the lists, and a Save button.

#include <QWidget>

#include <memory>

namespace Ui {
class TMaternalScoringPage;
}
namespace Platform {
class DataSource;
}
class QProgressBar;
template <typename Gauge>
struct TMaternalScoreBars;

class TMaternalScoringPage : public QWidget {
    Q_OBJECT
public:
    explicit TMaternalScoringPage(QWidget* parent = nullptr);
    ~TMaternalScoringPage() override;

    void setup(Platform::DataSource* animals);
    // The gauges' ranges from the score lists (after a herd's tables are opened).
    void LoadScoreRanges();
    // The gauges from the current animal (a score combo closed, the screen's redraw of the
    // page).
    void ShowMaternalScore();

signals:
    // bitbtnSaveLivestockRecord1: the screen saves the animal as its other Save buttons do.
    void saveRequested();

private:
    TMaternalScoreBars<QProgressBar> bars() const;

    std::unique_ptr<Ui::TMaternalScoringPage> ui;
};
