#include "tvnGridNavigator.h"

TGridNavigator::TGridNavigator(QWidget* parent)
    : GridButtonPanel({{"nbFirst", GridGlyph::First, "Go to the first record", false},
                       {"nbPrior", GridGlyph::Prior, "Go to the prior record", true},
                       {"nbNext", GridGlyph::Next, "Go to the next record", true},
                       {"nbLast", GridGlyph::Last, "Go to the last record", false}},
                      parent)
{
}

TGridNavigator::TButtonSet TGridNavigator::visibleButtons() const
{
    TButtonSet out;
    for (int i = 0; i < buttonCount(); ++i)
        if (isIndexVisible(i))
            out.insert(TNavigateBtn(i));
    return out;
}

void TGridNavigator::setVisibleButtons(const TButtonSet& buttons)
{
    std::vector<bool> visible(size_t(buttonCount()), false);
    for (TNavigateBtn b : buttons)
        visible[size_t(b)] = true;
    setIndexVisible(visible);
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
