#pragma once
// The Report Manager's rules, without widgets: which paths are report files, the file a
// new report gets in the reports folder, and the texts the manager shows.

#include <QString>

// A report file is one whose name ends in ".SRW", in any case.
bool IsReportFile(const QString& path);

// The file a report created under this name gets: the reports folder, the name made a
// plain file name (separators and characters a file system refuses become "_", so no
// name can reach outside the folder) and ".SRW". Empty for an empty name or folder.
QString ReportFileForName(const QString& reportsFolder, const QString& reportName);

// Whether the file lies directly in the folder (after resolving "." and ".." parts).
bool FileIsInFolder(const QString& file, const QString& folder);

// Whether two paths name the same file (without case on Windows).
bool SameReportFile(const QString& a, const QString& b);

QString OverwriteReportQuestion(const QString& reportName);
QString ReportPathBlankMessage();
QString ReportFileInUseMessage(const QString& file, const QString& reportName);
QString ReportNameUsedMessage();

// The screen's other messages.
QString ReportNameBlankMessage();
QString RemoveReportQuestion();
QString ReportFileNameBlankQuestion();
QString ReportFileNameBlankMessage();
QString ReportsFolderFailedMessage(const QString& folder);
QString ReportFileDeleteFailedMessage(const QString& file);
QString ReportManagerOpenFailedMessage();
// The prompts of the name boxes: a report's description; the file of a new report.
QString ReportDescriptionPrompt();
QString ReportFileNamePrompt();
