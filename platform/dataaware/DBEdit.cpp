#include "platform/dataaware/DBEdit.h"

#include "platform/dataaware/UserDate.h"

#include "platform/core/Messages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>
#include <optional>

namespace Platform {

using TableStore::FieldType;

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(&m_link, &FieldLink::reload, this, &DBEdit::reload);
    connect(&m_link, &FieldLink::stateChanged, this, &DBEdit::updateState);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    updateState();
}

DBEdit::Mode DBEdit::mode() const
{
    const auto* f = m_link.field();
    if (!f)
        return Mode::Other;
    switch (f->type()) {
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FormattedMemo:
        return Mode::Text;
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::BCD:
        return Mode::Number;
    case FieldType::Short:
    case FieldType::LongInteger:
    case FieldType::AutoIncrement:
        return Mode::Integer;
    case FieldType::Date:
        return Mode::Date;
    default:
        return Mode::Other;
    }
}

void DBEdit::setReadOnlyByDesign(bool on)
{
    m_readOnlyByDesign = on;
    updateState();
}

void DBEdit::updateState()
{
    const auto* f = m_link.field();
    setReadOnly(m_readOnlyByDesign || !m_link.canModify());
    const int length = f && f->type() == FieldType::Alpha && f->size() > 0 ? f->size() : 32767;
    if (maxLength() != length)
        setMaxLength(length);
    // Posted or cancelled while the text shown was refused: what was typed is not what
    // the record holds, and the user hears so once.
    if (m_invalid && !m_link.isEditing()) {
        const QString refusal = m_refusal;
        reload();
        messages().showError(refusal);
    }
}

void DBEdit::reload()
{
    setRefused(false);
    m_typing = false;
    const auto* f = m_link.field();
    if (!f) {
        setText(QString());
        updateState();
        return;
    }
    const Mode m = mode();
    QString t;
    if (m == Mode::Text)
        t = f->asString();
    else if (m == Mode::Date)
        t = f->isNull() ? QString() : formatUserDate(f->asDate());
    else if ((m == Mode::Number || m == Mode::Integer) && hasFocus() && !isReadOnly())
        t = f->editText();
    else
        t = f->displayText();
    if (t != text())
        setText(t);
}

void DBEdit::reset()
{
    reload();
}

bool DBEdit::commitText(const QString& text, QString* refusal)
{
    switch (mode()) {
    case Mode::Text:
    case Mode::Other:
        return m_link.write(text);
    case Mode::Number:
    case Mode::Integer:
        // The whole text, read by the store's own rules, or nothing: never the digits of it.
        if (text.trimmed().isEmpty())
            return m_link.write(QVariant());
        return m_link.writeText(text, refusal);
    case Mode::Date: {
        const auto r = parseUserDate(text);
        if (!r.ok) {
            if (refusal && m_link.field())
                *refusal = m_link.field()->refusalOf(text);
            return false;
        }
        return m_link.write(r.date ? QVariant(*r.date) : QVariant());
    }
    }
    return false;
}

void DBEdit::onTextEdited(const QString& text)
{
    if (!m_link.canModify()) {
        reload();
        return;
    }
    const Mode m = mode();
    if (m == Mode::Text || m == Mode::Other) {
        if (!commitText(text, nullptr))
            reload(); // the edit was refused: show the record as it is
        return;
    }
    if (!m_typing) {
        m_typing = true;
        m_before = m_link.field() ? m_link.field()->value() : QVariant();
    }
    // A date or number is written once the whole text reads as one.
    QString refusal;
    if (commitText(text, &refusal)) {
        setRefused(false);
        return;
    }
    if (refusal.isEmpty()) {
        reload(); // the dataset refused the edit and said why
        return;
    }
    // Until the text reads as a value the field holds what it held before the typing, not
    // what an earlier part of the text read as.
    m_link.write(m_before);
    refuseTypedText(refusal);
}

void DBEdit::refuseTypedText(const QString& refusal)
{
    m_refusal = refusal;
    setRefused(true);
}

void DBEdit::setRefused(bool on)
{
    if (m_invalid == on)
        return;
    m_invalid = on;
    if (on) {
        m_link.holdRefusedText([this] { sayWhyRefused(); });
        qApp->installEventFilter(this);
    } else {
        m_link.releaseRefusedText();
        qApp->removeEventFilter(this);
    }
}

// A click that would give the focus to another control of the window goes no further: the
// refused text is told and stays focused. Clicks that take no focus (a tool button, a menu)
// go on, and a post they ask for is refused by the record.
bool DBEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Seen as the window gets it: the focus moves before the control under the mouse does.
    if ((event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        || !watched->isWindowType() || !m_invalid || !isVisible()
        || watched != static_cast<QObject*>(window()->windowHandle()))
        return false;
    const QPoint at = window()->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    QWidget* taker = window()->childAt(at);
    if (!taker)
        return false;
    while (taker && !(taker->isEnabled() && (taker->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)) {
        if (taker->isWindow() || taker->hasFocus())
            return false;
        taker = taker->parentWidget();
    }
    while (taker && taker->focusProxy())
        taker = taker->focusProxy();
    if (!taker || taker == this)
        return false;
    sayWhyRefused();
    return true;
}

// The refused text is shown for its correction, the focus on it.
void DBEdit::sayWhyRefused()
{
    // Taking the focus back may leave a control that posts as it is left: that post is
    // refused here and told once, by the taking back.
    if (m_takingBack)
        return;
    takeFocus();
    selectAll();
    messages().showError(m_refusal);
}

void DBEdit::takeFocus()
{
    if (hasFocus() || !isVisible())
        return;
    m_takingBack = true;
    setFocus(Qt::OtherFocusReason);
    m_takingBack = false;
}

void DBEdit::takeFocusBack()
{
    if (m_invalid && !hasFocus())
        sayWhyRefused();
}

bool DBEdit::focusNextPrevChild(bool next)
{
    if (m_invalid) {
        sayWhyRefused();
        return true;
    }
    return QLineEdit::focusNextPrevChild(next);
}

void DBEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    m_typing = false;
    if (m_invalid)
        return; // the refused text stays for its correction
    const Mode m = mode();
    if ((m == Mode::Number || m == Mode::Integer) && !isReadOnly()) {
        if (auto* f = m_link.field()) {
            const QString t = f->editText();
            if (t != text())
                setText(t);
        }
    }
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    const bool toOtherControl = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    if (m_invalid) {
        // Text that never read as a value is not left: once the focus has settled where the
        // click or key put it, it comes back here.
        if (toOtherControl)
            QMetaObject::invokeMethod(this, &DBEdit::takeFocusBack, Qt::QueuedConnection);
        return;
    }
    reload();
    if (toOtherControl)
        emit exited();
}

void DBEdit::keyPressEvent(QKeyEvent* e)
{
    // Escape drops what was typed into this control (the record stays in edit).
    if (e->key() == Qt::Key_Escape && m_invalid) {
        reload();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace Platform
