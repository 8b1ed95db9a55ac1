#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

namespace Platform {

enum class MessageKind { Error, Information, Warning, Question };

// Button results as the remembered answers store them (OK 1, Yes 6, No 7).
enum class MessageResult { None = 0, Ok = 1, Yes = 6, No = 7 };

// Everything the program shows in a message box goes through the current sink:
// QMessageBox in the program, a recorder in tests, stderr when there is no GUI.
class MessageSink {
public:
    virtual ~MessageSink() = default;

    // An empty title gives the standard one ("Error", "Information", "Warning", "Confirm").
    virtual void showError(const QString& text, const QString& title = {}) = 0;
    virtual void showInformation(const QString& text, const QString& title = {}) = 0;
    virtual void showWarning(const QString& text, const QString& title = {}) = 0;
    // Yes/No question; true only on Yes.
    virtual bool askYesNo(const QString& text, const QString& title = {}) = 0;
    // The same question with No as the default button: for questions whose Yes destroys
    // something (overwriting a file), so a hurried Enter keeps it.
    virtual bool askYesNoDefaultNo(const QString& text, const QString& title = {}) { return askYesNo(text, title); }
    virtual void beep() = 0;

    // A box of the given kind with the "Do not show this message again." check box,
    // unchecked at first. Returns the button pressed; doNotShowAgain gets the check box.
    virtual MessageResult showWithCheckBox(MessageKind kind, const QString& text, const QString& title,
                                           bool& doNotShowAgain) = 0;
};

// The current sink; never null (a console sink until one is installed).
MessageSink& messages();

// Installs a sink (not owned); nullptr returns to the console sink. Returns the previous one.
MessageSink* setMessageSink(MessageSink* sink);

// The caption of the check box of remembered messages.
QString doNotShowAgainText();

// A message box whose "Do not show this message again." answer is remembered in the
// "Options" group of the settings key named by setRememberedAnswersKey, as the values
// <name>Check (Boolean) and <name>Result (integer). While the remembered check is set
// the box is not shown and the remembered result is the answer.
MessageResult showRememberedMessage(const QString& name, MessageKind kind, const QString& text, const QString& title);

// The settings key (organization and application, as QSettings takes them) that holds
// the remembered answers; set by the program at start-up. Unset, the application's own
// organization and name are used.
void setRememberedAnswersKey(const QString& organization, const QString& application);

// Tests keep the remembered answers in their own ini file; empty returns to the
// user's settings.
void setRememberedAnswersFileForTesting(const QString& iniFile);

struct RecordedMessage {
    MessageKind kind;
    QString text;
    QString title;
    bool withCheckBox = false;
    bool defaultNo = false; // a question whose default button is No
};

// For tests: installs itself while it lives, records every message and answers
// questions from a queue, then from the default answer.
class MessageRecorder : public MessageSink {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void showError(const QString& text, const QString& title = {}) override;
    void showInformation(const QString& text, const QString& title = {}) override;
    void showWarning(const QString& text, const QString& title = {}) override;
    bool askYesNo(const QString& text, const QString& title = {}) override;
    bool askYesNoDefaultNo(const QString& text, const QString& title = {}) override;
    void beep() override;
    MessageResult showWithCheckBox(MessageKind kind, const QString& text, const QString& title,
                                   bool& doNotShowAgain) override;

    // Answers to the next questions, in order; afterwards the default answer.
    void queueAnswer(bool yes) { m_answers.push_back(yes); }
    void setDefaultAnswer(bool yes) { m_defaultAnswer = yes; }
    // What the check box of the next check-box messages will say (default unchecked).
    void queueCheckBox(bool ticked) { m_checkBoxes.push_back(ticked); }

    const QList<RecordedMessage>& recorded() const { return m_messages; }
    int count() const { return int(m_messages.size()); }
    int count(MessageKind kind) const;
    QStringList texts(MessageKind kind) const;
    QStringList errors() const { return texts(MessageKind::Error); }
    QString lastText() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }
    int beeps() const { return m_beeps; }
    void clear();

private:
    MessageSink* m_previous = nullptr;
    QList<RecordedMessage> m_messages;
    std::deque<bool> m_answers;
    std::deque<bool> m_checkBoxes;
    bool m_defaultAnswer = false;
    int m_beeps = 0;
};

} // namespace Platform
