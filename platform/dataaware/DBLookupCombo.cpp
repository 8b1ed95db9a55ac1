/*
 * Builds a lookup combo from a line edit, a drop-down button and a popup table over a lookup
 * DataSet. The bound field's value is matched to a row by the lookup field and shown through the
 * display field. Typing completes from the display column and, on leaving, is matched whole to a
 * row whose lookup value is written through the FieldLink. With no field bound, choosing a row
 * only moves the list to it. One event filter on the edit, the view and the popup tracks entering
 * and leaving, routes Enter, Escape and typing between the list and the text, and notices the
 * popup being closed by an outside click.
 */
#include "platform/dataaware/DBLookupCombo.h"

#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/DropDownFrame.h"
#include "platform/dataaware/EmptyListCheck.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/Field.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Platform {

using TableStore::DataSet;

// %2 is used twice, so the list name appears both in the first sentence and before "pick-list".
QString notInListMessage(const QString& text, const QString& listName, const QString& listButtonHint)
{
    return QStringLiteral("\"%1\" is not in the %2 list.\r\nTo add it to the list, click on the \"%3\" button beside "
                          "the %2 pick-list, then choose it from the list.")
        .arg(text, listName, listButtonHint);
}

DBLookupCombo::DBLookupCombo(QWidget* parent) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edLookup"));
    m_edit->installEventFilter(this);
    const DropDownFrame frame = BuildDropDownFrame(this, m_edit, QStringLiteral("btnDropDown"));
    m_button = frame.button;
    m_popup = frame.popup;
    m_popup->installEventFilter(this);
    m_view = new QTableView(m_popup);
    m_view->setObjectName(QStringLiteral("grdLookup"));
    m_view->setModel(&m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    // Rows are a few pixels taller than the text; showDropDown sizes the popup from this height.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    // A list narrower than the combo leaves no empty strip beside its last column.
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->installEventFilter(this);
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(m_view);

    connect(m_button, &QToolButton::clicked, this, [this] {
        if (isDroppedDown()) {
            // A second click on the button closes the list without choosing.
            closeDropDown(false);
            return;
        }
        // The button takes no focus itself: clicking it enters the combo first, as
        // clicking its text does, so entering handlers run before the list drops down.
        if (!m_edit->hasFocus())
            m_edit->setFocus(Qt::MouseFocusReason);
        showDropDown();
    });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // A single click in the list chooses the row at once.
        m_view->setCurrentIndex(i);
        closeDropDown(true);
    });
    connect(m_edit, &QLineEdit::textEdited, this, &DBLookupCombo::onTextEdited);
    // The text loses the focus to the combo's own list when typing drops it down: that
    // is no end of editing (taking the first typed letter there would put the row the
    // list stood on back into the text). Leaving the combo is seen by the event filter.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        if (!isDroppedDown())
            onEditingFinished();
    });
    connect(&m_link, &FieldLink::reload, this, &DBLookupCombo::reload);
    connect(&m_link, &FieldLink::stateChanged, this, &DBLookupCombo::updateState);
    updateState();
}

DBLookupCombo::~DBLookupCombo()
{
    // The text gives up the focus while the widget beneath is destroyed; by then this
    // combo is gone, so that late end of editing must not reach it.
    disconnect(m_edit, nullptr, this, nullptr);
}

void DBLookupCombo::setLookupTable(DataSet* list)
{
    m_model.setDataSet(list);
    // Columns set earlier are kept; otherwise the list shows the lookup field alone.
    if (m_model.columns().isEmpty() && !m_lookupField.isEmpty())
        m_model.setColumns({{m_lookupField, 0, {}}});
    reload();
}

void DBLookupCombo::setLookupField(const QString& field)
{
    m_lookupField = field;
    if (m_model.columns().isEmpty())
        m_model.setColumns({{field, 0, {}}});
    reload();
}

void DBLookupCombo::setDisplayField(const QString& field)
{
    m_displayField = field;
    reload();
}

void DBLookupCombo::setColumns(const QList<LookupColumn>& columns)
{
    // An empty column list falls back to the lookup field as the only column.
    m_model.setColumns(columns.isEmpty() ? QList<LookupColumn>{{m_lookupField, 0, {}}} : columns);
}

void DBLookupCombo::setStyle(Style s)
{
    m_style = s;
}

void DBLookupCombo::setReadOnlyByDesign(bool on)
{
    m_readOnlyByDesign = on;
    updateState();
}

