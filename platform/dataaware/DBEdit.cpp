#include "platform/dataaware/DBEdit.h"

#include "platform/dataaware/UserDate.h"

#include "platform/core/Messages.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>

#include <cmath>
#include <optional>

namespace Platform {

using TableStore::FieldType;

namespace {
// "", "-", "." and friends are a number being typed: they read as empty.
std::optional<double> readNumber(const QString& text, bool& ok)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char('$'));
    t.remove(QLatin1Char(','));
    ok = true;
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-."))
        return std::nullopt;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return d;
}
} // namespace

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent)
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
    if (!m_numberValidator) {
        m_numberValidator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(^\$?-?\$?[0-9,]*\.?[0-9]*$)")), this);
        m_integerValidator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(^-?[0-9,]*$)")), this);
    }
    switch (mode()) {
    case Mode::Number: setValidator(m_numberValidator); break;
    case Mode::Integer: setValidator(m_integerValidator); break;
    default: setValidator(nullptr); break;
    }
}

void DBEdit::reload()
{
    m_invalid = false;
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

bool DBEdit::commitText(const QString& text, bool finalCheck)
{
    switch (mode()) {
    case Mode::Text:
        return m_link.write(text);
    case Mode::Number:
    case Mode::Integer: {
        bool ok = false;
        const auto n = readNumber(text, ok);
        if (!ok) {
            if (finalCheck)
                messages().showError(QStringLiteral("\"%1\" is not a valid number.").arg(text.trimmed()));
            return false;
        }
        if (!n)
            return m_link.write(QVariant());
        if (mode() == Mode::Integer)
            return m_link.write(qint64(std::llround(*n)));
        return m_link.write(*n);
    }
    case Mode::Date: {
        const auto r = parseUserDate(text);
        if (!r.ok) {
            if (finalCheck)
                messages().showError(QStringLiteral("\"%1\" is not a valid date.").arg(text.trimmed()));
            return false;
        }
        return m_link.write(r.date ? QVariant(*r.date) : QVariant());
    }
    case Mode::Other:
        return m_link.write(text);
    }
    return false;
}

void DBEdit::onTextEdited(const QString& text)
{
    if (!m_link.canModify()) {
        reload();
        return;
    }
    // A date or number half typed is written once it reads as one.
    const bool written = commitText(text, false);
    const Mode m = mode();
    m_invalid = !written && (m == Mode::Date || m == Mode::Number || m == Mode::Integer);
    if (!written && !m_invalid)
        reload();  // the edit was refused: show the record as it is
}

void DBEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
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
    if (m_invalid && m_link.canModify()) {
        // Text that never read as a value: say so and show the field as it is.
        commitText(text(), true);
        m_invalid = false;
    }
    QLineEdit::focusOutEvent(e);
    reload();
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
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
