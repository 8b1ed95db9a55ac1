/*
 * Decides which paths count as report files, builds the path of a new report's file, compares
 * paths for sameness and for containment in a folder, and supplies the Report Manager's fixed
 * texts; each function stands alone and keeps no state.
 */
#include "screens/reports/pReportManager.h"

#include "database/pHerdDatabase.h"

#include <QDir>
#include <QFileInfo>

bool IsReportFile(const QString& path)
{
    // The length test asks for a name before the extension: ".srw" alone has 4 characters and
    // fails, while "a.SRW" passes.
    return path.endsWith(QStringLiteral(".SRW"), Qt::CaseInsensitive) && path.size() > 4;
}

QString ReportFileForName(const QString& reportsFolder, const QString& reportName)
{
    // A name of spaces only counts as blank, so "  " gives an empty path, just as an empty folder
    // does.
    if (reportsFolder.isEmpty() || reportName.trimmed().isEmpty())
        return {};
    // Only the name is made a file name part; the folder is used as given and joined by QDir, so a
    // relative folder gives a relative path.
    return QDir(reportsFolder).filePath(SafeFileNamePart(reportName) + QStringLiteral(".SRW"));
}

bool FileIsInFolder(const QString& file, const QString& folder)
{
    // A relative file is resolved against the folder and an absolute one is kept; only the
    // immediate parent is compared, so for the folder "/r" the file "sub/../a.SRW" lies in it,
    // while "sub/a.SRW" and "../a.SRW" do not.
    const QString parent = QFileInfo(QDir::cleanPath(QDir(folder).absoluteFilePath(file))).absolutePath();
    return QDir::cleanPath(parent) == QDir::cleanPath(QDir(folder).absolutePath());
}

bool SameReportFile(const QString& a, const QString& b)
{
    // An empty path never matches, not even another empty one.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const auto clean = [](const QString& p) {
        const QFileInfo info(QDir::fromNativeSeparators(p));
        // canonicalFilePath resolves links but is empty for a file that does not exist yet, so
        // such a path falls back to its cleaned absolute form.
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return clean(a).compare(clean(b), cs) == 0;
}

QString OverwriteReportQuestion(const QString& reportName)
{
    return QStringLiteral("The report \"") + reportName + QStringLiteral("\" already exists.\r\n")
           + QStringLiteral("Do you want to overwrite this report?");
}

QString ReportPathBlankMessage()
{
    return QStringLiteral(
        "The path to the current report cannot be blank.\rPlease enter a proper path for the current report.");
}

QString ReportFileInUseMessage(const QString& file, const QString& reportName)
{
    return QStringLiteral("The report file \"") + QDir::toNativeSeparators(file)
           + QStringLiteral("\" belongs to the report \"") + reportName
           + QStringLiteral("\" of the Report Manager.\r\nPlease enter another name for the new report.");
}

QString ReportNameUsedMessage()
{
    return QStringLiteral("The report name is already used.\r\nPlease enter a unique report description.");
}

QString ReportNameBlankMessage()
{
    return QStringLiteral("The report name cannot be blank.");
}

QString RemoveReportQuestion()
{
    return QStringLiteral("Are you sure you want to remove the current report from the Report Manager?");
}

QString ReportFileNameBlankQuestion()
{
    return QStringLiteral("The report file name cannot be blank.\rDo you want to enter a report file name?");
}

QString ReportFileNameBlankMessage()
{
    return QStringLiteral("The report file name cannot be blank.");
}

QString ReportsFolderFailedMessage(const QString& folder)
{
    return QStringLiteral("Error: cannot create the reports folder: ") + QDir::toNativeSeparators(folder);
}

QString ReportFileDeleteFailedMessage(const QString& file)
{
    return QStringLiteral("Cannot delete the file: \"") + QDir::toNativeSeparators(file) + QStringLiteral("\".");
}

QString ReportManagerOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the Report Manager.");
}

QString ReportDescriptionPrompt()
{
    return QStringLiteral("Please enter a brief description of the report:");
}

QString ReportFileNamePrompt()
{
    return QStringLiteral("What do you want to call the report?");
}
