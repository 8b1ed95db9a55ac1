#pragma once

#include <QString>

namespace Platform {

// The arithmetic behind the calculator dialog: a pocket calculator with one
// pending operation, percent, square root, reciprocal and one memory.
// Works on doubles but shows at most 15 significant digits, so 0.1 + 0.2
// reads 0.3 as a user expects.
class CalculatorEngine {
public:
    enum class Op { None, Add, Subtract, Multiply, Divide };

    void digit(int d);
    void point();
    void backspace();
    void negate();
    void operation(Op op);
    void equals();
    void percent();
    void squareRoot();
    void reciprocal();
    void clear();      // everything but the memory
    void clearEntry(); // only the number being typed

    void memoryClear()
    {
        m_memory = 0;
        m_hasMemory = false;
    }
    void memoryRecall();
    void memoryStore();
    void memoryAdd();
    bool hasMemory() const { return m_hasMemory; }

    // Feeds one key of the keyboard: digits, ".", ",", "+-*/", "=", Enter,
    // "%", Backspace, Escape (clear), Delete (clear entry). False if not a key of ours.
    bool key(QChar c);

    QString display() const;
    double value() const { return m_value; }
    void setValue(double v);
    bool hasError() const { return m_error; }

    static QString format(double v);

private:
    void commitPending();
    void setResult(double v);
    void beginEntryIfNeeded();

    QString m_entry; // the number being typed, as typed
    bool m_typing = false;
    double m_value = 0; // the number shown when not typing
    double m_accumulator = 0;
    Op m_pending = Op::None;
    double m_lastOperand = 0; // "=" pressed again repeats the last operation
    Op m_lastOp = Op::None;
    bool m_error = false;
    double m_memory = 0;
    bool m_hasMemory = false;
};

} // namespace Platform
