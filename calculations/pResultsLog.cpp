/*
 * Builds the text of an all-animals results log in memory and writes it out in one go. A
 * TResultsLog fixes its file path from the herd folder and the log kind. It then collects lines
 * through WriteHeader, AddAnimalBlock, AddErrorBlock and Add in the order they should appear, and
 * nothing reaches disk until Save. FinishAllAnimalsLog closes a run: it saves, then either offers
 * the log for viewing or appends the success line, and saves again.
 */
#include "calculations/pResultsLog.h"

#include "platform/core/LogFile.h"
#include "platform/core/Messages.h"
#include "platform/core/TextFileViewer.h"

#include <QDir>
#include <QLocale>

QString ResultsLogFileName(TResultsLogKind kind)
{
    switch (kind) {
    case TResultsLogKind::AdjustedWeights:
        return QStringLiteral("AdjustedWeightMessages.txt");
    case TResultsLogKind::AverageDailyGain:
        return QStringLiteral("AverageDailyGainMessages.txt");
    case TResultsLogKind::WeightRatios:
        return QStringLiteral("WeightRatiosMessages.txt");
    case TResultsLogKind::MostRecentWeights:
        return QStringLiteral("MostRecentWeightsMessages.txt");
    }
    // Every enumerator returns above; the empty string answers only a value outside them.
    return {};
}

QString ResultsLogTimeStamp(const QDateTime& when)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(when, QStringLiteral("dddd, MMMM d, yyyy, 'at' h:mm AP"));
}

static QString joinFolder(const QString& folder, const QString& name)
{
    // An empty folder leaves the bare file name. A folder already ending in either slash gets no
    // second separator, so "C:\Herd\" and "C:\Herd" give the same path.
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QDir::separator() + name;
}

TResultsLog::TResultsLog(TResultsLogKind kind, const QString& databaseFolder)
    : m_kind(kind), m_fileName(joinFolder(databaseFolder, ResultsLogFileName(kind)))
{}

void TResultsLog::WriteHeader(const QString& firstLine, const QString& functionName, const QString& databaseDescription,
                              const QDateTime& when)
{
    m_lines.append(firstLine);
    if (m_kind == TResultsLogKind::AverageDailyGain)
        m_lines.append(QString());
    // Twenty spaces separate the label from the database description.
    m_lines.append(QStringLiteral("Database:") + QString(20, QLatin1Char(' ')) + databaseDescription);
    m_lines.append(QStringLiteral("Calculation last run on: ") + ResultsLogTimeStamp(when));
    m_lines.append(QString());
    m_lines.append(QStringLiteral("Below are the results of the \"") + functionName + QStringLiteral("\" function: "));
    m_lines.append(QString());
}

void TResultsLog::AddAnimalBlock(const QString& tagNo, const QString& missing, const QString& message)
{
    m_lines.append(QString(60, QLatin1Char('-')));
    m_lines.append(QStringLiteral("Tag No: ") + tagNo);
    if (!missing.isEmpty()) {
        m_lines.append(QStringLiteral("The following data is missing for this animal: "));
        m_lines.append(missing);
    }
    if (!message.isEmpty())
        m_lines.append(message);
    m_lines.append(QString());
}

void TResultsLog::AddErrorBlock(const QString& errorLine)
{
    m_lines.append(errorLine);
    m_lines.append(QStringLiteral("Please exit the program then re-open the program, run Optimize Current Database "));
    m_lines.append(QStringLiteral("(under the Utilities menu), and try the calculation again."));
    m_lines.append(QString());
}

bool TResultsLog::Save() const
{
    return SaveTextLines(m_fileName, m_lines);
}

void FinishAllAnimalsLog(TResultsLog& log, bool allOK, const QString& successLine)
{
    // The first save puts the file on disk before the viewer may open it. On success the line
    // added afterwards is kept by the second save; on failure the second save writes the same
    // lines again.
    log.Save();
    if (!allOK) {
        const QString crlf = QStringLiteral("\r\n");
        if (Platform::messages().askYesNo(QStringLiteral("Warning: the calculations were not successfull for all "
                                                         "animals.")
                                          + crlf + crlf + QStringLiteral("Do you want to view the results log?")))
            Platform::openTextFile(log.fileName());
    } else {
        log.Add(successLine);
    }
    log.Save();
}
