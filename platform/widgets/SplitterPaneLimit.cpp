/*
 * Keeps a pane's maximum height at its page's height less a margin, floored at the pane's minimum,
 * and recomputes it on each resize of the page.
 */
#include "platform/widgets/SplitterPaneLimit.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace Platform {

namespace {

class PaneHeightLimit : public QObject {
public:
    PaneHeightLimit(QWidget* pane, QWidget* page, int pageMargin)
        : QObject(pane), m_pane(pane), m_page(page), m_margin(pageMargin)
    {
        page->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_page && event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    // Page 500, margin 120, pane minimum 200 gives 380; page 250 gives 130, which is below 200, so
    // 200.
    void apply() { m_pane->setMaximumHeight(std::max(m_pane->minimumHeight(), m_page->height() - m_margin)); }

    QWidget* m_pane;
    QWidget* m_page;
    int m_margin;
};

} // namespace

void LimitPaneHeightToPage(QWidget* pane, QWidget* page, int pageMargin)
{
    new PaneHeightLimit(pane, page, pageMargin);
}

} // namespace Platform
