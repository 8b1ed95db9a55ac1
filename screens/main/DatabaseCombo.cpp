/*
 * Each way of choosing ends in closeUp(true): an item activated in the list, a completer
 * suggestion activated, or Return/Enter. dropDown is emitted just before the list opens, so a
 * listener can note the current text first.
 */
#include "screens/main/DatabaseCombo.h"

#include <QCompleter>
#include <QKeyEvent>

TDatabaseCombo::TDatabaseCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { emit closeUp(true); });
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    connect(completer(), qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& text) {
        setEditText(text);
        emit closeUp(true);
    });
}

void TDatabaseCombo::showPopup()
{
    emit dropDown();
    QComboBox::showPopup();
}

void TDatabaseCombo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is accepted and not passed on, so the base class never handles Return/Enter. All
        // other keys reach it below.
        event->accept();
        emit closeUp(true);
        return;
    }
    QComboBox::keyPressEvent(event);
}
