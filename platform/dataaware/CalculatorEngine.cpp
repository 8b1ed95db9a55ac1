/*
 * Models a pocket calculator as a state machine. While m_typing is set, the number is the text
 * m_entry; otherwise m_value is shown as a result. An operator commits the pending operation on
 * m_accumulator and m_value, keeps the result as the left operand and waits. Equals commits the
 * pending operation or repeats the last one. A non-finite result latches m_error until clear or
 * the next digit. Evaluation runs strictly left to right, so 2 + 3 * 4 = gives 20.
 */
#include "platform/dataaware/CalculatorEngine.h"

#include <cmath>

namespace Platform {

QString CalculatorEngine::format(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    // Fifteen significant digits, so 0.1 + 0.2 formats as "0.3", not 0.30000000000000004.
    QString s = QString::number(v, 'g', 15);
    return s;
}

QString CalculatorEngine::display() const
{
    if (m_error)
        return QStringLiteral("Error");
    if (m_typing)
        return m_entry.isEmpty() ? QStringLiteral("0") : m_entry;
    return format(m_value);
}

void CalculatorEngine::beginEntryIfNeeded()
{
    // After an error, the next entry starts from a full clear. A new entry also replaces a result
    // on display.
    if (m_error)
        clear();
    if (!m_typing) {
        m_entry.clear();
        m_typing = true;
    }
}

void CalculatorEngine::digit(int d)
{
    if (d < 0 || d > 9)
        return;
    beginEntryIfNeeded();
    // A lone leading zero is replaced: "0" then 5 gives "5", and "-0" then 5 gives "-5".
    if (m_entry == QLatin1String("0"))
        m_entry.clear();
    else if (m_entry == QLatin1String("-0"))
        m_entry = QStringLiteral("-");
    // 15 significant digits is all a double holds faithfully.
    int digits = 0;
    for (QChar c : m_entry)
        digits += c.isDigit();
    if (digits >= 15)
        return;
    m_entry += QChar('0' + d);
    m_value = m_entry.toDouble();
}

void CalculatorEngine::point()
{
    beginEntryIfNeeded();
    if (m_entry.contains(QLatin1Char('.')))
        return;
    // "" becomes "0." and "-" becomes "-0.". m_value is left alone because the number does not
    // change.
    if (m_entry.isEmpty() || m_entry == QLatin1String("-"))
        m_entry += QLatin1Char('0');
    m_entry += QLatin1Char('.');
}

void CalculatorEngine::backspace()
{
    if (!m_typing || m_error)
        return;
    m_entry.chop(1);
    // A bare sign is dropped. An empty entry reads as 0 and displays as "0".
    if (m_entry == QLatin1String("-"))
        m_entry.clear();
    m_value = m_entry.toDouble();
}

void CalculatorEngine::negate()
{
    if (m_error)
        return;
    if (m_typing) {
        if (m_entry.startsWith(QLatin1Char('-')))
            m_entry.remove(0, 1);
        else
            m_entry.prepend(QLatin1Char('-'));
        m_value = m_entry.toDouble();
    } else {
        m_value = -m_value;
    }
}

void CalculatorEngine::setResult(double v)
{
    m_typing = false;
    // A non-finite result latches the error and drops the pending operation.
    if (!std::isfinite(v)) {
        m_error = true;
        m_value = 0;
        m_pending = Op::None;
        return;
    }
    // Drop the binary noise below 15 significant digits.
    m_value = format(v).toDouble();
}

void CalculatorEngine::commitPending()
{
    const double operand = m_value;
    double r = operand;
    switch (m_pending) {
    case Op::None:
        r = operand;
        break;
    case Op::Add:
        r = m_accumulator + operand;
        break;
    case Op::Subtract:
        r = m_accumulator - operand;
        break;
    case Op::Multiply:
        r = m_accumulator * operand;
        break;
    case Op::Divide:
        if (operand == 0) {
            setResult(std::nan(""));
            return;
        }
        r = m_accumulator / operand;
        break;
    }
    // The last operation is kept for a repeated equals: after 5 + 3 =, it is Add with operand 3.
    if (m_pending != Op::None) {
        m_lastOp = m_pending;
        m_lastOperand = operand;
    }
    setResult(r);
}

void CalculatorEngine::operation(Op op)
{
    if (m_error)
        return;
    // Pressing two operators in a row only changes the operator.
    if (m_typing || m_pending == Op::None)
        commitPending();
    // A division by zero in the commit latches the error, and the new operator is then not taken.
    if (m_error)
        return;
    m_accumulator = m_value;
    m_pending = op;
}

void CalculatorEngine::equals()
{
    if (m_error)
        return;
    if (m_pending != Op::None) {
        commitPending();
        m_pending = Op::None;
    } else if (m_lastOp != Op::None) {
        m_accumulator = m_value;
        m_pending = m_lastOp;
        const double keep = m_lastOperand;
        m_value = keep;
        commitPending();
        m_pending = Op::None;
    } else {
        setResult(m_value);
    }
}

void CalculatorEngine::percent()
{
    if (m_error)
        return;
    // 200 + 10 % = 220: the percent is of the number already entered;
    // without a pending operation it is simply a hundredth.
    const double base = (m_pending == Op::Add || m_pending == Op::Subtract) ? m_accumulator : 1.0;
    // With Multiply or Divide pending, the percent is a plain hundredth, so 50 * 10 % = gives 5.
    const double v = (m_pending == Op::Add || m_pending == Op::Subtract) ? base * m_value / 100.0 : m_value / 100.0;
    setResult(v);
}

void CalculatorEngine::squareRoot()
{
    if (m_error)
        return;
    // A negative root and 1/0 in reciprocal become NaN, which setResult turns into the error
    // state.
    setResult(m_value < 0 ? std::nan("") : std::sqrt(m_value));
}

void CalculatorEngine::reciprocal()
{
    if (m_error)
        return;
    setResult(m_value == 0 ? std::nan("") : 1.0 / m_value);
}

void CalculatorEngine::clear()
{
    // Resets everything except the memory.
    m_entry.clear();
    m_typing = false;
    m_value = 0;
    m_accumulator = 0;
    m_pending = Op::None;
    m_lastOp = Op::None;
    m_lastOperand = 0;
    m_error = false;
}

void CalculatorEngine::clearEntry()
{
    if (m_error) {
        clear();
        return;
    }
    m_entry.clear();
    // The pending operation and the accumulator stay, so 5 + 4 CE 3 = gives 8.
    m_typing = true;
    m_value = 0;
}

void CalculatorEngine::memoryRecall()
{
    if (m_error)
        return;
    m_typing = false;
    m_value = m_memory;
}

void CalculatorEngine::memoryStore()
{
    if (m_error)
        return;
    m_memory = m_value;
    // Storing 0, or adding up to 0, clears the memory flag, which hides the dialog's M mark.
    m_hasMemory = m_memory != 0;
    m_typing = false;
}

void CalculatorEngine::memoryAdd()
{
    if (m_error)
        return;
    m_memory += m_value;
    m_hasMemory = m_memory != 0;
    m_typing = false;
}

void CalculatorEngine::setValue(double v)
{
    clear();
    setResult(v);
}

bool CalculatorEngine::key(QChar c)
{
    if (c.isDigit()) {
        digit(c.digitValue());
        return true;
    }
    switch (c.unicode()) {
    case '.':
    case ',':
        point();
        return true;
    case '+':
        operation(Op::Add);
        return true;
    case '-':
        operation(Op::Subtract);
        return true;
    case '*':
        operation(Op::Multiply);
        return true;
    case '/':
        operation(Op::Divide);
        return true;
    case '=':
    case '\r':
    case '\n':
        equals();
        return true;
    case '%':
        percent();
        return true;
    case '\b':
        backspace();
        return true;
    // 0x1b (Escape) clears everything and 0x7f (Delete) clears the entry. Any other character
    // returns false, so the caller can pass it on.
    case 0x1b:
        clear();
        return true;
    case 0x7f:
        clearEntry();
        return true;
    default:
        return false;
    }
}

} // namespace Platform
