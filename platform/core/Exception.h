#pragma once

#include <QString>

#include <stdexcept>

namespace Platform {

// A failure with a message for the user; what() gives the message in UTF-8.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Inside a catch block: true and the message of the exception being handled when it
// is a std::exception (Error included); false when none is handled or it carries no
// message (a thrown int, say).
bool currentExceptionMessage(QString& message);

} // namespace Platform
