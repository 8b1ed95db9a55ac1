/*
 * Builds one repeat-capable button per entry of kButtons, keeps them all, and shows only the
 * chosen ones in the chosen order. Each press goes through act(), which runs the dataset call
 * inside runGuarded, refreshes the enabled state and emits clicked. updateButtons derives every
 * button's enabled state from the source's activity, editing state, read-only flag, autoEdit and
 * record position, and runs again whenever the source reports a record or state change. The saved
 * bookmark is held by the navigator, not the dataset.
 */
#include "platform/dataaware/DBNavigator.h"

#include "platform/dataaware/FilterDialog.h"
#include "platform/dataaware/LocateDialog.h"
#include "platform/dataaware/SearchDialog.h"

#include "platform/core/Messages.h"
#include "platform/widgets/GridGlyphs.h"

#include <QHBoxLayout>
#include <QStyle>

namespace Platform {

using TableStore::DataSet;

namespace {
// One row per button: its enum value, the name that follows "nb" in the object name, its glyph,
// and the default tooltip.
struct ButtonInfo {
    DBNavigator::Button button;
    const char* name;
    GridGlyph glyph;
    const char* hint;
};
// The constructor creates and lays out buttons in this order; all fifteen enum values have a row.
const ButtonInfo kButtons[] = {
    {DBNavigator::Button::First, "First", GridGlyph::First, "First record"},
    {DBNavigator::Button::Prior, "Prior", GridGlyph::Prior, "Prior record"},
    {DBNavigator::Button::Next, "Next", GridGlyph::Next, "Next record"},
    {DBNavigator::Button::Last, "Last", GridGlyph::Last, "Last record"},
    {DBNavigator::Button::Insert, "Insert", GridGlyph::Insert, "Insert record"},
    {DBNavigator::Button::Delete, "Delete", GridGlyph::Delete, "Delete record"},
    {DBNavigator::Button::Edit, "Edit", GridGlyph::Edit, "Edit record"},
    {DBNavigator::Button::Post, "Post", GridGlyph::Post, "Post edit"},
    {DBNavigator::Button::Cancel, "Cancel", GridGlyph::Cancel, "Cancel edit"},
    {DBNavigator::Button::Refresh, "Refresh", GridGlyph::Refresh, "Refresh data"},
    {DBNavigator::Button::SaveBookmark, "SaveBookmark", GridGlyph::SaveBookmark, "Save bookmark"},
    {DBNavigator::Button::RestoreBookmark, "RestoreBookmark", GridGlyph::RestoreBookmark, "Restore bookmark"},
    {DBNavigator::Button::Locate, "Locate", GridGlyph::Locate, "Locate a field value"},
    {DBNavigator::Button::Search, "Search", GridGlyph::Search, "Search"},
    {DBNavigator::Button::Filter, "Filter", GridGlyph::Filter, "Filter"},
};

const ButtonInfo& info(DBNavigator::Button b)
{
    for (const auto& i : kButtons)
        if (i.button == b)
            return i;
    // Reached only for a value outside the enum, which then gets the First row.
    return kButtons[0];
}
} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const auto& i : kButtons) {
        // Every button is created here once and stays in m_buttons, so m_buttons.value(b) is
        // non-null for any enumerated button; setVisibleButtons only hides, shows and reorders
        // them.
        auto* b = new RepeatButton(this);
        b->setObjectName(QStringLiteral("nb") + QString::fromLatin1(i.name));
        b->setIcon(GridGlyphIcon(i.glyph));
        b->setToolTip(QString::fromLatin1(i.hint));
        // The button never takes focus, so the focus stays in whatever control had it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        const Button which = i.button;
        // which is captured by value, so each button's lambda acts on its own button.
        connect(b, &RepeatButton::activated, this, [this, which] { act(which); });
        m_buttons.insert(i.button, b);
        layout->addWidget(b);
    }
    m_buttons.value(Button::Prior)->setRepeating(true, 500, 100);
    m_buttons.value(Button::Next)->setRepeating(true, 500, 100);
    // By default the bookmark, Locate, Search and Filter buttons stay hidden until a list names
    // them.
    setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert, Button::Delete,
                       Button::Edit, Button::Post, Button::Cancel, Button::Refresh});
    updateButtons();
}