void DBLookupCombo::setEmptyListCheck(const QString& listText, std::function<void()> editList)
{
    m_emptyListText = listText;
    m_editList = std::move(editList);
}

void DBLookupCombo::setNotInListHelp(const QString& listName, const QString& listButtonHint)
{
    m_listName = listName;
    m_listButtonHint = listButtonHint;
}

QString DBLookupCombo::text() const
{
    return m_edit->text();
}

void DBLookupCombo::updateState()
{
    const bool bound = !m_link.fieldName().isEmpty();
    // An unbound combo stays writable unless it is read-only by design, since choosing there only
    // moves the list.
    const bool writable = !m_readOnlyByDesign && (!bound || m_link.canModify());
    m_edit->setReadOnly(!writable);
    m_button->setEnabled(writable);
    // Setting the same length again would drop the completion's selection.
    if (auto* f = m_link.field();
        f && f->type() == TableStore::FieldType::Alpha && f->size() > 0 && m_edit->maxLength() != f->size())
        m_edit->setMaxLength(f->size());
}

void DBLookupCombo::reload()
{
    m_typed = false;
    QString t;
    if (!m_link.fieldName().isEmpty()) {
        if (const auto* f = m_link.field()) {
            t = f->type() == TableStore::FieldType::Alpha ? f->asString() : f->displayText();
            // An empty display field, or a null value, shows the stored value itself.
            if (!m_displayField.isEmpty() && !f->isNull()) {
                // Shown as the list names it; a value the list lacks shows as stored.
                const int row = rowOfValue(f->value());
                if (row >= 0)
                    t = rowText(row);
            }
        }
    } else if (DataSet* list = lookupTable(); list && list->isActive() && !list->isEmpty()) {
        // Unbound, the text is the display field of the list's current record.
        if (const auto* f = list->findField(displayField()))
            t = f->asString();
    }
    if (t != m_edit->text())
        m_edit->setText(t);
}

QVariant DBLookupCombo::rowValue(int row) const
{
    DataSet* list = lookupTable();
    const auto* f = list ? list->findField(m_lookupField) : nullptr;
    if (!f || row < 0)
        return {};
    try {
        return list->valueAt(row, f->index());
    } catch (...) {
        // A failed read is noted in m_valueReads instead of thrown, and the row gives an empty
        // value.
        m_valueReads.note();
        return {};
    }
}

int DBLookupCombo::rowOfValue(const QVariant& value) const
{
    DataSet* list = lookupTable();
    const auto* f = list && list->isActive() ? list->findField(m_lookupField) : nullptr;
    if (!f)
        return -1;
    int found = -1;
    Platform::quietly("DBLookupCombo", "the combo shows no row for the value; the value itself is kept", [&] {
        const int n = list->recordCount();
        // A row matches when its stored value equals the value or its display text equals the
        // value's text; the first matching row wins.
        for (int r = 0; r < n && found < 0; ++r)
            if (list->valueAt(r, f->index()) == value || list->displayTextAt(r, f->index()) == value.toString())
                found = r;
    });
    return found;
}

QString DBLookupCombo::rowText(int row) const
{
    DataSet* list = lookupTable();
    const auto* f = list ? list->findField(displayField()) : nullptr;
    if (!f || row < 0)
        return {};
    try {
        return list->displayTextAt(row, f->index());
    } catch (...) {
        m_textReads.note();
        return {};
    }
}

// prefix is true for completion while typing and false for the whole-text match on leaving or
// dropping down. Empty text or a closed list finds nothing.
int DBLookupCombo::findRow(const QString& value, bool prefix) const
{
    DataSet* list = lookupTable();
    if (!list || !list->isActive() || value.isEmpty())
        return -1;
    auto matches = [&](const QString& t) {
        return prefix ? t.startsWith(value, Qt::CaseInsensitive) : t.compare(value, Qt::CaseInsensitive) == 0;
    };
    // A scan by position never moves the list. A text column is read in one go: the dam
    // and sire lists hold the herd's thousands of animals.
    const auto* f = list->findField(displayField());
    if (f && f->type() == TableStore::FieldType::Alpha) {
        int found = -1;
        const bool read = Platform::quietly("DBLookupCombo", "the rows are searched one by one below instead", [&] {
            const std::vector<QVariant> values = list->columnValues(f->index());
            // Only as many values as the list has records are searched.
            const int n = std::min(int(values.size()), list->recordCount());
            for (int r = 0; r < n && found < 0; ++r)
                if (matches(values[size_t(r)].toString()))
                    found = r;
        });
        // Once the column was read, its answer stands even when it is -1; only a failed read falls
        // through to the slower per-row scan.
        if (read)
            return found;
    }
    const int n = list->recordCount();
    for (int r = 0; r < n; ++r)
        if (matches(rowText(r)))
            return r;
    return -1;
}

