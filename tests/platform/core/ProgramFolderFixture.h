#pragma once

#include "platform/core/AppFolder.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A program folder of its own in a temporary directory, no progress window open, and a
// recorder in place of the message boxes.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Platform::setApplicationFolderForTesting(dir.path());
        Platform::resetProgressForTesting();
    }
    void TearDown() override
    {
        Platform::resetProgressForTesting();
        Platform::setApplicationFolderForTesting(QString());
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }

    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    Platform::MessageRecorder messages;
};
