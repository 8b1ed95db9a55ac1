#pragma once
// TGridNavigator: the program's own panel of four buttons, First, Prior, Next and Last,
// that moves the focused row of a DataGrid. Prior and Next repeat while held (400 ms
// after the press, then every 100 ms).
//
//   auto* nav = new TGridNavigator(this);      // or promoted in a .ui
//   nav->setGrid(ui->dxDBGridBirthAverages);   // buttons enabled while bound
//   connect(nav, &TGridNavigator::clicked, ...);
//
// The buttons are named nbFirst, nbPrior, nbNext and nbLast.

#include "GridButtonPanel.h"

#include <set>

class TGridNavigator : public GridButtonPanel {
    Q_OBJECT
public:
    enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast };
    Q_ENUM(TNavigateBtn)
    using TButtonSet = std::set<TNavigateBtn>;

    explicit TGridNavigator(QWidget* parent = nullptr);

    TButtonSet visibleButtons() const;
    void setVisibleButtons(const TButtonSet& buttons);
    QToolButton* button(TNavigateBtn b) const { return buttonAt(int(b)); }
    TNavigateBtn focusedButton() const { return TNavigateBtn(focusedIndex()); }

    // What a button does: BeforeAction and the move when a grid is bound, then OnClick
    // (also without a grid).
    virtual void ButtonClick(TNavigateBtn button);

signals:
    void beforeAction(TGridNavigator::TNavigateBtn button);
    void clicked(TGridNavigator::TNavigateBtn button);

protected:
    void buttonClicked(int index) override { ButtonClick(TNavigateBtn(index)); }
};
