/*
 * Builds one grid page's button bar. setup stores the grid view and builds buttons from a table
 * ordered by role, skipping each role whose name is nullptr. Every button's click or repeat calls
 * act with its role, which forwards the call to the view or emits previewRequested. The buttons
 * and the page's extra layout flow in a FlowLayout. build adds new buttons on each call, so setup
 * is meant to be called once.
 */
#include "screens/livestock/GridButtonBar.h"

#include "screens/livestock/LivestockIcons.h"

#include "platform/dataaware/RepeatButton.h"
#include "platform/grid/GridView.h"
#include "platform/widgets/FlowLayout.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolButton>

using Role = TGridButtonBar::Role;

TGridButtonBar::TGridButtonBar(QWidget* parent) : QWidget(parent)
{
    // The buttons go on in a second row when the page is too narrow for one, so a crowded
    // bar never forces the screen wider than it is (squeezing the animals' list beside it).
    m_layout = new Platform::FlowLayout(this, 2);
    m_layout->setContentsMargins(2, 2, 2, 2);
    // This layout has no parent until build adds it after the buttons, so the page's own controls
    // always come last in the flow.
    m_extra = new QHBoxLayout;
    m_extra->setSpacing(6);
    // The page's own controls keep a little distance from the grid buttons.
    m_extra->setContentsMargins(6, 0, 0, 0);
}

void TGridButtonBar::setup(const GridButtonNames& names, Platform::GridView* view)
{
    m_view = view;
    build(names);
}

QPoint TGridButtonBar::customizeBoxPosition(const QRect& screen)
{
    // For a 1920x1080 screen at 0,0 this gives 910, 440: 50 left of the centre and 100 above it.
    return {screen.x() + screen.width() / 2 - 50, screen.y() + screen.height() / 2 - 100};
}

void TGridButtonBar::build(const GridButtonNames& names)
{
    // The hints fall back to the noun "record" when the page gives none.
    const QString noun = QString::fromLatin1(names.recordNoun ? names.recordNoun : "record");
    struct Def {
        Role role;
        const char* name;
        QString hint;
        LivestockIcon icon;
    };
    const Def defs[] = {
        {Role::FullExpand, names.fullExpand, QStringLiteral("Full Expand"), LivestockIcon::FullExpand},
        {Role::FullCollapse, names.fullCollapse, QStringLiteral("Full Collapse"), LivestockIcon::FullCollapse},
        {Role::BestFit, names.bestFit, QStringLiteral("Resize the columns for best fit"), LivestockIcon::BestFit},
        {Role::Customize, names.customize, QStringLiteral("Customize Columns"), LivestockIcon::Customize},
        {Role::Preview, names.preview, QString::fromLatin1(names.previewHint), LivestockIcon::Preview},
        {Role::First, names.first, QStringLiteral("Move to the first ") + noun, LivestockIcon::First},
        {Role::Prior, names.prior, QStringLiteral("Move to the prior ") + noun, LivestockIcon::Prior},
        {Role::Next, names.next, QStringLiteral("Move to the next ") + noun, LivestockIcon::Next},
        {Role::Last, names.last, QStringLiteral("Move to the last ") + noun, LivestockIcon::Last},
    };
    for (const Def& d : defs) {
        if (!d.name)
            continue;
        QAbstractButton* b = nullptr;
        // This relies on the enum order. First, Prior, Next and Last are the last four roles, so
        // they become RepeatButtons and the rest become QToolButtons.
        if (d.role >= Role::First) {
            auto* r = new Platform::RepeatButton(this);
            // Only prior and next repeat; first and last act once on the click.
            if (d.role == Role::Prior || d.role == Role::Next)
                r->setRepeating(true, RepeatIntervalMs, RepeatIntervalMs);
            connect(r, &Platform::RepeatButton::activated, this, [this, role = d.role] { act(role); });
            b = r;
        } else {
            auto* t = new QToolButton(this);
            connect(t, &QToolButton::clicked, this, [this, role = d.role] { act(role); });
            b = t;
        }
        b->setObjectName(QString::fromLatin1(d.name));
        b->setToolTip(d.hint);
        ApplyLivestockIcon(b, d.icon);
        // Without focus, a click on a button leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        m_layout->addWidget(b);
        // Roles that were skipped keep nullptr here, and button() returns that nullptr.
        m_buttons[size_t(d.role)] = b;
    }
    m_layout->addLayout(m_extra);
}

void TGridButtonBar::act(Role role)
{
    // Until setup gives a view, every click does nothing, and Preview is not emitted either.
    if (!m_view)
        return;
    switch (role) {
    case Role::FullExpand:
        m_view->expandAll();
        break;
    case Role::FullCollapse:
        m_view->collapseAll();
        break;
    case Role::BestFit:
        m_view->bestFitAll();
        break;
    case Role::Customize: {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen an 800x600 screen is assumed, so the box opens at 350, 200.
        m_view->showColumnChooser(customizeBoxPosition(screen ? screen->geometry() : QRect(0, 0, 800, 600)));
        break;
    }
    case Role::Preview:
        emit previewRequested();
        break;
    case Role::First:
        m_view->gotoFirst();
        break;
    case Role::Prior:
        m_view->gotoPrior();
        break;
    case Role::Next:
        m_view->gotoNext();
        break;
    case Role::Last:
        m_view->gotoLast();
        break;
    }
}
