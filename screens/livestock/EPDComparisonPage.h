#pragma once
// The EPD Comparison page of the Livestock screen: two combos over the animals that have
// EPDs, and each chosen animal's five EPDs and four accuracies side by side with the
// difference of each EPD. The pair chosen is kept in the comparison table, so the page
// shows it again the next time.
//
//     page->setup();                    // once, by the frame, with the herd's tables open
//     page->LoadComparison();           // after a herd's tables are opened

#include "calculations/pEPDComparison.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TEPDComparisonPage;
}
namespace Platform {
class DBLookupCombo;
}

class TEPDComparisonPage : public QWidget {
    Q_OBJECT
public:
    explicit TEPDComparisonPage(QWidget* parent = nullptr);
    ~TEPDComparisonPage() override;

    // Gives the combos their animal lists.
    void setup();
    // Both animals of the stored pair and their differences.
    void LoadComparison();
    const TEPDComparisonPanel& panel() const { return m_panel; }

protected:
    // The EPDs may have been edited on the other page since the pair was loaded.
    void showEvent(QShowEvent* event) override;

private:
    // ---- the page's events
    void dblcEPDCompareAnimal1CloseUp();
    void dblcEPDCompareAnimal2CloseUp();

    void compareAnimalChosen(int side);
    Platform::DBLookupCombo* combo(int side) const;
    // The panel's texts onto its labels, and each combo's text the tag of its animal.
    void showPanel();

    std::unique_ptr<Ui::TEPDComparisonPage> ui;
    TEPDComparisonPanel m_panel;
};
