/*
 * Lets a combo box that is not editable open its list at the first printable key pressed without
 * Ctrl or Alt. The key then goes to the open list, whose keyboard search picks the row.
 * DropDownOnTyping installs the filter, which is parented to the combo.
 */
#include "platform/widgets/ComboTyping.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>

namespace Platform {

namespace {

class DropOnTyping : public QObject {
public:
    explicit DropOnTyping(QComboBox* combo) : QObject(combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An editable combo keeps its own typing.
        if (watched != m_combo || event->type() != QEvent::KeyPress || m_combo->isEditable())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys with Ctrl or Alt pass on as shortcuts.
        if (text.isEmpty() || !text.at(0).isPrint() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        QAbstractItemView* list = m_combo->view();
        // An open list already gets the keys, and an empty combo has nothing to show.
        if (list->isVisible() || m_combo->count() == 0)
            return false;
        m_combo->showPopup();
        // If the popup did not open, the combo handles the key as usual.
        if (!list->isVisible())
            return false;
        // The open list searches its rows by what is typed, from its current row on.
        QCoreApplication::sendEvent(list, event);
        // Returning true keeps the combo from acting on the same key as well.
        return true;
    }

private:
    QComboBox* m_combo;
};

} // namespace

void DropDownOnTyping(QComboBox* combo)
{
    // A null combo is ignored. The filter's parent is the combo, so it is deleted with it.
    if (combo)
        combo->installEventFilter(new DropOnTyping(combo));
}

} // namespace Platform
