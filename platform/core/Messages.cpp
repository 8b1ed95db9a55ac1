/*
 * Routes every message box through one process-wide sink pointer. messages() returns the installed
 * sink or else a console sink that writes to stderr; setMessageSink swaps the pointer and hands
 * back the old one. showRememberedMessage keeps the check-box answer in QSettings and skips the
 * box while it is remembered. MessageRecorder installs itself when constructed and restores the
 * previous sink when destroyed, recording each call and answering from queues. All of this state
 * lives in function-local statics shared by the whole process.
 */
#include "platform/core/Messages.h"

#include <QSettings>

#include <cstdio>
#include <memory>
#include <utility>

namespace Platform {

namespace {

const char* kindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return "Error";
    case MessageKind::Information:
        return "Information";
    case MessageKind::Warning:
        return "Warning";
    case MessageKind::Question:
        return "Question";
    }
    // Reached only for a value outside the four enumerators; it prints an empty kind name.
    return "";
}

// Without a GUI the messages still reach someone; questions are answered No so
// nothing destructive proceeds unattended.
class ConsoleSink : public MessageSink {
public:
    void showError(const QString& text, const QString&) override { write(MessageKind::Error, text); }
    void showInformation(const QString& text, const QString&) override { write(MessageKind::Information, text); }
    void showWarning(const QString& text, const QString&) override { write(MessageKind::Warning, text); }
    bool askYesNo(const QString& text, const QString&) override
    {
        write(MessageKind::Question, text);
        return false;
    }
    void beep() override {}
    MessageResult showWithCheckBox(MessageKind kind, const QString& text, const QString&, bool& doNotShowAgain) override
    {
        write(kind, text);
        doNotShowAgain = false;
        // Questions give No and every other kind gives Ok. The check box always reads as unticked,
        // so nothing is remembered as skipped.
        return kind == MessageKind::Question ? MessageResult::No : MessageResult::Ok;
    }

private:
    static void write(MessageKind kind, const QString& text)
    {
        // The text is converted to the local 8-bit encoding before printing.
        std::fprintf(stderr, "%s: %s\n", kindName(kind), text.toLocal8Bit().constData());
    }
};

ConsoleSink& consoleSink()
{
    static ConsoleSink sink;
    return sink;
}

MessageSink*& currentSink()
{
    // Null means no sink is installed; messages() then falls back to the console sink.
    static MessageSink* sink = nullptr;
    return sink;
}

QString& rememberedAnswersFile()
{
    static QString file;
    return file;
}

// The program names its settings key at start-up; until it does, the application's
// own organization and name are used.
std::pair<QString, QString>& rememberedAnswersKey()
{
    static std::pair<QString, QString> key;
    return key;
}

} // namespace

MessageSink& messages()
{
    // The pointer is read on every call, so a sink installed later takes effect at once.
    MessageSink* sink = currentSink();
    return sink ? *sink : consoleSink();
}

MessageSink* setMessageSink(MessageSink* sink)
{
    MessageSink* previous = currentSink();
    currentSink() = sink;
    return previous;
}

QString doNotShowAgainText()
{
    return QStringLiteral("Do not show this message again.");
}

MessageResult showRememberedMessage(const QString& name, MessageKind kind, const QString& text, const QString& title)
{
    std::unique_ptr<QSettings> settings;
    // A test ini file, when set, takes precedence over the settings key.
    if (rememberedAnswersFile().isEmpty()) {
        const auto& [organization, application] = rememberedAnswersKey();
        if (application.isEmpty())
            settings = std::make_unique<QSettings>();
        else
            settings = std::make_unique<QSettings>(organization, application);
    } else
        settings = std::make_unique<QSettings>(rememberedAnswersFile(), QSettings::IniFormat);
    settings->beginGroup(QStringLiteral("Options"));
    const QString checkKey = name + QStringLiteral("Check");
    const QString resultKey = name + QStringLiteral("Result");
    // While the check is remembered, the stored integer is returned without showing anything, for
    // example 6 for Yes. If no result is stored, Ok is returned.
    if (settings->value(checkKey, false).toBool())
        return MessageResult(settings->value(resultKey, int(MessageResult::Ok)).toInt());

    bool ticked = false;
    const MessageResult result = messages().showWithCheckBox(kind, text, title, ticked);
    // Both values are stored every time. An unticked box therefore stores false, and the box is
    // shown again next time.
    settings->setValue(checkKey, ticked);
    settings->setValue(resultKey, int(result));
    settings->endGroup();
    // sync() writes the values to storage now, not when the settings object is destroyed.
    settings->sync();
    return result;
}

