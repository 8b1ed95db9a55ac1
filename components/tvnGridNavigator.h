#pragma once
// TGridNavigator: the program's own panel of four buttons, First, Prior, Next and Last,
// that moves the focused row of a grid or tree list. Prior and Next repeat while held (the first
// repeat 400 ms after the press, then one every 100 ms).
//
//   auto* nav = new TGridNavigator(this);      // or promoted in a .ui
//   nav->setGrid(ui->dxDBGridBirthAverages);   // buttons enabled while bound
//   connect(nav, &TGridNavigator::clicked, ...);
//
// The buttons are named nbFirst, nbPrior, nbNext and nbLast.

#include "components/GridButtonPanel.h"

#include <set>

// The glyphs of the navigator's buttons, by the names of their pictures; each gives the
// button's normal and disabled look.
inline constexpr GridGlyph GNAV_FIRST = GridGlyph::First;
inline constexpr GridGlyph GNAV_PRIOR = GridGlyph::Prior;
inline constexpr GridGlyph GNAV_NEXT = GridGlyph::Next;
inline constexpr GridGlyph GNAV_LAST = GridGlyph::Last;

class TGridNavigator;

// A navigator button. One that allows repeat clicks itself while it is held: its
// RepeatTimer starts at the press, clicks 400 ms later and then every 100 ms while the
// button is still down, and stops at the release (whose own click moves once more).
class TNavButton : public GridPanelButton {
    Q_OBJECT
public:
    static constexpr int InitRepeatPause = 400;
    static constexpr int RepeatPause = 100;

    TNavButton(TGridNavigator* navigator, int index);

    bool AllowRepeat() const { return isRepeating(); }
    void setAllowRepeat(bool on);
    QTimer* RepeatTimer() { return repeatTimer(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TGridNavigator : public GridButtonPanel {
    Q_OBJECT
public:
    enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast };
    Q_ENUM(TNavigateBtn)
    using TButtonSet = std::set<TNavigateBtn>;

    explicit TGridNavigator(QWidget* parent = nullptr);

    TButtonSet VisibleButtons() const { return visibleSet<TNavigateBtn>(); }
    void setVisibleButtons(const TButtonSet& buttons) { setVisibleSet(buttons); }
    TNavButton* button(TNavigateBtn b) const { return static_cast<TNavButton*>(buttonAt(int(b))); }
    TNavigateBtn FocusedButton() const { return TNavigateBtn(focusedIndex()); }

    // What a button does: BeforeAction and the move when a grid is bound, then OnClick
    // (also without a grid).
    virtual void ButtonClick(TNavigateBtn button);

signals:
    void beforeAction(TGridNavigator::TNavigateBtn button);
    void clicked(TGridNavigator::TNavigateBtn button);

protected:
    // The four buttons, Prior and Next repeating.
    void InitButtons();
    void buttonClicked(int index) override { ButtonClick(TNavigateBtn(index)); }
};
