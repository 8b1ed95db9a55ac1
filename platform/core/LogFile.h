#pragma once
// Lines of text written to a file: the log file class and the results logs' writer.

#include <QString>
#include <QStringList>

// Lines written to a named file at once.
class TLogFile {
public:
    QString FileName;
    QStringList Lines;

    // Mode 0 replaces the file's content, mode 1 appends; a missing file is created.
    // Nothing happens without a file name or without lines. Throws Platform::Error
    // when the file cannot be written.
    void WriteLog(int mode);
};

// Writes lines (CR LF after each; embedded line breaks kept) to a file, replacing it
// atomically. Shared by every results log.
bool SaveTextLines(const QString& fileName, const QStringList& lines);