void setRememberedAnswersKey(const QString& organization, const QString& application)
{
    rememberedAnswersKey() = {organization, application};
}

void setRememberedAnswersFileForTesting(const QString& iniFile)
{
    rememberedAnswersFile() = iniFile;
}

// The recorder installs itself in the initializer, so m_previous holds whatever sink was current
// before.
MessageRecorder::MessageRecorder() : m_previous(setMessageSink(this)) {}

MessageRecorder::~MessageRecorder()
{
    // The previous sink is restored only while this recorder is still current, so a sink installed
    // after it is left in place.
    if (currentSink() == this)
        setMessageSink(m_previous);
}

void MessageRecorder::showError(const QString& text, const QString& title)
{
    m_messages.append({MessageKind::Error, text, title});
}

void MessageRecorder::showInformation(const QString& text, const QString& title)
{
    m_messages.append({MessageKind::Information, text, title});
}

void MessageRecorder::showWarning(const QString& text, const QString& title)
{
    m_messages.append({MessageKind::Warning, text, title});
}

bool MessageRecorder::askYesNo(const QString& text, const QString& title)
{
    m_messages.append({MessageKind::Question, text, title});
    // Once the queue is empty, every question gets the default answer, which is false unless
    // setDefaultAnswer changed it.
    if (m_answers.empty())
        return m_defaultAnswer;
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

bool MessageRecorder::askYesNoDefaultNo(const QString& text, const QString& title)
{
    const bool answer = askYesNo(text, title);
    // Marks the record that askYesNo has just appended.
    m_messages.last().defaultNo = true;
    return answer;
}

void MessageRecorder::beep()
{
    ++m_beeps;
}

MessageResult MessageRecorder::showWithCheckBox(MessageKind kind, const QString& text, const QString& title,
                                                bool& doNotShowAgain)
{
    m_messages.append({kind, text, title, true});
    doNotShowAgain = false;
    // Each check-box message takes one queued tick, whether or not it is a question.
    if (!m_checkBoxes.empty()) {
        doNotShowAgain = m_checkBoxes.front();
        m_checkBoxes.pop_front();
    }
    // A box that is not a question takes no queued answer.
    if (kind != MessageKind::Question)
        return MessageResult::Ok;
    bool yes = m_defaultAnswer;
    if (!m_answers.empty()) {
        yes = m_answers.front();
        m_answers.pop_front();
    }
    // Answers are shared with askYesNo, so the two kinds of question take turns on one queue.
    return yes ? MessageResult::Yes : MessageResult::No;
}

int MessageRecorder::count(MessageKind kind) const
{
    int n = 0;
    for (const RecordedMessage& m : m_messages)
        n += m.kind == kind ? 1 : 0;
    return n;
}

QStringList MessageRecorder::texts(MessageKind kind) const
{
    QStringList result;
    for (const RecordedMessage& m : m_messages)
        if (m.kind == kind)
            result.append(m.text);
    return result;
}

void MessageRecorder::clear()
{
    // The default answer is kept, and the recorder stays installed.
    m_messages.clear();
    m_answers.clear();
    m_checkBoxes.clear();
    m_beeps = 0;
}

} // namespace Platform