bool DBLookupCombo::store(int row, const QString& text)
{
    DataSet* list = lookupTable();
    if (row >= 0 && list) {
        // The list moves to the row first; if that fails, nothing is written.
        if (!runGuarded("DBLookupCombo::store", [&] { list->setRecNo(row); }))
            return false;
    }
    if (m_link.fieldName().isEmpty()) {
        m_edit->setText(row >= 0 ? rowText(row) : text);
        // Unbound, the call succeeds only when a row was chosen.
        return row >= 0;
    }
    QVariant v;
    if (row >= 0)
        v = rowValue(row);
    else if (!text.isEmpty())
        v = text;
    // A refused write shows the field as it is again.
    if (!m_link.write(v)) {
        reload();
        return false;
    }
    m_edit->setText(row >= 0 ? rowText(row) : text);
    return true;
}

bool DBLookupCombo::chooseRow(int row)
{
    // Rows outside the list are refused without emitting closeUp.
    if (row < 0 || !lookupTable() || row >= lookupTable()->recordCount())
        return false;
    m_typed = false;
    const bool ok = store(row, QString());
    emit closeUp(ok);
    return ok;
}

void DBLookupCombo::onTextEdited(const QString& text)
{
    // The last typed length is kept on the edit, so completion runs only when the text grew. Going
    // from "Bl" back to "B" is not growth and does not complete again.
    const bool grew = text.size() > m_edit->property("lastTypedLength").toInt();
    m_edit->setProperty("lastTypedLength", int(text.size()));
    if (m_edit->isReadOnly())
        return;
    m_typed = true;
    if (m_dropOnTyping && !isDroppedDown() && !text.isEmpty())
        showDropDown();
    // Complete the typed text from the list, leaving the completion selected so
    // that typing on replaces it; deleting never completes again.
    if (grew && !text.isEmpty() && m_edit->cursorPosition() == text.size()) {
        const int row = findRow(text, true);
        if (row >= 0) {
            const QString full = rowText(row);
            if (full.size() > text.size()) {
                // The typed letters keep their own case. Typing "ang" with a row "Angus" gives
                // "angus" with "us" selected, so the next letter replaces the completion.
                m_edit->setText(text + full.mid(text.size()));
                m_edit->setSelection(int(text.size()), int(full.size() - text.size()));
            }
            if (isDroppedDown())
                m_view->selectRow(row);
        }
    }
    // In drop-down style every edit, completion included, is written as text.
    if (m_style == Style::DropDown && !m_link.fieldName().isEmpty()) {
        if (!m_link.write(m_edit->text().isEmpty() ? QVariant() : QVariant(m_edit->text())))
            reload();
        else
            m_typed = true;
    }
}

void DBLookupCombo::onEditingFinished()
{
    // Nothing typed since the last reload means leaving changes nothing.
    if (!m_typed)
        return;
    m_typed = false;
    m_edit->setProperty("lastTypedLength", 0);
    const QString t = m_edit->text();
    if (t.isEmpty()) {
        // Emptied text clears the field.
        store(-1, QString());
        return;
    }
    const int row = findRow(t, false);
    if (row >= 0) {
        // closeUp reports whether storing the matched row succeeded.
        emit closeUp(store(row, QString()));
        return;
    }
    // A drop-down list refuses text no row matches: the field's text comes back and, when a list
    // name is set, the user is told how to add it.
    if (m_style == Style::DropDownList) {
        emit notInList(t);
        reload();
        if (!m_listName.isEmpty())
            messages().showInformation(notInListMessage(t, m_listName, m_listButtonHint));
        return;
    }
    // In drop-down style the unmatched text stays, already written while typing; only the signal
    // is sent.
    emit notInList(t);
}

