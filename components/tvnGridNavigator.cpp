#include "components/tvnGridNavigator.h"

TNavButton::TNavButton(TGridNavigator* navigator, int index) : GridPanelButton(navigator, index) {}

void TNavButton::setAllowRepeat(bool on)
{
    setRepeating(on, InitRepeatPause, RepeatPause, RepeatStyle::ClicksWhileHeld);
}

void TNavButton::paintEvent(QPaintEvent* event)
{
    GridPanelButton::paintEvent(event);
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
        {"nbFirst", GridGlyph::First, "Go to the first record"},
        {"nbPrior", GridGlyph::Prior, "Go to the prior record"},
        {"nbNext", GridGlyph::Next, "Go to the next record"},
        {"nbLast", GridGlyph::Last, "Go to the last record"},
    };
    addButtons<TNavButton>(this, buttons);
    button(nbPrior)->setAllowRepeat(true);
    button(nbNext)->setAllowRepeat(true);
}

void TGridNavigator::ButtonClick(TNavigateBtn button)
{
    if (Platform::DataGrid* g = grid()) {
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
