/*
 * Checks `TLogFile::WriteLog`. With 1 it appends `Lines` to `FileName`, creating the file if
 * needed; with 0 it replaces the file. An empty `Lines` leaves the file untouched, and a file that
 * cannot be created throws `Platform::Error`. Each line ends with CRLF.
 */
#include "platform/core/Exception.h"
#include "platform/core/LogFile.h"
#include "tests/platform/core/ProgramFolderFixture.h"

using LogFile = ProgramFolder;

TEST_F(LogFile, WriteLogReplacesOrAppendsAndLeavesFilesAloneWithoutLines)
{
    TLogFile log;
    log.FileName = path(QStringLiteral("UpdateLogFile.txt"));
    log.Lines << QStringLiteral("one") << QStringLiteral("two");
    log.WriteLog(1); // a missing file is created
    log.WriteLog(1);
    EXPECT_EQ(read(log.FileName), QByteArray("one\r\ntwo\r\none\r\ntwo\r\n"));
    log.Lines = QStringList{QStringLiteral("three")};
    log.WriteLog(0);
    EXPECT_EQ(read(log.FileName), QByteArray("three\r\n"));
    log.Lines.clear();
    // Lines is empty, so even the replacing mode keeps "three".
    log.WriteLog(0);
    EXPECT_EQ(read(log.FileName), QByteArray("three\r\n"));

    TLogFile bad;
    bad.FileName = path(QStringLiteral("missing/x.txt"));
    bad.Lines << QStringLiteral("x");
    EXPECT_THROW(bad.WriteLog(0), Platform::Error);
}
