#pragma once
// An input box for tests: answers the one-line prompts from a queue and keeps what it
// was asked ("title|prompt").

#include "database/ScreenHooks.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

// Answers the description prompt: a queued text is typed and OK pressed; an empty
// optional presses Cancel; with nothing queued, Cancel.
class QueuedInput : public InputQueryHook {
public:
    bool InputQuery(const QString& title, const QString& prompt, QString& value) override
    {
        titles << title + "|" + prompt;
        shownValues << value;
        if (answers.empty())
            return false;
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return false;
        value = *answer;
        return true;
    }
    std::deque<std::optional<QString>> answers;
    QStringList titles;
    // The text each prompt started with.
    QStringList shownValues;
};
