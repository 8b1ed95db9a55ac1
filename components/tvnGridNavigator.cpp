/*
 * Gives the four navigator buttons their repeat timing, the focus mark and the click handling. The
 * grid moves only while one is bound, but clicked is emitted on every press.
 */
#include "components/tvnGridNavigator.h"

TNavButton::TNavButton(TGridNavigator* navigator, int index) : GridPanelButton(navigator, index) {}

void TNavButton::setAllowRepeat(bool on)
{
    // Clicks while held: the first after 400 ms, then one every 100 ms.
    setRepeating(on, InitRepeatPause, RepeatPause, RepeatStyle::ClicksWhileHeld);
}

void TNavButton::paintEvent(QPaintEvent* event)
{
    GridPanelButton::paintEvent(event);
    // Drawn after the base paint so it lies on top, offset by 1.
    paintFocusMark(1);
}

TGridNavigator::TGridNavigator(QWidget* parent) : GridButtonPanel(parent)
{
    InitButtons();
    finishButtons();
}

void TGridNavigator::InitButtons()
{
    static const ButtonInfo buttons[] = {
        {"nbFirst", GNAV_FIRST, "Go to the first record"},
        {"nbPrior", GNAV_PRIOR, "Go to the prior record"},
        {"nbNext", GNAV_NEXT, "Go to the next record"},
        {"nbLast", GNAV_LAST, "Go to the last record"},
    };
    addButtons<TNavButton>(this, buttons);
    button(nbPrior)->setAllowRepeat(true);
    button(nbNext)->setAllowRepeat(true);
}

void TGridNavigator::ButtonClick(TNavigateBtn button)
{
    if (Platform::GridView* g = grid()) {
        // beforeAction is emitted only when a grid is bound, before the move.
        emit beforeAction(button);
        switch (button) {
        case nbFirst:
            g->gotoFirst();
            break;
        case nbPrior:
            g->gotoPrior();
            break;
        case nbNext:
            g->gotoNext();
            break;
        case nbLast:
            g->gotoLast();
            break;
        }
    }
    emit clicked(button);
}
