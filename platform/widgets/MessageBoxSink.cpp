/*
 * Every box the sink shows goes through run. run builds a modal QMessageBox parented to the active
 * modal dialog or the active window, with Yes and No for questions and OK otherwise, and an
 * optional "do not show again" check box. The static helpers supply the icon, the default title
 * and the line breaks. The public calls differ only in message kind, default answer and whether a
 * check box is offered.
 */
#include "platform/widgets/MessageBoxSink.h"

#include <QApplication>
#include <QCheckBox>

namespace Platform {

namespace {

QWidget* parentWindow()
{
    // An open modal dialog is preferred as parent, so the box stacks above it rather than above a
    // window it blocks.
    QWidget* active = QApplication::activeModalWidget();
    return active ? active : QApplication::activeWindow();
}

QMessageBox::StandardButton run(MessageKind kind, const QString& text, const QString& title, bool withCheckBox,
                                bool* checked, QMessageBox::StandardButton defaultAnswer = QMessageBox::Yes)
{
    // An empty title is replaced by the kind's standard title.
    QMessageBox box(MessageBoxSink::iconOf(kind), title.isEmpty() ? MessageBoxSink::standardTitle(kind) : title,
                    MessageBoxSink::boxText(text), QMessageBox::NoButton, parentWindow());
    if (kind == MessageKind::Question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultAnswer);
        // Pressing Escape or closing the box answers No.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // Without a check box, check stays null, so a given checked flag is written as false.
    QCheckBox* check = nullptr;
    if (withCheckBox) {
        check = new QCheckBox(doNotShowAgainText(), &box);
        box.setCheckBox(check);
    }
    const auto pressed = QMessageBox::StandardButton(box.exec());
    if (checked)
        *checked = check && check->isChecked();
    return pressed;
}

} // namespace

QMessageBox::Icon MessageBoxSink::iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the listed kinds.
    return QMessageBox::NoIcon;
}

QString MessageBoxSink::standardTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QStringLiteral("Error");
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Warning:
        return QStringLiteral("Warning");
    case MessageKind::Question:
        return QStringLiteral("Confirm");
    }
    return QString();
}

QString MessageBoxSink::boxText(const QString& text)
{
    QString shown = text;
    // The order matters. CR LF is replaced first, so "a\r\nb" becomes "a\nb"; then any lone CR
    // becomes LF. Done the other way round, it would give "a\n\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

void MessageBoxSink::showError(const QString& text, const QString& title)
{
    run(MessageKind::Error, text, title, false, nullptr);
}

void MessageBoxSink::showInformation(const QString& text, const QString& title)
{
    run(MessageKind::Information, text, title, false, nullptr);
}

void MessageBoxSink::showWarning(const QString& text, const QString& title)
{
    run(MessageKind::Warning, text, title, false, nullptr);
}

bool MessageBoxSink::askYesNo(const QString& text, const QString& title)
{
    return run(MessageKind::Question, text, title, false, nullptr) == QMessageBox::Yes;
}

bool MessageBoxSink::askYesNoDefaultNo(const QString& text, const QString& title)
{
    // Same as askYesNo, except Enter selects No.
    return run(MessageKind::Question, text, title, false, nullptr, QMessageBox::No) == QMessageBox::Yes;
}

void MessageBoxSink::beep()
{
    QApplication::beep();
}

MessageResult MessageBoxSink::showWithCheckBox(MessageKind kind, const QString& text, const QString& title,
                                               bool& doNotShowAgain)
{
    const auto pressed = run(kind, text, title, true, &doNotShowAgain);
    switch (pressed) {
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    case QMessageBox::Ok:
        return MessageResult::Ok;
    // Any other button value maps to No for a question and to Ok for every other kind.
    default:
        return kind == MessageKind::Question ? MessageResult::No : MessageResult::Ok;
    }
}

} // namespace Platform
