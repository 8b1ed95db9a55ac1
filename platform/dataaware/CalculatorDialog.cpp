/*
 * Wraps a CalculatorEngine in a modal dialog. Key buttons are built from a caption table, and each
 * click goes through press() to one engine call. refresh() then copies the engine's display text
 * and memory flag into the line edit and the label. Typed keys reach the same engine through
 * keyPressEvent. OK runs equals before accepting, so value() includes a pending operation.
 */
#include "platform/dataaware/CalculatorDialog.h"
#include "ui_CalculatorDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Platform {

namespace {
// Five rows by six columns, laid out as in the grid; null cells stay empty. Each caption is the
// button's text, the text press() matches on, and, after "key_", the object name keyButton looks
// up.
const char* const kKeys[5][6] = {
    {"MC", "7", "8", "9", "/", "sqrt"},
    {"MR", "4", "5", "6", "*", "%"},
    {"MS", "1", "2", "3", "-", "1/x"},
    {"M+", "0", "+/-", ".", "+", "="},
    {"Back", "CE", "C", "Copy", nullptr, nullptr},
};
}

CalculatorDialog::CalculatorDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CalculatorDialog>())
{
    ui->setupUi(this);
    m_memoryMark = ui->lblMemory;
    m_display = ui->edDisplay;
    QFont f = m_display->font();
    f.setPointSize(f.pointSize() + 3);
    m_display->setFont(f);

    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 6; ++c) {
            const char* caption = kKeys[r][c];
            if (!caption)
                continue;
            auto* b = new QPushButton(QString::fromLatin1(caption), this);
            b->setObjectName(QStringLiteral("key_") + QString::fromLatin1(caption));
            // Keys never take focus and are not auto-default, so typed keys and Enter keep
            // reaching keyPressEvent instead of clicking a focused button.
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            b->setMinimumWidth(40);
            const QString text = QString::fromLatin1(caption);
            connect(b, &QPushButton::clicked, this, [this, text] { press(text); });
            ui->layoutKeys->addWidget(b, r, c);
        }
    }

    // OK and Cancel get the same treatment, so Enter computes a result instead of closing the
    // dialog.
    for (auto* b : ui->buttons->buttons()) {
        b->setFocusPolicy(Qt::NoFocus);
        if (auto* pb = qobject_cast<QPushButton*>(b))
            pb->setAutoDefault(false);
    }
    connect(ui->buttons, &QDialogButtonBox::accepted, this, [this] {
        m_engine.equals();
        refresh();
        accept();
    });
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refresh();
}

CalculatorDialog::~CalculatorDialog() = default;

void CalculatorDialog::setValue(double v)
{
    m_engine.setValue(v);
    refresh();
}

QString CalculatorDialog::displayText() const
{
    return m_display->text();
}

QPushButton* CalculatorDialog::keyButton(const QString& caption) const
{
    return findChild<QPushButton*>(QStringLiteral("key_") + caption);
}

void CalculatorDialog::press(const QString& k)
{
    using Op = CalculatorEngine::Op;
    // A one-character digit caption goes to digit(). Every other caption must match exactly, and
    // an unmatched one only refreshes.
    if (k.size() == 1 && k.at(0).isDigit())
        m_engine.digit(k.at(0).digitValue());
    else if (k == QLatin1String("."))
        m_engine.point();
    else if (k == QLatin1String("+"))
        m_engine.operation(Op::Add);
    else if (k == QLatin1String("-"))
        m_engine.operation(Op::Subtract);
    else if (k == QLatin1String("*"))
        m_engine.operation(Op::Multiply);
    else if (k == QLatin1String("/"))
        m_engine.operation(Op::Divide);
    else if (k == QLatin1String("="))
        m_engine.equals();
    else if (k == QLatin1String("%"))
        m_engine.percent();
    else if (k == QLatin1String("sqrt"))
        m_engine.squareRoot();
    else if (k == QLatin1String("1/x"))
        m_engine.reciprocal();
    else if (k == QLatin1String("+/-"))
        m_engine.negate();
    else if (k == QLatin1String("Back"))
        m_engine.backspace();
    else if (k == QLatin1String("CE"))
        m_engine.clearEntry();
    else if (k == QLatin1String("C"))
        m_engine.clear();
    else if (k == QLatin1String("MC"))
        m_engine.memoryClear();
    else if (k == QLatin1String("MR"))
        m_engine.memoryRecall();
    else if (k == QLatin1String("MS"))
        m_engine.memoryStore();
    else if (k == QLatin1String("M+"))
        m_engine.memoryAdd();
    else if (k == QLatin1String("Copy"))
        QApplication::clipboard()->setText(m_engine.display());
    // Copy puts the display text on the clipboard, not value(), so it may be "Error" or a partly
    // typed "3.". Every press then refreshes.
    refresh();
}

void CalculatorDialog::refresh()
{
    m_display->setText(m_engine.display());
    m_memoryMark->setText(m_engine.hasMemory() ? QStringLiteral("M") : QString());
}

void CalculatorDialog::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // Enter computes the result without closing the dialog; only OK accepts.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_engine.equals();
        refresh();
        return;
    case Qt::Key_Backspace:
        m_engine.backspace();
        refresh();
        return;
    case Qt::Key_Delete:
        m_engine.clearEntry();
        refresh();
        return;
    case Qt::Key_Escape:
        // Escape goes to QDialog, which rejects the dialog.
        QDialog::keyPressEvent(e);
        return;
    default:
        break;
    }
    // The platform's copy shortcut copies the display text, as the Copy key does.
    if (e->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(m_engine.display());
        return;
    }
    const QString t = e->text();
    // A single typed character goes to the engine; if the engine does not take it, the key falls
    // through to QDialog.
    if (t.size() == 1 && m_engine.key(t.at(0))) {
        refresh();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace Platform