void DBNavigator::setDataSource(DataSource* source)
{
    // Connections to the previous source are dropped first, so it no longer drives this
    // navigator's buttons.
    for (const auto& c : m_conns)
        disconnect(c);
    m_conns.clear();
    m_source = source;
    if (source) {
        m_conns << connect(source, &DataSource::recordChanged, this, &DBNavigator::updateButtons);
        m_conns << connect(source, &DataSource::stateChanged, this, &DBNavigator::updateButtons);
        m_conns << connect(source, &QObject::destroyed, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setVisibleButtons(const QList<Button>& buttons)
{
    m_order = buttons;
    // The static_cast holds because the constructor installed a QHBoxLayout.
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    for (auto* b : std::as_const(m_buttons)) {
        layout->removeWidget(b);
        b->hide();
    }
    for (Button b : buttons) {
        auto* w = m_buttons.value(b);
        layout->addWidget(w);
        w->show();
    }
}

void DBNavigator::setHint(Button b, const QString& hint)
{
    m_buttons.value(b)->setToolTip(hint);
}

QString DBNavigator::hint(Button b) const
{
    return m_buttons.value(b)->toolTip();
}

QString DBNavigator::defaultHint(Button b)
{
    return QString::fromLatin1(info(b).hint);
}

void DBNavigator::setRepeat(int firstDelayMs, int intervalMs)
{
    m_buttons.value(Button::Prior)->setRepeating(true, firstDelayMs, intervalMs);
    m_buttons.value(Button::Next)->setRepeating(true, firstDelayMs, intervalMs);
}

void DBNavigator::updateButtons()
{
    const bool active = m_source && m_source->isActive();
    DataSet* ds = active ? m_source->dataSet() : nullptr;
    const bool editing = active && ds->isEditing();
    // Insert, Delete and Edit need the source's autoEdit as well as a writable dataset.
    const bool canModify = active && !ds->isReadOnly() && m_source->autoEdit();
    const bool empty = !active || ds->isEmpty();
    // With five records, recNo 0 disables First and Prior and recNo 4 disables Next and Last; on
    // an empty dataset recordCount() - 1 is -1, so atEnd is true.
    const bool atStart = !active || ds->bof() || ds->recNo() <= 0;
    const bool atEnd = !active || ds->eof() || ds->recNo() >= ds->recordCount() - 1;
    auto set = [this](Button b, bool on) { m_buttons.value(b)->setEnabled(on); };
    set(Button::First, active && !atStart);
    set(Button::Prior, active && !atStart);
    set(Button::Next, active && !atEnd);
    set(Button::Last, active && !atEnd);
    set(Button::Insert, canModify);
    set(Button::Delete, canModify && !empty);
    set(Button::Edit, canModify && !editing);
    set(Button::Post, editing);
    set(Button::Cancel, editing);
    set(Button::Refresh, active);
    set(Button::SaveBookmark, active && !empty);
    set(Button::RestoreBookmark, active && m_bookmark.isValid());
    set(Button::Locate, active);
    set(Button::Search, active);
    set(Button::Filter, active);
}

void DBNavigator::act(Button b)
{
    // With no active source a press changes nothing and only emits clicked.
    if (!m_source || !m_source->isActive()) {
        emit clicked(b);
        return;
    }
    DataSet* ds = m_source->dataSet();
    switch (b) {
    case Button::First:
        runGuarded("DBNavigator::act", [ds] { ds->first(); });
        break;
    case Button::Prior:
        runGuarded("DBNavigator::act", [ds] { ds->prior(); });
        break;
    case Button::Next:
        runGuarded("DBNavigator::act", [ds] { ds->next(); });
        break;
    case Button::Last:
        runGuarded("DBNavigator::act", [ds] { ds->last(); });
        break;
    case Button::Insert:
        runGuarded("DBNavigator::act", [ds] { ds->insert(); });
        break;
    case Button::Delete:
        // Delete does nothing on an empty dataset and asks deleteQuestion() first unless
        // setConfirmDelete(false) was called.
        if (!ds->isEmpty() && (!m_confirmDelete || messages().askYesNo(deleteQuestion())))
            runGuarded("DBNavigator::act", [ds] { ds->deleteRecord(); });
        break;
    case Button::Edit:
        runGuarded("DBNavigator::act", [ds] { ds->edit(); });
        break;
    case Button::Post:
        // Post and Cancel check the editing state inside the guard, so outside an edit they do
        // nothing.
        runGuarded("DBNavigator::act", [ds] {
            if (ds->isEditing())
                ds->post();
        });
        break;
    case Button::Cancel:
        runGuarded("DBNavigator::act", [ds] {
            if (ds->isEditing())
                ds->cancel();
        });
        break;
    case Button::Refresh:
        runGuarded("DBNavigator::act", [ds] { ds->refresh(); });
        break;
    case Button::SaveBookmark:
        m_bookmark = ds->bookmark();
        break;
    case Button::RestoreBookmark: {
        bool found = false;
        // found stays false when no bookmark was saved, the dataset cannot go to it, or the call
        // fails inside the guard; any of these beeps.
        runGuarded("DBNavigator::act", [&] { found = m_bookmark.isValid() && ds->gotoBookmark(m_bookmark); });
        if (!found)
            messages().beep();
        break;
    }
    case Button::Locate: {
        // The dialog lives on the stack for this press only; a pointer passed through
        // locateDialogCreated is dangling once execute returns.
        LocateDialog dialog(m_source, window());
        emit locateDialogCreated(&dialog);
        dialog.execute();
        break;
    }
    case Button::Search:
        // A dialog that was deleted reads as null through its QPointer and is skipped; the signal
        // is emitted either way.
        if (m_searchDialog)
            m_searchDialog->execute();
        emit searchRequested();
        break;
    case Button::Filter:
        if (m_filterDialog)
            m_filterDialog->execute();
        emit filterRequested();
        break;
    }
    // Saving a bookmark raises no source signal, so RestoreBookmark's enabled state depends on
    // this refresh.
    updateButtons();
    emit clicked(b);
}

} // namespace Platform
