/*
 * Binds a QComboBox to a field. Each item carries the value it stores as item data; reload chooses
 * the item whose data matches the field, and a user's choice or typed text is written through the
 * FieldLink. m_loading marks the changes made while filling or reloading, so onActivated and
 * onTextEdited ignore them and reload does not re-enter. A typed code is matched by codedItemOf
 * both in the combo's own key presses and, through the event filter installed on the view, in its
 * dropped-down list.
 */
#include "platform/dataaware/DBComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace Platform {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    connect(&m_link, &FieldLink::reload, this, &DBComboBox::reload);
    connect(&m_link, &FieldLink::stateChanged, this, &DBComboBox::updateState);
    connect(this, &QComboBox::activated, this, &DBComboBox::onActivated);
    view()->installEventFilter(this);
    updateState();
}

int DBComboBox::codedItemOf(const QString& typed) const
{
    // Codes are matched only in a drop-down list and only for printable key text. An item counts
    // as coded only when its stored data differs from its text, so items added by setItems never
    // match here.
    if (isEditable() || typed.isEmpty() || !typed.at(0).isPrint())
        return -1;
    for (int i = 0; i < count(); ++i) {
        const QString code = itemData(i).toString();
        if (code != itemText(i) && code.compare(typed, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void DBComboBox::keyPressEvent(QKeyEvent* event)
{
    // The items are searched by what they show ("Female", "Steer"): a code that begins no
    // description ("B") would choose nothing.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (const int i = plain ? codedItemOf(event->text()) : -1; i >= 0) {
        setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, so it is emitted here and onActivated
        // writes the chosen code.
        emit activated(i);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool DBComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (const int i = plain ? codedItemOf(key->text()) : -1; i >= 0) {
            // In the open list the matching row only becomes current; it is chosen as any other
            // row is.
            view()->setCurrentIndex(model()->index(i, modelColumn(), rootModelIndex()));
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void DBComboBox::setItems(const QStringList& items)
{
    m_loading = true;
    clear();
    for (const QString& i : items)
        addItem(i, i);
    m_loading = false;
    reload();
}

void DBComboBox::addCodedItem(const QString& shown, const QString& stored)
{
    m_loading = true;
    addItem(shown, stored);
    m_loading = false;
    reload();
}

void DBComboBox::setFreeText(bool on)
{
    setEditable(on);
    if (on && lineEdit()) {
        setInsertPolicy(QComboBox::NoInsert);
        connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::onTextEdited, Qt::UniqueConnection);
    }
    updateState();
    reload();
}

void DBComboBox::setReadOnlyByDesign(bool on)
{
    m_readOnlyByDesign = on;
    updateState();
}

void DBComboBox::updateState()
{
    setEnabled(!m_readOnlyByDesign && m_link.canModify());
    // Only a sized Alpha field limits the typed length, and the length is set only when it differs
    // from the one already set.
    if (auto* f = m_link.field(); f && lineEdit() && f->type() == TableStore::FieldType::Alpha && f->size() > 0
                                  && lineEdit()->maxLength() != f->size())
        lineEdit()->setMaxLength(f->size());
}

QString DBComboBox::storedValue() const
{
    if (isEditable())
        return currentText();
    const int i = currentIndex();
    // With no current item the stored value is an empty string.
    return i < 0 ? QString() : itemData(i).toString();
}

void DBComboBox::reload()
{
    if (m_loading)
        return;
    m_loading = true;
    const auto* f = m_link.field();
    const QString value = f ? f->asString() : QString();
    int found = -1;
    for (int i = 0; i < count(); ++i) {
        // Stored data is compared ignoring case and the first match wins, so when two items store
        // the same value the earlier one is shown.
        if (itemData(i).toString().compare(value, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    if (isEditable()) {
        if (found >= 0)
            setCurrentIndex(found);
        // The stored text as it is, even when it is no item.
        if (currentText() != value)
            setEditText(value);
    } else {
        // In a drop-down list an empty value, or one no item stores, leaves no item chosen (index
        // -1).
        setCurrentIndex(value.isEmpty() ? -1 : found);
    }
    m_loading = false;
}

void DBComboBox::onActivated(int index)
{
    if (m_loading || index < 0)
        return;
    // A refused write shows the field again, so the combo never shows a choice the record lacks.
    if (!m_link.write(itemData(index).toString()))
        reload();
    else if (currentIndex() != index)
        setCurrentIndex(index);
}

void DBComboBox::onTextEdited(const QString& text)
{
    if (m_loading)
        return;
    // Free text is written on every edit; a refused edit puts the stored text back.
    if (!m_link.write(text))
        reload();
}

} // namespace Platform
