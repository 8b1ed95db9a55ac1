#pragma once

// The results logs of the all-animal runs: a list of lines with the common
// header, animal blocks and error blocks, saved once the walk ends into the
// current herd database's folder (lines ended by CR LF, the file replaced).

#include "platform/core/Clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

enum class TResultsLogKind { AdjustedWeights, AverageDailyGain, WeightRatios, MostRecentWeights };

// File names in the herd database's folder.
QString ResultsLogFileName(TResultsLogKind kind);

// 'dddd, mmmm d, yyyy, "at" h:mm AM/PM' in English whatever the desktop's language
// (Saturday, December 12, 2026, at 3:07 PM).
QString ResultsLogTimeStamp(const QDateTime& when);

class TResultsLog {
public:
    // The file is folder + the kind's file name.
    TResultsLog(TResultsLogKind kind, const QString& databaseFolder);

    TResultsLogKind kind() const { return m_kind; }
    QString fileName() const { return m_fileName; }
    QStringList& lines() { return m_lines; }
    const QStringList& lines() const { return m_lines; }

    // The six header lines. firstLine names the calculation ("Calculations performed:  Weight
    // Ratios"); the average-daily-gain log adds an empty line after it. functionName is put in
    // double quotes ("Calculate All Weight Ratios").
    void WriteHeader(const QString& firstLine, const QString& functionName, const QString& databaseDescription,
                     const QDateTime& when = Platform::currentDateTime());

    // 60 hyphens, "Tag No: " + tag, the missing-data part (adjusted weights only: pass it
    // empty elsewhere), the message (may span lines), an empty line.
    void AddAnimalBlock(const QString& tagNo, const QString& missing, const QString& message);

    // The error line, the two lines asking to optimize and try again, an empty line.
    void AddErrorBlock(const QString& errorLine);

    void Add(const QString& line) { m_lines.append(line); }

    // Replaces the file with the lines (CR LF after each); false when it cannot be written.
    bool Save() const;

private:
    TResultsLogKind m_kind;
    QString m_fileName;
    QStringList m_lines;
};

// The end of an all-animals run: the log saved; when not every animal went well, the
// question whether to view the log (Yes opens it); otherwise the success line added.
void FinishAllAnimalsLog(TResultsLog& log, bool allOK, const QString& successLine);
