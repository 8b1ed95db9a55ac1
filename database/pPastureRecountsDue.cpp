/*
 * Writes and reads the files that keep pasture recounts due across a crash. A PastureRecountsDue
 * picks a unique file name in the Temp folder when it is made. Its first Add starts the file with
 * the destination folder, the source folder (empty after a copy) and the record IDs; later Adds
 * append IDs only. Each write is flushed, and synced on Unix, before Add returns.
 * ReadPastureRecountsDue splits a file back into folders and IDs, and PastureRecountsDueFiles
 * lists the files left at a later start.
 */
#include "database/pPastureRecountsDue.h"

#include "platform/core/ProgramFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString kSuffix = QStringLiteral(".counts-due");

// The herds' folders take the first two lines; the second is empty after a copy.
constexpr int kFolderLines = 2;

} // namespace

PastureRecountsDue::PastureRecountsDue(const QString& sourceFolder, const QString& destFolder, bool move)
    : m_source(move ? sourceFolder : QString()), m_dest(destFolder)
{
    // The time and the process ID alone would repeat for two objects made in the same millisecond;
    // the counter keeps their files apart.
    static int counter = 0;
    m_file = GetTempFolder()
             + QStringLiteral("PastureCounts_%1_%2_%3")
                   .arg(QDateTime::currentMSecsSinceEpoch())
                   .arg(QCoreApplication::applicationPid())
                   .arg(++counter)
             + kSuffix;
}

bool PastureRecountsDue::Add(const QStringList& pastureRecordsIDs)
{
    if (pastureRecordsIDs.isEmpty())
        return true;
    QFile file(m_file);
    // The first write starts the file afresh with the folder lines; later writes append to it.
    if (!file.open(m_written ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QStringList lines;
    if (!m_written)
        lines << m_dest << m_source;
    lines << pastureRecordsIDs;
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (file.write(text) != text.size() || !file.flush())
        return false;
#ifdef Q_OS_UNIX
    // On the disk before the commit it stands for.
    if (::fsync(file.handle()) != 0)
        return false;
#endif
    // Set only after a complete write, so a failed first Add writes the folder lines again on the
    // next try.
    m_written = true;
    return true;
}

bool ReadPastureRecountsDue(const QString& fileName, PastureRecountList& list)
{
    list = {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // An empty folder line (the source after a copy) is dropped, so folders holds one or two
        // names; the empty line after the final newline is skipped too.
        if (i < kFolderLines) {
            if (!lines[i].isEmpty())
                list.folders << lines[i];
        } else if (!lines[i].isEmpty()) {
            list.pastureRecordsIDs << lines[i];
        }
    }
    return true;
}

QStringList PastureRecountsDueFiles()
{
    const QDir temp(GetTempFolder());
    QStringList files;
    // Time with Reversed lists the oldest modified file first.
    for (const QString& name :
         temp.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Time | QDir::Reversed))
        files << temp.filePath(name);
    return files;
}
