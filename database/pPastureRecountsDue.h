#pragma once
// The pasture records whose head counts a move or copy of animals changed are counted again
// after it: in the destination (the records came with the source's counts) and, after a
// move, in the source (the animals left its records). Until they are, a file in the Temp
// folder names them, the herds' folders first; each commit of the transfer adds its records
// to it before it counts, so a program killed before the counts were made finds them due at
// its next start.
//
//     PastureRecountsDue due(sourceFolder, destFolder, move);
//     if (!due.Add(records)) ...        // before the commit that changes them
//     RecountPastureRecordsDue(due.FileName());   // calculations/: counted, the file goes

#include <QString>
#include <QStringList>

class PastureRecountsDue {
public:
    // Nothing is written before the first records are added.
    PastureRecountsDue(const QString& sourceFolder, const QString& destFolder, bool move);

    // Adds the records to the file; they are on the disk when it returns. False when the
    // file cannot be written.
    bool Add(const QStringList& pastureRecordsIDs);
    // The file; empty while no record was added.
    QString FileName() const { return m_written ? m_file : QString(); }

private:
    QString m_source; // empty after a copy: its counts did not change
    QString m_dest;
    QString m_file;
    bool m_written = false;
};

// What one file names: the herds whose counts are due and the pasture records.
struct PastureRecountList {
    QStringList folders;
    QStringList pastureRecordsIDs;
};
// Reads a file that PastureRecountsDue wrote; false when it cannot be read.
bool ReadPastureRecountsDue(const QString& fileName, PastureRecountList& list);
// The files left due in the Temp folder, oldest first.
QStringList PastureRecountsDueFiles();
