#pragma once

#include "platform/core/Messages.h"

#include <QMessageBox>

namespace Platform {

// Message boxes of the program: QMessageBox with the standard titles ("Error",
// "Information", "Warning", "Confirm"), Yes/No questions that default to Yes (or No), and
// the "Do not show this message again." check box.
class MessageBoxSink : public MessageSink {
public:
    void showError(const QString& text, const QString& title = {}) override;
    void showInformation(const QString& text, const QString& title = {}) override;
    void showWarning(const QString& text, const QString& title = {}) override;
    bool askYesNo(const QString& text, const QString& title = {}) override;
    bool askYesNoDefaultNo(const QString& text, const QString& title = {}) override;
    void beep() override;
    MessageResult showWithCheckBox(MessageKind kind, const QString& text, const QString& title,
                                   bool& doNotShowAgain) override;

    // The box as it is shown, for callers that need more than the seam offers.
    static QMessageBox::Icon iconOf(MessageKind kind);
    static QString standardTitle(MessageKind kind);
    // CR LF line breaks of the messages as the box shows them.
    static QString boxText(const QString& text);
};

} // namespace Platform