bool DBLookupCombo::showDropDown()
{
    if (!m_button->isEnabled())
        return false;
    // Emitted before the list is checked, so it fires even when the list then turns out empty or
    // fails to open.
    emit dropDown();
    DataSet* list = lookupTable();
    if (!list)
        return false;
    if (!m_emptyListText.isEmpty()) {
        // With an empty-list text set, checkEmptyList decides whether to go on; otherwise a closed
        // list is opened first.
        if (!checkEmptyList(list, m_emptyListText, m_editList))
            return false;
    } else if (!list->isActive() && !runGuarded("DBLookupCombo::showDropDown", [list] { list->open(); })) {
        return false;
    }
    m_model.setDataSet(list); // re-read: the list may have been reordered or edited

    int width = 0;
    const int charWidth = m_view->fontMetrics().averageCharWidth();
    const QFontMetrics titleMetrics = m_view->horizontalHeader()->fontMetrics();
    for (int c = 0; c < m_model.columnCount(); ++c) {
        // Never narrower than its title ("Date of Birth" over a 10-character column).
        const QString title = m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // A column is as wide as its characters plus 12 px, or its title plus 20 px if that is
        // wider. For example, 10 characters at an average width of 7 px give 82 px.
        const int w = qMax(m_model.columnChars(c) * charWidth + 12, titleMetrics.horizontalAdvance(title) + 20);
        m_view->setColumnWidth(c, w);
        width += w;
    }
    // Between 1 and m_rows rows are shown. With m_rows 8 and 3 rows the popup is 3 rows high, and
    // an empty list is still 1 row high.
    const int rows = qMin(m_rows, qMax(1, m_model.rowCount()));
    const int height =
        m_view->horizontalHeader()->sizeHint().height() + rows * m_view->verticalHeader()->defaultSectionSize() + 4;
    // The popup is never narrower than the combo itself.
    m_popup->resize(qMax(width + 20, this->width()), height);
    int row = findRow(m_edit->text(), false);
    // When the text matches no row, the list's current record is selected instead.
    if (row < 0)
        row = list->recNo();
    if (row >= 0) {
        m_view->selectRow(row);
        m_view->scrollTo(m_model.index(row, 0));
    }
    ShowDropDownBelow(m_popup, this);
    m_view->setFocus();
    return true;
}

bool DBLookupCombo::isDroppedDown() const
{
    return m_popup->isVisible();
}

void DBLookupCombo::closeDropDown(bool choose)
{
    // The current row is read before the popup hides.
    const int row = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
    const bool wasShown = m_popup->isVisible();
    // m_closing tells the event filter's Hide branch that this close is handled here, so closeUp
    // is not emitted twice.
    m_closing = true;
    m_popup->hide();
    m_closing = false;
    if (choose && row >= 0) {
        chooseRow(row);
    } else if (wasShown) {
        // Closing a list that was not shown emits nothing.
        emit closeUp(false);
    }
    m_edit->setFocus();
}

void DBLookupCombo::refreshList()
{
    if (DataSet* list = lookupTable())
        runGuarded("DBLookupCombo::refreshList", [list] { list->isActive() ? list->refresh() : list->open(); });
    m_model.setDataSet(lookupTable());
    reload();
}

bool DBLookupCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // entered is emitted once per stay: focus returning within the combo, or the window
        // becoming active again, does not repeat it.
        if (!m_focusInside && reason != Qt::ActiveWindowFocusReason) {
            m_focusInside = true;
            emit entered();
        }
        m_focusInside = true;
    } else if (watched == m_edit && event->type() == QEvent::FocusOut) {
        // The focus is already on its new widget: the combo's own list keeps it inside.
        QWidget* to = QApplication::focusWidget();
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool toOwnList = to && (to == m_popup || m_popup->isAncestorOf(to));
        // Leaving counts only toward another control, not to the combo's own list, another window
        // or a popup.
        if (m_focusInside && !toOwnList && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_focusInside = false;
            // What was typed is taken (or reported) before the combo says it was left.
            onEditingFinished();
            emit exited();
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == m_edit) {
            // Alt+Down and F4 drop the list from the text.
            if ((k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) || k->key() == Qt::Key_F4) {
                showDropDown();
                return true;
            }
        } else if (watched == m_view || watched == m_popup) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                closeDropDown(true);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                closeDropDown(false);
                return true;
            }
            // Typing goes on into the text while the list is down.
            const bool navigation = k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp
                                    || k->key() == Qt::Key_PageDown || k->key() == Qt::Key_Home
                                    || k->key() == Qt::Key_End;
            if (!navigation
                && (!k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete
                    || k->key() == Qt::Key_Left || k->key() == Qt::Key_Right)) {
                // The key is sent to the edit, so typing, Backspace, Delete, Left and Right act on
                // the text while the list keeps the focus.
                QCoreApplication::sendEvent(m_edit, event);
                return true;
            }
        }
    } else if (event->type() == QEvent::Hide && watched == m_popup && !m_closing) {
        // A click outside closed the list: no choice was made.
        emit closeUp(false);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Platform
