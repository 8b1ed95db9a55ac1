#pragma once
// What a failure shown to the user leaves behind: its box and its one entry in
// "ErrorLog.txt", both with the failure's own text below the message.

#include "platform/core/ErrorLog.h"
#include "platform/core/Messages.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The log holds one entry, the message as shown followed by its reason: no line of a
// failure logged as not shown beforehand.
inline void expectLoggedOnceAsShown(const QString& shown)
{
    QFile file(Platform::errorLogFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    const qsizetype at = log.indexOf(QStringLiteral("  ") + shown + QStringLiteral("  ["));
    ASSERT_GE(at, 0) << qPrintable(log);
    EXPECT_FALSE(log.left(at).contains(QStringLiteral("\r\n"))) << qPrintable(log);
    const QString rest = log.mid(log.indexOf(QStringLiteral("]\r\n"), at) + 3);
    EXPECT_TRUE(rest.startsWith(QStringLiteral("     Exception Message: "))) << qPrintable(log);
    EXPECT_EQ(rest.count(QStringLiteral("\r\n")), 1) << qPrintable(log);
}

// The one box shows the message with "Exception Message: <reason>" below it, and the log
// holds it once, as shown.
inline void expectToldOnceWithItsReason(const Platform::MessageRecorder& messages, const QString& shown)
{
    const QString below = QStringLiteral("\r\n\r\nException Message: ");
    ASSERT_EQ(messages.errors().size(), 1) << qPrintable(messages.errors().join(QStringLiteral("\n")));
    EXPECT_TRUE(messages.errors()[0].startsWith(shown + below)) << qPrintable(messages.errors()[0]);
    EXPECT_GT(messages.errors()[0].size(), (shown + below).size()) << "a reason below the message";
    expectLoggedOnceAsShown(shown);
}
