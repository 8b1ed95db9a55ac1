/*
 * Checks the table-engine probe and its failure text. CheckTableEngine takes a parent folder,
 * makes a scratch folder beneath it and returns a report with a success flag, a failure reason and
 * the engine's version text. TableEngineMissingMessage builds the text shown when that probe
 * fails.
 */
#include "database/pEngineCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(EngineCheck, WorkingEngineReportsItsVersionAndLeavesNoScratchBehind)
{
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    // A working engine is judged on three things together: success, an empty reason and a version
    // beginning with the digit 3.
    const TableEngineReport report = CheckTableEngine(parent.path());
    EXPECT_TRUE(report.ok) << report.failure.toStdString();
    EXPECT_TRUE(report.failure.isEmpty());
    EXPECT_TRUE(report.version.startsWith(QLatin1Char('3'))) << report.version.toStdString();
    // The parent must be empty again, so the scratch folder and everything made in it are removed
    // after the probe.
    EXPECT_TRUE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(EngineCheck, ScratchFolderThatCannotBeMadeFailsWithAReason)
{
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    // A file where the scratch folder's parent should be.
    const QString blocked = parent.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file is given as the parent, so no folder can be made beneath it and the probe has
    // to fail with a reason.
    const TableEngineReport report = CheckTableEngine(blocked);
    EXPECT_FALSE(report.ok);
    EXPECT_FALSE(report.failure.isEmpty());
}

TEST(EngineCheck, MessageNamesTheProgramFolderAndTheReason)
{
    const QString text = TableEngineMissingMessage(QStringLiteral("/opt/Pastorin"), QStringLiteral("disk full"));
    EXPECT_TRUE(text.contains(QStringLiteral("disk full")));
    // Either separator is accepted at the end, so the check holds whichever native separator the
    // message appends to the folder.
    EXPECT_TRUE(text.endsWith(QStringLiteral("/opt/Pastorin/")) || text.endsWith(QStringLiteral("/opt/Pastorin\\")))
        << text.toStdString();
}
